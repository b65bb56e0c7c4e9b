// The in-ride checks: speed sensors in free rides and races, the P372 spinning bike, the
// eligibility of power devices before and after a race start (failed requests included), the
// event reminder and the room watch with its dialog.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "devices/bridge/DeviceMessages.h"
#include "engine/MainLoop.h"
#include "foundation/InfoConfirmAlert.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/scene/RideChecks.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

// These texts serve as both keys and displayed strings: SetUp maps each one to itself in the
// dictionary, so a test can compare the dialog's contentText with the constant directly.
constexpr const char* kSpeed =
    "Sorry, the results of using speedometer equipment to complete the competition will not be recorded in this "
    "competition. Please replace the equipment in time, otherwise you will not be able to obtain effective results.";
constexpr const char* kFree = "Currently you are using non-power-based devices. Your final result will not be counted";
constexpr const char* kBefore =
    "Note: Spinning bikes are allowed in this competition, but the default finish will not be included in the list. "
    "Please confirm whether to change the equipment.";
constexpr const char* kAfter =
    "Note: The race has started and according to the rules, finishes using power equipment do not count in the "
    "standings. You can exit the race to connect the power device and re-enter!";
constexpr const char* kRoom = "All riders have left the ride";

// The fixture stands in for the ride: its hooks read mode and source from its members at each
// call, so a test changes the machine or the race in mid-ride by assigning to them. stored counts
// how often the manifest was stored.
class RideChecksTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    gcRoot = engine::GameObject::Create("GameController");
    gc = gcRoot->AddComponent<GameController>();
    i18n = engine::GameObject::Create("I18N");
    nlohmann::json dict;
    for (const char* k : {kSpeed, kFree, kBefore, kAfter, kRoom, "Tips", "YES", "QUIT", "Replace Equipment",
                          "KEEP RIDING", "I already know."})
      dict[k] = k;
    i18n->AddComponent<I18N>()->current_dict = dict;
    root = engine::GameObject::Create("Display");
    display = root->AddComponent<GameUIControl>();
    dialog = InfoConfirmAlert::Create(root.get());
    gc->infoConfirmAlert = dialog;
    checks = root->AddComponent<RideChecks>();
    checks->display = display;
    checks->hooks.mode = [this] { return mode; };
    checks->hooks.powerSourceClass = [this] { return source; };
    checks->hooks.storeManifest = [this] { ++stored; };
    checks->hooks.confirm = [this] { return dialog; };
    dialog->success = nullptr;
    // Components start in their first frame, so this frame lets the checks start before a test
    // publishes a message or changes a source. With a free ride on source 1, nothing is due for a
    // warning in it.
    loop().RunFrames(1);
  }
  void TearDown() override {
    // The display goes first, so the checks on it and their subscription tokens are gone while the
    // controller's message hub still stands.
    for (auto* o : {root.get(), i18n.get(), gcRoot.get()}) engine::GameObject::DestroyImmediate(o);
    EngineTest::TearDown();
  }
  // Counts each new showing of `text` over `frames` frames.
  int Shows(const std::string& text, int frames) {
    int n = 0;
    for (int i = 0; i < frames; ++i) {
      loop().RunFrames(1);
      bool up = dialog->gameObject()->activeSelf() && dialog->contentText->text == text;
      if (up && !shown_) ++n;
      // A dialog left up would count again on the next frame, so it is answered in the frame that
      // counts it. Cancel is preferred where the dialog has it, which keeps a two-button dialog's
      // confirm action from running; a one-button dialog has only confirm.
      if (up && dialog->cancelBtn->gameObject()->activeInHierarchy()) dialog->cancelBtn->Press();
      else if (up) dialog->confirmBtn->Press();
      shown_ = false;
    }
    return n;
  }
  std::shared_ptr<engine::GameObject> gcRoot, i18n, root;
  GameController* gc = nullptr;
  GameUIControl* display = nullptr;
  InfoConfirmAlert* dialog = nullptr;
  RideChecks* checks = nullptr;
  MatchType mode = MatchType::FreeRide;
  int source = 1, stored = 0;
  bool shown_ = false;
};

TEST_F(RideChecksTest, AFreeRideOnASpeedSensorWarnsOnceARide) {
  EXPECT_EQ(Shows(kFree, 3), 0);
  source = 3;
  EXPECT_EQ(Shows(kFree, 3), 1);
  EXPECT_TRUE(gc->connectedSpeedDev);
  EXPECT_EQ(stored, 1);
  source = 1;
  // Run only for its frames: the checks must see the power device before the next sensor becomes
  // the source.
  Shows(kFree, 2);
  source = 4;  // a cadence sensor later: the flag is already set
  EXPECT_EQ(Shows(kFree, 3), 0);
  EXPECT_EQ(stored, 1);
}

