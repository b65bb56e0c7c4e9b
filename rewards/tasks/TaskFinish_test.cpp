/*
 * Checks the mode table, the number parsing and the jumps by recording what a jump causes. The
 * fixture replaces most hooks with lambdas that append a line to one log, and subscribes to the
 * real hub for the free-ride line, so the expected lists also fix the order of effects. Tests
 * change the machine, flywheel and guest fields between jumps, and the hooks read them at call
 * time.
 */
#include "rewards/tasks/TaskFinish.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilHooks.h"
#include "home/HomeMessages.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

TEST(TaskJumps, MachinesAcceptedByMode) {
  // Bicycle 0, 1, 3, 5, 7; spinning bike 0, 2, 3, 6, 7; rower 0, 4, 5, 7.
  const std::string bike = "y y n y n y n y", spin = "y n y y n n y y", row = "y n n n y y n y";
  // The answers are separated by spaces, so mode m sits at index 2m: mode 4 reads index 8, which
  // is 'y' for the rower and 'n' for the spinning bike.
  for (int mode = 0; mode < 8; ++mode) {
    EXPECT_EQ(TaskFinish::ModeAccepts(mode, ConnectMode::Bicycle), bike[static_cast<size_t>(mode * 2)] == 'y') << mode;
    EXPECT_EQ(TaskFinish::ModeAccepts(mode, ConnectMode::SpinningBike), spin[static_cast<size_t>(mode * 2)] == 'y') << mode;
    EXPECT_EQ(TaskFinish::ModeAccepts(mode, ConnectMode::Rower), row[static_cast<size_t>(mode * 2)] == 'y') << mode;
  }
  // Modes outside 0 to 7 are refused on each of the three machines the table knows.
  for (int mode : {-1, 8, 9})
    for (auto m : {ConnectMode::Bicycle, ConnectMode::SpinningBike, ConnectMode::Rower})
      EXPECT_FALSE(TaskFinish::ModeAccepts(mode, m)) << mode;
  engine::Log::SetEcho(false);
  EXPECT_EQ(TaskFinish::GetInt("42"), 42);
  EXPECT_EQ(TaskFinish::GetInt("-3"), -3);
  // Text that is no number and empty text both fall back to 0; the log echo is off because each
  // logs a warning.
  EXPECT_EQ(TaskFinish::GetInt("x1"), 0);
  EXPECT_EQ(TaskFinish::GetInt(""), 0);
}

class TaskJumpTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    auto& h = TaskFinish::hooks;
    // The hooks are static and outlive a test, so they are emptied first; those not set below,
    // such as musicMatch, stay unset.
    h = {};
    h.isGuest = [this] { return guest; };
    h.machine = [this] { return machine; };
    h.flywheel = [this] { return fly; };
    h.showPage = [this](UIPageType p) { log.push_back("page " + UIPageTypeName(p)); };
    h.toast = [this](const std::string& t) { log.push_back("toast " + t); };
    h.showTip = [this] { log.push_back("tip"); };
    h.showWorkout = [this](int c, int p) { log.push_back("workout " + std::to_string(c) + "/" + std::to_string(p)); };
    h.jumpMusicWorkout = [this] { log.push_back("music classes"); };
    h.eventList = [this](const std::string& k) { log.push_back("events " + k); };
    h.showEvent = [this](int e) { log.push_back("event " + std::to_string(e)); };
    h.freeRow = [this] { log.push_back("free row"); };
    token = gc->tinyMsgHub.Subscribe<JumpToTargetFreeRideLine>([this](const JumpToTargetFreeRideLine& m) {
      log.push_back("line " + m.id);
    });
  }
  void TearDown() override {
    // The lambdas capture this fixture and must not outlive it.
    TaskFinish::hooks = {};
    EngineTest::TearDown();
  }
  // Runs one jump on an otherwise default record and returns only that jump's effects, since the
  // log is cleared first.
  std::vector<std::string> Jump(int mode, int page, std::string p1 = "", std::string p3 = "", std::string p4 = "") {
    log.clear();
    JumpType j;
    j.mode = mode;
    j.page = page;
    j.p1 = std::move(p1);
    j.p3 = std::move(p3);
    j.p4 = std::move(p4);
    tf.Finish(j);
    return log;
  }
  using L = std::vector<std::string>;
  std::shared_ptr<engine::GameObject> root;
  GameController* gc = nullptr;
  TaskFinish tf;
  bool guest = false;
  ConnectMode machine = ConnectMode::Bicycle;
  DeviceFlywheel fly = DeviceFlywheel::Empty;
  std::vector<std::string> log;
  SubscriptionToken token;
};

