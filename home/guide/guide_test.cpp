// The guide engine, its overlay and the picture guides on the root as the shell builds it:
// step-file reading, the hooks and auto-jumps, the step commands, address binding, timed steps
// on a stepped clock and the choice of step file by ride mode.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/render/Renderer.h"
#include "engine/text/Texts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "home/guide/GuideManager.h"
#include "home/guide/GuideOverlay.h"
#include "home/guide/GuideSteps.h"
#include "home/guide/HomeGuideUI.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/Resources.h"
#include "shell/ShellScenes.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

// Runs each test against the root scene's own GuideManager and GuideOverlay, with the manager's
// links to the rest of the app replaced by lambdas. Those lambdas read the fields below through
// `this` at the moment they are called, so a test changes the ride driver, the machine, the mode
// or the time by plain assignment, and the next frame or call sees it.
class GuideTest : public quorin::testing::DataDirTest {
 protected:
  // The first confirm card asking "Ready?" with the answers LATER and GO.
  static void ShowReadyConfirm(GuideOverlay* o) {
    GuideConfirmInfo confirm;
    confirm.type = GuideType::confirm1;
    confirm.title = "Ready?";
    confirm.leftInfo.text = "LATER";
    // The left answer is a plain member, but the right one is an owned pointer that stays null for
    // a card with a single answer. It therefore has to be created before its text can be set.
    confirm.rightInfo = std::make_unique<GuideBtnInfo>();
    confirm.rightInfo->text = "GO";
    o->confirmType1UI->Show(confirm, 0, {});
  }
  void SetUp() override {
    DataDirTest::SetUp();
    // Resource texts and templates are process-wide, so whatever an earlier test registered is
    // dropped first. The manager slot and the templates then go in ahead of the scene load, since
    // the root is built during the frames run below.
    Resources::Clear();
    RegisterShellScenes();
    GuideManager::InstallSlot();
    Resources::RegisterTemplate("Pages/GuideUI",
                                [](engine::GameObject* p) { return GuideOverlay::Build(p); });
    Resources::RegisterTemplate("Guide/TipImgBg",
                                [](engine::GameObject* p) { return BuildTipImage(p); });
    Resources::RegisterTemplate("Guide/HomeGuide",
                                [](engine::GameObject* p) { return HomeGuideUI::Build(p, 2); });
    engine::SceneManager::LoadSceneAsync(0);
    // LoadSceneAsync does not finish within the call; the frames let the load complete and the
    // root come up before the two Get calls look for its objects.
    loop().RunFrames(6);
    gm = GuideManager::Get();
    overlay = GuideOverlay::Get();
    // A fatal failure here leaves SetUp before the pointers are used. gtest then skips the test
    // body but still runs TearDown.
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(overlay, nullptr);
    gm->links.rideDriverExists = [this] { return driver; };
    // Records a report as word and challenge id, for example "riding/42", and answers with success
    // inside the same call. Whatever the manager does after a successful report has thus already
    // happened when the triggering call returns.
    gm->links.reportTask = [this](const std::string& word, int cid, std::function<void()> ok) {
      reports.push_back(word + "/" + std::to_string(cid));
      if (ok) ok();
    };
    gm->links.connectMode = [this] { return machine; };
    gm->links.matchType = [this] { return mode; };
    // Riding, power and cadence time all read the one `clock` field, so a test moves time without
    // caring which of them the guide chose. That choice is checked separately, in the table of
    // ChooseGameGuide.
    gm->links.ridingTime = [this] { return clock; };
    gm->links.powerRidingTime = [this] { return clock; };
    gm->links.cadenceRidingTime = [this] { return clock; };
  }
  void TearDown() override {
    // The hooks are static on GuideOverlay and would carry a finished test's state into the next
    // one. The data directory of the base class goes last, the reverse of the order in SetUp.
    GuideOverlay::hooks = {};
    ManagerSlots::Uninstall(37);
    Resources::Clear();
    DataDirTest::TearDown();
  }
  // Only stores the text under the path. The manager sees it once ParseGuideInfos("Test/steps") is
  // called, so a changed text needs a new parse.
  void SetSteps(const std::string& text) { Resources::SetText("Test/steps", text); }

  // Both pointers are borrowed from the loaded root and are not owned by the fixture.
  GuideManager* gm = nullptr;
  GuideOverlay* overlay = nullptr;
  // While this is false the timed steps stand still, whatever the clock says.
  bool driver = true;
  float clock = 0;
  ConnectMode machine = ConnectMode::Bicycle;
  MatchType mode = MatchType::FreeRide;
  std::vector<std::string> reports;
};

// ParseGuideSteps returns an error text, empty on success, and fills the list it is given. Each
// row therefore states the number of steps and the success separately: a file can fail and still
// leave the steps read before the fault.
TEST(GuideStepFile, ReadsStepsElementsAndDefaults) {
  struct Case {
    const char* name;
    const char* text;
    size_t steps;
    bool ok;
    // Left null where no step is expected and there is nothing to look at.
    std::function<void(const std::vector<GuideInfo>&)> check;
  };
  const Case cases[] = {
      {"no address, no canHandle", R"([{"id":1,"content":[]}])", 1, true,
       [](auto& s) {
         // With neither `address` nor `canHandle` in the step, the pass-through is off. The next
         // two cases show what turns it on and what overrides that.
         EXPECT_FALSE(s[0].canHandle);
         EXPECT_FALSE(s[0].canChoose);
       }},
      {"empty address", R"([{"id":1,"content":[],"address":[]}])", 1, true,
       [](auto& s) {
         // The mere presence of `address` switches canHandle on, even when the list is empty.
         EXPECT_TRUE(s[0].canHandle);
         EXPECT_TRUE(s[0].addressInfos.empty());
       }},
      {"canHandle false keeps addresses",
       R"([{"id":1,"content":[],"address":[{"name":"Btn","toIndex":2}],"canHandle":false,"canChoose":true}])",
       1, true,
       [](auto& s) {
         // A written canHandle wins over the default that `address` would give, and the addresses
         // are read all the same.
         EXPECT_FALSE(s[0].canHandle);
         EXPECT_TRUE(s[0].canChoose);
         ASSERT_EQ(s[0].addressInfos.size(), 1u);
         EXPECT_EQ(s[0].addressInfos[0].name, "Btn");
         EXPECT_EQ(s[0].addressInfos[0].toIndex, 2);
       }},
      {"confirm2 without right button, confirm1 without title",
       R"([{"id":1,"content":[{"type":"confirm2","content":"c","leftBtn":{"text":"OK","toIndex":1}},
                             {"type":"confirm1","content":"d","leftBtn":{"text":"L","toIndex":-3},
                              "rightBtn":{"text":"R"}}]}])",
       1, true,
       [](auto& s) {
         ASSERT_EQ(s[0].detailInfos.size(), 2u);
         auto* a = dynamic_cast<GuideConfirmInfo*>(s[0].detailInfos[0].get());
         auto* b = dynamic_cast<GuideConfirmInfo*>(s[0].detailInfos[1].get());
         ASSERT_TRUE(a && b);
         EXPECT_EQ(a->rightInfo, nullptr);
         EXPECT_EQ(a->leftInfo.text, "OK");
         EXPECT_EQ(b->title, "");
         // A right button needs more than its text: here `toIndex` is absent, so the whole button
         // is dropped. The card itself stays, and the load still counts as a success.
         EXPECT_EQ(b->rightInfo, nullptr);  // incomplete right button
         EXPECT_EQ(b->leftInfo.toIndex, -3);
       }},
      {"integer and decimal times, unknown type skipped, tip2 without anchor",
       R"([{"id":7,"content":[{"type":"tip2","content":"a","startTime":5,"endTime":9.5,"toIndex":1},
                             {"type":"sparkle"},
                             {"type":"tip3","content":"b","anchor":"X","startTime":5.0,"endTime":6,"toIndex":-1}]}])",
       1, true,
       [](auto& s) {
         EXPECT_EQ(s[0].id, 7);
         // Three entries are written but two are kept, so index 1 is the tip3 that stands third in
         // the file. Positions in detailInfos do not match positions in the text once an unknown
         // type has been skipped.
         ASSERT_EQ(s[0].detailInfos.size(), 2u);
         auto* a = dynamic_cast<GuideAutoHideTipInfo*>(s[0].detailInfos[0].get());
         auto* b = dynamic_cast<GuideAutoHideTipInfo*>(s[0].detailInfos[1].get());
         ASSERT_TRUE(a && b);
         // 5 and 5.0 are different number types in JSON, yet both must arrive as the same float,
         // because step files may write whole seconds either way.
         EXPECT_EQ(a->startTime, b->startTime);
         EXPECT_FLOAT_EQ(a->endTime, 9.5f);
         EXPECT_EQ(a->anchor, "");
         EXPECT_EQ(b->type, "tip3");
       }},
      {"a required key missing stops the load after the steps before it",
       R"([{"id":1,"content":[{"type":"arrow","anchor":"A"}]},{"id":2,"content":[{"type":"tip1","content":"x"}]},
           {"id":3,"content":[]}])",
       1, false, [](auto& s) { EXPECT_EQ(s[0].detailInfos[0]->type, "arrow"); }},
      {"not an array", R"({"id":1})", 0, false, nullptr},
      {"not JSON", "[{", 0, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<GuideInfo> steps;
    std::string error = ParseGuideSteps(c.text, steps);
    EXPECT_EQ(error.empty(), c.ok) << error;
    // Fatal because the checks index into the list: with too few steps, s[0] would read past its
    // end.
    ASSERT_EQ(steps.size(), c.steps);
    if (c.check) c.check(steps);
  }
}