TEST_F(RideChecksTest, ARaceThatExcludesSpeedSensorsWarnsEachTimeOneBecomesTheSource) {
  mode = MatchType::Match;
  bool allowed = true;
  checks->hooks.speedDevicesAllowed = [&] { return allowed; };
  source = 3;
  EXPECT_EQ(Shows(kSpeed, 3), 0) << "a race that allows them never warns";
  EXPECT_FALSE(gc->connectedSpeedDev);
  allowed = false;
  EXPECT_EQ(Shows(kSpeed, 3), 1);
  // The source has to leave 3 for a while; a sensor that simply stays connected is warned about
  // once, as the three frames above show.
  source = 1;
  Shows(kSpeed, 2);
  source = 3;
  EXPECT_EQ(Shows(kSpeed, 3), 1);
  EXPECT_TRUE(gc->connectedSpeedDev);
  // Two warnings but one store: the second finds connectedSpeedDev already up, and only a change
  // of the flag stores the manifest.
  EXPECT_EQ(stored, 1);
  // The spinning bike of model 9 in a Competition: one warning a ride.
  mode = MatchType::Competition;
  // The P372 warning uses the same text as the speed sensor's, so the source goes back to a power
  // device to leave the bike as the only cause of a showing.
  source = 1;
  checks->hooks.spinningP372 = [] { return true; };
  // The hook answers true at every call, so a single showing in five frames means the warning is
  // held back once given.
  EXPECT_EQ(Shows(kSpeed, 5), 1);
  EXPECT_TRUE(display->isP372Tip);
}

// A scripted server: each request takes the front answer, one frame after it was made. With the
// queue empty it answers that the device counts, so an unplanned request raises no dialog and
// shows only in eligibilityRequests.
struct Answers {
  std::vector<RideChecks::Eligibility> queue;
  engine::Task<RideChecks::Eligibility> Next() {
    co_await engine::NextFrame();
    RideChecks::Eligibility a = queue.empty() ? RideChecks::Eligibility{true} : queue.front();
    if (!queue.empty()) queue.erase(queue.begin());
    co_return a;
  }
};

TEST_F(RideChecksTest, APowerDeviceThatDoesNotCountIsToldBeforeTheStartAndFlaggedAfterIt) {
  mode = MatchType::Match;
  bool started = false, net = false;
  Answers server;
  checks->hooks.spinningBikesAllowed = [] { return false; };
  checks->hooks.matchStarted = [&] { return started; };
  checks->hooks.defaultPowerDevice = [&] { return RideChecks::PowerDevice{2, net}; };
  checks->hooks.checkBlankDevice = [&] { return server.Next(); };
  auto connect = [&](int slot) {
    ConnectDeviceSuccMsg m;
    m.type = slot;
    gc->tinyMsgHub.Publish(m);
  };
  server.queue = {false};
  connect(2);
  // Four frames leave room for the answer, which comes a frame after the request, and for the
  // dialog that follows it.
  EXPECT_EQ(Shows(kBefore, 4), 1);
  EXPECT_TRUE(gc->isBlankDevice) << "before the start the flag stays";
  started = true;
  server.queue = {false};
  connect(2);
  // The same device and the same refusal as before; only started differs, and it selects the other
  // text, lowers the flag and stores the manifest.
  EXPECT_EQ(Shows(kAfter, 4), 1);
  EXPECT_FALSE(gc->isBlankDevice);
  EXPECT_EQ(stored, 1);
  int asked = checks->eligibilityRequests;
  connect(2);  // the flag is already down: nothing more is asked
  loop().RunFrames(3);
  EXPECT_EQ(checks->eligibilityRequests, asked);
  // Raised again by hand, since a lowered flag alone would already stop the request and hide what
  // the next connections are meant to show.
  gc->isBlankDevice = true;
  net = true;  // a network trainer never leads to a request
  connect(2);
  connect(3);  // nor a slot that is not the default power device's
  loop().RunFrames(3);
  EXPECT_EQ(checks->eligibilityRequests, asked);
}

