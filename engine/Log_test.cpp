/*
 * Checks that LogWanted follows the log's process-wide switches, turning on echo, debug echo,
 * capture and a listener in turn from a silent start.
 */
#include "engine/Log.h"

#include <gtest/gtest.h>

#include "engine/LogWanted.h"

namespace quorin::engine {
namespace {

// Restores echo and capture to the quiet state the checks start from.
struct Quiet {
  Quiet() {
    Log::StopCapture();
    Log::SetEcho(false);
    Log::SetDebugEcho(false);
  }
  // Unlike the constructor, turns echo back on, so tests run later in the same process print
  // again.
  ~Quiet() {
    Log::StopCapture();
    Log::SetEcho(true);
    Log::SetDebugEcho(false);
  }
};

TEST(LogWanted, FollowsEchoCaptureAndListeners) {
  Quiet quiet;
  for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error})
    EXPECT_FALSE(LogWanted(level));

  Log::SetEcho(true);
  EXPECT_FALSE(LogWanted(LogLevel::Debug));
  EXPECT_TRUE(LogWanted(LogLevel::Info));
  EXPECT_TRUE(LogWanted(LogLevel::Warning));
  Log::SetDebugEcho(true);
  EXPECT_TRUE(LogWanted(LogLevel::Debug));
  Log::SetEcho(false);
  EXPECT_FALSE(LogWanted(LogLevel::Warning));

  // Echo is off by now, so the capture alone makes even Debug wanted.
  Log::StartCapture();
  EXPECT_TRUE(LogWanted(LogLevel::Debug));
  EXPECT_TRUE(LogWanted(LogLevel::Warning));
  Log::StopCapture();
  EXPECT_FALSE(LogWanted(LogLevel::Warning));

  int heard = 0;
  int id = Log::AddListener([&heard](LogLevel, const std::string&) { ++heard; });
  EXPECT_TRUE(LogWanted(LogLevel::Debug));
  Log::Warning("to the listener");
  EXPECT_EQ(heard, 1);
  // The listener holds a reference to the local `heard`, and Quiet removes no listeners, so it
  // must go before the test returns.
  Log::RemoveListener(id);
  EXPECT_FALSE(LogWanted(LogLevel::Warning));
}

}  // namespace
}  // namespace quorin::engine