TEST(GuideStepFile, EveryBuiltInFileLoadsWithTimedSteps) {
  Resources::Clear();
  RegisterGuideStepFiles();
  // Path and number of steps. For most files the choice table below ends at the last step, such as
  // 12 steps with end index 11. The exceptions are spinFreeRideCadence, 17 steps timed up to 4,
  // and bikeMatch, 20 steps timed up to 15; their later steps are started by the class start and
  // by the remaining distance.
  const std::pair<const char*, size_t> files[] = {{GuideFilePath::bikeFreeRide, 12},
                                                  {GuideFilePath::spinFreeRideNormal, 12},
                                                  {GuideFilePath::spinFreeRideCadence, 17},
                                                  {GuideFilePath::bikeTraining, 13},
                                                  {GuideFilePath::bikeFTP, 38},
                                                  {GuideFilePath::bikeErg, 22},
                                                  {GuideFilePath::spinTraining, 13},
                                                  {GuideFilePath::spinTeamWorkout, 13},
                                                  {GuideFilePath::spinPosture, 29},
                                                  {GuideFilePath::spinScore, 16},
                                                  {GuideFilePath::bikeMatch, 20}};
  for (auto [path, count] : files) {
    SCOPED_TRACE(path);
    auto text = Resources::LoadText(path);
    ASSERT_TRUE(text);
    std::vector<GuideInfo> steps;
    EXPECT_EQ(ParseGuideSteps(*text, steps), "");
    ASSERT_EQ(steps.size(), count);
    // The range check of at(0) makes a step without any content throw and fail the test, where
    // plain indexing would be undefined.
    for (auto& s : steps)
      ASSERT_TRUE(dynamic_cast<GuideAutoHideTipInfo*>(s.detailInfos.at(0).get()));
    // The last step has to lead to -1, the command that reports the task and ends the guide. With
    // any other target, a rider who sat through the whole file would not have the task closed.
    EXPECT_EQ(dynamic_cast<GuideAutoHideTipInfo*>(steps.back().detailInfos[0].get())->toIndex, -1);
  }
  Resources::Clear();
}

// ChooseGameGuide is a pure choice from mode, machine and condition, so it is tested without a
// scene. The result holds the step file, the index of the last timed step and the clock the times
// are read on.
TEST(GuideChoice, StepFileAndRangeByModeMachineAndCondition) {
  using K = GuideManager::GuideChoice::ClockKind;
  struct Case {
    MatchType mode;
    ConnectMode machine;
    const char* condition;
    const char* path;
    // Inclusive, and counted from 0. Where no guide fits, the three results go together: an empty
    // path, -1 and K::None.
    int end;
    K clock;
  };
  // The two free-ride modes do not depend on a known condition here: a Rower with an empty one
  // still gets spinFreeRideNormal, and MusicFreeRide accepts "x". Workouts and races need a
  // condition that belongs to them, so Workout with "newguy-match" and Match with "newguy-free"
  // give no guide.
  const Case cases[] = {
      {MatchType::FreeRide, ConnectMode::Bicycle, "newguy-free", GuideFilePath::bikeFreeRide, 11,
       K::Riding},
      {MatchType::FreeRide, ConnectMode::SpinningBike, "newguy-free",
       GuideFilePath::spinFreeRideNormal, 11, K::Riding},
      {MatchType::FreeRide, ConnectMode::Rower, "", GuideFilePath::spinFreeRideNormal, 11,
       K::Riding},
      {MatchType::MusicFreeRide, ConnectMode::SpinningBike, "x", GuideFilePath::spinFreeRideCadence,
       4, K::Cadence},
      {MatchType::Workout, ConnectMode::Bicycle, "newguy-workout", GuideFilePath::bikeTraining, 12,
       K::Power},
      {MatchType::Workout, ConnectMode::Bicycle, "riding-ftp", GuideFilePath::bikeFTP, 37,
       K::Power},
      {MatchType::Workout, ConnectMode::Bicycle, "riding-erg", GuideFilePath::bikeErg, 21,
       K::Power},
      {MatchType::Workout, ConnectMode::Bicycle, "newguy-match", "", -1, K::None},
      {MatchType::MusicWorkout, ConnectMode::SpinningBike, "newguy-workout",
       GuideFilePath::spinTraining, 12, K::Cadence},
      {MatchType::MusicWorkout, ConnectMode::SpinningBike, "newguy-match",
       GuideFilePath::spinTeamWorkout, 12, K::Cadence},
      {MatchType::MusicWorkout, ConnectMode::SpinningBike, "spinning-posture",
       GuideFilePath::spinPosture, 28, K::Cadence},
      {MatchType::MusicWorkout, ConnectMode::SpinningBike, "spinning-score",
       GuideFilePath::spinScore, 15, K::Cadence},
      {MatchType::MusicWorkout, ConnectMode::SpinningBike, "riding-erg", "", -1, K::None},
      {MatchType::Match, ConnectMode::Bicycle, "newguy-match", GuideFilePath::bikeMatch, 15,
       K::Race},
      {MatchType::Match, ConnectMode::Bicycle, "newguy-free", "", -1, K::None},
      {MatchType::TeamWorkout, ConnectMode::Bicycle, "newguy-workout", "", -1, K::None},
  };
  for (const auto& c : cases) {
    auto got = GuideManager::ChooseGameGuide(c.mode, c.machine, c.condition);
    // Mode and condition together name the failing row, because the same condition appears under
    // several modes.
    SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " " + c.condition);
    EXPECT_EQ(got.path, c.path);
    EXPECT_EQ(got.endIndex, c.end);
    EXPECT_EQ(got.clock, c.clock);
  }
}

