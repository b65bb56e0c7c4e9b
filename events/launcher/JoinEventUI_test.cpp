/*
 * Runs the join-now panel against a real event store, with hooks standing in for the clock, the
 * ride, the server replies and the launcher. The hooks answer at once, so a whole chain of join
 * steps is over when Click returns. The tests move `now` by hand and run frames to let the panel
 * see it, then check the texts and what the hooks recorded.
 */
#include "events/launcher/JoinEventUI.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "events/store/EventManager.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// Starts inside a ride, with event 42 enrolled in the store and a panel built but not yet given
// the reminder.
class JoinNowTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    ManagerSlots::Install(17, "eventManager", [] { return std::make_unique<EventManager>(); });
    gcRoot = engine::GameObject::Create("GameController");
    gc = gcRoot->AddComponent<GameController>();
    // The store and the panel read the same `now`, so they cannot disagree about the time.
    EventManager::serverNow = [this] { return now; };
    auto& h = JoinEventUI::hooks;
    // The hooks are static and outlive a test, so they are emptied before being set.
    h = {};
    h.serverNow = [this] { return now; };
    h.rideRunning = [this] { return riding; };
    h.quitRide = [this] { ++quitAsks; };
    h.busy = [this](bool shown) { busy = shown; };
    h.toast = [this](const std::string& t) { toasts.push_back(t); };
    h.fetchDetail = [this](int eid, std::function<void(bool)> done) {
      fetched.push_back(eid);
      done(true);
    };
    h.enter = [this](const EventInfo& e) { entered.push_back(e.eid); };
    h.refreshList = [this](bool race, std::function<void()> done) {
      lists.push_back(race);
      done();
    };
    EventManager* em = EventManager::Instance();
    ASSERT_NE(em, nullptr);
    json entry = {{"eid", 42},  {"type", "match"},  {"start_at", kStart}, {"enrolled", true},
                  {"userLimit", 100}, {"user_limit", 100}, {"name", "Night race"}, {"time", 3600}};
    // An empty string means the list was parsed; the enrolled entry is what lets the join steps
    // accept id 42.
    ASSERT_EQ(em->ParseMatchList(json{{"global", json::array({entry})}}), "");
    display = engine::GameObject::Create("Display");
    panel = JoinEventUI::Build(display.get());
    remind.RemindEventID(42);
    remind.remindEventName = "Night race";
    remind.remindEventTime = kStart;
  }
  // The display goes before the controller root, and the static hooks are emptied because their
  // lambdas hold this fixture's `this`.
  void TearDown() override {
    display.reset();
    gcRoot.reset();
    JoinEventUI::hooks = {};
    EventManager::serverNow = nullptr;
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  static constexpr int64_t kStart = 1'700'000'000;
  // Milliseconds, 75.4 s before the start; the part second is dropped, so the first text is 01:15.
  int64_t now = kStart * 1000 - 75'400;
  bool riding = true, busy = false;
  int quitAsks = 0;
  std::vector<std::string> toasts;
  std::vector<int> fetched, entered;
  std::vector<bool> lists;
  RemindEventInfo remind;
  std::shared_ptr<engine::GameObject> gcRoot, display;
  GameController* gc = nullptr;
  JoinEventUI* panel = nullptr;
};

TEST_F(JoinNowTest, CountsDownToTheStartAndHidesAtTheLastSecond) {
  panel->SetContent(remind);
  EXPECT_TRUE(panel->panel->activeSelf());
  EXPECT_EQ(panel->nameText->text, "Night race");
  EXPECT_EQ(panel->timeText->text, "01:15 until the start");
  now = kStart * 1000 - 1'000;
  loop().RunFrames(1);
  EXPECT_EQ(panel->timeText->text, "00:01 until the start");
  EXPECT_TRUE(panel->panel->activeSelf());
  // One millisecond less than the last value that still shows 00:01.
  now = kStart * 1000 - 999;
  loop().RunFrames(1);
  EXPECT_FALSE(panel->panel->activeSelf());
  EXPECT_FALSE(panel->info);
  // Nothing shown, nothing to count down: a frame later the panel rests, and the next event
  // set wakes it.
  loop().RunFrames(1);
  EXPECT_TRUE(panel->resting());
  // A start already passed: 00:00 when set, gone at the next frame.
  now = kStart * 1000 + 5'000;
  panel->SetContent(remind);
  EXPECT_EQ(panel->timeText->text, "00:00 until the start");
  loop().RunFrames(1);
  EXPECT_FALSE(panel->panel->activeSelf());
  // One more a minute ahead counts down again from the frame after it is set.
  now = kStart * 1000 - 75'400;
  // A frame with nothing shown puts the panel to rest, so the countdown below moves on only if
  // SetContent wakes it.
  loop().RunFrames(1);
  panel->SetContent(remind);
  now = kStart * 1000 - 3'000;
  loop().RunFrames(1);
  EXPECT_EQ(panel->timeText->text, "00:03 until the start");
  EXPECT_TRUE(panel->panel->activeSelf());
}

TEST_F(JoinNowTest, InARideTheRiderLeavesFirstAndTheHomePageContinuesIntoTheEvent) {
  panel->SetContent(remind);
  ASSERT_TRUE(panel->joinButton->Click());
  EXPECT_EQ(lists, std::vector<bool>{true});  // the race list read again
  EXPECT_EQ(quitAsks, 1);
  // No detail is read while the ride still runs; that waits for the continuation.
  EXPECT_TRUE(fetched.empty());
  EventManager* em = EventManager::Instance();
  ASSERT_TRUE(em->joinCallback);
  EXPECT_FALSE(busy);
  // The ride has ended; the home page runs the continuation once.
  riding = false;
  // Called through a copy, because the continuation empties the store's slot while it runs.
  auto cb = em->joinCallback;
  cb();
  EXPECT_FALSE(em->joinCallback);
  // The continuation starts the join steps from the top, so the list is read a second time.
  EXPECT_EQ(lists.size(), 2u);
  EXPECT_EQ(fetched, std::vector<int>{42});
  EXPECT_EQ(entered, std::vector<int>{42});
  EXPECT_FALSE(busy);
  EXPECT_EQ(quitAsks, 1);
}

TEST_F(JoinNowTest, AnEventNoLongerEnrolledGivesTheToastAndNoRequest) {
  remind.RemindEventID(77);  // not among the rider's enrolled events
  panel->SetContent(remind);
  ASSERT_TRUE(panel->joinButton->Click());
  // No translations are loaded here, so the toast shows the key itself.
  EXPECT_EQ(toasts, std::vector<std::string>{"Match is not exist"});
  EXPECT_TRUE(lists.empty());
  EXPECT_TRUE(fetched.empty());
  EXPECT_EQ(quitAsks, 0);
  EXPECT_FALSE(busy);
  EXPECT_TRUE(panel->panel->activeSelf());  // the panel stays
  // Outside a ride the join goes straight to the detail and the launcher.
  riding = false;
  // Back to the enrolled id: the same panel takes the new reminder in place of the refused one.
  remind.RemindEventID(42);
  panel->SetContent(remind);
  ASSERT_TRUE(panel->joinButton->Click());
  EXPECT_EQ(entered, std::vector<int>{42});
  EXPECT_EQ(quitAsks, 0);
}

}  // namespace
}  // namespace quorin
