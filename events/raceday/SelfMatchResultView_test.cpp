/*
 * Drives the rider's own result strip and result card on a simulated clock and checks their texts,
 * timing and visibility. The fixture fills a real MatchRankMan with rank rows and a key-value
 * store with a ride summary, then replaces the view's outward calls with lambdas that note the
 * loop time. Tests load ranks first, call ShowMyTopRank or ShowMyData, and advance the loop to
 * just before or after an expected moment. The fixture's rider has id 7 and the current event is
 * 7001, so a row or summary counts as the rider's own when it matches those.
 */
#include "events/raceday/SelfMatchResultView.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using json = nlohmann::json;

json Row(int rank, int id, double score) {
  return {{"rank", rank},   {"id", id},       {"score", score},     {"limit", 0},
          {"username", "R"}, {"WKG", 3.0},     {"weight", 70.0},     {"heartrate", 0},
          {"device", 1}};
}

class OwnResultTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    ManagerSlots::Install(18, "matchRankMan", [] { return std::make_unique<MatchRankMan>(); });
    gcRoot = engine::GameObject::Create("GameController");
    gc = gcRoot->AddComponent<GameController>();
    gc->SetCurMatchTypeDirectly(MatchType::Match);
    gc->userInfo.id = 7;
    gc->userInfo.nickname = "Me";
    gc->userInfo.weight = 70;
    // Hooks are static and outlive a test, so they are emptied before the ones needed here are
    // set.
    MatchRankMan::hooks = {};
    MatchRankMan::hooks.raceClosed = [] { return false; };
    MatchRankMan::hooks.raceComplete = [] { return false; };
    SelfMatchResultView::hooks = {};
    auto& h = SelfMatchResultView::hooks;
    // The lambda reads the fixture member at call time, so a test can flip the flag midway without
    // installing the hook again.
    h.minimalist = [this] { return minimalist; };
    h.podiumActive = [this] { return podium; };
    h.showPodium = [this] { podiumAsks.push_back(loop().Time()); };
    h.fetchRanks = [this](std::function<void()> done) {
      rankFetches.push_back(loop().Time());
      // Completion runs inside the call, so whatever follows the fetch happens at the recorded
      // time.
      done();
    };
    h.currentEventId = [] { return int64_t{7001}; };
    h.hideOtherLayers = [] {};
    display = engine::GameObject::Create("Display");
    view = SelfMatchResultView::Build(display.get());
    loop().RunFrames(2);
  }
  // The view and controller go while the hooks are still set; the hooks follow because their
  // lambdas capture this fixture, which is about to be destroyed.
  void TearDown() override {
    display.reset();
    gcRoot.reset();
    SelfMatchResultView::hooks = {};
    MatchRankMan::hooks = {};
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  void Ranks(const json& rows) { MatchRankMan::Instance()->ParseEventRankInfos(rows); }
  // The race id is stored under its own key beside the summary text, which lets a test pair the
  // same summary with another race.
  void Summary(int64_t eid) {
    auto& kv = engine::KeyValueStore::Get();
    kv.SetString("matchResultData",
                 R"({"distance":42195,"climb":310.26,"cal":812.44,"avgPower":210,"tss":-1,"np":220,"chartIndex":9})");
    kv.SetInt("curMatchResultIndex", static_cast<int>(eid));
  }
  testing::TempDataDir dataDir;
  bool minimalist = false, podium = true;
  std::vector<double> podiumAsks, rankFetches;
  std::shared_ptr<engine::GameObject> gcRoot, display;
  GameController* gc = nullptr;
  SelfMatchResultView* view = nullptr;
};

// The score 3725.5 is 3600 + 120 + 5.5 seconds, hence 01:02:05.50. Distance 42195 is divided by
// 1000 and rounded to 42.2, while climb and calories are just rounded to one decimal.
TEST_F(OwnResultTest, StripAndCardShowRankTimeAndThisRacesSummary) {
  // Ranks 1, 3 and 7 only: the walk does not stop at the missing ranks.
  Ranks(json::array({Row(1, 2, 3000), Row(3, 4, 3300), Row(7, 7, 3725.5)}));
  Summary(7001);
  view->ShowMyTopRank();
  EXPECT_TRUE(view->topGo->activeSelf());
  EXPECT_EQ(view->topRank->text, "A7B");
  EXPECT_EQ(view->topTime->text, "Results 01:02:05.50");
  view->ShowMyData();
  EXPECT_TRUE(view->dataGo->activeSelf());
  EXPECT_FALSE(view->topGo->activeSelf());
  EXPECT_EQ(view->rank->text, "<size=16>No.</size>7");
  EXPECT_EQ(view->score->text, "Results 01:02:05.50");
  EXPECT_EQ(view->nickname->text, "Me");
  EXPECT_EQ(view->wkg->text, "3.0");
  EXPECT_EQ(view->distance->text, "42.2");
  EXPECT_EQ(view->climb->text, "310.3");
  EXPECT_EQ(view->calorie->text, "812.4");
}

