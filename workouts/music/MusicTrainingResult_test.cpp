// The result rows of music classes: the evaluation and posture tables, a history record's row
// (with "--" for scores it lacks, nothing for other record types), the free ride's goal classes
// in order and the camp sentence for a camp class that misses the rule.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/image/Image.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/ui/Canvas.h"
#include "results/finish/GameResultUI.h"
#include "testing/EngineTest.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/MusicFreeRideManager.h"
#include "workouts/music/MusicTrainingResultItem.h"
#include "workouts/music/MusicTrainingResultUI.h"
#include "workouts/music/ScoreManager.h"

namespace quorin {
namespace {

class MusicResultTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    TrainingMan::SetInstance(&tm);
    MusicFreeRideManager::SetInstance(&freeRide);
    root = engine::GameObject::Create("Finish");
  }
  void TearDown() override {
    root.reset();
    MusicFreeRideManager::SetInstance(nullptr);
    TrainingMan::SetInstance(nullptr);
    ScoreManager::Replace(nullptr);
    EngineTest::TearDown();
  }
  TrainingMan tm;
  MusicFreeRideManager freeRide;
  std::shared_ptr<engine::GameObject> root;
};

TEST_F(MusicResultTest, EvaluationAndPostureTexts) {
  struct Case {
    int score;
    const char* starts;
  };
  for (Case c : {Case{120, "Exerllent!"},
                 {100, "Exerllent!"},
                 {99, "Wonderful!"},
                 {90, "Wonderful!"},
                 {89, "Bravo!"},
                 {80, "Bravo!"},
                 {79, "You have finished"},
                 {71, "You have finished"},
                 {70, "It’s so pity"},
                 {0, "It’s so pity"}})
    EXPECT_EQ(GetMusicTrainingEvaluation(c.score).rfind(c.starts, 0), 0u) << c.score;
  EXPECT_EQ(GetPostureStepString(3), "Half seated and Half standing");
  EXPECT_EQ(GetPostureStepString(5), "All Standing");
  EXPECT_EQ(GetPostureString(4), "Standing Climb");
  for (int code : {0, 6, -1}) {
    EXPECT_EQ(GetPostureStepString(code), "") << code;
    EXPECT_EQ(GetPostureString(code), "") << code;
  }
}

TEST_F(MusicResultTest, AHistoryRecordShowsItsRowAndDashesForScoresItLacks) {
  auto* page = MusicTrainingResultUIForRec::Create(root.get());
  MusicTrainingRecord rec{119, "Morning beats", 5000, {4000, 600}, 42, 85, 3725, 0, 321.25f};
  page->ShowData(rec);
  ASSERT_EQ(page->musicTrainingResultItems.size(), 1u);
  auto* row = page->musicTrainingResultItems[0];
  EXPECT_EQ(page->dataName->text, "Morning beats");
  EXPECT_EQ(row->cadenceScoreText->text, "4000");
  EXPECT_EQ(row->powerScoreText->text, "600");
  EXPECT_EQ(row->heartScoreText->text, "--");
  EXPECT_EQ(row->completionText->text, "85%");
  EXPECT_FLOAT_EQ(row->completionImg->fillAmount(), 0.85f);
  EXPECT_EQ(row->timeText->text, "01:02:05");
  EXPECT_EQ(row->rankText->text, "--");
  EXPECT_EQ(row->kcalText->text, "321.2");
  EXPECT_EQ(row->evaluateText->text, "Bravo! You did a great job.");
  // Other record types (a free ride, 12) show nothing; live music classes (40, 140) a row.
  for (int type : {12, 20, 1}) {
    rec.type = type;
    page->ShowData(rec);
    EXPECT_TRUE(page->musicTrainingResultItems.empty()) << type;
  }
  for (int type : {19, 40, 140}) {
    rec.type = type;
    page->ShowData(rec);
    EXPECT_EQ(page->musicTrainingResultItems.size(), 1u) << type;
  }
}

