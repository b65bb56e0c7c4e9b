#include "explore/LegUpdateStatus.h"

#include <gtest/gtest.h>

#include "engine/AppConfig.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldView.h"
#include "engine/ui/Canvas.h"
#include "explore/ExploreTestSupport.h"
#include "net/api/ResultApi.h"
#include "local/servers/LocalHttpServer.h"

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
    bike = engine::GameObject::Create("Bike");
    roads.bike = bike.get();
    // A camera high above road 2 looking down, +x to the right: 2 m a pixel from x -50 to 550.
    engine::ui::Canvas::SetScreenSize(kW, kH);
    renderer = std::make_unique<engine::render::Renderer>(kW, kH);
    renderer->SetWorldView(&world);
    camObject = engine::GameObject::Create("Camera");
    camObject->transform().SetLocalPosition({250, 80, 200});
    camObject->transform().SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
    camera = camObject->AddComponent<engine::render::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = kH;
    camera->farClipPlane = 500;
  }
  void TearDown() override {
    renderer.reset();
    engine::ui::Canvas::SetScreenSize(1920, 1080);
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

  // A picture of the world as the camera sees it now.
  engine::Image Picture() {
    renderer->DrawFrame();
    return renderer->FrameImage();
  }
  // Pixels of about `c` within `radius` pixels of a world point.
  int Near(const engine::Image& img, engine::Vector3 world, engine::Color c, int radius = 6) {
    engine::Vector2 at;
    if (!camera->WorldToScreen(world, {0, 0, kW, kH}, &at)) return 0;
    int n = 0;
    for (int y = static_cast<int>(at.y) - radius; y <= static_cast<int>(at.y) + radius; ++y)
      for (int x = static_cast<int>(at.x) - radius; x <= static_cast<int>(at.x) + radius; ++x) {
        if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
        engine::Color32 p = img.GetPixel(x, y);
        if (std::abs(p.r - c.r * 255) < 12 && std::abs(p.g - c.g * 255) < 12 && std::abs(p.b - c.b * 255) < 12) ++n;
      }
    return n;
  }
  // Road 2 runs along x at z = 200 in the test's roads.
  static engine::Vector3 OnRoad2(float coord) { return {coord, 0, 200}; }

  static constexpr int kW = 300, kH = 100;
  std::shared_ptr<engine::GameObject> bike, camObject;
  std::unique_ptr<engine::render::Renderer> renderer;
  engine::render::WorldView world;
  engine::render::Camera* camera = nullptr;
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
  // The start gate stands 20 m into road 2, the end gate 300 m into it; each only there.
  engine::Image armed = Picture();
  EXPECT_GT(Near(armed, OnRoad2(20), kStartGateLook.color), 3);
  EXPECT_GT(Near(armed, OnRoad2(300), kEndGateLook.color), 3);
  EXPECT_EQ(Near(armed, OnRoad2(300), kStartGateLook.color), 0);
  EXPECT_EQ(Near(armed, OnRoad2(20), kEndGateLook.color), 0);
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
  // The start gate flashes for 0.2 s and stays for the stage.
  EXPECT_GT(Near(Picture(), OnRoad2(20), kStartGateLook.emission), 3);
  loop().RunFor(0.15);
  EXPECT_GT(Near(Picture(), OnRoad2(20), kStartGateLook.emission), 3);
  loop().RunFor(0.15);
  engine::Image after = Picture();
  EXPECT_EQ(Near(after, OnRoad2(20), kStartGateLook.emission), 0);
  EXPECT_GT(Near(after, OnRoad2(20), kStartGateLook.color), 3);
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
  loop().RunFrames(1);
  engine::Image gone = Picture();
  EXPECT_EQ(Near(gone, OnRoad2(20), kStartGateLook.color), 0);
  EXPECT_EQ(Near(gone, OnRoad2(300), kEndGateLook.color), 0);
  legs().LegUpdata(1, true, 985, 0.02);
  EXPECT_EQ(Type(), LegStatusType::LegReady);  // re-armed, with new gates
  EXPECT_GT(Near(Picture(), OnRoad2(20), kStartGateLook.color), 3);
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
  loop().RunFrames(1);
  EXPECT_EQ(Near(Picture(), OnRoad2(20), kStartGateLook.color), 0);  // both gates removed at once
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
  EXPECT_GT(Near(Picture(), OnRoad2(300), kEndGateLook.emission), 3);  // the end gate flashes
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
  // Both gates removed after the end gate's flash.
  engine::Image done = Picture();
  EXPECT_EQ(Near(done, OnRoad2(300), kEndGateLook.color), 0);
  EXPECT_EQ(Near(done, OnRoad2(300), kEndGateLook.emission), 0);
  EXPECT_EQ(Near(done, OnRoad2(20), kStartGateLook.color), 0);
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
  // One road line 0.1 m over the road, one mini-map line 10 m under it on the mini-map's layer,
  // both "Line" objects under the rider's bike.
  ASSERT_EQ(legs().roadLines.size(), 1u);
  ASSERT_EQ(legs().miniMapLines.size(), 1u);
  auto* road = legs().roadLines[0].Renderer();
  auto* mini = legs().miniMapLines[0].Renderer();
  ASSERT_TRUE(road && mini);
  EXPECT_FLOAT_EQ(mini->positions[0].y, -10);
  EXPECT_FLOAT_EQ(road->positions[0].y, 0.1f);
  EXPECT_EQ(mini->gameObject()->layer, 10);
  EXPECT_FLOAT_EQ(mini->startWidth, 8);
  EXPECT_FLOAT_EQ(legs().roadLines[0].tiling.x, 200 * 0.25f);
  EXPECT_EQ(road->gameObject()->parent(), bike.get());
  EXPECT_EQ(road->gameObject()->name(), "Line");
  // Seen from just above (the mini-map's layer left out, as the ride camera does) the guide
  // line runs over road 2 from 200 to 350 and not beyond.
  camera->cullingMask = ~(1 << 10);
  camera->orthographicSize = 4;  // 25 pixels a metre: the 0.25 m line is 6 pixels wide
  auto lineAt = [&](float coord) {
    camObject->transform().SetLocalPosition(OnRoad2(coord) + engine::Vector3{0, 20, 0});
    return Near(Picture(), OnRoad2(coord), kGuideLineMaterial.color, 2);
  };
  EXPECT_GT(lineAt(275), 3);
  EXPECT_GT(lineAt(210), 3);
  EXPECT_EQ(lineAt(450), 0);
  legs().RemoveLine();
  EXPECT_TRUE(drawn.empty());
  loop().RunFrames(1);
  EXPECT_EQ(bike->ChildCount(), 0);
  EXPECT_EQ(lineAt(275), 0);
  camera->orthographicSize = kH;
  camObject->transform().SetLocalPosition({250, 80, 200});
  // A stage icon at the start of each open stage: stage 31 at coordinate 400, stage 30 at 20.
  legs().PutMapIcon();
  EXPECT_EQ(legs().mapIconDic.size(), 2u);
  engine::Image icons = Picture();
  EXPECT_GT(Near(icons, OnRoad2(400), kStageIconLook.color), 3);
  EXPECT_GT(Near(icons, OnRoad2(20), kStageIconLook.color), 3);
  EXPECT_EQ(Near(icons, OnRoad2(200), kStageIconLook.color), 0);
}

}  // namespace
}  // namespace quorin