TEST_F(OwnResultTest, WithoutAnOwnEntryOrAnotherRacesSummaryEverythingReadsDashes) {
  Ranks(json::array({Row(1, 2, 3000), Row(2, 4, 3300)}));
  Summary(6999);  // the summary of an earlier race
  view->ShowMyTopRank();
  EXPECT_FALSE(view->topGo->activeSelf());
  EXPECT_EQ(view->topTime->text, "Results --");
  view->ShowMyData();
  EXPECT_EQ(view->rank->text, "--");
  EXPECT_EQ(view->score->text, "Results --");
  for (auto* t : {view->wkg, view->distance, view->climb, view->calorie}) EXPECT_EQ(t->text, "--");
  engine::KeyValueStore::Get().DeleteKey("matchResultData");
  EXPECT_FALSE(SelfMatchResultView::ReadSummary(7001));
}

TEST_F(OwnResultTest, StripLeadsToThePodiumAfterTwoSecondsOrTheRanksAfterOne) {
  Ranks(json::array({Row(1, 7, 3000)}));
  const double t0 = loop().Time();
  view->ShowMyTopRank();
  // 1.9 s and then 0.2 s more bracket the two-second mark, so both a strip that leaves early and
  // one that stays too long fail.
  loop().RunFor(1.9);
  EXPECT_TRUE(view->topGo->activeSelf());
  EXPECT_TRUE(podiumAsks.empty());
  loop().RunFor(0.2);
  ASSERT_EQ(podiumAsks.size(), 1u);
  EXPECT_NEAR(podiumAsks[0] - t0, 2.0, 0.02);
  EXPECT_FALSE(view->topGo->activeSelf());
  EXPECT_TRUE(rankFetches.empty());

  minimalist = true;
  const double t1 = loop().Time();
  view->ShowMyTopRank();
  loop().RunFor(1.1);
  ASSERT_EQ(rankFetches.size(), 1u);
  EXPECT_NEAR(rankFetches[0] - t1, 1.0, 0.02);
  EXPECT_FALSE(view->topGo->activeSelf());
  EXPECT_EQ(podiumAsks.size(), 1u);
}

TEST_F(OwnResultTest, CardRowsSlideInOneAfterAnotherAndButtonsFollowTheirFirstReveal) {
  Ranks(json::array({Row(1, 7, 3000)}));
  const size_t n = view->moveItems.size();
  // Row 4 is indexed below, so at least five rows must exist.
  ASSERT_GE(n, 5u);
  std::vector<float> home;
  for (auto* row : view->moveItems) home.push_back(row->transform().localPosition().x);
  view->ShowMyData();
  for (size_t i = 0; i < n; ++i)
    EXPECT_FLOAT_EQ(view->moveItems[i]->transform().localPosition().x, home[i] - 300) << i;
  // Row i starts 0.05 i s in and takes 0.2 + 0.1 i s: row 0 is home at 0.2 s, row 4 at 0.8 s.
  loop().RunFor(0.25);
  EXPECT_FLOAT_EQ(view->moveItems[0]->transform().localPosition().x, home[0]);
  EXPECT_LT(view->moveItems[4]->transform().localPosition().x, home[4] - 1);
  loop().RunFor(0.6);
  EXPECT_FLOAT_EQ(view->moveItems[4]->transform().localPosition().x, home[4]);
  // End time of the last row: for six rows 0.25 + 0.2 + 0.5 = 0.95 s. 0.85 s have already run, so
  // the next step ends 0.05 s past it; with five rows that step is about zero.
  const double last = 0.05 * static_cast<double>(n - 1) + 0.2 + 0.1 * static_cast<double>(n - 1);
  loop().RunFor(last - 0.85 + 0.05);
  for (size_t i = 0; i < n; ++i)
    EXPECT_FLOAT_EQ(view->moveItems[i]->transform().localPosition().x, home[i]) << i;
  EXPECT_FALSE(view->buttonsGo->activeSelf());
  loop().RunFor(3.0);
  EXPECT_TRUE(view->buttonsGo->activeSelf());
  // Shown again: the buttons come at once while the podium stands, not without it.
  view->Show(0);
  view->ShowMyData();
  EXPECT_TRUE(view->buttonsGo->activeSelf());
  podium = false;
  view->Show(0);
  view->ShowMyData();
  EXPECT_FALSE(view->buttonsGo->activeSelf());
}

}  // namespace
}  // namespace quorin
