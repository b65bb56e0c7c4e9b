// The library's widgets on their own: the ability dialog, the ranking's pinned row, the tab
// bar's snap, step rows, last-trained tags and the recommendation tip; and the class row's
// difficulty marks as drawn.
#include <gtest/gtest.h>

#include "foundation/UtilColor.h"

#include "devices/bridge/BLEBridge.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/image/Image.h"
#include "net/pictures/ImageCache.h"
#include "net/pictures/PictureHolder.h"
#include "local/servers/LocalHttpServer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"
#include "workouts/library/LibraryKit.h"
#include "workouts/library/LibraryRules.h"
#include "workouts/library/RecommendUI.h"
#include "workouts/library/SportsAbilityUI.h"
#include "workouts/library/WorkoutCatalogPanel.h"
#include "workouts/library/WorkoutDetailPanel.h"
#include "workouts/library/WorkoutTrainingViews.h"
#include "workouts/model/TrainingMan.h"

namespace quorin {
namespace {

// Gives each test a fresh controller, an empty training model and a canvas to build widgets under.
// The model is installed as the global instance, so a test fills tm and the widgets under test
// read it from there.
class LibraryWidgetsTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    // The rider's own id; the ranking test gives the same id to the row that must count as the
    // rider's own.
    gc->userInfo.id = 7;
    gc->userInfo.nickname = "Me";
    TrainingMan::SetInstance(&tm);
    canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
  }
  void TearDown() override {
    // The canvas goes first, so the widgets are destroyed while the model and the controller still
    // exist. The instance pointer is cleared next because tm is a member of the fixture and the
    // global would outlive it.
    canvas.reset();
    TrainingMan::SetInstance(nullptr);
    root.reset();
    EngineTest::TearDown();
  }
  std::shared_ptr<engine::GameObject> root, canvas;
  // Owned by root, so it must not be used after root is reset.
  GameController* gc = nullptr;
  TrainingMan tm;
};

TEST_F(LibraryWidgetsTest, AbilityInputIsBoundedAndRefusesTextThatIsNoNumber) {
  auto* d = SportsAbilityUI::Build(canvas.get());
  int confirmed = 0, questionnaire = 0;
  // The hook is static and captures a local by reference, which is why the test clears it at its
  // end.
  SportsAbilityUI::showQuestionUI = [&] { ++questionnaire; };
  d->Show(SportsAbilityUI::SportsInputTip, [&] { ++confirmed; });
  EXPECT_FALSE(d->sportsTestWarn->activeSelf());
  EXPECT_TRUE(d->sportsInputTip->activeSelf());
  // The confirm button follows the field in the dialog's per-frame update, so a frame runs before
  // its state is read.
  loop().RunFrames(1);
  EXPECT_FALSE(d->inputConfirmBtn->interactable());  // empty
  for (auto [typed, left] : std::vector<std::pair<std::string, std::string>>{
           {"25", "30"}, {"200", "180"}, {"95", "95"}, {"abc", ""}, {"7x", ""}}) {
    d->sportsAbilityInput->SetText(typed);
    // Ending the edit runs the listener that rewrites the field: "25" becomes "30", and "abc"
    // becomes empty, which also disables the confirm button after the next frame.
    d->sportsAbilityInput->onEndEdit.Invoke(d->sportsAbilityInput->text());
    loop().RunFrames(1);
    EXPECT_EQ(d->GetAbility(), left) << typed;
    EXPECT_EQ(d->inputConfirmBtn->interactable(), !left.empty()) << typed;
  }
  // Setting the ability from code passes through the same clamp as typing; 120 lies inside the
  // bounds and stays.
  d->SetAbility("120");
  loop().RunFrames(1);
  ASSERT_TRUE(d->inputConfirmBtn->Press());
  EXPECT_EQ(confirmed, 1);
  EXPECT_FALSE(d->IsShown());
  EXPECT_EQ(d->GetAbility(), "");  // cleared when hidden
  // Cancel and the warning's button both lead to the questionnaire.
  d->Show(SportsAbilityUI::SportsInputTip, {});
  d->inputCancelBtn->Press();
  d->Show(SportsAbilityUI::SportsTestWarn, {});
  EXPECT_TRUE(d->sportsTestWarn->activeSelf());
  d->testWarnButton->Press();
  // One count comes from the cancel button and one from the warning's button.
  EXPECT_EQ(questionnaire, 2);
  EXPECT_FALSE(d->IsShown());
  SportsAbilityUI::showQuestionUI = nullptr;
}

