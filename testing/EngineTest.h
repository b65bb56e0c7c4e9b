// A GoogleTest fixture that gives each test a fresh main loop (no objects, routines or posted
// work, clocks at zero) and keeps the settings a test overrides (a `--set` of the app's command
// line among them) to that test.
//
//   class MyTest : public quorin::testing::EngineTest {};
//   TEST_F(MyTest, Blinks) { ...; loop().RunFor(1.0); ... }
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/AppConfig.h"
#include "engine/MainLoop.h"
#include "engine/WebRequest.h"
#include "engine/ui/Input.h"

namespace quorin::testing {

class EngineTest : public ::testing::Test {
 protected:
  // Keys and presses left over from an earlier test are forgotten too.
  void SetUp() override {
    engine::MainLoop::Reset();
    engine::ui::Input::Reset();
    settings_ = engine::AppConfig::Overrides();
  }
  // Requests a test left running are cancelled so that their callbacks never reach the next test.
  void TearDown() override {
    engine::WebRequest::CancelAll();
    engine::MainLoop::Reset();
    engine::AppConfig::RestoreOverrides(settings_);
  }
  engine::MainLoop& loop() { return engine::MainLoop::Get(); }

 private:
  std::map<std::string, std::string> settings_;
};

}  // namespace quorin::testing
