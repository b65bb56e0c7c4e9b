#include "explore/LegUpdateStatus.h"

#include <gtest/gtest.h>

#include "engine/AppConfig.h"
#include "explore/ExploreTestSupport.h"
#include "net/api/ResultApi.h"
#include "testing/LocalHttpServer.h"

namespace quorin {
namespace {

using json = nlohmann::json;
using testing::LocalHttpServer;

class StageMachineTest : public explore_test::ExploreRootTest {
 protected:
  void SetUp() override {
    ExploreRootTest::SetUp();
    // Road 1 (1000 m) runs on into road 2 (500 m), which runs on into road 3 (800 m).
    roads.lengths = {{1, 1000}, {2, 500}, {3, 800}};
    roads.next[{1, true}] = {2, true};
    roads.next[{2, true}] = {3, true};
    roads.next[{3, false}] = {2, false};
    LegUpdateStatus::InstallResultHooks();
    LegUpdateStatus::recordFileName = [] { return "MATCH_1001-x-log.st"; };
    resultToken = gc->tinyMsgHub.Subscribe<api::ShowLegResult>([this](const api::ShowLegResult& m) { results.push_back(m); });
    typeToken = gc->tinyMsgHub.Subscribe<ShowExploreType>([this](const ShowExploreType& m) { types.push_back(m.type); });
  }
  void TearDown() override {
    resultToken.reset();
    typeToken.reset();
    ResultApi::resultHooks = {};
    LegUpdateStatus::recordFileName = {};
    api.Stop();
    engine::AppConfig::ResetOverrides();
    ExploreRootTest::TearDown();
  }
  LegUpdateStatus& legs() { return *LegUpdateStatus::Instance(); }
  LegStatusType Type() { return legs().legStatus->type; }
  // Stage 30 starts 20 m into road 2 and ends 300 m into it, 60 s allowed.
  void OneStage(json more = json::array()) {
    json stages = json::array({Stage(30, 20, 300, 60, {{2, true}}, 280)});
    for (auto& s : more) stages.push_back(s);
    HoldMap(Map(json::array({Track(1, 0, 0, 1000), Track(2, 0, 0, 500), Track(3, 0, 0, 800)}), stages));
    MapAdventureStatus::Instance()->Init();
  }
  void ServeRanks(int code) {
    api.Route("POST", "/api/v3/explore/9/event/30/rank", [this, code](const LocalHttpServer::Request& r) {
      bodies.push_back(r.body);
      if (code != 200) return LocalHttpServer::Reply::Json(json({{"code", code}, {"msg", "no"}}).dump());
      return LocalHttpServer::Reply::Json(R"({"code":200,"data":{"rank":3,"best_score":41000,"new":true}})");
    });
    ASSERT_TRUE(api.Start());
    engine::AppConfig::Set("api_base_url", api.BaseUrl());
  }
  // Arms and starts stage 30 from road 1.
  void RideToStart() {
    legs().LegUpdata(1, true, 969, 0.02);
    ASSERT_EQ(Type(), LegStatusType::None);
    legs().LegUpdata(1, true, 970, 0.02);
    ASSERT_EQ(Type(), LegStatusType::LegReady);
    legs().LegUpdata(2, true, 20, 0.02);
    ASSERT_EQ(Type(), LegStatusType::StartLegChallenge);
  }