TEST_F(LibraryWidgetsTest, RankingPinsTheOwnRowOnlyWhenOutOfView) {
  auto* view = WorkoutMusicRankingView::Build(canvas.get());
  view->gameObject()->SetActive(true);
  // Fills ranks 1 to rows and gives the rider's id to the row at ownRank; 0 leaves the rider
  // unranked. ownRank must not exceed rows, or the subscript on the map below would add an extra
  // entry.
  auto fill = [&](int ownRank, int rows) {
    tm.musicRankDic.clear();
    for (int k = 1; k <= rows; ++k) {
      MusicRank m;
      m.rank = k;
      m.uid = k == ownRank ? 7 : 100 + k;
      m.username = "R" + std::to_string(k);
      m.score = 1000 - k;
      tm.musicRankDic[k] = m;
    }
    tm.musicSelfRank = ownRank > 0 ? tm.musicRankDic[ownRank] : MusicRank{};
    view->SetContent();
    loop().RunFrames(3);
  };
  fill(2, 45);
  // Rank 2 is index 1, near enough to the top to be visible, so the pinned copy stays hidden.
  EXPECT_EQ(view->selfIndex, 1);
  EXPECT_FALSE(view->workoutMusicRankingItem->gameObject()->activeSelf());
  EXPECT_EQ(view->rows[1]->numImage->color, Util::AccentColor());  // own row
  fill(40, 45);
  EXPECT_TRUE(view->workoutMusicRankingItem->gameObject()->activeSelf());
  EXPECT_EQ(view->workoutMusicRankingItem->numText->text, "40");
  // The score is 1000 minus the rank, so 40th place shows 960.
  EXPECT_EQ(view->workoutMusicRankingItem->scoreText->text, "960");
  // Not ranked: "--" and the "NONE" text, pinned.
  fill(0, 45);
  // With no own row, the pinned row takes its name from the signed-in user, not from the ranking.
  EXPECT_EQ(view->selfIndex, -1);
  EXPECT_TRUE(view->workoutMusicRankingItem->gameObject()->activeSelf());
  EXPECT_EQ(view->workoutMusicRankingItem->numText->text, "--");
  EXPECT_EQ(view->workoutMusicRankingItem->scoreText->text, "NONE");
  EXPECT_EQ(view->workoutMusicRankingItem->nameText->text, "Me");
}

