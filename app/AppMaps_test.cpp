// The maps in the running app: a scripted free ride on the local services past the fixture
// junction, where the road buttons offer the two roads ahead, a tap chooses the left one (the
// tap is reported to the log server), the bike takes it and the elevation strip rebuilds on it;
// the map panel's top-down view, the mini-map (on a world of ride scene 7, map 9, the only scene
// with one) and the strip are read back from screen pictures and place the riders where the
// ride has them.
#include "app/AppMaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "app/AppDisplay.h"
#include "app/AppRide.h"
#include "local/LocalRowing.h"
#include "local/LocalServices.h"
#include "local/Scene7World.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/image/Image.h"
#include "engine/media/ScreenCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "net/session/NetworkController.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/map/ChooseRoadBtn.h"
#include "ride/hud/map/ElevationMap.h"
#include "ride/hud/map/GameMapUI.h"
#include "ride/hud/map/MapDisplay.h"
#include "ride/hud/map/MapIcons.h"
#include "ride/hud/map/MiniMapUI.h"
#include "ride/routes/CatmullRomSpline.h"
#include "shell/GameController.h"
#include "testing/TempDataDir.h"
#include "local/servers/realtime/LocalCrowd.h"
#include "local/servers/realtime/LocalRealtimeServer.h"

namespace quorin::app {
namespace {

using engine::Color32;
using engine::Vector2;

class AppMapsTest : public testing::DataDirTest {
 protected:
  void TearDown() override {
    engine::ScreenCapture::Reset();
    engine::ui::Canvas::SetScreenSize(1920, 1080);
    DataDirTest::TearDown();
  }
  static MapDisplay* Maps() {
    auto* ride = RideComposition::current;
    if (!ride || !ride->display || !ride->display->gameMapUI) return nullptr;
    return ride->display->gameMapUI->GetComponentInChildren<MapDisplay>();
  }
  // The screen rectangle of an object (pixels, y down).
  static engine::Rect Screen(const engine::GameObject* go) {
    engine::Rect r = engine::ui::RectTransform::WorldRectOf(go);
    return {r.x, 1080 - r.y - r.height, r.width, r.height};
  }
  static bool Orange(Color32 c) { return c.r > 230 && c.g > 80 && c.g < 130 && c.b < 60; }
  static bool Blue(Color32 c) { return c.b > 220 && c.g > 170 && c.r < 120; }
  // Pixels of a colour within `radius` of a point.
  template <class F>
  static int Count(const engine::Image& shot, Vector2 at, int radius, F is) {
    int n = 0;
    for (int y = static_cast<int>(at.y) - radius; y <= static_cast<int>(at.y) + radius; ++y)
      for (int x = static_cast<int>(at.x) - radius; x <= static_cast<int>(at.x) + radius; ++x)
        if (x >= 0 && y >= 0 && x < shot.width() && y < shot.height() && is(shot.GetPixel(x, y)))
          ++n;
    return n;
  }
  // The pictures are kept in QUORIN_MAPS_PICTURES when set, else in "maps-pictures" of the
  // folder the test runs in (build/app under ctest).
  std::filesystem::path Shots() {
    const char* keep = std::getenv("QUORIN_MAPS_PICTURES");
    auto dir = keep && *keep ? std::filesystem::path(keep)
                             : std::filesystem::current_path() / "maps-pictures";
    std::filesystem::create_directories(dir);
    return dir;
  }
  static void Keep(const engine::Image& shot, const std::filesystem::path& path) {
    EXPECT_EQ(shot.SaveFile(path.string()), engine::ImageError::None) << path;
  }
};

TEST_F(AppMapsTest, AtTheFixtureJunctionTheTappedRoadIsTakenAndTheMapsFollowTheRiders) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  DisplayOptions o;
  AppDisplay pictures;
  ASSERT_TRUE(pictures.Start(o, false, &error)) << error;
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 3; finish");
  opt.rider = {RiderStep{0, 350, 90, 150}};
  bool offered = false, tapped = false, applied = false, crossed = false, wide = false;
  int rebuildsBefore = 0;
  std::vector<int> roads;
  opt.eachSecond = [&](int second) {
    MapDisplay* maps = Maps();
    BikeManager* bm = BikeManager::manager;
    ASSERT_TRUE(maps && bm && bm->primaryBike);
    MBike* me = bm->primaryBike;
    int road = me->Tracker()->route->id;
    if (roads.empty() || roads.back() != road) roads.push_back(road);
    ChooseRoadPanel* panel = maps->roads;
    ASSERT_TRUE(panel);
    if (second == 20) {
      // The map panel's top-down view: the own rider in its middle, every peer where the ride
      // has it once the wide view shows the whole world.
      EXPECT_TRUE(maps->panel->mapButton->Click());
      wide = true;
    }
    if (second == 25) {
      engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
      Keep(shot, Shots() / "panel-wide.png");
      engine::Rect view = Screen(maps->panel->mapWindow);
      EXPECT_GT(Count(shot, {view.x + view.width / 2, view.y + view.height / 2}, 3, Orange), 6);
      int peersSeen = 0;
      for (auto& [id, bike] : bm->peers) {
        if (bike == me || !bike->bikeController) continue;
        Vector2 at =
            maps->panel->focusCamera->ToBox(BikeMapPosition(*bike), BikeMapPosition(*me), view);
        if (!view.Contains(at)) continue;
        EXPECT_GT(Count(shot, at, 3, [](Color32 c) { return Blue(c) || Orange(c); }), 4) << id;
        ++peersSeen;
      }
      EXPECT_GE(peersSeen, 2);
      // The figures beside the map: the free ride's line of 1500 m less the ridden distance.
      float ridden = bm->statsData.AccumulateDistance();
      ASSERT_EQ(maps->panel->surplusDisCompanyText->text, 1500 - ridden >= 1000 ? "km" : "m");
      float shown =
          std::stof(maps->panel->surplusDisText->text) * (1500 - ridden >= 1000 ? 1000 : 1);
      EXPECT_NEAR(shown, 1500 - ridden, 60);
      EXPECT_NEAR(maps->panel->distanceSlider->fillAmount(), ridden / 1500, 0.01);
      // The strip: the rider's marker near its left end, about 1/12 of the way along. The
      // marker is a thin upright line; a rider close by sits on the profile over its middle, so
      // the probe walks the whole height of the strip's first sixth.
      engine::Rect strip = Screen(maps->strip->gameObject());
      int marker = 0;
      for (float x = strip.x + 2; x < strip.x + strip.width / 6; x += 4)
        for (float y = strip.y + 2; y < strip.y + strip.height; y += 4) marker += Count(shot, {x, y}, 1, Orange);
      EXPECT_GT(marker, 6);
    }
    if (!offered && panel->changer->shown) {
      offered = true;
      // The panel shows the offer from its next frame on.
      engine::MainLoop::Get().RunFrames(1);
      // Two roads ahead: the straight connector back onto the loop (chosen by default, as the
      // bike would go there anyway) and the left turn to the climb.
      ASSERT_TRUE(panel->buttons[0]->gameObject()->activeSelf());
      ASSERT_TRUE(panel->buttons[1]->gameObject()->activeSelf());
      EXPECT_FALSE(panel->buttons[2]->gameObject()->activeSelf());
      std::map<int, ChooseRoadBtn*> byPassby;
      for (int i = 0; i < 2; ++i)
        byPassby[panel->buttons[i]->selectRoute.passbyId] = panel->buttons[i];
      ASSERT_TRUE(byPassby.count(2) && byPassby.count(4));
      EXPECT_EQ(byPassby[2]->selectRoute.dirTag, RouteConnectionDirTag::Straight);
      EXPECT_EQ(byPassby[4]->selectRoute.dirTag, RouteConnectionDirTag::Left);
      EXPECT_EQ(byPassby[4]->selectRoute.id, 3);
      EXPECT_TRUE(byPassby[2]->selected);
      engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
      Keep(shot, Shots() / "junction.png");
      // The chosen button is light, the other dark.
      engine::Rect chosen = Screen(byPassby[2]->gameObject()),
                   other = Screen(byPassby[4]->gameObject());
      Color32 c = shot.GetPixel(static_cast<int>(chosen.x + 4), static_cast<int>(chosen.y + 4));
      Color32 d = shot.GetPixel(static_cast<int>(other.x + 4), static_cast<int>(other.y + 4));
      EXPECT_GT(c.r, 200);
      EXPECT_LT(d.r, 80);
      EXPECT_TRUE(byPassby[4]->button->Click());
      tapped = true;
      rebuildsBefore = maps->strip->rebuilds;
    }
    if (tapped && !applied && !panel->changer->shown) {
      applied = true;
      // The choice is applied when the bike leaves the window: the strip is rebuilt on its road
      // with the chosen connector next.
      EXPECT_GT(maps->strip->rebuilds, rebuildsBefore);
      ASSERT_GE(maps->strip->segsList.size(), 2u);
      auto it = std::find(maps->strip->segsList.begin(), maps->strip->segsList.end(),
                          maps->strip->playerInSeg);
      ASSERT_NE(it + 1, maps->strip->segsList.end());
      EXPECT_EQ((*(it + 1))->routeId, 4);
    }
    if (applied && !crossed && road == 3) {
      crossed = true;
      EXPECT_EQ(maps->strip->playerInSeg->routeId, 3);
      engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
      Keep(shot, Shots() / "climb.png");
    }
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_TRUE(wide);
  EXPECT_TRUE(offered);
  EXPECT_TRUE(applied);
  EXPECT_TRUE(crossed);
  EXPECT_EQ(roads, (std::vector<int>{1, 4, 3}));
  auto sent = services.Logs().RequestsTo("/quorin/event/ChooseRoadBtn/onClick");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"direction":true,"id":3})");
}