// The rider is drawn once: a row on a finish page that draws the rider leaves its own picture
// out; on a sponsor's finish page (no page rider) and on the history page the row shows it.
TEST_F(MusicResultTest, TheRowDrawsTheRiderOnlyWhereThePageDoesNot) {
  auto pageGo = engine::GameObject::Create("GameResultUI", root.get());
  auto* finish = pageGo->AddComponent<GameResultUI>();
  finish->Build();
  ASSERT_NE(finish->player, nullptr);
  MusicWorkout cls;
  cls.duration = 60;
  auto score = std::make_unique<ScoreManager>();
  score->Config(cls);
  ScoreManager::Replace(std::move(score));
  tm.selectedMusicWorkout = std::make_shared<MusicWorkout>(cls);
  auto* section = MusicTrainingResultUI::Create(pageGo.get());
  section->Show(MatchType::MusicTeam);  // no rank asked for
  ASSERT_EQ(section->musicTrainingResultItems.size(), 1u);
  auto* onPage = section->musicTrainingResultItems[0];
  auto* history = MusicTrainingResultUIForRec::Create(root.get());
  history->ShowData(MusicTrainingRecord{19, "Morning beats", 5000, {4000, 600, 90}, 42, 85, 3725, 0, 321.25f});
  ASSERT_EQ(history->musicTrainingResultItems.size(), 1u);
  auto* inHistory = history->musicTrainingResultItems[0];
  struct Case {
    bool pageRider;
    bool rowRiderOnPage;
  } cases[] = {{true, false}, {false, true}, {true, false}};
  for (const Case& c : cases) {
    finish->player->SetActive(c.pageRider);
    loop().RunFrames(1);
    EXPECT_EQ(onPage->player->gameObject()->activeSelf(), c.rowRiderOnPage) << c.pageRider;
    EXPECT_TRUE(inHistory->player->gameObject()->activeSelf());
  }
}

TEST_F(MusicResultTest, AFreeRideListsItsGoalClassesInOrder) {
  auto* section = MusicTrainingResultUI::Create(root.get());
  section->Show(MatchType::MusicFreeRide);
  EXPECT_TRUE(section->musicTrainingResultItems.empty());  // no goal class finished

  MusicWorkout cls;
  cls.duration = 100;
  auto cadenceOnly = std::make_unique<ScoreManager>();
  cadenceOnly->Config(cls);
  for (int i = 0; i < 10; ++i) cadenceOnly->CalScore(0, 80, 80, 0);  // 50 + 100 + continuity 100
  ScoreManager::Replace(std::move(cadenceOnly));
  tm.selectedMusicWorkout = std::make_shared<MusicWorkout>(cls);
  tm.selectedMusicWorkout->name = "Goal 18";
  freeRide.GenerateResultInfo(1800, 250);  // no goal class runs: nothing kept
  EXPECT_TRUE(freeRide.infoList.empty());
  freeRide.DuringMusicFreeRide(true);
  freeRide.GenerateResultInfo(1800, 250);
  tm.selectedMusicWorkout->name = "Goal 20";
  freeRide.GenerateResultInfo(2700, 400);
  std::vector<engine::GameObject*> pager;
  section->setPagerRows = [&](const std::vector<engine::GameObject*>& rows) { pager = rows; };
  section->Show(MatchType::MusicFreeRide);
  ASSERT_EQ(section->musicTrainingResultItems.size(), 2u);
  EXPECT_EQ(pager.size(), 2u);
  EXPECT_EQ(freeRide.infoList[0].trainingName, "Goal 18");
  EXPECT_EQ(freeRide.infoList[1].trainingName, "Goal 20");
  auto* first = section->musicTrainingResultItems[0];
  EXPECT_EQ(first->totalScoreText->text, "250");
  EXPECT_EQ(first->timeText->text, "00:30:00");
  EXPECT_EQ(first->rankText->text, "--");
  EXPECT_EQ(first->completionText->text, "60%");  // not finished: 0 + 30 + 30
  EXPECT_EQ(section->musicTrainingResultItems[1]->timeText->text, "00:45:00");
}

