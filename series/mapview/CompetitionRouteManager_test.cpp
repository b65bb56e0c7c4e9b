// The real-route map view on a route heading north, with the local tile service: markers made
// once a rider's profile is known (one outstanding profile request per rider), placed on the
// route from the published point and ratio and eased between statuses, removed after 10 s
// without status (never the own); the two lines split at the followed rider and ending 20 m
// before the leg's finish; the cameras; failed tiles reloaded every 3 s; the icon's heading.
#include "series/mapview/CompetitionRouteManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/AppConfig.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "ride/realroute/CompRouteDataMan.h"
#include "series/mapview/CompetitionBike.h"
#include "testing/EngineTest.h"
#include "local/servers/LocalHttpServer.h"
#include "local/servers/MapTileServer.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using engine::Vector3;
constexpr uint32_t kOwn = 1, kPeer = 2001;
constexpr double kLat = 47.30, kLng = 8.50;
constexpr int kPoints = 41;  // every 50 m, 2000 m due north

proto::MiniPositionMessage Status(uint32_t id, uint32_t x, uint32_t z) {
  proto::MiniPositionMessage m;
  m.set_id(id);
  m.set_x(x);
  m.set_z(z);
  return m;
}

class CompetitionMapTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(http.Start());
    engine::AppConfig::Set("map_tile_url", tiles.ImageUrl());
    engine::AppConfig::Set("map_height_url", tiles.HeightUrl());
    auto& route = CompRouteDataMan::Instance();
    route.ResetData();
    route.ResetIndex();
    for (int i = 0; i < kPoints; ++i) {
      route.AddDistance(50.0f * i);
      route.AddSlope(1);
      route.AddElevation(400 + 0.5f * i);
      route.AddLat(kLat + 50.0 * i / 111320.0);
      route.AddLng(kLng);
    }
    route.ownDistance = [this] { return ownDistance; };
    route.currentMode = [] { return MatchType::Competition; };
  }
  void TearDown() override {
    if (object) engine::GameObject::DestroyImmediate(object.get());
    object.reset();
    auto& route = CompRouteDataMan::Instance();
    route.ownDistance = nullptr;
    route.currentMode = nullptr;
    route.ResetData();
    EngineTest::TearDown();
  }
  CompetitionRouteManager* MakeView(MatchType mode = MatchType::Competition) {
    object = engine::GameObject::Create("CompetitionRouteManager");
    auto* v = object->AddComponent<CompetitionRouteManager>();
    v->hooks.mode = [mode] { return mode; };
    v->hooks.ownId = [] { return kOwn; };
    v->hooks.focusId = [this] { return focus; };
    v->hooks.tryGetUser = [this](uint32_t id, sync_messages::UserInfo& out) {
      if (id != kOwn && !profileKnown) return false;
      out.id = id;
      out.nickname = "Rider " + std::to_string(id);
      return true;
    };
    v->hooks.requestProfile = [this](const std::vector<uint32_t>& ids) { asked.insert(asked.end(), ids.begin(), ids.end()); };
    v->hooks.legDistance = [this] { return legDistance; };
    v->hooks.now = [this] { return static_cast<int64_t>(loop().Time() * 1000); };
    return v;
  }
  // Runs frames until the tiles around the centre are in (or failed).
  void SettleTiles(CompetitionRouteManager& v) {
    ASSERT_TRUE(loop().RunUntilFrozen([&] {
      return engine::WebRequest::PendingCount() == 0 && !v.mapView->TileIds().empty() && v.loadingLayerCount == 0;
    }, 20));
  }

  testing::TempDataDir data;
  testing::LocalHttpServer http;
  testing::MapTileServer tiles{http};
  std::shared_ptr<engine::GameObject> object;
  float ownDistance = 0, legDistance = 2000;
  uint32_t focus = kOwn;
  bool profileKnown = false;
  std::vector<uint32_t> asked;
};