// The race clock is whole seconds, offset so that it reads 61 at the start. In numbers: set up at
// second 5000, the race starts at 5070, and 5000 - 5070 + 61 = -9; at the start itself the
// difference is 0, which leaves 61.
TEST(GuideClock, RaceClockReadsMinusNineAtSetUpAndSixtyOneAtTheStart) {
  const int64_t setUpMs = 5'000'000;
  const int64_t startAt = (setUpMs + 70000) / 1000;
  EXPECT_EQ(startAt, 5070);
  // The division drops the milliseconds: 5,070,999 / 1000 is still 5070, so any moment within the
  // same second gives the same start.
  EXPECT_EQ((int64_t{5'000'999} + 70000) / 1000, 5070);
  EXPECT_EQ(GuideManager::RaceClock(setUpMs, startAt), -9);
  EXPECT_EQ(GuideManager::RaceClock(5'070'000, startAt), 61);
}

TEST(GuideTask, MachineWordOfTheReport) {
  // This word is the first half of what is sent to the reportTask link, which is why the reports
  // in the tests below begin with "riding" or "spinning".
  EXPECT_EQ(GuideManager::MachineWord(ConnectMode::Bicycle), "riding");
  EXPECT_EQ(GuideManager::MachineWord(ConnectMode::SpinningBike), "spinning");
  EXPECT_EQ(GuideManager::MachineWord(ConnectMode::Rower), "boat");
}

TEST_F(GuideTest, TaskStateHooksAndAutoJumps) {
  EXPECT_FALSE(gm->isInGuide);
  EXPECT_EQ(gm->challengeId, -1);
  gm->StartTask(57, "riding-erg");
  EXPECT_TRUE(gm->isInGuide);
  EXPECT_EQ(gm->challengeId, 57);
  gm->EndTask();
  EXPECT_FALSE(gm->isInGuide);
  // Ending the task puts back the idle values, -1 and an empty condition, rather than leaving
  // those of the last task behind.
  EXPECT_EQ(gm->challengeId, -1);
  EXPECT_EQ(gm->condition, "");

  EXPECT_EQ(gm->GetGuideInfo(0), nullptr);  // nothing loaded
  SetSteps(R"([{"id":1,"content":[]},{"id":2,"content":[]}])");
  EXPECT_EQ(gm->ParseGuideInfos("Test/steps"), "");
  // Negative numbers are commands for ShowStep and not positions in the list, so asking for their
  // info gives nullptr just as an index past the end does.
  EXPECT_EQ(gm->GetGuideInfo(-1), nullptr);
  EXPECT_EQ(gm->GetGuideInfo(2), nullptr);
  ASSERT_NE(gm->GetGuideInfo(1), nullptr);

  int right = 0;
  gm->RegisterBtnCallBack(
      3, [] {}, [&] { ++right; });
  // A second registration for the same step with no right callback must not wipe out the first
  // one's. The check before the call matters, because calling an empty std::function throws.
  gm->RegisterBtnCallBack(
      3, [] {}, nullptr);
  ASSERT_TRUE(gm->rightCallbackDict[3]);
  gm->rightCallbackDict[3]();
  EXPECT_EQ(right, 1);

  std::vector<int> ran;
  // Pairs registered for the same step add up instead of replacing each other. CheckAutoJump asks
  // every condition and runs the matching actions in the order of registration, so the second
  // pair, whose condition is false, leaves 1 and 3.
  gm->RegisterAutoJumpCallback(
      1, [] { return true; }, [&] { ran.push_back(1); });
  gm->RegisterAutoJumpCallback(
      1, [] { return false; }, [&] { ran.push_back(2); });
  gm->RegisterAutoJumpCallback(
      1, [] { return true; }, [&] { ran.push_back(3); });
  gm->CheckAutoJump(1);
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  // A new file drops every hook and pair.
  gm->ParseGuideInfos("Test/steps");
  ran.clear();
  gm->CheckAutoJump(1);
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(gm->rightCallbackDict.empty());
  // A missing file is reported, not fatal.
  EXPECT_NE(gm->ParseGuideInfos("Guide/Steps/China/none"), "");
  // A failed load empties the list, so the steps of the previous file cannot be shown under the
  // new name.
  EXPECT_TRUE(gm->guideInfos.empty());
}

// Covers the three negative commands of ShowStep: -1 reports the task and ends the guide, -2
// clears the dialogs but stays in the guide, and -3 ends it without a report.
TEST_F(GuideTest, StepCommandsEndClearOrReportOnce) {
  SetSteps(
      R"([{"id":1,"content":[{"type":"confirm3","content":"Hi","leftBtn":{"text":"Go","toIndex":1}}]},
               {"id":2,"content":[{"type":"confirm2","content":"Two","leftBtn":{"text":"End","toIndex":-1}}]}])");
  gm->ParseGuideInfos("Test/steps");
  gm->StartTask(42, "newguy-free");
  overlay->ShowStep(0);
  EXPECT_TRUE(overlay->gameObject()->activeSelf());
  EXPECT_TRUE(overlay->tipConfirmUI->gameObject()->activeSelf());
  EXPECT_FALSE(overlay->confirmParent->activeSelf());  // confirm3 keeps the dialog layer off
  // Pressing an answer shows the step its toIndex names, here index 1, and that step's own card
  // replaces the one just pressed.
  ASSERT_TRUE(overlay->tipConfirmUI->leftBtn->Press());
  EXPECT_EQ(gm->curStep, 1);
  EXPECT_TRUE(overlay->confirmParent->activeSelf());
  EXPECT_FALSE(overlay->tipConfirmUI->gameObject()->activeSelf());

  overlay->ShowStep(-2);
  EXPECT_TRUE(overlay->gameObject()->activeSelf());
  EXPECT_EQ(gm->curStep, -2);
  // After a clear the overlay and its background stay active, with only the dialogs gone, and the
  // task is still open.
  EXPECT_TRUE(overlay->backgroundUI->gameObject()->activeSelf());
  EXPECT_FALSE(overlay->confirmParent->activeSelf());
  EXPECT_TRUE(reports.empty());

  overlay->ShowStep(1);
  ASSERT_TRUE(overlay->confirmType2UI->leftBtn->Press());  // -1: report and end
  // Exactly one entry: the press leads to -1, and the report is sent before EndTask resets the id,
  // or it could not carry 42.
  EXPECT_EQ(reports, (std::vector<std::string>{"riding/42"}));
  EXPECT_FALSE(gm->isInGuide);
  EXPECT_EQ(gm->challengeId, -1);
  EXPECT_FALSE(overlay->gameObject()->activeSelf());

  gm->StartTask(43, "newguy-free");
  overlay->ShowStep(-3);
  EXPECT_EQ(reports.size(), 1u);  // -3 sends nothing
  EXPECT_FALSE(gm->isInGuide);
  EXPECT_FALSE(overlay->gameObject()->activeSelf());
}

