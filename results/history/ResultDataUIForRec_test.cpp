// The stored record's data body by ride mode: result, best and total times and the groups shown.
#include "results/history/ResultDataUIForRec.h"

#include <gtest/gtest.h>

#include "engine/MainLoop.h"
#include "engine/ui/Canvas.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

class ResultDataUIForRecTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    testing::EngineTest::SetUp();
    canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    auto go = engine::GameObject::Create("Body", canvas.get());
    body = go->AddComponent<ResultDataUIForRec>();
    body->Build();
  }
  std::shared_ptr<engine::GameObject> canvas;
  ResultDataUIForRec* body = nullptr;
};

TEST_F(ResultDataUIForRecTest, TextsByMode) {
  RecordDetailInfo d;
  d.Name = "Ride";
  d.Time = 1800;
  d.Distance = 12345;
  d.Rank = 0;
  d.BestScore = 0;
  struct Case {
    int type;
    float score;
    std::string result, total, bestRank;
    bool bestRankShown, resultShown;
  } cases[] = {
      {12, 754.3f, "12:34.30", "30:00.00", "--", false, true},  // free ride: "m:s:c", "--" below 1
      {112, 0, "--", "30:00.00", "--", false, true},            // on a spinning bike too
      {45, 0, "--", "30:00.00", "0", false, true},  // FitRoute without a score: riding time
      {45, 754.3f, "12:34.30", "12:34.30", "0", false,
       true},                                              // FitRoute: the score is the total time
      {17, 60, "01:00.00", "30:00.00", "--", true, true},  // a race shows its best rank
      {15, 0, "30:00.00", "30:00.00", "0", false, true},   // a workout shows its time
  };
  for (const auto& c : cases) {
    d.Type = c.type;
    d.Score = c.score;
    body->resultGo->SetActive(true);
    body->ShowRecordData(d);
    EXPECT_EQ(body->resultTimeText->text, c.result) << c.type;
    EXPECT_EQ(body->totalTimeText->text, c.total) << c.type;
    EXPECT_EQ(body->bestRankText->text, c.bestRank) << c.type;
    EXPECT_EQ(body->bestRankGo->activeSelf(), c.bestRankShown) << c.type;
    EXPECT_FALSE(body->bestResultGo->activeSelf() && c.type == 45) << c.type;
    EXPECT_EQ(body->distanceText->text, "12.3") << c.type;
  }
}

}  // namespace
}  // namespace quorin
