/*
 * Checks that a jump type and its arguments reach the matching static handler, and that id text is
 * parsed strictly. The fixture fills the handler slots with lambdas that write one line of text
 * per call into a shared vector, so a test compares the call and its arguments as plain strings.
 * The manager is taken from an instantiated root, which means its registration by the shell
 * services is covered too. The parsing test calls a static method and needs no root.
 */
#include "services/QuickJumpManager.h"

#include <gtest/gtest.h>

#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/ShellScenes.h"
#include "services/ShellServices.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

class QuickJumpTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto record = [this](std::string what) { calls.push_back(std::move(what)); };
    HandleWorkoutJumpMan::handle = [record](int t, int mid, int id, int mode) {
      record("workout " + std::to_string(t) + " " + std::to_string(mid) + " " + std::to_string(id) + " " +
             std::to_string(mode));
    };
    HandleFreerideJumpMan::handle = [record](const std::string& line) { record("freeride " + line); };
    HandleEventJumpMan::handle = [record](int eid) { record("event " + std::to_string(eid)); };
    HandleSeriesJumpMan::handle = [record](int mid, int id) {
      record("series " + std::to_string(mid) + " " + std::to_string(id));
    };
    HandleMusicMatchJumpMan::handle = [record](int id) { record("music " + std::to_string(id)); };
    HandleDateRidingJumpMan::handle = [record](int id) { record("date " + std::to_string(id)); };
    HandleExploreFreerideJumpMan::handle = [record] { record("explore"); };
    HandleRowerRoomJumpMan::handle = [record](int id) { record("rower " + std::to_string(id)); };
  }
  void TearDown() override {
    // The slots are static and the lambdas hold the fixture's address, so one left behind would
    // write into a destroyed vector during a later test.
    HandleWorkoutJumpMan::handle = nullptr;
    HandleFreerideJumpMan::handle = nullptr;
    HandleEventJumpMan::handle = nullptr;
    HandleSeriesJumpMan::handle = nullptr;
    HandleMusicMatchJumpMan::handle = nullptr;
    HandleDateRidingJumpMan::handle = nullptr;
    HandleExploreFreerideJumpMan::handle = nullptr;
    HandleRowerRoomJumpMan::handle = nullptr;
    Resources::Clear();
    EngineTest::TearDown();
  }
  std::vector<std::string> calls;
};

TEST_F(QuickJumpTest, EachJumpTypeReachesItsHandlerThroughTheRoot) {
  Resources::Clear();
  RegisterShellScenes();
  InstallShellServices();
  Resources::Instantiate("Prefabs/GameController", nullptr);
  loop().RunFrames(2);
  ASSERT_NE(GameController::manager, nullptr);
  auto* qj = GameController::manager->Get<QuickJumpManager>();
  ASSERT_NE(qj, nullptr);
  struct Case {
    int type;
    // The wanted text follows the handler's parameter order, not that of Jump: Jump(0, 6, "31",
    // 1001, 2) calls the workout handler with t 6, mid 1001, id 31 and mode 2. Type 1 passes its
    // text on unparsed.
    std::string cid, want;
  } cases[] = {
      {0, "31", "workout 6 1001 31 2"}, {1, "line-9", "freeride line-9"}, {2, "42", "event 42"},
      {3, "43", "event 43"},            {4, "7", "series 1001 7"},        {5, "8", "music 8"},
      {7, "905", "date 905"},           {10, "x", "explore"},             {11, "66", "rower 66"},
      {2, "4x", "event 0"},  // an id that does not parse becomes 0
      {6, "1", ""},          {12, "1", ""},  // no handler for these types
  };
  for (const auto& c : cases) {
    calls.clear();
    qj->Jump(c.type, 6, c.cid, 1001, 2);
    if (c.want.empty()) EXPECT_TRUE(calls.empty()) << c.type;
    else EXPECT_EQ(calls, std::vector<std::string>{c.want}) << c.type;
  }
}

TEST(QuickJumpGetIntTest, DecimalWholeTextOnly) {
  EXPECT_EQ(QuickJumpManager::GetInt("123"), 123);
  EXPECT_EQ(QuickJumpManager::GetInt("-5"), -5);
  EXPECT_EQ(QuickJumpManager::GetInt(""), 0);
  // A leading space fails the whole text, and a number too large for an int gives 0 as well, so
  // callers can't tell a bad id from a real 0.
  EXPECT_EQ(QuickJumpManager::GetInt(" 12"), 0);
  EXPECT_EQ(QuickJumpManager::GetInt("99999999999"), 0);
}

}  // namespace
}  // namespace quorin