// The ride's end closes the four tasks a workout or class completes, once, with the machine's
// word; any other task, or no task, is left alone.
TEST_F(GuideTest, TheRidesEndReportsOnlyTheTasksTheRideCompletes) {
  struct Case {
    const char* condition;
    ConnectMode machine;
    bool inGuide;
    std::vector<std::string> reported;
  };
  const Case cases[] = {
      {"riding-ftp", ConnectMode::Bicycle, true, {"riding/7"}},
      {"riding-erg", ConnectMode::Bicycle, true, {"riding/7"}},
      {"spinning-posture", ConnectMode::SpinningBike, true, {"spinning/7"}},
      {"spinning-score", ConnectMode::SpinningBike, true, {"spinning/7"}},
      {"newguy-match", ConnectMode::Bicycle, true, {}},
      {"newguy-workout", ConnectMode::Bicycle, true, {}},
      {"riding-ftp", ConnectMode::Bicycle, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    reports.clear();
    machine = c.machine;
    gm->StartTask(7, c.condition);
    // StartTask has just set the flag, so it is taken back by hand. The condition and the id stay
    // in place, which shows that the flag alone is enough to stop the report.
    if (!c.inGuide) gm->isInGuide = false;
    // Gives curStep a known value, so that a step left alone (-2) can be told from the closing
    // step (-3).
    overlay->ShowStep(-2);
    // The return value says whether this call closed a task.
    EXPECT_EQ(gm->CheckRideTaskFinish(), !c.reported.empty());
    EXPECT_EQ(reports, c.reported);
    // A closed task shows the closing step and leaves the guide; the others stay as they were.
    EXPECT_EQ(gm->curStep, c.reported.empty() ? -2 : -3);
    EXPECT_EQ(gm->isInGuide, c.inGuide && c.reported.empty());
    // Rows that report nothing leave their task open; it is ended here so that the next row starts
    // from the idle state.
    gm->EndTask();
  }
}

// Follows one target button through three steps by its listener count. The button has one listener
// of its own, so 1 means unbound and 2 means the guide has hooked on to it.
TEST_F(GuideTest, AddressesBindAfterFiveFramesAndOnlyForTheCurrentStep) {
  auto page = engine::GameObject::Create("TargetPage");
  auto* target =
      engine::GameObject::Create("NextBtn", page.get())->AddComponent<engine::ui::Button>();
  int own = 0;
  target->onClick.AddListener([&] { ++own; });
  SetSteps(R"([{"id":1,"content":[{"type":"outline","anchor":"NextBtn","width":80,"height":40}],
                "address":[{"name":"NextBtn","toIndex":1}]},
               {"id":2,"content":[{"type":"arrow","anchor":"NextBtn"}]},
               {"id":3,"content":[],"address":[{"name":"NextBtn","toIndex":0}]}])");
  gm->ParseGuideInfos("Test/steps");
  int gateCalls = 0, added = 0;
  bool open = false;
  // The gate is asked on each press of the bound address; while it returns false the step stays
  // and the addition callback does not run.
  gm->RegisterCheckNextCallback(0, [&] {
    ++gateCalls;
    return open;
  });
  gm->RegisterAdditionCallback(0, [&] { ++added; });
  overlay->ShowStep(0);
  // The cut-out lies over the target.
  EXPECT_FLOAT_EQ(overlay->backgroundUI->mat().GetFloat("_Width"), 80);
  EXPECT_FLOAT_EQ(overlay->backgroundUI->mat().GetFloat("_Height"), 40);
  // The binding comes on the fifth frame after the step is shown, so four frames must leave the
  // count at 1.
  loop().RunFrames(4);
  EXPECT_EQ(target->onClick.ListenerCount(), 1);  // not bound yet
  loop().RunFrames(1);
  EXPECT_EQ(target->onClick.ListenerCount(), 2);
  target->Press();
  EXPECT_EQ(own, 1);
  EXPECT_EQ(gm->curStep, 0);  // the gate held it
  open = true;
  // The guide only adds a listener: the button's own action ran on the held press as well as on
  // this one, hence 2, while the addition callback ran just for the press that moved on.
  target->Press();
  EXPECT_EQ(own, 2);
  EXPECT_EQ(added, 1);
  EXPECT_EQ(gm->curStep, 1);
  EXPECT_EQ(target->onClick.ListenerCount(), 1);                    // unbound on the step change
  EXPECT_FALSE(overlay->backgroundUI->gameObject()->activeSelf());  // the arrow shows no dimming

  // Two steps in one frame: only the last one's addresses are bound.
  overlay->ShowStep(2);
  overlay->ShowStep(1);
  // Eight frames are more than the five a binding takes. Step 2 has an address for this button and
  // step 1 has none, so a wait left over from step 2 would show up as a second listener.
  loop().RunFrames(8);
  EXPECT_EQ(target->onClick.ListenerCount(), 1);
  overlay->ShowStep(2);
  loop().RunFrames(2);
  // Shows the same step again two frames into its own wait. The first wait has to be dropped
  // although the step number is equal, or both would bind and the count would be 3.
  overlay->ShowStep(2);
  loop().RunFrames(8);
  EXPECT_EQ(target->onClick.ListenerCount(), 2);  // one binding, not two
  gateCalls = 0;
}

TEST_F(GuideTest, OutlineWithoutPassThroughHasNoCutOut) {
  auto page = engine::GameObject::Create("TargetPage");
  page->transform().SetLocalPosition({10, 20, 0});
  SetSteps(
      R"([{"id":1,"content":[{"type":"outline","anchor":"TargetPage","width":80,"height":40}]}])");
  gm->ParseGuideInfos("Test/steps");
  overlay->ShowStep(0);
  EXPECT_TRUE(overlay->outlineUI->gameObject()->activeSelf());
  // The step has no `address`, so canHandle is false and the cut-out gets no width: the outline is
  // drawn, but taps are not let through.
  EXPECT_FLOAT_EQ(overlay->backgroundUI->mat().GetFloat("_Width"), 0);
  EXPECT_FLOAT_EQ(overlay->backgroundUI->backgroundImage->color.a, 0.1f);
  // Changing the loaded step and showing it again is enough, as ShowStep reads guideInfos anew
  // each time. The centre then comes from the target's position, 10 and 20.
  gm->guideInfos[0].canHandle = true;
  overlay->ShowStep(0);
  EXPECT_FLOAT_EQ(overlay->backgroundUI->mat().GetFloat("_Center_x"), 10);
  EXPECT_FLOAT_EQ(overlay->backgroundUI->mat().GetFloat("_Center_y"), 20);
  // The same step is dimmed more strongly under this condition, with an alpha of 0.5 instead of
  // 0.1.
  gm->condition = "newguy-device";
  overlay->ShowStep(0);
  EXPECT_FLOAT_EQ(overlay->backgroundUI->backgroundImage->color.a, 0.5f);
  // During the device guide the first touch ends it without a report.
  gm->isInGuide = true;
  // The touch is only recorded here and is noticed in the frame that follows, so the checks must
  // come after it.
  engine::ui::Input::TouchBegan(0, {5, 5});
  loop().RunFrames(1);
  EXPECT_FALSE(overlay->gameObject()->activeSelf());
  EXPECT_FALSE(gm->isInGuide);
  EXPECT_TRUE(reports.empty());
}

