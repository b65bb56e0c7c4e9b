// The live classes' panels as a rider reads them: difficulty marks, enrolment counts, step rows,
// the music class's cadence axis and pre-download button, the pre-start countdown and the wave.
#include <gtest/gtest.h>

#include <cstdlib>

#include "events/live/LiveClassDetail.h"
#include "events/live/LiveClassPages.h"
#include "events/store/EventManager.h"
#include "engine/MainLoop.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/plugins/voice/SimVoiceEngine.h"
#include "net/api/ApiTestSupport.h"
#include "services/voice/VoiceManager.h"
#include "foundation/UtilColor.h"
#include "shell/I18N.h"
#include "workouts/model/TrainingMan.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// Marks count from 0, so difficulty 3 colours marks 0, 1 and 2 and leaves 3 and 4 in the base
// grey. The coloured marks share the colour of the level itself: at 3 the first mark is #FFDB14,
// not the #00A8D3 it has at level 1.
TEST(LiveClassText, DifficultyMarksTakeTheLevelsColourThenTheBase) {
  struct Row {
    int difficulty;
    std::vector<std::string> marks;
  } rows[] = {
      {3, {"#FFDB14", "#FFDB14", "#FFDB14", "#989DA3", "#989DA3"}},
      {0, {"#989DA3", "#989DA3", "#989DA3", "#989DA3", "#989DA3"}},
      {5, {"#FF6849", "#FF6849", "#FF6849", "#FF6849", "#FF6849"}},
      {1, {"#00A8D3", "#989DA3", "#989DA3", "#989DA3", "#989DA3"}},
      {7, {"#FF6849", "#FF6849", "#FF6849", "#FF6849", "#FF6849"}},  // beyond the table: level 5
  };
  for (const Row& r : rows)
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(LiveClassText::DiffColor(i, r.difficulty), r.marks[static_cast<size_t>(i)])
          << "difficulty " << r.difficulty << " mark " << i;
}

// The third argument is the text already on the panel. Counts outside 0 to the limit, here 51 of
// 50 and -1, give it back unchanged. Below the limit only the number is coloured; at the limit the
// tag encloses the whole "50/50", and zero has no tag.
TEST(LiveClassText, EnrolmentCountColouredByHowFullTheClassIs) {
  struct Row {
    int n, limit;
    std::string text;
  } rows[] = {
      {12, 50, "<color=#C0FF35>12</color>/50"},
      {50, 50, "<color=" + Util::AccentHex() + ">50/50</color>"},
      {0, 50, "0/50"},
      {51, 50, "before"},
      {-1, 50, "before"},
  };
  for (const Row& r : rows) EXPECT_EQ(LiveClassText::OrderText(r.n, r.limit, "before"), r.text) << r.n;
}