TEST_F(LibraryWidgetsTest, TabBarSnapsOnceItStopsCoasting) {
  // A bar of 1400 units over a tab layout of 3000.
  auto* bar = library::Rect(canvas.get(), "TabBar", 0, 0, 1400, 64);
  auto* scroll = bar->AddComponent<engine::ui::ScrollRect>();
  scroll->vertical = false;
  auto* layout = library::Rect(bar, "Content", 0, 0, 3000, 64);
  scroll->content = engine::ui::RectTransform::Of(layout);
  scroll->viewport = engine::ui::RectTransform::Of(bar);
  auto* anim = bar->AddComponent<WorkoutCatalogBarAnim>();
  anim->ScrollRect = scroll;
  anim->HorizontalLayoutGroup = layout;
  loop().RunFrames(1);  // Start: the snap unit
  // The unit is 0 or unset work until the component has started, hence the frame above; 210 is
  // also the unit used in the tests of the snap rule.
  EXPECT_FLOAT_EQ(anim->itemSlidingUnit, 210.f);
  // The drag is played by calling the handlers directly, so the positions are exact: the content
  // is left at -530 and the coasting is imitated by hand.
  anim->OnBeginDrag();
  anim->SetContentX(-530);
  anim->OnEndDrag();
  // Still coasting: 1 unit a frame, no snap yet.
  for (int i = 0; i < 3; ++i) {
    anim->SetContentX(anim->ContentX() - 1);
    loop().RunFrames(1);
    // The flag stays up as long as the content has moved since the frame before, which holds the
    // snap back.
    EXPECT_TRUE(anim->switchTag);
  }
  // Stopped: snaps to 630 (533 is nearer 630 than 420) over 0.2 s.
  loop().RunFrames(1);
  // In this frame nothing moved the content, so the bar counts as stopped at -533 and the flag
  // drops as the snap begins.
  EXPECT_FALSE(anim->switchTag);
  loop().RunFor(0.1);
  float mid = anim->ContentX();
  // Halfway through the 0.2 s the content must lie strictly between start and target, which shows
  // that it glides and does not jump.
  EXPECT_LT(mid, -533.f);
  EXPECT_GT(mid, -630.f);
  loop().RunFor(0.2);
  // 0.3 s have now passed, more than the snap takes, and the content rests on the boundary without
  // overshooting.
  EXPECT_FLOAT_EQ(anim->ContentX(), -630.f);
}

