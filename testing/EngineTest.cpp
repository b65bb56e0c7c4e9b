#include "testing/EngineTest.h"