  LocalHttpServer api;
  std::vector<std::string> bodies;
  std::vector<api::ShowLegResult> results;
  std::vector<LegStatusType> types;
  std::optional<SubscriptionToken> resultToken, typeToken;
};

TEST_F(StageMachineTest, ArmsFiftyMetresBeforeAStartOnTheNextRoad) {
  OneStage();
  legs().LegUpdata(1, true, 969, 0.02);
  EXPECT_EQ(Type(), LegStatusType::None);
  legs().LegUpdata(1, true, 970, 0.02);  // 30 m before road 1's end, 50 m before the start
  ASSERT_EQ(Type(), LegStatusType::LegReady);
  ASSERT_TRUE(legs().start && legs().end);
  EXPECT_FLOAT_EQ(legs().start->coord, 20);
  EXPECT_FLOAT_EQ(legs().end->coord, 300);
  struct Step {
    int road;
    float pos, delta;
  } steps[] = {{1, 980, 40}, {1, 1000, 20}, {2, 5, 15}, {2, 19, 1}};
  for (const auto& s : steps) {
    legs().LegUpdata(s.road, true, s.pos, 0.02);
    EXPECT_EQ(Type(), LegStatusType::LegReady);
    EXPECT_FLOAT_EQ(legs().DeltaStartDistance(), s.delta) << s.road << "@" << s.pos;
  }
  roads.accumulate = 1234;
  roads.serverMs = 777000;
  legs().LegUpdata(2, true, 20.5f, 0.02);
  ASSERT_EQ(Type(), LegStatusType::StartLegChallenge);
  EXPECT_EQ(legs().legStatus->startTime, 777000);
  EXPECT_FLOAT_EQ(legs().legStatus->startPlayerDistance, 1234);
  EXPECT_TRUE(legs().start->lit);
  loop().RunFor(0.3);
  EXPECT_FALSE(legs().start->lit);  // the start gate flashes for 0.2 s
  legs().LegUpdata(2, true, 100, 0.02);
  EXPECT_FLOAT_EQ(legs().DeltaEndDistance(), 200);
  legs().LegUpdata(3, true, 10, 0.02);  // off the stage's roads
  EXPECT_FLOAT_EQ(legs().DeltaEndDistance(), -1);
  EXPECT_EQ(Type(), LegStatusType::StartLegChallenge);
}

TEST_F(StageMachineTest, TurningRoundWhileArmedDisarmsAndPastStartsAreNotArmed) {
  OneStage();
  legs().LegUpdata(1, true, 980, 0.02);
  ASSERT_EQ(Type(), LegStatusType::LegReady);
  legs().LegUpdata(1, false, 979, 0.02);
  EXPECT_EQ(Type(), LegStatusType::None);
  EXPECT_FALSE(legs().start);
  EXPECT_FALSE(legs().end);
  legs().LegUpdata(1, true, 985, 0.02);
  EXPECT_EQ(Type(), LegStatusType::LegReady);  // re-armed
  legs().Init();
  legs().LegUpdata(2, true, 30, 0.02);  // already past the start line
  EXPECT_EQ(Type(), LegStatusType::None);
}

TEST_F(StageMachineTest, TheFirstMatchingStageInListOrderIsArmed) {
  // Stage 31 on road 2 runs backwards; stage 32 starts 40 m into road 2 forwards.
  OneStage(json::array({Stage(31, 100, 300, 60, {{2, false}}, 200), Stage(32, 40, 300, 60, {{2, true}}, 260)}));
  legs().LegUpdata(2, true, 10, 0.02);  // 30 m past stage 30's start, 10 m before stage 32's
  ASSERT_EQ(Type(), LegStatusType::LegReady);
  EXPECT_EQ(legs().legStatus->eid, 30);
  legs().Init();
  legs().LegUpdata(2, false, 460, 0.02);  // 60 m before stage 31's start (coordinate 400)
  EXPECT_EQ(Type(), LegStatusType::None);
  legs().LegUpdata(2, false, 445, 0.02);
  ASSERT_EQ(Type(), LegStatusType::LegReady);
  EXPECT_EQ(legs().legStatus->eid, 31);
}

TEST_F(StageMachineTest, TheLimitIsTheTargetPlusTenMillisecondsAndComesFirst) {
  ServeRanks(200);
  OneStage();
  RideToStart();
  legs().LegUpdata(2, true, 100, 60.0);
  legs().LegUpdata(2, true, 110, 0.009);
  EXPECT_EQ(Type(), LegStatusType::StartLegChallenge);  // 60.009 s still runs
  legs().LegUpdata(2, true, 300, 0.001);                // 60.010 s, on the end line
  ASSERT_EQ(Type(), LegStatusType::FaillegChallenge);
  EXPECT_EQ(legs().legStatus->usedTime, 60010);
  EXPECT_FALSE(legs().start);
  ASSERT_TRUE(loop().RunUntil([&] { return !results.empty(); }, 10));
  EXPECT_FALSE(results[0].isSucceed);
  EXPECT_EQ(results[0].usedTime, 60010);
  EXPECT_EQ(Type(), LegStatusType::None);
}

TEST_F(StageMachineTest, ASuccessIsUploadedWithItsKeysInOrderAndRanked) {
  ServeRanks(200);
  OneStage();
  roads.serverMs = 5000;
  roads.accumulate = 100;
  RideToStart();
  roads.accumulate = 380;
  legs().LegUpdata(2, true, 150, 20.0);
  legs().LegUpdata(2, true, 300, 22.5);
  ASSERT_EQ(Type(), LegStatusType::SuccedLegChallenge);
  EXPECT_TRUE(legs().end && legs().end->lit);
  ASSERT_TRUE(loop().RunUntil([&] { return !results.empty(); }, 10));
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0], R"({"eid":30,"starttime":5000,"duration":42500,"fit":"MATCH_1001-x-log.st","connectedSpeedDev":false,"distance":280.0})");
  EXPECT_TRUE(results[0].isSucceed);
  EXPECT_EQ(results[0].rank, 3);
  EXPECT_EQ(results[0].bestScore, 41000);
  EXPECT_TRUE(results[0].newRecord);
  EXPECT_EQ(Type(), LegStatusType::None);
  EXPECT_EQ(legs().legStatus->rank, 3);
  loop().RunFor(0.5);
  EXPECT_FALSE(legs().end);  // removed after the end gate's flash
  EXPECT_EQ(types, (std::vector<LegStatusType>{LegStatusType::LegReady, LegStatusType::StartLegChallenge,
                                               LegStatusType::SuccedLegChallenge}));
}