TEST_F(LibraryWidgetsTest, StepRowsAndTags) {
  auto* parent = canvas.get();
  auto* row = WorkoutStageItem::Create(parent);
  WorkoutStep s;
  s.nameKey = "Warm Up";
  s.duration = 75;
  s.unit = "%";
  s.targetPower = 0;
  row->SetContent(0, false, s);
  // Rows are passed a 0-based index and show it counted from 1.
  EXPECT_EQ(row->numText->text, "1");
  EXPECT_EQ(row->normalTimeText->text, "01:15");
  // A target power of 0 means no target and is drawn as dashes, not as a number.
  EXPECT_EQ(row->normalFTPText->text, "--");
  s.unit = "w";
  s.targetPower = 180;
  // With the unit "w" the target is shown as watts, so the same field is read differently from the
  // "%" case above.
  row->SetContent(2, false, s);
  EXPECT_EQ(row->normalFTPText->text, "180 W");
  s.posture = 3;
  s.targetCadence = 95;
  // The second argument switches the row to its music form: the power text is hidden, and posture
  // and cadence take its place.
  row->SetContent(1, true, s);
  EXPECT_FALSE(row->normalFTPText->gameObject()->activeSelf());
  EXPECT_EQ(row->musicPositionText->text, "Standing");
  EXPECT_EQ(row->musicCadanceText->text, "95");
  // The last-trained tag: 2 hours ago, and 150 days as "days +" 99; 60 % done.
  WorkoutClassDetailItem::now = [] { return 1'000'000'000LL; };
  auto w = std::make_shared<NormalWorkout>();
  w->id = 5;
  w->name = "Five";
  // The record carries the workout's id 5, a time 7200 s before the fixed clock and 60 percent
  // done, which gives "hours ago 2" and a progress of 0.6.
  LastWorkout last{5, 1'000'000'000 - 7200, 60, 0};
  auto* e = WorkoutClassDetailItem::Create(parent);
  e->SetContent(1, 0, w, {}, &last, false);
  EXPECT_TRUE(e->lastWorkoutTagGo->activeSelf());
  EXPECT_EQ(e->lastWorkoutTagText->text, "hours ago 2");
  EXPECT_FLOAT_EQ(e->progressScale, 0.6f);
  last.train_at = 1'000'000'000 - 150 * 86400;
  auto* e2 = WorkoutClassDetailItem::Create(parent);
  e2->SetContent(1, 1, w, {}, &last, false);
  EXPECT_EQ(e2->lastWorkoutTagText->text, "days + 99");
  // The clock is a static hook, so it is put back for the tests that follow.
  WorkoutClassDetailItem::now = nullptr;
}

// Types 0 and 2 share one text and only type 1 has its own. 7 and -1 lie outside the table on
// either side and must give the text of type 0.
TEST_F(LibraryWidgetsTest, RecommendationTipFallsBackToTheFirst) {
  auto* r = RecommendUI::Build(canvas.get());
  EXPECT_EQ(r->TipKey(0), r->TipKey(2));
  EXPECT_EQ(r->TipKey(1), "According to the evaluation, the following courses are recommended for you");
  EXPECT_EQ(r->TipKey(7), r->TipKey(0));
  EXPECT_EQ(r->TipKey(-1), r->TipKey(0));
}

TEST_F(LibraryWidgetsTest, RememberedTabPastTheCategoriesSelectsTheFirst) {
  auto* panel = WorkoutCatalogPanel::Build(canvas.get());
  // Builds three categories with one class each. Every category gets an empty partner in the
  // purchased list, so the two lists stay equal in length and nothing counts as bought.
  for (const char* name : {"A", "B", "C"}) {
    auto c = std::make_shared<WorkoutCat>();
    c->name = name;
    auto p = std::make_shared<PreWorkout>();
    p->classid = name[0];
    p->classname = std::string("class ") + name;
    p->difficulty = 9;  // past the table: drawn as 5
    c->workouts.push_back(p);
    tm.cats.push_back(c);
    tm.purchasedCats.push_back(std::make_shared<WorkoutCat>());
  }
  // A remembered index of 5 lies past the three categories; the panel must reset it to 0 before it
  // reads a category.
  panel->index = 5;
  panel->SetWorkoutCatalogView();
  panel->FreshCatItems(true);
  panel->SetToggleStatus();
  EXPECT_EQ(panel->index, 0);
  ASSERT_EQ(panel->_workoutCatalogItems.size(), 3u);
  // Three tabs use the narrow width that the tab rule gives for any count other than two.
  EXPECT_EQ(engine::ui::RectTransform::Of(panel->_workoutCatalogItems[0]->gameObject())->sizeDelta.x, 200.f);
  ASSERT_EQ(panel->_workoutClassItems.size(), 1u);
  EXPECT_EQ(panel->_workoutClassItems[0]->nameText->text, "class A");
  // Difficulty 9 is clamped to 5, so even the fifth mark, index 4, is lit.
  EXPECT_EQ(panel->_workoutClassItems[0]->diffImages[4]->color, library::Colour("#FF6849"));
  // Nothing bought in this category: the bought toggle goes, the all toggle takes the pair.
  EXPECT_FALSE(panel->purchasedToggle->gameObject()->activeSelf());
  EXPECT_FALSE(panel->totalToggle->interactable());
  EXPECT_EQ(engine::ui::RectTransform::Of(panel->totalToggle->gameObject())->sizeDelta.x, 360.f);
  // Selecting the tab already selected keeps the rows.
  auto* before = panel->_workoutClassItems[0];
  // The same row pointer afterwards shows that the list was not torn down and rebuilt.
  panel->OnWorkoutCatalogItemClick(0);
  EXPECT_EQ(panel->_workoutClassItems[0], before);
  panel->OnWorkoutCatalogItemClick(2);
  EXPECT_EQ(panel->_workoutClassItems[0]->nameText->text, "class C");
}

// The visible tabs depend on the connected machine as well as on the class. The same class is set
// twice with the mode changed in between, which also checks that the first layout is fully undone.
TEST_F(LibraryWidgetsTest, OnARowerOnlyIntroductionAndRankingShowWithTheStartUnderTheStepList) {
  auto hubGo = engine::GameObject::Create("BLE");
  auto* hub = hubGo->AddComponent<BLEBridge>();
  auto* panel = WorkoutDetailPanel::Build(canvas.get());
  auto pw = std::make_shared<PreWorkout>();
  pw->classid = 12;
  pw->classname = "Rowing";
  pw->isMusic = true;
  // A plan with one list that holds no workouts, the edge case for the last part of the test.
  pw->workoutLists.push_back({"Week 1", {}});
  // Reads which tabs are visible, in the order of the panel's toggles.
  auto tabs = [&] {
    std::vector<bool> shown;
    for (auto* t : panel->detailTopToggles) shown.push_back(t->gameObject()->activeSelf());
    return shown;
  };
  hub->SetMode(ConnectMode::Rower);
  panel->SetContent(pw);
  EXPECT_EQ(tabs(), (std::vector<bool>{false, false, false, false, false, true, true}));
  // The music view is made invisible through its alpha, and its start button is moved to the
  // details view, where it can still be seen and pressed.
  EXPECT_EQ(panel->workoutMusicTrainingView->canvasGroup->alpha, 0.f);
  EXPECT_EQ(panel->workoutMusicTrainingView->startButton->gameObject()->parent(),
            panel->workoutDetailsView->gameObject());
  // The same class on a spinning bike: the music tabs, the start back in its view.
  hub->SetMode(ConnectMode::SpinningBike);
  panel->SetContent(pw);
  EXPECT_EQ(tabs(), (std::vector<bool>{true, true, true, false, false, false, false}));
  EXPECT_EQ(panel->workoutMusicTrainingView->canvasGroup->alpha, 1.f);
  EXPECT_EQ(panel->workoutMusicTrainingView->startButton->gameObject()->parent(),
            panel->workoutMusicTrainingView->gameObject());
  // An empty plan list: once built, the description is selected and nothing reads past it.
  panel->gameObject()->SetActive(true);
  // The plan list is not ready at once after activation, so time has to pass before planBuilt is
  // checked.
  loop().RunFor(0.2);
  ASSERT_TRUE(panel->planBuilt);
  EXPECT_EQ(panel->GetDetailCount(1), 0);
  // The two results differ on purpose: 0 is a list that exists but is empty, -1 is a list that
  // does not exist.
  EXPECT_EQ(panel->GetDetailCount(5), -1);
  EXPECT_TRUE(panel->descGObj->activeSelf());
  panel->OnClassDetailItemClickCallback(1, 3, nullptr);  // a stale entry: ignored
  EXPECT_TRUE(panel->descGObj->activeSelf());
  EXPECT_FALSE(panel->detailGObj->activeSelf());
}

TEST_F(LibraryWidgetsTest, TssPanelShowsAndItsConfirmHidesIt) {
  auto* alert = TSSDataAlert::Ensure();
  ASSERT_NE(alert, nullptr);
  // A second call must hand back the existing panel, not build another over it.
  EXPECT_EQ(TSSDataAlert::Ensure(), alert);
  ASSERT_NE(gc->tssDescriptionGo, nullptr);
  EXPECT_FALSE(gc->tssDescriptionGo->activeSelf());
  gc->ChangeTssDescriptionStatus(true);
  EXPECT_TRUE(gc->tssDescriptionGo->activeSelf());
  // The press goes through the controller's status change, the same route that opened the panel.
  ASSERT_TRUE(alert->confirmBtn->Press());
  EXPECT_FALSE(gc->tssDescriptionGo->activeSelf());
}

// Unlike the test that calls the handlers itself, this one sends a drag through the event system,
// so the wiring from scroll view to snap is covered too.
TEST_F(LibraryWidgetsTest, ARiderDragOfTheTabBarLocksTheTabsThenSnaps) {
  auto* bar = library::Rect(canvas.get(), "TabBar", 0, 0, 1400, 64);
  bar->AddComponent<engine::ui::Image>()->color = library::Colour("#000000");
  auto* scroll = bar->AddComponent<engine::ui::ScrollRect>();
  scroll->vertical = false;
  scroll->inertia = false;  // the bar rests where the finger left it
  auto* layout = library::Rect(bar, "Content", 0, 0, 3000, 64);
  scroll->content = engine::ui::RectTransform::Of(layout);
  scroll->viewport = engine::ui::RectTransform::Of(bar);
  auto* tab = WorkoutCatalogItem::Create(layout);
  auto* anim = bar->AddComponent<WorkoutCatalogBarAnim>();
  anim->ScrollRect = scroll;
  anim->HorizontalLayoutGroup = layout;
  loop().RunFrames(1);
  auto rect = engine::ui::RectTransform::Of(bar)->WorldRect();
  // Both points lie at mid height inside the bar, 500 units apart, and the drag runs leftwards.
  engine::Vector2 from{rect.x + 1000, rect.y + rect.height / 2}, to{rect.x + 500, rect.y + rect.height / 2};
  // Latched from the scroll callback, because the tabs are locked only while the bar moves and are
  // usable again by the time the test can look.
  bool locked = false;
  scroll->onValueChanged.AddListener([&](engine::Vector2) { locked = locked || !tab->toggle->interactable(); });
  ASSERT_TRUE(engine::ui::EventSystem::Drag(bar, from, to, 10));
  loop().RunFor(1.5);
  EXPECT_TRUE(locked);                       // the tabs were locked while the bar moved
  EXPECT_TRUE(tab->toggle->interactable());  // and usable again after the snap
  // Left 500 units along: 500 = 2 x 210 + 80, so back to the boundary at 420.
  EXPECT_NEAR(-anim->ContentX(), 420.f, 0.01f);
}

// A local file, a bare path, another protocol and an empty address must all be refused. Both
// routes are tried, the shared picture helper and the workout chart, and neither may leave a
// sprite behind.
TEST_F(LibraryWidgetsTest, OnlyWebPicturesLoad) {
  auto* img = library::Box(canvas.get(), "chart", 0, 0, 100, 50, "#FFFFFF");
  for (const char* url : {"file:///etc/passwd", "/data/local/chart.png", "ftp://host/c.png", ""}) {
    EXPECT_FALSE(library::ShowPicture(url, img)) << url;
    // A new workout for each address keeps one case from leaving a chart for the next.
    auto w = std::make_shared<NormalWorkout>();
    w->chartUrl = url;
    WorkoutNormalTrainingView::ShowChart(w, img);
    loop().RunFrames(2);
    EXPECT_TRUE(img->sprite.empty()) << url;
    EXPECT_TRUE(w->workoutChartSp.empty()) << url;
  }
}

TEST_F(LibraryWidgetsTest, OnlyThePictureAskedForLastStays) {
  // Serves both pictures from this process, so the test needs no outside network.
  testing::LocalHttpServer server;
  ASSERT_TRUE(server.Start());
  engine::Image px(4, 4);
  const std::string png = px.EncodeToPNG();
  for (const char* path : {"/coach.png", "/old.png"})
    server.Route("GET", path, [png](const testing::LocalHttpServer::Request&) {
      auto r = testing::LocalHttpServer::Reply::Text(png);
      r.contentType = "image/png";
      return r;
    });
  const std::string coach = server.BaseUrl() + "/coach.png", old = server.BaseUrl() + "/old.png";
  auto* photo = library::Box(canvas.get(), "coachHeader", 0, 0, 100, 100, "#FFFFFF");
  ASSERT_TRUE(library::ShowPicture(coach, photo));
  // Loading finishes in later frames, so the loop runs until the sprite arrives, for 5 seconds at
  // most.
  ASSERT_TRUE(engine::MainLoop::Get().RunUntil([&] { return PictureHolder::SpriteOf(photo) != nullptr; }, 5));
  EXPECT_EQ(photo->sprite, ImageCache::Find(coach)->name);
  // A picture asked for earlier and answered later does not replace the one asked for last.
  ASSERT_TRUE(library::ShowPicture(old, photo));
  // The first picture is in the cache by now and shows immediately, while the request for the
  // other one is still open.
  ASSERT_TRUE(library::ShowPicture(coach, photo));  // held: shown at once
  ASSERT_TRUE(engine::MainLoop::Get().RunUntil([&] { return ImageCache::Find(old) != nullptr; }, 5));
  // The late picture has reached the cache; two more frames give its answer the chance to replace
  // the photo, which the last check rules out.
  engine::MainLoop::Get().RunFrames(2);
  EXPECT_EQ(PictureHolder::SpriteOf(photo), ImageCache::Find(coach));
}

}  // namespace
}  // namespace quorin