// Own tip ends at 10; the next tip starts at 15 (a blank gap) or at 10 (straight on).
TEST_F(GuideTest, TimedStepsFollowTheClockWithAndWithoutAGap) {
  // Both rounds run the same steps and differ only in the start of the second tip: 15 leaves a
  // blank from 10 to 15, while 10 makes the end of one and the start of the other fall together.
  for (float nextStart : {15.f, 10.f}) {
    SCOPED_TRACE(nextStart);
    // nlohmann reads a brace list made up of string-led pairs as an object and other lists as
    // arrays. The additional braces round each tip are what keep `content` an array holding one
    // object.
    nlohmann::json steps = nlohmann::json::array({{{"id", 1},
                                                   {"content",
                                                    {{{"type", "tip2"},
                                                      {"content", "a"},
                                                      {"startTime", 2},
                                                      {"endTime", 10},
                                                      {"toIndex", 1}}}}},
                                                  {{"id", 2},
                                                   {"content",
                                                    {{{"type", "tip3"},
                                                      {"content", "b"},
                                                      {"startTime", nextStart},
                                                      {"endTime", 20},
                                                      {"toIndex", -1}}}}}});
    SetSteps(steps.dump());
    gm->ParseGuideInfos("Test/steps");
    gm->StartTask(9, "newguy-free");
    // The round before ended on -1 with the overlay inactive, so it is brought back before the
    // timing is set up.
    overlay->Restart();
    clock = 0;
    // Times the steps 0 to 1, both included, on the given clock. A false result would mean that
    // nothing is timed, and the rest of the round would be pointless.
    ASSERT_TRUE(gm->InitGameAndCheckStart(0, 1, [this] { return clock; }));
    loop().RunFrames(3);
    EXPECT_FALSE(overlay->tipUI2->gameObject()->activeSelf());
    clock = 2;
    loop().RunFrames(1);
    // The start time is inclusive: at exactly 2 the tip is up, within a single frame.
    EXPECT_EQ(gm->curStep, 0);
    EXPECT_TRUE(overlay->tipUI2->gameObject()->activeSelf());
    clock = 10;
    loop().RunFrames(1);
    if (nextStart > 10) {
      EXPECT_EQ(gm->curStep, 0);  // blank, the step unchanged
      EXPECT_FALSE(overlay->tipUI2->gameObject()->activeSelf());
      EXPECT_FALSE(overlay->tipUI3->gameObject()->activeSelf());
      // Just short of the second start, and for several frames, to show that the blank lasts until
      // the clock reaches 15 and does not depend on the number of frames.
      clock = 14.9f;
      loop().RunFrames(3);
      EXPECT_EQ(gm->curStep, 0);
      clock = 15;
      loop().RunFrames(1);
    }
    // With a start at 10 this already holds after the frame that ended the first tip, so no blank
    // frame comes between the two.
    EXPECT_EQ(gm->curStep, 1);
    EXPECT_TRUE(overlay->tipUI3->gameObject()->activeSelf());
    // Without a ride driver nothing moves.
    driver = false;
    // 25 is past the second tip's end at 20. The step holds only because the driver is gone, and
    // it ends in the first frame after the driver is back.
    clock = 25;
    loop().RunFrames(2);
    EXPECT_EQ(gm->curStep, 1);
    driver = true;
    loop().RunFrames(1);
    EXPECT_EQ(gm->curStep, -1);
    EXPECT_FALSE(overlay->gameObject()->activeSelf());
    EXPECT_EQ(reports.back(), "riding/9");
  }
  // One report for each round; an end that fired again on later frames would push the number above
  // two.
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(GuideTest, WaitsShowTwoFramesLaterAndDieWithTheOverlay) {
  SetSteps(
      R"([{"id":1,"content":[{"type":"tip1","content":"x","anchor":"","width":1,"height":1}]}])");
  gm->ParseGuideInfos("Test/steps");
  overlay->Restart();
  // The condition is true from the start, so what is measured here is the delay alone: nothing
  // after one frame, shown by the third.
  gm->WaitForShowStep(0, [] { return true; });
  loop().RunFrames(1);
  EXPECT_NE(gm->curStep, 0);
  loop().RunFrames(2);
  EXPECT_EQ(gm->curStep, 0);
  bool ready = false;
  // The step is already 0 from the first half, so it is moved off that value; otherwise a second
  // showing could not be recognised.
  gm->curStep = -2;
  gm->WaitForShowStep(0, [&] { return ready; });
  // The wait runs only as long as the overlay is active, and -3 turns that off. Making the
  // condition true and the overlay active again afterwards must not revive it, so curStep stays at
  // -3.
  overlay->ShowStep(-3);
  ready = true;
  overlay->gameObject()->SetActive(true);
  loop().RunFrames(5);
  EXPECT_EQ(gm->curStep, -3);
}

TEST_F(GuideTest, InRideSetUpPicksTheFileAndAMissingFileLeavesNoGuide) {
  RegisterGuideStepFiles();
  gm->StartTask(5, "newguy-free");
  mode = MatchType::Workout;  // a workout with "newguy-free" has no guide
  EXPECT_FALSE(gm->InitGameGuide());
  mode = MatchType::FreeRide;
  machine = ConnectMode::SpinningBike;
  // Replaces the registered built-in text under the same path, so that the choice of file stays
  // real and only its content is faulty.
  Resources::SetText(GuideFilePath::spinFreeRideNormal, "{broken");
  EXPECT_FALSE(gm->InitGameGuide());
  EXPECT_TRUE(gm->autoJumpCheckCallbackDict.empty());
  // A file that breaks off after its first step: that step loads, nothing is timed.
  Resources::SetText(GuideFilePath::spinFreeRideNormal,
                     R"([{"id":1,"content":[{"type":"tip2","content":"a","startTime":1,"endTime":2,"toIndex":1}]},
                         {"id":2,"content":[{"type":"tip2","content":"b","startTime":3}]}])");
  // The range for this mode needs steps 0 to 11 and only one was read, so the set-up refuses as a
  // whole. Timing the part that loaded would leave a guide that breaks off with its task still
  // open.
  EXPECT_FALSE(gm->InitGameGuide());
  EXPECT_EQ(gm->guideInfos.size(), 1u);
  EXPECT_TRUE(gm->autoJumpCheckCallbackDict.empty());
  machine = ConnectMode::Bicycle;
  overlay->Restart();
  ASSERT_TRUE(gm->InitGameGuide());
  EXPECT_EQ(gm->guideInfos.size(), 12u);
  // One entry for each timed step, 0 to 11, the same number as the steps in the file.
  EXPECT_EQ(gm->autoJumpCheckCallbackDict.size(), 12u);
}