TEST_F(StageMachineTest, AWithdrawnStageGoesBackToNoneWithoutAResult) {
  ServeRanks(421);
  OneStage();
  RideToStart();
  legs().LegUpdata(2, true, 300, 30.0);
  ASSERT_EQ(Type(), LegStatusType::SuccedLegChallenge);
  ASSERT_TRUE(loop().RunUntil([&] { return Type() == LegStatusType::None; }, 10));
  EXPECT_TRUE(results.empty());
}

TEST_F(StageMachineTest, RouteChoicesSteerTheBikeAndRidersMetAreCapped) {
  json stage = Stage(40, 20, 100, 90, {{1, true}, {2, true}, {3, true}}, 1580);
  stage["routes"].push_back({{"distance", 900}, {"sel", false}, {"lines", {{{"id", 1}, {"dir", true}}, {{"id", 4}, {"dir", true}}, {{"id", 3}, {"dir", true}}}}});
  HoldMap(Map(json::array({Track(1, 0, 0, 1000), Track(2, 0, 0, 500), Track(3, 0, 0, 800), Track(4, 0, 0, 300)}), json::array({stage})));
  roads.lengths[4] = 300;
  MapAdventureStatus::Instance()->Init();
  legs().LegUpdata(1, true, 0, 0.02);
  ASSERT_EQ(Type(), LegStatusType::LegReady);
  legs().LegUpdata(1, true, 20, 0.02);
  ASSERT_EQ(Type(), LegStatusType::StartLegChallenge);
  EXPECT_EQ(roads.NextRoad(1, true), (std::pair{2, true}));
  EXPECT_FLOAT_EQ(legs().routeDistanceDic[1], 600);  // road 2 (500) and 100 m of road 3
  legs().SetBikeRoute(4);  // the rider turned onto the second choice
  EXPECT_EQ(roads.NextRoad(1, true), (std::pair{4, true}));
  EXPECT_EQ(legs().roadLines.size(), 2u);
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < 12; ++i) ids.push_back(2000 + i);
  ids.push_back(1001);
  legs().UpdateNear(ids, 1001);
  EXPECT_EQ(legs().nearDic.size(), 10u);
  EXPECT_EQ(legs().nearDic.count(1001), 0u);
}

TEST_F(StageMachineTest, StagesPassedComeFromTheRiddenStretches) {
  OneStage(json::array({Stage(31, 100, 300, 60, {{2, false}}, 200)}));
  auto* cov = MapAdventureStatus::Instance();
  cov->Update(1, true, 900);
  cov->Update(2, true, 350);  // entered at 0: covers stage 30's start (20) but not 31's (400)
  legs().GetNearLegInfo();
  EXPECT_EQ(legs().roadList, (std::vector<int32_t>{30}));
  cov->Update(2, true, 460);
  cov->Update(2, false, 380);  // turned round; still one stretch from 0 to 460
  legs().GetNearLegInfo();
  EXPECT_EQ(legs().roadList, (std::vector<int32_t>{30, 31}));
}

TEST_F(StageMachineTest, ABackwardSingleRoadLineCoversItsRoadPoints) {
  OneStage(json::array({Stage(31, 100, 300, 60, {{2, false}}, 200)}));
  std::vector<engine::Vector3> drawn;
  [[maybe_unused]] auto token = gc->tinyMsgHub.Subscribe<ShowExploreLineMessage>([&](const ShowExploreLineMessage& m) { drawn = m.linePositionList; });
  legs().DrawLine(*ExploreFreeRideMgr::Instance()->GetExploreFreeRideEventStageByEid(31));
  // Road 2 has 10 points, one each 50 m: coordinates 200 (500 - 300) to 400 (500 - 100).
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_FLOAT_EQ(drawn.front().x, 200);
  EXPECT_FLOAT_EQ(drawn.back().x, 350);
  ASSERT_EQ(legs().miniMapLines.size(), 1u);
  EXPECT_FLOAT_EQ(legs().miniMapLines[0].points[0].y, -10);
  EXPECT_FLOAT_EQ(legs().roadLines[0].points[0].y, 0.1f);
  legs().RemoveLine();
  EXPECT_TRUE(drawn.empty());
  legs().PutMapIcon();
  EXPECT_EQ(legs().mapIconDic.size(), 2u);
  EXPECT_FLOAT_EQ(legs().mapIconDic[31].coord, 400);
}

}  // namespace
}  // namespace quorin
