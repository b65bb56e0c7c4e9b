// A real-route competition leg ridden through the app on the local services, watched on its
// map: the tiles around the rider from the local tile service (one failing until it is served
// again, then reloaded), the route as the ridden and the ahead line, the own marker and one per
// scripted peer once the real-time server answered its profile, a peer that goes silent losing
// its marker after 10 s, and the map, lines and markers in the frames the renderer draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "app/AppRide.h"
#include "local/LocalSeries.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldView.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Input.h"
#include "net/proto/RidingState.pb.h"
#include "net/realtime/Message.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "net/session/NetworkController.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/scene/RidingSetting.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ride/realroute/CompRouteDataMan.h"
#include "series/SeriesLegEntry.h"
#include "series/SeriesManager.h"
#include "series/mapview/CompetitionBike.h"
#include "series/mapview/CompetitionRouteManager.h"
#include "shell/GameController.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

using quorinnet::Message;
using engine::maptiles::TileId;

class MapViewAppTest : public testing::DataDirTest {};

// A scripted peer riding the route at a steady speed, publishing its point and ratio.
struct RoutePeer {
  uint32_t id;
  float speed;  // m/s
  float start;  // m
  proto::MsgRidingState StateAt(int64_t serverMs, double seconds) const {
    auto& route = CompRouteDataMan::Instance();
    const float d = start + speed * static_cast<float>(seconds);
    int i = 0;
    while (i + 1 < static_cast<int>(route.Count()) && route.distances[i + 1] <= d) ++i;
    float seg = i + 1 < static_cast<int>(route.Count()) ? route.distances[i + 1] - route.distances[i] : 1;
    proto::MsgRidingState st;
    st.set_id(id);
    st.mutable_position()->set_x(static_cast<uint32_t>(i));
    st.mutable_position()->set_z(static_cast<uint32_t>(std::clamp((d - route.distances[i]) / seg, 0.0f, 1.0f) * 10000));
    st.set_power(200);
    st.set_speed(static_cast<uint32_t>(speed * 100));
    st.set_acceleration(0);
    st.set_distance(static_cast<uint32_t>(d * 100));
    st.set_offset(0);
    st.set_elevation(0);
    st.set_ridingtime(static_cast<uint32_t>(seconds));
    st.set_totaldistance(static_cast<uint32_t>(d));
    proto::SetServerTime(st, serverMs);
    return st;
  }
};

engine::Color32 Probe(const engine::render::Renderer& r, const engine::render::Camera& cam, engine::Vector3 world,
                      bool* seen) {
  engine::Rect screen = engine::ui::Canvas::ScreenRect();
  engine::Vector2 s;
  *seen = cam.WorldToScreen(world, {0, 0, screen.width, screen.height}, &s);
  const int x = static_cast<int>(s.x * r.width() / screen.width), y = static_cast<int>(s.y * r.height() / screen.height);
  *seen = *seen && x >= 0 && y >= 0 && x < r.width() && y < r.height();
  return r.FrameImage().GetPixel(x, y);
}

bool Near(engine::Color32 c, engine::Color want, int tol = 40) {
  return std::abs(c.r - want.r * 255) < tol && std::abs(c.g - want.g * 255) < tol && std::abs(c.b - want.b * 255) < tol;
}