TEST_F(TaskJumpTest, PagesByMachine) {
  EXPECT_EQ(Jump(0, 4, "", "", "77"), (L{"page FreeRide", "line 77"}));
  EXPECT_EQ(Jump(0, 6), (L{"events match"}));
  EXPECT_EQ(Jump(0, 2, "", "", "12"), (L{"event 12"}));
  EXPECT_EQ(Jump(0, 301), (L{"page Avatar"}));
  EXPECT_EQ(Jump(0, 100), (L{"page Device"}));
  EXPECT_EQ(Jump(0, 7), (L{"tip"}));   // music races: not on a bicycle
  EXPECT_EQ(Jump(0, 11), (L{"tip"}));  // free rowing: rowers only
  // A single space counts as a blank code image, so no message is sent.
  EXPECT_EQ(Jump(0, 500, "", "", " "), L{});
  EXPECT_EQ(Jump(0, 13), L{});
  // Mode 9 fails before the page is looked at; page 0 alone would have opened quick play.
  EXPECT_EQ(Jump(9, 0), (L{"tip"}));
  machine = ConnectMode::Rower;
  // Mode 6 admits the spinning bike but not the rower, as the same jump shows further down.
  EXPECT_EQ(Jump(6, 0), (L{"tip"}));
  EXPECT_EQ(Jump(0, 3), (L{"tip"}));
  EXPECT_EQ(Jump(0, 11), (L{"free row"}));
  machine = ConnectMode::SpinningBike;
  EXPECT_EQ(Jump(6, 0), (L{"page QuickPlayUI"}));
  // A guest is stopped before anything opens, even with a mode and page that suit the machine.
  guest = true;
  EXPECT_EQ(Jump(0, 0), L{});
}

// A task the machine cannot do asks the rider to connect another one.
TEST_F(TaskJumpTest, AnUnsuitableMachineOffersQuickConnectOrGotIt) {
  gc->infoConfirmAlert = InfoConfirmAlert::Create(root.get());
  // With this hook unset ShowTip takes its default path and uses the real dialog created above.
  TaskFinish::hooks.showTip = nullptr;
  // The language texts are loaded (before, a dialog shows its own default words).
  Util::SetTextSource({[] { return true; }, [](const std::string& k) { return k; }});
  for (bool connect : {true, false}) {
    SCOPED_TRACE(connect);
    // The log stays empty because the dialog is not a hook; only pressing the confirm button adds
    // a page to it.
    EXPECT_TRUE(Jump(0, 7).empty());  // music races, not on a bicycle
    InfoConfirmAlert* a = gc->infoConfirmAlert;
    ASSERT_TRUE(a->IsShown());
    EXPECT_EQ(a->contentText->text, "当前运动模式不支持此任务,请切换运动模式后重试");
    EXPECT_EQ(a->confirmText->text, "快速连接");
    EXPECT_EQ(a->cancelText->text, "我知道了");
    ASSERT_TRUE((connect ? a->confirmBtn : a->cancelBtn)->Press());
    EXPECT_EQ(log, connect ? L{"page Device"} : L{});
    loop().RunFrames(2);
  }
  Util::SetTextSource({});
}

TEST_F(TaskJumpTest, WorkoutNeedsTheRightMachine) {
  // On a bicycle have is 0, which satisfies need 3, and with no p3 the music classes follow the
  // library.
  EXPECT_EQ(Jump(0, 1, "3"), (L{"page Workout", "music classes"}));
  EXPECT_EQ(Jump(0, 10, "", "501", "9"), (L{"page Workout", "workout 501/9"}));
  EXPECT_EQ(Jump(0, 1, "7"), L{});  // an unknown machine kind: silently nothing
  machine = ConnectMode::SpinningBike;
  fly = DeviceFlywheel::DeadFly;
  EXPECT_EQ(Jump(0, 1, "3"), (L{"toast 你不是自行车模式，无法加入"}));
  fly = DeviceFlywheel::LiveFly;
  EXPECT_EQ(Jump(0, 1, "1"), (L{"toast 你不是动感单车死飞模式，无法加入"}));
  // The live flywheel gives have 2, matching p1, and the blank p4 becomes the 0 in "501/0".
  EXPECT_EQ(Jump(0, 1, "2", "501"), (L{"page Workout", "workout 501/0"}));
  fly = DeviceFlywheel::Empty;  // counts as a bicycle
  EXPECT_EQ(Jump(0, 1, "0"), (L{"page Workout"}));
  machine = ConnectMode::Rower;
  EXPECT_EQ(Jump(0, 1, "0"), (L{"toast 你不是自行车模式，无法加入"}));
}

}  // namespace
}  // namespace quorin