TEST_F(CompetitionMapTest, APeerGetsAMarkerOnceItsProfileCameAndOneRequestIsOutstandingAtATime) {
  auto* v = MakeView();
  loop().RunFrame();
  ASSERT_TRUE(v->peers.count(kOwn));  // the own marker from the first frame
  // A status every half second for 11 s without a profile: asked at 0, 5 and 10 s.
  for (int i = 0; i < 22; ++i) {
    v->AdjustPeerPlayer(Status(kPeer, 3, 5000));
    loop().RunFor(0.5);
  }
  EXPECT_EQ(asked, (std::vector<uint32_t>{kPeer, kPeer, kPeer}));
  EXPECT_FALSE(v->peers.count(kPeer));
  profileKnown = true;
  v->AdjustPeerPlayer(Status(kPeer, 3, 5000));
  ASSERT_TRUE(v->peers.count(kPeer));
  CompetitionBike* b = v->peers[kPeer];
  EXPECT_EQ(b->nameText->text, "Rider 2001");
  EXPECT_NEAR(b->compeitionLocation.first, kLat + 175.0 / 111320.0, 1e-5);
  EXPECT_EQ(asked.size(), 3u);
}

TEST_F(CompetitionMapTest, PeersArePlacedOnTheRouteFromTheirPointAndRatio) {
  profileKnown = true;
  auto* v = MakeView();
  loop().RunFrame();
  struct Case {
    uint32_t x, z;
    double metres;  // along the route
  } cases[] = {
      {0, 0, 0}, {4, 2500, 212.5}, {kPoints - 1, 0, 2000}, {kPoints + 7, 3000, 2000},  // beyond the end: the last point
      {2, 25000, 150},                                                               // a ratio above 10000 is clamped
  };
  uint32_t id = 3000;
  for (const Case& c : cases) {
    v->AdjustPeerPlayer(Status(++id, c.x, c.z));
    ASSERT_TRUE(v->peers.count(id));
    EXPECT_NEAR(v->peers[id]->compeitionLocation.first, kLat + c.metres / 111320.0, 2e-5) << c.x << "/" << c.z;
    EXPECT_NEAR(v->peers[id]->compeitionLocation.second, kLng, 1e-5);
  }
  // A new status eases the marker there in 1.25 s, and 10 % beyond when the next is late.
  CompetitionBike* b = v->peers[3002];
  v->AdjustPeerPlayer(Status(3002, 6, 2500));
  const double from = kLat + 212.5 / 111320.0, to = kLat + 312.5 / 111320.0;
  loop().RunFor(0.625);
  EXPECT_NEAR(b->lastKeypointOfOther.first, (from + to) / 2, 2e-5);
  loop().RunFor(2);
  EXPECT_NEAR(b->lastKeypointOfOther.first, to + (to - from) * 0.1, 2e-5);
}

TEST_F(CompetitionMapTest, ASilentPeerLosesItsMarkerAfterTenSecondsButTheOwnStays) {
  profileKnown = true;
  auto* v = MakeView();
  loop().RunFrame();
  v->AdjustPeerPlayer(Status(kPeer, 2, 0));
  loop().RunFor(9.5);
  EXPECT_TRUE(v->peers.count(kPeer));
  loop().RunFor(1.0);
  EXPECT_FALSE(v->peers.count(kPeer));
  EXPECT_TRUE(v->peers.count(kOwn));
  v->RemoveBike(kOwn);
  v->RemoveBike(0);
  EXPECT_TRUE(v->peers.count(kOwn));
  loop().RunFor(12);
  EXPECT_TRUE(v->peers.count(kOwn));
  // Its next status makes a new marker.
  v->AdjustPeerPlayer(Status(kPeer, 2, 0));
  EXPECT_TRUE(v->peers.count(kPeer));
}