TEST_F(RideChecksTest, AFailedEligibilityRequestIsAskedAgainAndThenHandledAsARefusal) {
  mode = MatchType::Competition;  // the after-start path at any time
  Answers server;
  checks->hooks.spinningBikesAllowed = [] { return false; };
  checks->hooks.defaultPowerDevice = [] { return RideChecks::PowerDevice{2, false}; };
  checks->hooks.checkBlankDevice = [&] { return server.Next(); };
  ConnectDeviceSuccMsg m;
  m.type = 2;
  server.queue = {std::nullopt, true};  // a failure, then an acceptance
  gc->tinyMsgHub.Publish(m);
  // No dialog appears because the retry's answer replaces the failure: nullopt, then true, makes
  // two requests and leaves the flag up.
  EXPECT_EQ(Shows(kAfter, 5), 0);
  EXPECT_TRUE(gc->isBlankDevice);
  EXPECT_EQ(checks->eligibilityRequests, 2);
  server.queue = {std::nullopt, std::nullopt};  // two failures: not a counting device
  gc->tinyMsgHub.Publish(m);
  EXPECT_EQ(Shows(kAfter, 5), 1);
  EXPECT_FALSE(gc->isBlankDevice);
  // The count runs on over the test: two requests for the first connection and two for this one. A
  // second failure is not followed by a third try.
  EXPECT_EQ(checks->eligibilityRequests, 4);
}

TEST_F(RideChecksTest, TheRoomWatchShowsItsDialogAfterFiveMinutesAloneAndClosesItWhenARiderComes) {
  mode = MatchType::DateRidingWorkout;
  bool near = false, quit = false;
  checks->hooks.roomStarted = [] { return true; };
  checks->hooks.roomParticipant = [] { return false; };
  checks->hooks.ownView = [] { return true; };
  checks->hooks.participantNear = [&] { return near; };
  checks->hooks.quitRide = [&] { quit = true; };
  // One second short of kRoomWatchSeconds (300), so the watch is running but must not have spoken;
  // the two seconds run below bring it to 301.
  loop().RunFor(299);
  EXPECT_FALSE(dialog->gameObject()->activeSelf());
  EXPECT_TRUE(checks->roomWatchRunning);
  EXPECT_EQ(checks->roomWatchStarts, 1) << "one watch at a time, not one a frame";
  loop().RunFor(2);
  ASSERT_TRUE(dialog->gameObject()->activeSelf());
  EXPECT_EQ(dialog->contentText->text, kRoom);
  EXPECT_NE(display->quiteDialogId, RideChecks::kNoDialog);
  near = true;
  // The watch goes on looking while its dialog is up: a rider coming near closes it within this
  // second and a half and gives the id back as kNoDialog.
  loop().RunFor(1.5);
  EXPECT_FALSE(dialog->gameObject()->activeSelf());
  EXPECT_EQ(display->quiteDialogId, RideChecks::kNoDialog);
  // Alone again, with a dialog that has id 0 (deferred): it is not shown a second time.
  near = false;
  // Ids start at 0 and kNoDialog is -1, so 0 must be taken as a dialog already pending.
  display->quiteDialogId = 0;
  loop().RunFor(301);
  EXPECT_FALSE(dialog->gameObject()->activeSelf());
  display->quiteDialogId = RideChecks::kNoDialog;
  // The suppressed round must not end the watching for good: with the id cleared, another five
  // minutes alone bring the dialog up again.
  loop().RunFor(301);
  ASSERT_TRUE(dialog->gameObject()->activeSelf());
  dialog->confirmBtn->Press();
  EXPECT_TRUE(quit);
}

TEST_F(RideChecksTest, RemindersForTheRiddenEventOrOnARowerAreDropped) {
  std::optional<int> raised;
  std::vector<int> shown;
  bool rower = false;
  // The exchange hands over the id and empties raised, so a reminder is taken once even though the
  // checks ask again on later frames.
  checks->hooks.takeReminder = [&] { return std::exchange(raised, std::nullopt); };
  checks->hooks.riddenEventId = [] { return std::optional<int>{42}; };
  checks->hooks.rower = [&] { return rower; };
  checks->hooks.showReminder = [&](int eid) { shown.push_back(eid); };
  // Three reminders, one reason each: 42 is the event being ridden and is dropped, 43 is another
  // event and is shown, 44 is another event too but comes on a rower and is dropped. That leaves
  // 43 alone in the list.
  raised = 42;
  loop().RunFrames(2);
  raised = 43;
  loop().RunFrames(2);
  rower = true;
  raised = 44;
  loop().RunFrames(2);
  EXPECT_EQ(shown, std::vector<int>{43});
}

}  // namespace
}  // namespace quorin