TEST_F(GuideTest, DemoRaceStartsSeventySecondsOnAndAFaultyFileIsReported) {
  RegisterGuideStepFiles();
  // 999 ms into the second: 5,000,999 + 70,000 = 5,070,999, which still gives a start at 5070.
  int64_t now = 5'000'999;
  gm->links.serverTimeMs = [&] { return now; };
  int filed = 0;
  // An event with the right id adds 1 and any other adds 100, so a total of 1 shows in one number
  // that the right event was filed, and filed once.
  gm->links.fileEvent = [&](const api::EventInfo& e) { filed += e.eid == 8888 ? 1 : 100; };
  EXPECT_EQ(gm->InitMatch(), "");
  EXPECT_EQ(gm->matchStartAt, 5070);
  EXPECT_EQ(gm->matchInfo.raw["start_at"], 5070);
  EXPECT_EQ(filed, 1);
  Resources::SetText(GuideManager::kDemoMatchPath, R"({"type":"match"})");  // no "eid"
  // With this time a start taken from the faulty file would read 9070. That 5070, the old event
  // and the count of 1 remain shows that a failed InitMatch changes nothing.
  now = 9'000'000;
  EXPECT_NE(gm->InitMatch(), "");
  EXPECT_EQ(gm->matchStartAt, 5070);
  EXPECT_EQ(gm->matchInfo.eid, 8888);
  EXPECT_EQ(filed, 1);

  // The guide race: timed once the real-time link is up, on the race clock.
  bool connected = false;
  gm->links.realtimeConnected = [&] { return connected; };
  // Far enough from the finish that the closing steps, which go by distance, stay out of this
  // test.
  gm->links.remainingDistance = [] { return 5000.f; };
  gm->StartTask(3, "newguy-match");
  mode = MatchType::Match;
  now = 5'000'000;
  // Only begins to wait. Neither the steps nor the timing are set until the real-time link reports
  // that it is connected.
  gm->InitMatchGuide();
  loop().RunFrames(4);
  EXPECT_TRUE(gm->guideInfos.empty());
  connected = true;
  loop().RunFrames(3);
  EXPECT_EQ(gm->matchStartAt, 5070);
  EXPECT_EQ(GuideManager::RaceClock(now, gm->matchStartAt), -9);
  EXPECT_EQ(gm->guideInfos.size(), 20u);
  // The race clock stands at -9, before the first tip, so further frames must not show a step.
  loop().RunFrames(3);
  EXPECT_NE(gm->curStep, 0);
  // Second 5011 gives 5011 - 5070 + 61 = 2.
  now = 5'011'000;  // race clock 2: the first tip
  loop().RunFrames(1);
  EXPECT_EQ(gm->curStep, 0);
}

// Runs the race guide from its timed part to the end. Up to step 15 the race clock leads; after
// that the remaining distance and the time since a step was shown take over. The links write into
// `calls`, which gives the order in which the guide bike and the camera are handled.
TEST_F(GuideTest, DemoRaceGuideBikeAndTheLastStretch) {
  RegisterGuideStepFiles();
  int64_t now = 5'000'000;
  float remaining = 5000;
  std::vector<std::string> calls;
  gm->links.serverTimeMs = [&] { return now; };
  gm->links.remainingDistance = [&] { return remaining; };
  gm->links.makeGuideMatchPlayer = [&](int state) {
    calls.push_back("make " + std::to_string(state));
  };
  gm->links.deleteMatchGuideBike = [&](std::function<void()> done) {
    calls.push_back("delete");
    // Answers the deletion at once, as what follows it hangs on this callback: without it the new
    // guide bike would not be made.
    if (done) done();
  };
  gm->links.switchCamera = [&](int view) { calls.push_back("view " + std::to_string(view)); };
  mode = MatchType::Match;
  gm->StartTask(3, "newguy-match");
  // Set directly, in place of InitMatchGuide, so that no wait for the real-time link is involved.
  gm->matchStartAt = 5070;  // race clock -9 now
  overlay->Restart();
  ASSERT_TRUE(gm->InitGameGuide());
  auto at = [&](int raceSeconds) {
    // The race clock turned round: for 95 this gives second 5070 - 61 + 95 = 5104, and 5104 - 5070
    // + 61 is 95 again. The 64-bit factor keeps the product from being computed as an int.
    now = (5070 - 61 + raceSeconds) * int64_t{1000};
    loop().RunFrames(20);  // a step a frame until the clock's step
  };
  at(95);
  EXPECT_EQ(gm->curStep, 9);
  EXPECT_TRUE(calls.empty());
  at(102);  // step 10 follows step 9: the guide bike now follows the rider
  EXPECT_EQ(gm->curStep, 10);
  // The order counts: the old guide bike goes first, then the new one is made, and the camera
  // turns last.
  EXPECT_EQ(calls, (std::vector<std::string>{"delete", "make 2", "view 3"}));
  at(132);  // after step 12: the guide bike leads
  EXPECT_EQ(gm->curStep, 13);
  EXPECT_EQ(calls.back(), "make 1");
  at(165);  // the timed range ends on a clear
  EXPECT_EQ(gm->curStep, -2);
  // Emptied so that the deletion found below can only come from the last stretch.
  calls.clear();
  remaining = 499;
  loop().RunFrames(2);
  EXPECT_EQ(gm->curStep, 16);
  EXPECT_EQ(calls, (std::vector<std::string>{"delete"}));
  now += 8000;  // shown for 8 s, then cleared
  loop().RunFrames(2);
  EXPECT_EQ(gm->curStep, -2);
  remaining = 0;
  loop().RunFrames(3);
  EXPECT_EQ(gm->curStep, 18);
  now += 6000;  // step 19 counts from when step 18 was shown
  loop().RunFrames(2);
  EXPECT_EQ(gm->curStep, 19);
  now += 6000;
  loop().RunFrames(2);
  EXPECT_EQ(gm->curStep, -1);
  // The race closes its task once, through the -1 after step 19.
  EXPECT_EQ(reports, (std::vector<std::string>{"riding/3"}));
}

TEST_F(GuideTest, MusicFreeRideGoalDialogThenTheClassSteps) {
  RegisterGuideStepFiles();
  int shownGoal = 0;
  // Holds the callback handed over with the confirmed dialog. The test calls it later, which
  // stands for the moment the class really starts.
  std::function<void()> started;
  gm->links.showGoalAlert = [&] { ++shownGoal; };
  gm->links.confirmGoalAlert = [&](std::function<void()> s) { started = std::move(s); };
  mode = MatchType::MusicFreeRide;
  machine = ConnectMode::SpinningBike;
  gm->StartTask(4, "newguy-free");
  overlay->Restart();
  ASSERT_TRUE(gm->InitGameGuide());
  // Tips every 6 s from 2 s, shown 6 s: step 2 starts at 14.
  clock = 14;
  loop().RunFrames(8);
  EXPECT_EQ(gm->curStep, 2);
  // The alert may be asked for more than once, so only a lower bound is checked.
  EXPECT_GE(shownGoal, 1);
  // Step n starts at 2 + 6n, so step 4 runs from 26 to 32 and is the last of the first timed
  // range.
  clock = 32;  // step 4 ends: the dialog is confirmed, the overlay clears
  loop().RunFrames(8);
  EXPECT_EQ(gm->curStep, -2);
  ASSERT_TRUE(started);
  // Goes back to 0 before the callback runs; the steps from 5 on count in class time, and the 32
  // of the free ride must not carry over into it.
  clock = 0;  // the class starts with a fresh cadence clock
  started();
  clock = 5;
  loop().RunFrames(4);
  EXPECT_EQ(gm->curStep, 5);
}