TEST_F(MusicResultTest, ACampClassThatMissesTheRuleGetsTheCampSentence) {
  MusicWorkout cls;
  cls.duration = 60;
  ScoreManager score;
  score.Config(cls);
  for (int i = 0; i < 60; ++i) score.CalScore(200, 80, 80, 120);
  score.trainingFinished = true;
  auto* row = MusicTrainingResultItem::Create(root.get());
  row->SetMusicWorkoutContent(score, 60, 12.34f, true, false);
  EXPECT_EQ(row->evaluateText->text, "Exerllent! Congratulations on your perfect performance!");
  EXPECT_FALSE(row->rankGO->activeSelf());  // a live class shows no rank
  EXPECT_EQ(row->kcalText->text, "12.3");
  tm.skipedTraining = true;  // skipped forward: the camp rule fails
  row->SetMusicWorkoutContent(score, 60, 12.34f, true, true);
  EXPECT_EQ(row->evaluateText->text,
            "Unfortunately, the training in this class is not up to standard. Please ride again");
  EXPECT_TRUE(row->rankGO->activeSelf());
  EXPECT_EQ(row->completionText->text, "60%");
}


// The finish page's music section drawn on its card: the class's name as a title on a band of
// its own, the total score under it, and the card's ground between and around them.
class MusicResultPictureTest : public engine::render::test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    engine::ui::Canvas::SetScreenSize(kCardW, kCardH);
    renderer = std::make_unique<engine::render::Renderer>(kCardW, kCardH);
    TrainingMan::SetInstance(&tm);
  }
  void TearDown() override {
    TrainingMan::SetInstance(nullptr);
    ScoreManager::Replace(nullptr);
    RenderTest::TearDown();
  }
  // Rows of the frame between y0 and y1 with a light pixel (text) between x0 and x1.
  static int LightRows(const engine::Image& img, int x0, int x1, int y0, int y1) {
    int rows = 0;
    for (int y = y0; y < y1; ++y) {
      bool light = false;
      for (int x = x0; x < x1 && !light; ++x) {
        engine::Color32 c = img.GetPixel(x, y);
        light = c.r > 150 && c.g > 150 && c.b > 150;
      }
      rows += light;
    }
    return rows;
  }
  static constexpr int kCardW = 812, kCardH = 600;
  TrainingMan tm;
};

TEST_F(MusicResultPictureTest, TheTitleAndTheScoreRowsStandApartOnTheCard) {
  MusicWorkout cls;
  cls.duration = 60;
  auto score = std::make_unique<ScoreManager>();
  score->Config(cls);
  for (int i = 0; i < 60; ++i) score->CalScore(200, 80, 80, 120);
  score->trainingFinished = true;
  ScoreManager::Replace(std::move(score));
  tm.selectedMusicWorkout = std::make_shared<MusicWorkout>(cls);
  tm.selectedMusicWorkout->name = "Morning beats";
  engine::GameObject* canvas = MakeCanvas("Finish");
  auto* section = MusicTrainingResultUI::Create(canvas);
  section->Show(MatchType::MusicTeam);  // no rank asked for
  ASSERT_EQ(section->musicTrainingResultItems.size(), 1u);
  engine::Image img = Draw();
  // The card's ground in a corner and in the gap under the title.
  for (auto [x, y] : {std::pair{4, 4}, std::pair{400, 76}}) {
    engine::Color32 c = img.GetPixel(x, y);
    EXPECT_NEAR(c.r, 30, 6) << x << "," << y;
    EXPECT_NEAR(c.b, 38, 6) << x << "," << y;
  }
  // The title's text on its band, the total score's on its own, nothing light between them.
  EXPECT_GT(LightRows(img, 32, 500, 24, 68), 8);
  EXPECT_EQ(LightRows(img, 32, 780, 70, 100), 0);
  EXPECT_GT(LightRows(img, 300, 600, 136, 226), 20);
  // The verdict sits in its band at the bottom, apart from the score blocks.
  EXPECT_GT(LightRows(img, 32, 780, 520, 584), 4);
}

}  // namespace
}  // namespace quorin
