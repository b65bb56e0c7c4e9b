// The rider records live with the root state object (shell/UserInfo.h); this name stays for
// the real-time code that parses them.
#pragma once

#include "shell/UserInfo.h"