// The new-rider walkthrough as a rider meets it over the ride: each of its three pages shows a
// picture, a title, a line of text, its number and a button drawn where a tap reaches it; the
// ride beneath takes no tap while it is open; the last button closes it.
TEST_F(GuideTest, TheNewRiderWalkthroughShowsItsPagesAndIsPressedThrough) {
  auto display = engine::GameObject::Create("Display");
  display->AddComponent<engine::ui::Canvas>();
  auto under = engine::GameObject::Create("RideButton", display.get());
  // Stretched over the whole display, so any tap the walkthrough let through would land on this
  // button and raise ridePressed.
  engine::ui::RectTransform::Of(under.get())->SetStretch();
  under->AddComponent<engine::ui::Image>();
  int ridePressed = 0;
  under->AddComponent<engine::ui::Button>()->onClick.AddListener([&] { ++ridePressed; });
  auto* walk = NewRiderGuideUI::Build(display.get());
  walk->gameObject()->SetActive(true);
  loop().RunFrames(1);
  engine::ui::Button* buttons[] = {walk->btn1, walk->btn2, walk->btn3};
  // Falls back to the key when the language table has no entry, so the captions compare equal
  // whichever language is set.
  auto tr = [](const std::string& key) {
    std::string t = I18N::GetText(key);
    return t.empty() ? key : t;
  };
  const std::string captions[] = {tr("NEXT"), tr("NEXT"), tr("START")};
  const char* numbers[] = {"1/3", "2/3", "3/3"};
  // Gives "(hidden)" also when the label exists on a page that is not active, so text on the wrong
  // page does not count as shown.
  auto shownText = [&](int page, const char* name) {
    engine::GameObject* t = walk->tips[page]->FindDeep(name);
    auto* label = t ? t->GetComponent<engine::ui::Text>() : nullptr;
    return label && t->activeInHierarchy() ? label->text : std::string("(hidden)");
  };
  std::vector<std::string> titles;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(NewRiderGuideUI::isInGuide);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(walk->tips[j]->activeSelf(), j == i);
    titles.push_back(shownText(i, "TitleText"));
    EXPECT_FALSE(titles.back().empty());
    EXPECT_GT(shownText(i, "ContentText").size(), 20u);
    EXPECT_EQ(shownText(i, "PageText"), numbers[i]);
    auto* picture = walk->tips[i]->FindDeep("Picture");
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->GetComponent<engine::ui::Image>()->sprite.empty());
    EXPECT_EQ(buttons[i]->gameObject()->GetComponentInChildren<engine::ui::Text>()->text, captions[i]);
    // Drawn: the button's face in the class colour at its centre, the dimmed ride beside the card.
    engine::render::Renderer renderer(1920, 1080);
    renderer.DrawFrame();
    engine::Image frame = renderer.FrameImage();
    engine::Rect b = engine::ui::RectTransform::WorldRectOf(buttons[i]->gameObject());
    // The rect is measured from the bottom of the screen and the image rows from the top, hence
    // 1080 minus y. The sample is taken at mid-height, 12 in from the left edge.
    engine::Color32 face = frame.GetPixel(static_cast<int>(b.x + 12), static_cast<int>(1080 - (b.y + b.height / 2)));
    EXPECT_GT(face.r, 200);
    EXPECT_LT(face.b, 110);
    // A tap beside the card stays on the walkthrough.
    engine::ui::EventSystem::ClickAt({60, 540});
    EXPECT_EQ(ridePressed, 0);
    // An empty answer means that a tap at the button would reach it; otherwise the text gives the
    // reason, which gtest prints.
    EXPECT_EQ(engine::ui::EventSystem::WhyNotClickable(buttons[i]->gameObject()), "");
    ASSERT_TRUE(buttons[i]->Click());
    // Gives the press a frame to take effect before the next page is looked at, or, after the last
    // button, before the walkthrough is searched for.
    loop().RunFrames(1);
  }
  EXPECT_NE(titles[0], titles[1]);
  EXPECT_NE(titles[1], titles[2]);
  EXPECT_FALSE(NewRiderGuideUI::isInGuide);
  EXPECT_EQ(display->FindDeep("NewRiderGuideUI"), nullptr);
  // Closed: the ride takes taps again.
  engine::ui::EventSystem::ClickAt({60, 540});
  EXPECT_EQ(ridePressed, 1);
}

TEST_F(GuideTest, PictureGuides) {
  // The template has two steps, so 5 is outside the list: the overlay is still created, only with
  // every picture hidden.
  auto* home = HomeGuideUI::Open(5);
  ASSERT_NE(home, nullptr);
  for (auto* s : home->steps) EXPECT_FALSE(s->activeSelf());
  home->ShowStep(1);
  EXPECT_TRUE(home->steps[1]->activeSelf());
  EXPECT_FALSE(home->steps[0]->activeSelf());
  engine::ui::Input::TouchBegan(0, {1, 1});
  loop().RunFrames(2);
  EXPECT_EQ(engine::GameObject::FindObject("HomeGuide"), nullptr);
  // The touch began but was not ended. Reset drops it, so it cannot also close the overlays opened
  // next.
  engine::ui::Input::Reset();
  // Once per rider and key.
  EXPECT_NE(HomeGuideUI::ShowOnce(HomeGuideUI::kTeamKey, "hasShownGuide", 7, 1), nullptr);
  // The stored key is the name followed directly by the rider's id. The second call for 7 finds a
  // value and shows nothing, while rider 8 has a key of their own.
  EXPECT_EQ(engine::KeyValueStore::Get().GetString("hasShownTWGuide7", "--"), "hasShownGuide");
  EXPECT_EQ(HomeGuideUI::ShowOnce(HomeGuideUI::kTeamKey, "hasShownGuide", 7, 1), nullptr);
  EXPECT_NE(HomeGuideUI::ShowOnce(HomeGuideUI::kTeamKey, "hasShownGuide", 8, 1), nullptr);

  auto* nr = NewRiderGuideUI::Build(nullptr);
  nr->gameObject()->SetActive(true);
  EXPECT_TRUE(NewRiderGuideUI::isInGuide);
  EXPECT_TRUE(nr->tips[0]->activeSelf());
  nr->btn1->Press();
  EXPECT_TRUE(nr->tips[1]->activeSelf());
  EXPECT_FALSE(nr->tips[0]->activeSelf());
  // Leaving the ride with the walkthrough open clears the flag.
  engine::GameObject::DestroyImmediate(nr->gameObject());
  EXPECT_FALSE(NewRiderGuideUI::isInGuide);

  auto page = engine::GameObject::Create("Result");
  // Kept inactive while the pages are added, so that Start runs with the full list and can show
  // the first page.
  page->SetActive(false);
  auto* result = page->AddComponent<GameGuideResultUI>();
  for (int i = 0; i < 2; ++i)
    result->pages.push_back(engine::GameObject::Create("P", page.get()).get());
  page->SetActive(true);
  loop().RunFrames(1);
  EXPECT_TRUE(result->pages[0]->activeSelf());
  EXPECT_FALSE(result->pages[1]->activeSelf());
  result->Show(2);  // one past the last: nothing changes
  EXPECT_TRUE(result->pages[0]->activeSelf());
  result->Show(1);
  EXPECT_TRUE(result->pages[1]->activeSelf());
  EXPECT_FALSE(result->pages[0]->activeSelf());
}

