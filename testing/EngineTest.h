// A GoogleTest fixture that gives each test a fresh main loop (no objects, routines or posted
// work, clocks at zero).
//
//   class MyTest : public quorin::testing::EngineTest {};
//   TEST_F(MyTest, Blinks) { ...; loop().RunFor(1.0); ... }
#pragma once

#include <gtest/gtest.h>

#include "engine/MainLoop.h"

namespace quorin::testing {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::MainLoop::Reset(); }
  void TearDown() override { engine::MainLoop::Reset(); }
  engine::MainLoop& loop() { return engine::MainLoop::Get(); }
};

}  // namespace quorin::testing