TEST_F(AppMapsTest, InSceneSevenTheMiniMapPictureFollowsTheRider) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  ASSERT_TRUE(RowingStandIns(services.Http())->ServeWorld(Scene7World(), &error)) << error;
  DisplayOptions o;
  AppDisplay pictures;
  ASSERT_TRUE(pictures.Start(o, false, &error)) << error;
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; freeride; start; ride 0.5; finish", &opt.actions,
                                &error));
  opt.freeRideMap = 9;  // scene 7
  opt.printSeconds = false;
  bool probed = false;
  opt.eachSecond = [&](int second) {
    if (second != 20) return;
    MapDisplay* maps = Maps();
    BikeManager* bm = BikeManager::manager;
    ASSERT_TRUE(maps && bm && bm->primaryBike);
    // The app loaded the ride scene of map 9.
    EXPECT_EQ(engine::SceneManager::ActiveScene().buildIndex(), 7);
    MiniMapUI* mini = maps->panel->miniMap;
    ASSERT_TRUE(mini->enabled());
    EXPECT_FALSE(maps->panel->focusCamera->gameObject()->activeSelf());
    ASSERT_TRUE(mini->currentMapData);
    EXPECT_EQ(mini->currentMapData->mapType, MiniMapType::teleixiyaDefault);
    engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
    Keep(shot, Shots() / "minimap.png");
    probed = true;
    // The own arrow sits where the icon layer puts the rider: near the window's middle (the
    // calibration puts it about 20 units below it).
    engine::Rect arrow = Screen(mini->playerIconRect);
    engine::Rect window = Screen(maps->panel->mapWindow);
    Vector2 at{arrow.x + arrow.width / 2, arrow.y + arrow.height / 2};
    EXPECT_TRUE(window.Contains(at));
    EXPECT_NEAR(at.x, window.x + window.width / 2, 4);
    EXPECT_GT(Count(shot, at, 3, Orange), 6);
    // It points where the bike heads: a point 5 m ahead, through the calibration, lies in the
    // arrow's tip; the point as far behind lies outside the arrow.
    MBike* me = bm->primaryBike;
    engine::Vector3 pos = BikeMapPosition(*me),
                    ahead = pos + me->bikeController->transform().Forward() * 5.0f;
    Vector2 a = mini->GetPlayerIconPos(pos), b = mini->GetPlayerIconPos(ahead);
    Vector2 dir{b.x - a.x, -(b.y - a.y)};  // on the screen y grows downwards
    dir = dir * (1 / dir.Magnitude());
    float reach = arrow.width / 2 * 0.7f;
    EXPECT_GT(Count(shot, at + dir * reach, 1, Orange), 3);
    EXPECT_EQ(Count(shot, at - dir * reach, 1, Orange), 0);
    // Each peer's dot is drawn where its bike is.
    int dots = 0;
    for (OtherBikeMapIcon* dot : mini->Dots()) {
      engine::Rect d = Screen(dot->gameObject());
      Vector2 c{d.x + d.width / 2, d.y + d.height / 2};
      if (!window.Contains(c)) continue;
      EXPECT_GT(Count(shot, c, 2, Blue), 3) << dot->id;
      ++dots;
    }
    EXPECT_GE(dots, 1);
    // The road under the rider is drawn on the picture (light grey around the arrow).
    EXPECT_GT(Count(shot, at, 12,
                    [](Color32 c) { return c.r > 180 && c.r < 215 && std::abs(c.r - c.b) < 12; }),
              20);
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  EXPECT_TRUE(probed);
}

}  // namespace
}  // namespace quorin::app