TEST_F(MapViewAppTest, ACompetitionOnARealRouteIsWatchedOnItsMap) {
  using S = LocalSeriesFixture;
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  // The tile under the route's start fails until the test serves it again.
  const TileId startTile = engine::maptiles::TileAt({LocalRealRouteFixture::kStartLat, LocalRealRouteFixture::kStartLng}, 15);
  services.MapTiles().Fail(startTile, 503);
  const RoutePeer peers[] = {{2001, 8.0f, 120}, {2002, 6.0f, 40}};
  for (const RoutePeer& p : peers) services.Board().SetProfile(p.id, "Rider " + std::to_string(p.id), 70);

  RideScriptOptions opt = rider.Script("signin; connect", kAlone);
  ASSERT_TRUE(RideScript::ParseRider("0:350/90/150", &opt.rider, &error)) << error;
  auto& loop = engine::MainLoop::Get();
  bool checked = false;
  opt.afterAction = [&](size_t index) {
    if (index != 1) return true;
    // The series and its competition leg on the real route, entered as the rider taps it.
    auto* sm = SeriesManager::Instance();
    bool listed = false, detailed = false, entered = false;
    sm->GetEntranceData([&] { listed = true; });
    EXPECT_TRUE(loop.RunUntil([&] { return listed; }, 30));
    sm->Select(sm->seriesEntranceInfoList.at(0));
    sm->GetDetailData([&] { detailed = true; });
    EXPECT_TRUE(loop.RunUntil([&] { return detailed; }, 30));
    SeriesLegEntry::Enter(SeriesManager::GetSeriesEventInfo(*sm->CurrentDetail(), S::kRouteLeg), [&] { entered = true; });
    EXPECT_TRUE(loop.RunUntil([&] { return entered; }, 30));
    auto* gc = GameController::manager;
    // The map's assets load with virtual time standing still, as the ride script does it.
    if (!loop.RunUntilFrozen([] { return RideComposition::current && RideComposition::current->driver->finishInit; }, 90) ||
        !loop.RunUntil([&] { return gc->sceneLoaded && RideComposition::current; }, 90)) {
      ADD_FAILURE() << "the competition ride did not start";
      return false;
    }
    EXPECT_EQ(gc->CurMatchType(), MatchType::Competition);
    EXPECT_TRUE(loop.RunUntil([] { return RideComposition::current->rideStarted; }, 10)) << "the countdown did not end";
    CompetitionRouteManager* view = CompetitionRouteManager::instance;
    if (!view) {
      ADD_FAILURE() << "no map view in the real-route competition";
      return false;
    }
    const uint32_t own = gc->userInfo.id;
    auto* net = NetworkController::manager;
    const double t0 = loop.Time();
    bool silent = false;
    // Rides `seconds` with the peers publishing once a second (the second one stops when silent).
    auto ride = [&](int seconds) {
      for (int s = 0; s < seconds; ++s) {
        for (const RoutePeer& p : peers) {
          if (silent && p.id == 2002) continue;
          services.Realtime().SendToAll(Message::MSG_RIDING_INFO_SYNC,
                                        p.StateAt(net->GetServerTime(), loop.Time() - t0).SerializeAsString(), false);
        }
        loop.RunFor(1.0);
        loop.RunUntilFrozen([] { return engine::WebRequest::PendingCount() == 0; }, 2);
      }
    };
    ride(8);
    // The own marker and one per peer, each made only after its profile came; a rider's profile
    // is asked for once while the answer is on its way.
    EXPECT_TRUE(view->peers.count(own));
    EXPECT_TRUE(view->peers.count(2001));
    EXPECT_TRUE(view->peers.count(2002));
    EXPECT_LE(view->ProfileRequests(), 4u);
    // The 3D bike waits at the world's origin under the map.
    MBike* ownBike = BikeManager::manager ? BikeManager::manager->primaryBike : nullptr;
    if (!ownBike) {
      ADD_FAILURE() << "no own bike";
      return false;
    }
    EXPECT_LT(ownBike->transform().Position().Magnitude(), 1e-3f);
    EXPECT_GE(services.MiniMap().ReportsSent(), 5u);
    // The failed tile was told and is retried while it fails.
    EXPECT_GE(services.MapTiles().RequestsFor(startTile), 2u);
    services.MapTiles().Clear(startTile);
    ride(16);
    const auto* tile = view->mapView->Find(startTile);
    EXPECT_TRUE(tile && tile->state == engine::maptiles::MapTileView::TileState::Done) << "the failed tile was not reloaded";
    EXPECT_TRUE(view->failedTiles.empty());
    // Both lines: the ridden one up to the rider, the one ahead ending 20 m before the leg's 2000 m.
    CompetitionBike* me = view->peers.count(own) ? view->peers[own] : nullptr;
    if (!me) return false;
    EXPECT_GT(me->curPosIndex, 0);
    EXPECT_GE(view->runLineRenderer.positions.size(), 2u);
    EXPECT_EQ(view->runLineRenderer.positions.size() + view->bgLineRenderer.positions.size(),
              static_cast<size_t>(1950 / 50 + 1) + 1);
    // The frame: the top-down camera over the rider, the map, the own marker, the lines.
    engine::ui::Input::PressKey(engine::ui::KeyCode::Alpha3);
    loop.RunFrames(2);
    EXPECT_EQ(view->cameraIndex, 3);
    engine::render::Renderer renderer(480, 270);
    engine::render::WorldView world;
    renderer.SetWorldView(&world);
    loop.RunFrames(1);
    renderer.DrawFrame();
    bool seen = false;
    const auto& cam = *view->camera;
    EXPECT_TRUE(Near(Probe(renderer, cam, me->transform().Position(), &seen), me->comepeitionImage->color)) << "own marker";
    EXPECT_TRUE(seen);
    const int p = me->curPosIndex;
    EXPECT_TRUE(Near(Probe(renderer, cam, view->bgLineRenderer.positions.at(1), &seen), view->bgRenderColor)) << "line ahead";
    EXPECT_TRUE(seen);
    // Halfway between the marker and the last ridden point, clear of the marker's icon.
    if (p >= 1 && view->runLineRenderer.positions.size() > static_cast<size_t>(p)) {
      const engine::Vector3 behind = engine::Vector3::Lerp(view->runLineRenderer.positions.back(),
                                                           view->runLineRenderer.positions[p - 1], 0.5f);
      EXPECT_TRUE(Near(Probe(renderer, cam, behind, &seen), view->runLineRenderColor)) << "ridden line";
      EXPECT_TRUE(seen);
    }
    // The settings bar's camera button cycles the map's cameras 3 -> 1 -> 2 -> 3 on its label.
    auto* ui = GameUIControl::instance;
    RidingSetting* bar = ui && ui->ridingSetting ? ui->ridingSetting->GetComponentInChildren<RidingSetting>(true) : nullptr;
    EXPECT_NE(bar, nullptr);
    if (bar) {
      std::vector<std::string> labels;
      for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(bar->cameraButton->Press());
        loop.RunFrames(2);
        labels.push_back(bar->cameraText->text);
      }
      EXPECT_EQ(labels, (std::vector<std::string>{"1", "2", "3"}));
      EXPECT_EQ(view->cameraIndex, 3);
      // The name-tag button shows once the loading scene switched the tags off, and turns the
      // other riders' tags on and off again.
      CompetitionBike* other = view->peers.count(2001) ? view->peers[2001] : nullptr;
      EXPECT_EQ(view->seeNameStatus, SeeNameStatus::No);
      EXPECT_TRUE(bar->competitionNameBtn->gameObject()->activeInHierarchy());
      if (other) {
        std::vector<bool> tags{other->nameObj->activeSelf()};
        for (int i = 0; i < 2; ++i) {
          EXPECT_TRUE(bar->competitionNameBtn->Press());
          loop.RunFrames(2);
          tags.push_back(other->nameObj->activeSelf());
        }
        EXPECT_EQ(tags, (std::vector<bool>{false, true, false}));
      }
    }
    // A peer that goes silent loses its marker after 10 s; the other keeps its own.
    silent = true;
    services.MiniMap().SetSilent(2002, true);
    ride(6);
    EXPECT_TRUE(view->peers.count(2002)) << "removed before 10 s without status";
    ride(7);
    EXPECT_FALSE(view->peers.count(2002));
    EXPECT_TRUE(view->peers.count(2001));
    EXPECT_TRUE(view->peers.count(own));
    EXPECT_LT(ownBike->transform().Position().Magnitude(), 1e-3f);
    checked = true;
    return true;
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_TRUE(checked);
  engine::MainLoop::Reset();
}

}  // namespace
}  // namespace quorin::app