// The overlay lives on the root object, which no canvas draws: its tip and its confirm card are
// drawn all the same, the tip's bubble and words, the confirm's answer in the accent.
TEST_F(GuideTest, TheOverlaysTipAndConfirmAreDrawnOverTheScreen) {
  // Builds a second overlay under a root of its own; the local name hides the fixture's `overlay`,
  // which is not used here.
  auto root = engine::GameObject::Create("Root");
  auto overlay = GuideOverlay::Build(root.get());
  auto* o = overlay->GetComponent<GuideOverlay>();
  overlay->SetActive(true);
  GuideTipInfo tip;
  tip.content = "Pedal to get going.";
  o->tipUI1->Show(tip);
  ShowReadyConfirm(o);
  // The confirm card moved down out of the tip's way.
  engine::ui::RectTransform::Of(o->confirmType1UI->gameObject())->SetAnchoredPosition({0, -300});
  loop().RunFrames(1);
  engine::render::Renderer renderer(1920, 1080);
  renderer.DrawFrame();
  engine::Image frame = renderer.FrameImage();
  // Reads the pixel at a fraction of the object's rect, with fy counted from the bottom. Values
  // above 1 lie outside it: 1.008 is just over the top of the bubble, where its accent edge shows.
  auto at = [&](engine::GameObject* go, float fx, float fy) {
    engine::Rect r = engine::ui::RectTransform::WorldRectOf(go);
    return frame.GetPixel(static_cast<int>(r.x + r.width * fx), static_cast<int>(1080 - (r.y + r.height * fy)));
  };
  engine::Color32 bubble = at(o->tipUI1->gameObject(), 0.03f, 0.5f), edge = at(o->tipUI1->gameObject(), 0.5f, 1.008f);
  EXPECT_LT(bubble.r + bubble.g + bubble.b, 150);  // the dark bubble
  EXPECT_GT(edge.r, 200);                           // its accent edge
  EXPECT_FALSE(o->tipUI1->showText->text.empty());
  engine::Color32 go = at(o->confirmType1UI->rightBtn->gameObject(), 0.05f, 0.5f);
  EXPECT_GT(go.r, 200);
  EXPECT_LT(go.b, 110);
  EXPECT_EQ(o->confirmType1UI->rightBtn->gameObject()->GetComponentInChildren<engine::ui::Text>()->text, "GO");
  EXPECT_EQ(o->confirmType1UI->leftBtn->gameObject()->GetComponentInChildren<engine::ui::Text>()->text, "LATER");
}

// The step files are the app's own words: the tip, the card and its answers show them in the
// chosen language.
TEST_F(GuideTest, TheStepsWordsComeFromTheLanguageTables) {
  // The English text itself serves as the key. Returning nullopt says that there is no translation
  // for it.
  engine::texts::SetSource([](std::string_view key) -> std::optional<std::string> {
    if (key == "Welcome to the harbour loop. Pedal to get going.") return "欢迎来到港湾环线，踩动踏板出发吧。";
    if (key == "Ready?") return "准备好了吗？";
    if (key == "LATER") return "稍后";
    if (key == "GO") return "出发";
    return std::nullopt;
  });
  auto root = engine::GameObject::Create("Root");
  auto overlay = GuideOverlay::Build(root.get());
  auto* o = overlay->GetComponent<GuideOverlay>();
  overlay->SetActive(true);
  GuideAutoHideTipInfo tip;
  tip.content = "Welcome to the harbour loop. Pedal to get going.";
  o->tipUI1->Show(tip);
  ShowReadyConfirm(o);
  // The source is process-wide and is taken out before the checks. The labels keep their words,
  // since these were looked up when Show was called.
  engine::texts::SetSource(nullptr);
  EXPECT_EQ(o->tipUI1->showText->text, "欢迎来到港湾环线，踩动踏板出发吧。");
  EXPECT_EQ(o->confirmType1UI->titleText->text, "准备好了吗？");
  EXPECT_EQ(o->confirmType1UI->leftBtn->gameObject()->GetComponentInChildren<engine::ui::Text>()->text, "稍后");
  EXPECT_EQ(o->confirmType1UI->rightBtn->gameObject()->GetComponentInChildren<engine::ui::Text>()->text, "出发");
}

// A tip of a step file takes the step's size at its anchor, the outline frames the step's size,
// and the dimmed backdrop leaves the cut-out bright where the pass-through lets taps through.
TEST_F(GuideTest, TheStepsSizeShapesTheTipAndTheBackdropCutsOutTheHighlight) {
  auto under = engine::GameObject::Create("Under");
  under->AddComponent<engine::ui::Canvas>();
  auto ground = engine::GameObject::Create("Ground", under.get());
  engine::ui::RectTransform::Of(ground.get())->SetStretch();
  ground->AddComponent<engine::ui::Image>()->color = engine::Color::White();
  auto target = engine::GameObject::Create("Target");
  target->transform().SetLocalPosition({0, 0, 0});
  SetSteps(R"([{"id":1,"content":[{"type":"tip1","content":"Your speed","anchor":"Target","width":300,"height":90},)"
           R"({"type":"outline","anchor":"Target","width":100,"height":50}]}])");
  gm->ParseGuideInfos("Test/steps");
  // The step has no `address`, which would leave canHandle false and the highlight without a
  // cut-out.
  gm->guideInfos[0].canHandle = true;
  overlay->ShowStep(0);
  engine::Rect tip = engine::ui::RectTransform::WorldRectOf(overlay->tipUI1->bubble->gameObject());
  EXPECT_FLOAT_EQ(tip.width, 300);
  EXPECT_FLOAT_EQ(tip.height, 90);
  // 304 is the tip's 300 plus 2 on each side, so the edge shows all round the bubble.
  EXPECT_FLOAT_EQ(engine::ui::RectTransform::WorldRectOf(overlay->tipUI1->edge->gameObject()).width, 304);
  EXPECT_FLOAT_EQ(engine::ui::RectTransform::WorldRectOf(overlay->outlineUI->frame->gameObject()).width, 100);
  // Takes the fixture's overlay off the screen, so that only the backdrop built below appears in
  // the images.
  overlay->Hide();
  // The backdrop drawn alone, over a white screen, with the step's cut-out at the target.
  auto root = engine::GameObject::Create("Root");
  auto drawn = GuideOverlay::Build(root.get());
  auto* o = drawn->GetComponent<GuideOverlay>();
  drawn->SetActive(true);
  // The cast relies on the order in the step text: entry 0 is the tip and entry 1 the outline. The
  // `true` asks for the cut-out.
  o->backgroundUI->SetRectState(static_cast<const GuideOutlineInfo&>(*gm->guideInfos[0].detailInfos[1]), true);
  o->backgroundUI->backgroundImage->SetAlpha(0.5f);
  loop().RunFrames(1);
  auto draw = [] {
    engine::render::Renderer renderer(1920, 1080);
    renderer.DrawFrame();
    return renderer.FrameImage();
  };
  // The cut-out: 100 x 50 units of the 812 x 375 screen, 236 x 118 pixels round the centre.
  engine::Image cut = draw();
  EXPECT_GT(cut.GetPixel(960, 540).r, 240);       // the highlighted control shows as it is
  // Half of the cut-out is 118 pixels wide and 59 high. So 110 to the side is still inside, while
  // 140 to the side and 80 above are outside.
  EXPECT_GT(cut.GetPixel(960 + 110, 540).r, 240);  // still inside, near its edge
  EXPECT_LT(cut.GetPixel(960, 540 - 80).r, 150);   // above it: dimmed
  EXPECT_LT(cut.GetPixel(960 + 140, 540).r, 150);  // beside it: dimmed
  o->backgroundUI->ResetState();  // no cut-out: all of it dimmed
  // Set again after the reset, so that both images are dimmed with the same alpha and differ only
  // in the cut-out. The centre pixel that read above 240 must now be dark.
  o->backgroundUI->backgroundImage->SetAlpha(0.5f);
  EXPECT_LT(draw().GetPixel(960, 540).r, 150);
}

}  // namespace
}  // namespace quorin