namespace quorin::app {
namespace {

// Riders of the local real-time server's crowd that have no bike in the scene come from its
// mini-map reports (message 260): their dots and markers sit near the crowd's places and leave
// 5 s after the reports stop.
TEST_F(AppMapsTest, FarRidersFromTheServersReportsFollowThemAndLeaveWhenTheyStop) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  ASSERT_TRUE(RowingStandIns(services.Http())->ServeWorld(Scene7World(), &error)) << error;
  RideScriptOptions opt = rider.Script("signin; connect; freeride; start; ride 1; finish");
  opt.freeRideMap = 9;  // scene 7
  opt.crowd = 60;
  int far = 0, nearReport = 0, leftAfterStop = -1;
  std::set<uint32_t> farIds;  // the riders without a bike when the reports stop
  int withBikes = 0;          // the riders near the rider, with full states and bikes
  opt.eachSecond = [&](int second) {
    MapDisplay* maps = Maps();
    BikeManager* bm = BikeManager::manager;
    auto* icons = BikeMapIconManager::manager;
    ASSERT_TRUE(maps && bm && icons);
    auto crowd = services.Realtime().Crowd();
    auto crowdMarkers = [&] {
      std::vector<BikeMapIcon*> out;
      for (BikeMapIcon* m : icons->Markers())
        if (m->id >= 100001 && !bm->peers.count(m->id) && (second <= 30 || farIds.count(m->id)))
          out.push_back(m);
      return out;
    };
    if (second == 30) {
      ASSERT_TRUE(crowd);
      int64_t now = NetworkController::manager->GetServerTime();
      auto markers = crowdMarkers();
      far = static_cast<int>(markers.size());
      for (auto& [id, bike] : bm->peers) withBikes += crowd->IsCrowdId(id);
      for (BikeMapIcon* m : markers) {
        farIds.insert(m->id);
        testing::LocalCrowd::Place p = crowd->PlaceAt(static_cast<int>(m->id - 100001), now);
        auto [x, z] = crowd->plan().groundPosition(p.road, p.distance);
        float gap = std::hypot(m->CurrentPos().x - x, m->CurrentPos().z - z);
        if (gap < 30) ++nearReport;
      }
      // The mini-map has a dot for each of them too.
      int dots = 0;
      for (OtherBikeMapIcon* d : maps->panel->miniMap->Dots())
        if (d->id >= 100001 && !bm->peers.count(d->id)) ++dots;
      EXPECT_EQ(dots, far);
      services.Realtime().SetCrowd(nullptr);  // the reports stop
    }
    if (second > 30 && leftAfterStop < 0 && crowdMarkers().empty()) leftAfterStop = second - 30;
  };
  ASSERT_NO_FATAL_FAILURE(rider.Ride(opt));
  EXPECT_GT(far, 0);
  EXPECT_GT(withBikes, 0);
  EXPECT_LT(withBikes + far, 60 + 1);
  EXPECT_EQ(nearReport, far);
  // Silent for more than 5 s: gone within the sixth or seventh second.
  EXPECT_GE(leftAfterStop, 5);
  EXPECT_LE(leftAfterStop, 7);
}

}  // namespace
}  // namespace quorin::app