// The argument is in milliseconds and part seconds are dropped: 90'999 is 90 whole seconds, so it
// reads 01:30 just as 90'000 does.
TEST(LiveClassText, PreStartCountdownReadsMinutesAndSecondsUntilTheStart) {
  EXPECT_EQ(TeamWorkoutPre::CountdownText(90'000), "01:30 until the start");
  EXPECT_EQ(TeamWorkoutPre::CountdownText(90'999), "01:30 until the start");
  EXPECT_EQ(TeamWorkoutPre::CountdownText(1'000), "00:01 until the start");
}

// The second image repeats the first one's curve 0.15 s later. Halfway through a fade in (0.075 s
// of 0.15 s) the opacity is 0.125, which is 0.5 cubed; halfway through the fade out it is 1 -
// 0.125 = 0.875. The time 0.75 is 0.6 + 0.15 and so reads like 0.15.
TEST(LiveClassText, TheWaveFadesItsTwoImagesInTurn) {
  struct Row {
    double t;
    float first, second;
  } rows[] = {
      {0.0, 0, 0},      {0.075, 0.125f, 0}, {0.15, 1, 0},   {0.225, 1, 0.125f},
      {0.30, 1, 1},     {0.375, 0.875f, 1}, {0.45, 0, 1},   {0.525, 0, 0.875f},
      {0.60, 0, 0},     {0.75, 1, 0},  // the sequence repeats every 0.6 s
  };
  for (const Row& r : rows) {
    EXPECT_NEAR(TeamWorkoutNearby::WaveAlpha(1, r.t), r.first, 1e-3) << r.t;
    EXPECT_NEAR(TeamWorkoutNearby::WaveAlpha(2, r.t), r.second, 1e-3) << r.t;
  }
}

// Panels are built under a bare root object and driven through static hooks, so a test can press
// buttons without a launcher, a download or a real dialog.
class LiveClassPanelsTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    // The three managers are installed before ApiTest::SetUp, while the dictionary below waits
    // until after it because it writes through I18N::manager.
    ManagerSlots::Install(17, "eventManager", [] { return std::make_unique<EventManager>(); });
    ManagerSlots::Install(14, "trainingMan", [] { return std::make_unique<TrainingMan>(); });
    ManagerSlots::Install(22, "voiceMan", [] { return std::make_unique<VoiceManager>(); });
    ApiTest::SetUp();
    I18N::manager->current_dict =
        json{{"%FTP", "%FTP"}, {"Warm up", "Warm up"}, {"Seated", "Seated"}, {"Standing", "Standing"},
             {"Pre-downloading Music", "Pre-downloading Music"}, {"Music downloaded", "Music downloaded"}};
    // The hooks are static and outlive a test, so each test starts from empty ones and sets just
    // those it needs.
    MusicTeamDetailUI::hooks = {};
    root = engine::GameObject::Create("Page");
    root->DontDestroyOnLoad();
  }
  void TearDown() override {
    // The tests' lambdas capture their local variables by reference. Clearing the hooks and the
    // dialog here keeps later code from calling into a stack frame that has ended.
    MusicTeamDetailUI::hooks = {};
    LiveClassVoicePage::dialog = {};
    // The page tree goes before ApiTest::TearDown, so that components are destroyed while what the
    // base fixture set up is still there.
    root.reset();
    ApiTest::TearDown();
  }
  // Rows of `colour` drawn straight under the download label, across its middle.
  static int UnderlineRowsDrawn(MusicTeamDetailUI* panel, engine::Color32 colour) {
    // The canvas takes the same size as the renderer below, so one canvas unit is one pixel and
    // the counted rows are the line's thickness in units.
    engine::ui::Canvas::SetScreenSize(1280, 720);
    auto canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    engine::GameObject* page = panel->gameObject();
    engine::GameObject* parent = page->parent();
    // The page is lent to a canvas that lives only in this function. It returns to its old parent
    // below, before the local canvas is released, or it would go down with the canvas.
    page->SetParent(canvas.get());
    engine::MainLoop::Get().RunFrames(1);  // the layout of the label's column
    engine::render::Renderer renderer(1280, 720);
    renderer.DrawFrame();
    engine::Image frame = renderer.FrameImage();
    const engine::Rect label = engine::ui::RectTransform::Of(panel->downloadText->showText->gameObject())->WorldRect();
    page->SetParent(parent);
    engine::ui::Canvas::SetScreenSize(1920, 1080);
    const int x = static_cast<int>(label.x + label.width * 0.5f);
    // WorldRect measures y upwards from the bottom of the screen and the frame's rows count down
    // from the top. A label whose lower edge is at y = 200 ends at row 520.
    const int top = 720 - static_cast<int>(label.y);  // the first row below the label
    int rows = 0;
    // Eight rows are enough to find a line lying directly below the label and to notice one that
    // is too thick.
    for (int y = top; y < top + 8; ++y) {
      engine::Color32 c = frame.GetPixel(x, y);
      // Each channel may differ by up to 7, so small rounding in the drawing does not lose a row.
      if (std::abs(c.r - colour.r) < 8 && std::abs(c.g - colour.g) < 8 && std::abs(c.b - colour.b) < 8) ++rows;
    }
    return rows;
  }
  // The defaults, cadence -1 and posture 0, describe a step without either target, so the group
  // workout test can leave them out. The music test passes both and sets power to -1 instead.
  static WorkoutStepPtr Step(int duration, float power, std::optional<std::string> unit, float cadence = -1,
                             int posture = 0) {
    auto s = std::make_shared<WorkoutStep>();
    s->nameKey = "Warm up";
    s->duration = duration;
    s->targetPower = power;
    s->unit = std::move(unit);
    s->targetCadence = cadence;
    s->posture = posture;
    return s;
  }
  // The event id is always 7120. Tests tell classes apart by type and workout id: `wid` is looked
  // up in workoutDict, `mwid` in musicWorkoutDict, and the one that does not apply is passed as 0.
  EventInfo Class(const std::string& type, int wid, int mwid) {
    EventInfo e;
    e.eid = 7120;
    e.type = type;
    e.name = "Evening class";
    e.start_at = 1'700'000'000;
    e.time = 2700;
    e.enroll_num = 12;
    e.userLimit = 50;
    RegimentEventInfo g;
    g.wid = wid;
    g.mwid = mwid;
    g.type = "FTP";
    g.difficulty = 3;
    e.regimentInfo = g;
    return e;
  }
  std::shared_ptr<engine::GameObject> root;
};

TEST_F(LiveClassPanelsTest, GroupWorkoutDetailListsTheWorkoutsStepsWithTheirTargets) {
  TrainingMan* tm = TrainingMan::Instance();
  ASSERT_NE(tm, nullptr);
  auto w = std::make_shared<NormalWorkout>();
  w->id = 541;
  // The four steps cover the target's forms: a percentage of FTP, a zero that reads "--", plain
  // watts, and a step with neither a target nor a unit.
  w->stepList = {Step(300, 75, "%"), Step(120, 0, "%"), Step(90, 250, "w"), Step(60, -1, std::nullopt)};
  tm->workoutDict[541] = w;
  // The event is stored as the selected one as well as being passed to SetContent, so the panel
  // and the store agree on which class is shown.
  EventManager::Instance()->selectedInfo = Class("regiment", 541, 0);
  auto* panel = TeamWorkoutDetailUI::Build(root.get());
  panel->SetContent(*EventManager::Instance()->selectedInfo);

  auto rows = panel->Rows();
  ASSERT_EQ(rows.size(), 4u);
  struct Want {
    const char *num, *time, *target;
  } want[] = {{"1", "05:00", "75%FTP"}, {"2", "02:00", "--"}, {"3", "01:30", "250w"}, {"4", "01:00", "--"}};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->numText->text, want[i].num);
    EXPECT_EQ(rows[i]->normalStageText->text, "Warm up");
    EXPECT_EQ(rows[i]->normalTimeText->text, want[i].time);
    EXPECT_EQ(rows[i]->normalFTPText->text, want[i].target) << i;  // row 4 keeps the template's
  }
  EXPECT_EQ(panel->enrollnumText->text, "<color=#C0FF35>12</color>/50");
  EXPECT_EQ(panel->typeText->text, "FTP");
  EXPECT_TRUE(panel->trainingGO->activeSelf());
  EXPECT_FALSE(panel->detailsGO->activeSelf());
  // The details tab shows the introduction instead; the training tab brings the steps back.
  panel->detailsToggle->SetIsOn(true);
  EXPECT_FALSE(panel->trainingGO->activeSelf());
  EXPECT_TRUE(panel->detailsGO->activeSelf());
  panel->trainingToggle->SetIsOn(true);
  EXPECT_TRUE(panel->trainingGO->activeSelf());
  // Another event whose workout is not in the library: no rows are left from the first.
  panel->SetContent(Class("regiment", 999, 0));
  EXPECT_TRUE(panel->Rows().empty());
}

TEST_F(LiveClassPanelsTest, MusicClassDetailRowsAxisAndPreDownload) {
  TrainingMan* tm = TrainingMan::Instance();
  auto w = std::make_shared<MusicWorkout>();
  w->id = 601;
  // The cadence 110.6 is there to show that the row drops the fraction ("110") instead of rounding
  // it to 111. Postures 2 and 3 give "Seated" and "Standing".
  w->stepList = {Step(180, -1, std::nullopt, 80, 2), Step(90, -1, std::nullopt, 110.6f, 3)};
  w->musicFileList.push_back(MusicFileInfo{});
  // The key names a file that is not on the device, which is what makes the panel offer the
  // download further down.
  w->musicFileList.back().key = "not-there.mp3";
  tm->musicWorkoutDict[601] = w;
  EventManager::Instance()->selectedInfo = Class("music_regiment", 0, 601);
  auto* panel = MusicTeamDetailUI::Build(root.get());
  panel->SetContent(*EventManager::Instance()->selectedInfo);

  auto rows = panel->Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->musicNoText->text, "1");
  EXPECT_EQ(rows[0]->musicTimeText->text, "03:00");
  EXPECT_EQ(rows[0]->musicPositionText->text, "Seated");
  EXPECT_EQ(rows[1]->musicPositionText->text, "Standing");
  EXPECT_EQ(rows[1]->musicCadenceText->text, "110");
  rows[0]->OnPointerEnter();
  EXPECT_NEAR(rows[0]->bgImage->color.a, 0.8f, 1e-4);
  EXPECT_EQ(rows[0]->musicNoText->color, Util::GetColorFromString("#313340"));
  rows[0]->OnPointerExit();
  EXPECT_EQ(rows[0]->musicNoText->color, Util::GetColorFromString("#989DA3"));

  // Axis labels from the highest cadence: 110 in steps of 22; the last keeps its text.
  std::vector<std::string> labels;
  for (auto* t : panel->chartTexts) labels.push_back(t->text);
  EXPECT_EQ(labels, (std::vector<std::string>{"110", "88", "66", "44", "22", "0"}));
  // With 93 the step is 93 / 5 = 18 in whole numbers, and the fifth label is 93 - 4 * 18 = 21.
  // Fractional steps of 18.6 would give 18 there.
  w->stepList[1]->targetCadence = 93;
  panel->SetChartText(*w);
  EXPECT_EQ(panel->chartTexts[0]->text, "93");
  EXPECT_EQ(panel->chartTexts[4]->text, "21");

  // The music is not on the device: the button offers the download, its label underlined in
  // the offer's colour, two units thick, straight under the label.
  EXPECT_TRUE(panel->downloadBtn->interactable());
  EXPECT_EQ(UnderlineRowsDrawn(panel, {0xC0, 0xFF, 0x35, 255}), 2);
  EXPECT_EQ(panel->downloadText->Text(), "Pre-downloading Music");
  EXPECT_EQ(panel->downloadText->showText->color, Util::GetColorFromString("#C0FF35"));
  EXPECT_TRUE(panel->downloadText->underLineImage->gameObject()->activeSelf());

  // The download runs in the class mode; when it ends the page is back in its own mode.
  gc->CurMatchType(MatchType::None);
  bool downloaded = false;
  // The completion callback is kept rather than run at once, so the test can look at the state in
  // between and decide when the download ends.
  std::function<void()> finish;
  MatchType asked = MatchType::None;
  MusicTeamDetailUI::hooks.needsAbilityTest = [] { return false; };
  MusicTeamDetailUI::hooks.isDownloaded = [&](const MusicWorkout&) { return downloaded; };
  MusicTeamDetailUI::hooks.download = [&](const MusicWorkoutPtr& cls, std::function<void()> done, MatchType mode) {
    EXPECT_EQ(cls->id, 601);
    asked = mode;
    gc->CurMatchType(mode);  // as the launcher does
    finish = std::move(done);
  };
  int hidden = 0;
  MusicTeamDetailUI::hooks.hideDownloadPage = [&] { ++hidden; };
  ASSERT_TRUE(panel->downloadBtn->Press());
  EXPECT_EQ(asked, MatchType::MusicWorkout);
  ASSERT_TRUE(finish);
  // Set before finish() runs, so that a check of isDownloaded made from inside the callback
  // already finds the music present.
  downloaded = true;
  finish();
  // The hook left the controller in MusicWorkout, so None here shows that the completion callback
  // put back the mode from before the press.
  EXPECT_EQ(gc->CurMatchType(), MatchType::None);
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(panel->downloadBtn->interactable());
  EXPECT_EQ(panel->downloadText->Text(), "Music downloaded");
  EXPECT_EQ(panel->downloadText->showText->color, Util::GetColorFromString("#FFFFFF"));
  EXPECT_FALSE(panel->downloadText->underLineImage->gameObject()->activeSelf());
  EXPECT_EQ(UnderlineRowsDrawn(panel, {0xFF, 0xFF, 0xFF, 255}), 0);
}

TEST_F(LiveClassPanelsTest, ASpinningBikeWithoutAbilityGetsTheTestWarningInsteadOfADownload) {
  EventManager::Instance()->selectedInfo = Class("music_regiment", 0, 601);
  auto* panel = MusicTeamDetailUI::Build(root.get());
  // SetContent is not called in this test, so the button's state is set by hand to make it
  // pressable.
  panel->SetDownloadState(true);
  int warned = 0, downloads = 0;
  MusicTeamDetailUI::hooks.needsAbilityTest = [] { return true; };
  MusicTeamDetailUI::hooks.showAbilityTest = [&] { ++warned; };
  MusicTeamDetailUI::hooks.download = [&](const MusicWorkoutPtr&, std::function<void()>, MatchType) { ++downloads; };
  ASSERT_TRUE(panel->downloadBtn->Press());
  // The two counters together show that the ability question comes first and ends the press: one
  // warning and no call to the download hook.
  EXPECT_EQ(warned, 1);
  EXPECT_EQ(downloads, 0);
}

// The voice service cannot reach a room: the class asks "Reconnect?", a failed rejoin opens
// neither speaker nor microphone, and after "Cancel" the microphone button asks again.
TEST_F(LiveClassPanelsTest, AFailedVoiceJoinAsksAgainAndOpensNeitherSpeakerNorMicrophone) {
  engine::SimVoiceEngine::Install();  // no voice server address: rooms cannot be joined
  engine::SimPermissions::Install();
  // The permission is granted so that a closed microphone at the end can only come from the failed
  // join, not from a refused permission.
  engine::SimPermissions::SetGranted("android.permission.RECORD_AUDIO", true);
  gc->CurMatchType(MatchType::TeamWorkout);
  EventInfo e = Class("regiment", 541, 0);
  e.regimentInfo->coach = gc->userInfo.id;  // the coach: a joined room would open the microphone
  EventManager::Instance()->selectedInfo = e;
  std::vector<std::string> asked;
  std::function<void()> ok;
  // The confirm callback is kept so the test can answer the question later; the cancel callback is
  // dropped.
  LiveClassVoicePage::dialog = [&](const std::string& text, std::function<void()> yes, std::function<void()>) {
    asked.push_back(text);
    ok = std::move(yes);
  };
  auto* page = TeamWorkoutUI::Build(root.get());
  // The join is tried while the loop runs, not inside Build, so the test runs frames until the
  // first question arrives.
  ASSERT_TRUE(loop().RunUntil([&] { return !asked.empty(); }, 10));
  EXPECT_EQ(asked[0], "Reconnect?");
  EXPECT_FALSE(page->joinRoom);
  auto* sim = dynamic_cast<engine::SimVoiceEngine*>(VoiceManager::instance->sVoiceEngine.get());
  ASSERT_NE(sim, nullptr);
  ASSERT_TRUE(ok);
  ok();  // OK: the join fails again
  // Three seconds outlast the two-second default of `micDelay_`, so a microphone opened with that
  // delay would show up in the checks below.
  loop().RunFor(3);
  EXPECT_FALSE(page->joinRoom);
  EXPECT_FALSE(sim->SpeakerOn());
  EXPECT_FALSE(sim->MicOn());
  // The microphone button of the voice panel offers the question again.
  auto* panel = TeamWorkoutNearby::Build(root.get(), true);
  panel->OnMicClick();
  // Two questions in total, across a failed join, a failed rejoin and one press of the button.
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_FALSE(sim->MicOn());
  engine::SimVoiceEngine::Uninstall();
  engine::SimPermissions::Uninstall();
}

}  // namespace
}  // namespace quorin