TEST_F(CompetitionMapTest, TheLinesSplitAtTheFollowedRiderAndEndBeforeTheFinish) {
  legDistance = 1000;  // shorter than the route
  ownDistance = 260;   // between points 5 and 6
  auto* v = MakeView();
  loop().RunFrame();
  SettleTiles(*v);
  loop().RunFrame();
  CompetitionBike* me = v->peers.at(kOwn);
  EXPECT_EQ(me->curPosIndex, 5);
  // Points 0..19 (19 is 50 m before 1000 m; 20 is within 20 m): 0..4 ridden, 5..19 ahead, and
  // the ridden line ends at the marker.
  ASSERT_EQ(v->runLineRenderer.positions.size(), 6u);
  ASSERT_EQ(v->bgLineRenderer.positions.size(), 15u);
  const Vector3 marker = me->transform().Position();
  const Vector3 end = v->runLineRenderer.positions.back();
  EXPECT_NEAR(end.x, marker.x, 1e-3);
  EXPECT_NEAR(end.y, marker.y - 0.8f, 1e-3);
  // The line ahead lies 2 above its ground (moved with point 0), the ridden one 1.2 higher.
  auto& route = CompRouteDataMan::Instance();
  const Vector3 ground5 = v->GetWorldPosition(true, route.lats[5], route.lngs[5]);
  EXPECT_NEAR(v->bgLineRenderer.positions[0].y, ground5.y + 2, 0.05f);
  EXPECT_NEAR(v->bgLineRenderer.positions[0].z, ground5.z, 0.05f);
  const Vector3 ground1 = v->GetWorldPosition(true, route.lats[1], route.lngs[1]);
  EXPECT_NEAR(v->runLineRenderer.positions[1].y, ground1.y + 2 + 1.2f, 0.05f);
  EXPECT_GT(ground5.y, 100);  // the terrain's heights are in
  // The map follows the rider: the stored line moves with it, nothing is projected again.
  ownDistance = 710;
  loop().RunFrames(3);
  EXPECT_NEAR(v->bgLineRenderer.positions.front().z, v->GetWorldPosition(false, route.lats[14], route.lngs[14]).z, 0.5f);
  // Without a marker for the followed rider the lines stay as they are.
  const auto kept = v->bgLineRenderer.positions;
  focus = 4242;
  ownDistance = 900;
  loop().RunFrames(3);
  EXPECT_EQ(v->bgLineRenderer.positions.size(), kept.size());
}

TEST_F(CompetitionMapTest, CamerasSwitchAndFollowTheRider) {
  ownDistance = 260;
  auto* v = MakeView();
  loop().RunFrame();
  EXPECT_EQ(v->cameraIndex, 3);
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    v->AutoSwitch();
    seen.push_back(v->cameraIndex);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  // Camera 3: 60 above the rider, turning from its preset (within 50 degrees: gradually) to
  // look down with the route (north) up the screen.
  loop().RunFrames(2);
  CompetitionBike* me = v->peers.at(kOwn);
  engine::Transform& cam = v->maincamera->transform();
  EXPECT_NEAR(cam.localPosition().y - me->transform().Position().y, 60, 1e-3);
  Vector3 fwd = cam.localRotation() * Vector3::Forward(), up = cam.localRotation() * Vector3::Up();
  EXPECT_GT(fwd.y, -0.995f);  // not there at once
  loop().RunFor(12);
  fwd = cam.localRotation() * Vector3::Forward();
  up = cam.localRotation() * Vector3::Up();
  EXPECT_LT(fwd.y, -0.99f);
  EXPECT_GT(up.z, 0.99f);
  // Keys 2 and 1: 30 and 40 behind and above along the route.
  for (auto [key, k] : {std::pair{engine::ui::KeyCode::Alpha2, 30.0f}, {engine::ui::KeyCode::Alpha1, 40.0f}}) {
    engine::ui::Input::PressKey(key);
    loop().RunFrames(2);
    const Vector3 d = cam.localPosition() - me->transform().Position();
    EXPECT_NEAR(d.y, k, 0.5f);
    EXPECT_NEAR(d.z, -k, 0.5f);
    // It looks at the rider's marker: the rider stands in the middle of the view.
    const Vector3 seen = v->camera->ToView(me->transform().Position());
    EXPECT_GT(seen.z, 0);
    EXPECT_NEAR(seen.y, 0, 0.02f * seen.z);
    EXPECT_NEAR(seen.x, 0, 0.02f * seen.z);
  }
  // At the route's last point the camera stays where it is.
  ownDistance = 5000;
  loop().RunFrames(2);
  const Vector3 at = cam.localPosition();
  loop().RunFrames(5);
  EXPECT_EQ(cam.localPosition(), at);
  // The start animation: camera 3, then 1 after 1.5 s with the field of view eased back.
  v->AniCamera();
  EXPECT_EQ(v->cameraIndex, 3);
  loop().RunFor(1.6);
  EXPECT_EQ(v->cameraIndex, 1);
  EXPECT_GT(v->camera->fieldOfView, 60);
  loop().RunFor(2.2);
  EXPECT_FLOAT_EQ(v->camera->fieldOfView, 60);
  EXPECT_TRUE(v->isLookat);
}