namespace quorin::app {
namespace {

// With the server's nearby list (message 264) the elevation strip shows the riders up to 500 m
// ahead at their gap along the road, where the ride has their bikes.
TEST_F(AppMapsTest, TheStripShowsTheRidersAheadWhereTheirBikesAre) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  std::string error;
  DisplayOptions o;
  AppDisplay pictures;
  ASSERT_TRUE(pictures.Start(o, false, &error)) << error;
  RideScriptOptions opt;
  ASSERT_TRUE(RideScript::Parse("signin; connect; freeride; start; ride 0.75; finish", &opt.actions,
                                &error));
  opt.printSeconds = false;
  opt.crowd = 40;
  int checked = 0;
  opt.eachSecond = [&](int second) {
    if (second == 2) {
      auto plan = services.Realtime().Crowd()->plan();
      plan.sendsNearby = true;
      plan.nearMeters = 0;  // every rider's state: each one on the strip has its bike
      services.Realtime().SetCrowd(std::make_shared<testing::LocalCrowd>(plan));
      // Their records, as the server's user messages would give them.
      for (uint32_t id = plan.firstId; id < plan.firstId + static_cast<uint32_t>(plan.count);
           ++id) {
        sync_messages::UserInfo u;
        u.id = id;
        u.nickname = "Crowd " + std::to_string(id);
        GameController::manager->UpdateUser(u);
      }
    }
    if (second != 40) return;
    MapDisplay* maps = Maps();
    BikeManager* bm = BikeManager::manager;
    ASSERT_TRUE(maps && bm && bm->primaryBike);
    MBike* me = bm->primaryBike;
    maps->strip->ForceFresh();
    engine::MainLoop::Get().RunFrames(2);
    engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
    Keep(shot, Shots() / "strip-riders.png");
    engine::Rect strip = Screen(maps->strip->gameObject());
    const float unitsToPixels = strip.width / maps->strip->viewWidth;
    for (ElevationOthersIcon* icon : maps->strip->curShowIconList) {
      engine::Rect r = Screen(icon->gameObject());
      Vector2 c{r.x + r.width / 2, r.y + r.height / 2};
      EXPECT_GT(Count(shot, c, 2, Blue), 3) << icon->id;
      auto it = bm->peers.find(icon->id);
      if (it == bm->peers.end() || !it->second->Tracker() ||
          it->second->Tracker()->route != me->Tracker()->route)
        continue;
      // The bike's own gap on the road, in pixels from the rider's marker.
      float gap =
          (it->second->CurrentDistance() - me->CurrentDistance()) * (me->Direction() ? 1 : -1);
      float expected = strip.x + maps->strip->RiderX() * unitsToPixels +
                       gap / maps->strip->distanceScale * unitsToPixels;
      EXPECT_NEAR(c.x, expected, 8 * unitsToPixels) << icon->id;
      ++checked;
    }
  };
  std::ostringstream out;
  RideResult r = RideScript::Run(services, opt, out);
  ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace quorin::app