TEST_F(CompetitionMapTest, FiveSecondsInTheOwnBikeWaitsAtTheOriginAndNameTagsFollowTheSwitch) {
  auto bike = engine::GameObject::Create("OwnBike");
  bike->transform().SetLocalPosition({120, 4, -30});
  profileKnown = true;
  auto* v = MakeView();
  v->hooks.ownBike = [&bike] { return &bike->transform(); };
  loop().RunFor(4.8);
  EXPECT_EQ(bike->transform().Position(), (Vector3{120, 4, -30}));
  EXPECT_FALSE(v->maincamera->activeSelf());
  loop().RunFor(0.4);
  EXPECT_EQ(bike->transform().Position(), (Vector3{0, 0, 0}));
  EXPECT_TRUE(v->maincamera->activeSelf());
  // Another rider's tag: shown while the switch is untouched (None), then off and on again.
  v->AdjustPeerPlayer(Status(kPeer, 3, 0));
  loop().RunFrame();
  CompetitionBike* peer = v->peers.at(kPeer);
  EXPECT_TRUE(peer->nameObj->activeSelf());
  std::vector<SeeNameStatus> states;
  std::vector<bool> shown;
  for (int i = 0; i < 3; ++i) {
    v->ToggleSeeName();
    loop().RunFrame();
    states.push_back(v->seeNameStatus);
    shown.push_back(peer->nameObj->activeSelf());
  }
  EXPECT_EQ(states, (std::vector<SeeNameStatus>{SeeNameStatus::No, SeeNameStatus::Yes, SeeNameStatus::No}));
  EXPECT_EQ(shown, (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(v->peers.at(kOwn)->nameObj->activeSelf());  // the own tag stays
  engine::GameObject::DestroyImmediate(bike.get());
}

TEST_F(CompetitionMapTest, AFailedTileIsReloadedEveryThreeSecondsUntilItComes) {
  const engine::maptiles::TileId centre = engine::maptiles::TileAt({kLat, kLng}, 15);
  tiles.Fail(centre, 500);
  auto* v = MakeView();
  loop().RunFrame();
  ASSERT_TRUE(loop().RunUntilFrozen([&] { return !v->failedTiles.empty() && engine::WebRequest::PendingCount() == 0; }, 20));
  EXPECT_EQ(v->failedTiles.size(), 1u);
  EXPECT_EQ(v->loadingLayerCount, 1);  // the redraw waits for it
  // Retried while it fails, not more often than every 3 s.
  loop().RunFor(3.2);
  ASSERT_TRUE(loop().RunUntilFrozen([&] { return engine::WebRequest::PendingCount() == 0 && !v->failedTiles.empty(); }, 20));
  EXPECT_EQ(tiles.RequestsFor(centre), 2u);
  tiles.Clear(centre);
  loop().RunFor(3.2);
  ASSERT_TRUE(loop().RunUntilFrozen([&] { return v->loadingLayerCount == 0; }, 20));
  loop().RunFrame();
  EXPECT_EQ(tiles.RequestsFor(centre), 3u);
  EXPECT_TRUE(v->failedTiles.empty());
  EXPECT_FALSE(v->inReload);
  // The route was placed again with the centre tile's heights: 2 above its ground.
  auto& route = CompRouteDataMan::Instance();
  EXPECT_GT(v->realBgPos.at(0).y, 100);
  EXPECT_NEAR(v->realBgPos.at(0).y - v->GetWorldPosition(true, route.lats[0], route.lngs[0]).y, 2, 0.05f);
}

TEST_F(CompetitionMapTest, TheOwnIconTurnsAlongTheRouteAndTheViewSleepsOutsideCompetition) {
  // A route heading east: the icon (flat, pointing north) turns a quarter clockwise.
  auto& route = CompRouteDataMan::Instance();
  for (int i = 0; i < kPoints; ++i) {
    route.lats[i] = kLat;
    route.lngs[i] = kLng + 50.0 * i / 75500.0;
  }
  auto* v = MakeView();
  loop().RunFor(0.6);
  CompetitionBike* me = v->peers.at(kOwn);
  const Vector3 up = me->comepeitionImage->transform().Rotation() * Vector3::Up();
  EXPECT_GT(up.x, 0.99f);
  EXPECT_EQ(me->comepeitionImage->color.g, 1.0f);  // the own icon's colour
  engine::GameObject::DestroyImmediate(object.get());
  auto* idle = MakeView(MatchType::Match);
  loop().RunFrames(2);
  EXPECT_FALSE(idle->gameObject()->activeSelf());
  EXPECT_TRUE(idle->peers.empty());
}

}  // namespace
}  // namespace quorin
