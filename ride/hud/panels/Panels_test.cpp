// The in-ride panels on the fixture world with the real ride driver: the live-data strip's
// figures and device tips, the power chart's strip, the nearby list in server order with its
// gaps and own position, the drafting bar, the ride's data page, the workout strip's arrow, and
// the small indicators.
#include <gtest/gtest.h>
#include <random>

#include <map>
#include <memory>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/detail/ActiveFlagsGeneration.h"
#include "ride/bike/MBike.h"
#include "ride/bike/WindBreak.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideTestSupport.h"
#include "ride/bike/BikeTestSupport.h"
#include "ride/hud/CountDownAnim.h"
#include "ride/hud/GameUIControl.h"
#include "devices/DeviceTypes.h"
#include "devices/bridge/BLEBridge.h"
#include "devices/bridge/DeviceUtils.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "ride/hud/panels/CommonDataUI.h"
#include "ride/hud/panels/FreeRideGameUI.h"
#include "ride/hud/map/GameMapUI.h"
#include "ride/hud/panels/HudPanels.h"
#include "ride/hud/panels/MatchRankRows.h"
#include "ride/hud/panels/NearByUI.h"
#include "ride/hud/panels/NearbyAnim.h"
#include "engine/ui/RectTransform.h"
#include "ride/hud/panels/PanelDevices.h"
#include "ride/hud/panels/PanelKit.h"
#include "ride/hud/panels/PositionAlertInvoker.h"
#include "foundation/ScrollAlert.h"
#include "engine/image/Image.h"
#include "engine/plugins/system/SimSystem.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/hud/panels/RealTimePowerChart.h"
#include <cairo.h>

#include "engine/render/CairoPainter.h"
#include "engine/image/Image.h"
#include "ride/hud/panels/StatusIndicators.h"
#include "ride/hud/panels/TeamWorkoutBottomData.h"
#include "ride/hud/panels/TrainingDataUI.h"
#include "settings/SettingInterface.h"
#include "ride/hud/panels/WindBreakUI.h"
#include "ride/hud/panels/WindBreakerAnim.h"
#include "ride/routes/FixtureWorld.h"
#include "foundation/UtilColor.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using M = MatchType;

struct NoUploads : IRideUploads {
  void CheckFinish(const std::function<void()>&) override {}
  void UploadFreeRide(std::function<void()> d) override { d(); }
  void UploadCommonRecord(std::function<void()> d) override { d(); }
  void UploadCompetition(std::function<void()> d) override { d(); }
  void UploadFitRoute(std::function<void()> d) override { d(); }
};

class PanelsTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    RideClock::Set([] { return ridetest::kLocalEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000); });
    world = std::make_unique<fixtures::FixtureWorld>();
    ASSERT_TRUE(world->ok()) << world->error;
    gcRoot = engine::GameObject::Create("GameController");
    gc = gcRoot->AddComponent<GameController>();
    gc->SetCurMatchTypeDirectly(M::FreeRide);
    root = engine::GameObject::Create("Ride");
    bm = root->AddComponent<BikeManager>();
    bm->routeNet = world->net;
    bm->session = &session;
    bm->devices = &devices;
    bm->record = &record;
    bm->predefinedLines = {1, 2, 1, 2, 1, 2};
    bm->matchType = M::FreeRide;
    bm->spawnBots = false;
    bm->user.id = 7;
    bm->user.weight = 70;
    bm->user.FTP = 200;
    bm->user.nickname = "Me";
    GameUIControl::uploads = &uploads;
    ui = root->AddComponent<GameUIControl>();
    panelsRoot = root->AddComponent<HudPanels>();
    devicesView.powerPresent = devicesView.powerSignal = devicesView.heartPresent = devicesView.heartSignal = true;
    devicesView.cadencePresent = devicesView.cadenceSignal = true;
    panels::SetDeviceReader([this] { return devicesView; });
    loop().RunFrame(1 / 60.0);
    ASSERT_TRUE(bm->primaryBike);
    ASSERT_TRUE(panelsRoot->built);
  }
  void TearDown() override {
    panels::SetDeviceReader(nullptr);
    GameUIControl::uploads = nullptr;
    root.reset();
    gcRoot.reset();
    world.reset();
    RideClock::Set(nullptr);
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  void Pedal(int watts, float cadence, float heart) {
    devices.power = watts;
    devices.cadence = cadence;
    devices.heart = heart;
  }
  proto::MsgUserPositionMessage Entry(uint32_t id, uint32_t distance, uint32_t power, uint32_t speed = 800) {
    proto::MsgUserPositionMessage p;
    p.set_id(id);
    p.set_totaldistance(distance);
    p.set_power(power);
    p.set_speed(speed);
    p.set_roadno(1);
    p.mutable_position();
    return p;
  }
  void Known(uint32_t id, const std::string& name, float weight) {
    sync_messages::UserInfo u;
    u.id = id;
    u.nickname = name;
    u.weight = weight;
    gc->UpdateUser(u);
  }

  std::unique_ptr<fixtures::FixtureWorld> world;
  std::shared_ptr<engine::GameObject> gcRoot, root;
  GameController* gc = nullptr;
  BikeManager* bm = nullptr;
  GameUIControl* ui = nullptr;
  HudPanels* panelsRoot = nullptr;
  ridetest::FakeSession session;
  ridetest::FakeDevices devices;
  ridetest::FakeRecord record;
  NoUploads uploads;
  panels::DeviceView devicesView;
};

TEST_F(PanelsTest, TheFreeRideStripShowsTheOwnBikesFiguresAndShares) {
  Pedal(250, 90, 150);
  loop().RunFor(5);
  FreeRideGameUI* strip = panelsRoot->freeRide;
  MBike* me = bm->primaryBike;
  ASSERT_GT(me->Speed(), 1);
  loop().RunFrames(1);
  EXPECT_EQ(strip->powerText->text, "250");
  EXPECT_EQ(strip->speedText->text, panels::Fixed(me->Speed() * 3.6, 1));
  EXPECT_EQ(strip->cadenceText->text, "90");
  EXPECT_EQ(strip->heartRateText->text, "150");
  // FTP 200 and 250 W: a share of 125 % in the zone colour of 1.25.
  EXPECT_EQ(strip->targetPowerText->text, "125");
  EXPECT_EQ(strip->targetPowerText->color, RidingStatusData::GetFTPColor(1.25f, ConnectMode::Bicycle));
  EXPECT_TRUE(strip->powerObjectGo->activeSelf());
  EXPECT_FALSE(strip->allTipObject->activeSelf());
  // The power icon: the dual-sided one while the trainer is the power source with dual power on,
  // frame after frame, over a picture another path put on it.
  struct Icon {
    bool trainerIsPower, dualOn;
    int sprite;
  };
  gc->settingsInfo.emplace();
  for (const Icon& c : {Icon{false, false, 0}, Icon{true, true, 1}, Icon{true, false, 0}, Icon{true, true, 1},
                        Icon{false, true, 0}}) {
    devicesView.trainerIsDefaultPower = c.trainerIsPower;
    gc->settingsInfo->dualPowerOn = c.dualOn;
    for (int frame = 0; frame < 2; ++frame) {
      loop().RunFrames(1);
      EXPECT_EQ(strip->powerImage->sprite, strip->powerSprites[c.sprite]) << c.trainerIsPower << c.dualOn << frame;
      strip->powerImage->sprite = "Other/Picture";
    }
  }
}

// The strip's power share and its zone colour follow the machine ridden, read once a frame for
// the whole strip: the FTP on a bicycle, the spinning ability on the others; the cadence cell
// marks its sensor linked on a spinning bike only.
TEST_F(PanelsTest, TheFreeRideStripsShareFollowsTheMachineRidden) {
  Pedal(250, 90, 150);
  loop().RunFor(5);
  FreeRideGameUI* strip = panelsRoot->freeRide;
  bm->user.spinAbility = 125;  // FTP 200
  const auto machineWas = SceneFlow::connectMode;
  struct Case {
    ConnectMode machine;
    const char* share;
    float ratio;
    bool cadenceLinked;
  } cases[] = {{ConnectMode::Bicycle, "125", 1.25f, false},
               {ConnectMode::SpinningBike, "200", 2.0f, true},
               {ConnectMode::Rower, "200", 2.0f, false},
               {ConnectMode::Bicycle, "125", 1.25f, false}};
  for (const Case& c : cases) {
    SceneFlow::connectMode = [m = c.machine] { return m; };
    strip->cadenceConnect = false;
    loop().RunFrames(1);
    EXPECT_EQ(strip->targetPowerText->text, c.share) << static_cast<int>(c.machine);
    EXPECT_EQ(strip->targetPowerText->color, RidingStatusData::GetFTPColor(c.ratio, c.machine))
        << static_cast<int>(c.machine);
    EXPECT_EQ(strip->cadenceConnect, c.cadenceLinked) << static_cast<int>(c.machine);
  }
  SceneFlow::connectMode = machineWas;
}

TEST_F(PanelsTest, AWatchedRidersFiguresShowInTheBlockOfTheirMode) {
  bm->findUser = [](uint32_t id) -> std::optional<sync_messages::UserInfo> {
    sync_messages::UserInfo u;
    u.id = id;
    u.weight = 70;
    return u;
  };
  Pedal(200, 85, 140);
  loop().RunFor(2);
  for (int s = 0; s < 3; ++s) {
    proto::MsgRidingState st = biketest::State(bm->ServerNow(), 8, 0, 40 + s * 8.0f, 1, true, 2, true, 230);
    st.set_id(2001);
    st.set_cadence(92);
    st.set_heartrate(0);
    st.set_symbol(static_cast<uint32_t>(M::Workout) << 24);
    bm->OnRidingState(st);
    loop().RunFor(1);
  }
  MBike* peer = bm->GetPlayerById(2001);
  ASSERT_TRUE(peer);
  bm->SwitchPlayerView(peer);
  loop().RunFrames(2);
  OtherDataUI* other = panelsRoot->otherData;
  ASSERT_TRUE(other->gameObject()->activeInHierarchy());
  EXPECT_TRUE(other->normalTraingObj->activeSelf());
  EXPECT_FALSE(other->freeRideObj->activeSelf());
  EXPECT_EQ(other->trainPowerText->text, "230");
  EXPECT_EQ(other->trainCadenceText->text, "92");
  EXPECT_EQ(other->trainHeartRateText->text, "0");
  EXPECT_EQ(other->targetPowerText->text, "--");
  // The free-ride strip is the own view's; the watched rider's strip hides.
  EXPECT_FALSE(panelsRoot->freeRide->gameObject()->activeInHierarchy());
}

TEST_F(PanelsTest, TheStripTellsOfMissingOrSilentDevices) {
  Pedal(180, 85, 0);
  loop().RunFor(2);
  FreeRideGameUI* strip = panelsRoot->freeRide;
  // A trainer that is present but silent: its figure stays, the value block gives way to the tip.
  devicesView.powerSignal = false;
  loop().RunFrames(1);
  EXPECT_EQ(strip->powerText->text, "180");
  EXPECT_FALSE(strip->powerObjectGo->activeSelf());
  EXPECT_TRUE(strip->powerTipObject->activeSelf());
  EXPECT_EQ(strip->powerTipText->text, "Device no signal");
  // No power device at all: "--" and the all-devices prompt.
  devicesView.powerPresent = false;
  loop().RunFrames(1);
  EXPECT_EQ(strip->powerText->text, "--");
  EXPECT_EQ(strip->powerTipText->text, "Device Disconnected");
  EXPECT_TRUE(strip->allTipObject->activeSelf());
  EXPECT_FALSE(strip->isShowLimitCheck);
  // A missing strap keeps its cell for 10 s of loaded scene, then the cell goes.
  devicesView.heartPresent = false;
  gc->sceneLoaded = true;
  loop().RunFor(9);
  EXPECT_TRUE(strip->heartObject->activeSelf());
  EXPECT_EQ(strip->heartRateText->text, "--");
  loop().RunFor(1.1);
  EXPECT_FALSE(strip->heartObject->activeSelf());
  devicesView.heartPresent = true;
  loop().RunFrames(1);
  EXPECT_TRUE(strip->heartObject->activeSelf());
}

TEST_F(PanelsTest, TheChartsStripIndexHoldsNowAtSeventyPercent) {
  RealTimePowerChart chart;
  struct Case {
    float duration;
    int second, entry;
  };
  const float free = std::numeric_limits<float>::max();
  const Case cases[] = {
      {free, 1, 0}, {free, 2, 0}, {free, 569, 284}, {free, 570, 284}, {free, 571, 284}, {free, 5000, 284},
      // A 600-second workout: the whole workout in view, moving right in its last 30 %.
      {600, 422, 210}, {600, 423, 211}, {600, 599, 299}, {600, 600, 299},
  };
  for (const Case& c : cases) {
    chart.duration = c.duration;
    chart.oneScreenTime = std::min(812.0f, c.duration);
    EXPECT_EQ(chart.GetTrueIndex(c.second), c.entry) << c.duration << " s, second " << c.second;
  }
}

TEST_F(PanelsTest, TheChartFillsThenScrollsTheRidesSamples) {
  RealTimePowerChart* chart = panelsRoot->powerChart;
  ASSERT_TRUE(chart);
  chart->StartChart();
  EXPECT_FLOAT_EQ(chart->maxPower, 400);  // 2 x FTP 200
  bm->statsData.EmptyData();
  chart->EmptyData();
  chart->maxPower = 400;
  // Seconds 1..575 at a power of 100 W, then one of 300 W.
  for (int t = 1; t <= 575; ++t) bm->statsData.AddOne(100, 8, 85, 140, t * 8.0f, 0, t * 1000, false, t);
  chart->DrawRealTimeChart();
  EXPECT_FLOAT_EQ(chart->dataArray[0][0], 0.25f);
  EXPECT_FLOAT_EQ(chart->dataArray[0][2], 0.25f);
  EXPECT_FLOAT_EQ(chart->dataArray[284][2], 0.25f);
  EXPECT_FLOAT_EQ(chart->dataArray[285][0], 0);  // nothing beyond "now"
  bm->statsData.AddOne(300, 8, 85, 140, 576 * 8.0f, 0, 576000, false, 576);
  chart->DrawRealTimeChart();
  EXPECT_FLOAT_EQ(chart->dataArray[284][2], 0.75f);  // the newest second at the right of the drawn part
  EXPECT_FLOAT_EQ(chart->dataArray[284][0], 0.25f);
  EXPECT_EQ(chart->currentIndex, 576);
  EXPECT_EQ(chart->lastDataTime, 576);
}

TEST_F(PanelsTest, ASkipForwardLeavesAGapAndAWorkoutsEndMovesRight) {
  gc->SetCurMatchTypeDirectly(M::Workout);
  RealTimePowerChart* chart = panelsRoot->powerChart;
  float skipped = 0;
  chart->skipedTime = [&] { return skipped; };
  chart->duration = 600;
  chart->steps = {{600, 100, "%"}};
  chart->StartChart();  // scale 200 W x 1.2 = 240 W
  bm->statsData.EmptyData();
  chart->EmptyData();
  for (int t = 1; t <= 100; ++t) bm->statsData.AddOne(120, 8, 85, 140, t * 8.0f, 0, t * 1000, false, t);
  chart->DrawRealTimeChart();
  // 30 s skipped: the next sample is second 131 of the workout.
  skipped = 30;
  for (int t = 101; t <= 110; ++t) bm->statsData.AddOne(120, 8, 85, 140, t * 8.0f, 0, t * 1000, false, t);
  chart->DrawRealTimeChart();
  EXPECT_FLOAT_EQ(chart->dataArray[49][2], 0.5f);  // second 100
  for (int e = 50; e <= 64; ++e) EXPECT_EQ(chart->dataArray[e], (RealTimePowerChart::Entry{0, 0, 0, 0})) << e;
  EXPECT_FLOAT_EQ(chart->dataArray[65][0], 0.5f);  // second 131
  EXPECT_EQ(chart->lastDataTime, 140);
  // Through the end phase to the workout's last second: the newest column reaches entry 299.
  for (int t = 111; t <= 569; ++t) bm->statsData.AddOne(240, 8, 85, 140, t * 8.0f, 0, t * 1000, false, t);
  chart->DrawRealTimeChart();
  EXPECT_EQ(chart->lastDataTime, 599);
  const auto& last = chart->dataArray[299];
  EXPECT_NEAR(std::max(last[0], last[2]), 1.0f, 1e-5);
  EXPECT_EQ(chart->dataArray[300], (RealTimePowerChart::Entry{0, 0, 0, 0}));
}

TEST_F(PanelsTest, AWattsStepScalesAndDrawsInWattsWhicheverWayItIsWritten) {
  gc->SetCurMatchTypeDirectly(M::Workout);
  RealTimePowerChart* chart = panelsRoot->powerChart;
  chart->duration = 600;
  chart->steps = {{300, 50, "%"}, {300, 250, "W"}};
  chart->StartChart();
  EXPECT_EQ(chart->oneScreenTime, 600);
  EXPECT_FLOAT_EQ(chart->maxPower, 300);  // 250 W x 1.2
  ASSERT_EQ(chart->targetPoints.size(), 6u);
  EXPECT_FLOAT_EQ(chart->targetPoints[1].y, 100);  // 50 % of 200 W
  EXPECT_FLOAT_EQ(chart->targetPoints[3].y, 250);
  EXPECT_FLOAT_EQ(chart->targetPoints[4].x, 600);
  // Drawn: each step a block as high as its power (100 and 250 of 300 W in the 102 rows
  // between the margins), the ground above it bare.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 812, 110);
  cairo_t* cr = cairo_create(surface);
  {
    engine::render::CairoPainter painter(cr, 1, 1);
    chart->OnPaint(painter, {0, 0, 812, 110});
  }
  cairo_destroy(cr);
  engine::Image shot = engine::render::SurfaceCache::ToImage(surface);
  cairo_surface_destroy(surface);
  const engine::Color32 ground = shot.GetPixel(200, 8);
  auto filled = [&](int x, int y) {
    engine::Color32 c = shot.GetPixel(x, y);
    return c.r + c.g + c.b > ground.r + ground.g + ground.b + 60;
  };
  const int foot = 110 - 4;
  struct Probe {
    int x, rowsUp;
    bool filled;
  };
  for (const Probe& pr : {Probe{200, 10, true}, {200, 30, true}, {200, 40, false}, {600, 30, true}, {600, 80, true},
                          {600, 92, false}})
    EXPECT_EQ(filled(pr.x, foot - pr.rowsUp), pr.filled) << "x " << pr.x << ", " << pr.rowsUp << " rows up";
}

TEST_F(PanelsTest, TheNearbyListKeepsTheServersOrderWithGapsAndTheOwnPosition) {
  Known(2001, "Rider 2001", 75);
  Known(2002, "Rider 2002", 0);
  proto::MsgUserPositionsMessage list;
  list.set_servertimesec(100);
  list.set_onlineusersnum(3);
  *list.add_positions() = Entry(2001, 1150, 300);
  *list.add_positions() = Entry(7, 1000, 210);
  *list.add_positions() = Entry(2002, 1, 150);
  bm->nearByDatas = list;
  bm->nearByReceiveTime = bm->LocalNow();
  NearByUI* nearby = panelsRoot->nearBy;
  nearby->timer = 1;
  loop().RunFrames(1);
  auto rows = nearby->Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]->nearbyMsg.id(), 2001u);
  EXPECT_EQ(rows[1]->nearbyMsg.id(), 7u);
  EXPECT_EQ(rows[2]->nearbyMsg.id(), 2002u);
  EXPECT_EQ(rows[0]->distanceText->text, "150 m");
  EXPECT_EQ(rows[1]->distanceText->text, "0 m");
  EXPECT_EQ(rows[2]->distanceText->text, "-999 m");
  EXPECT_EQ(rows[0]->wkgText->text, "4.0 W/kg");
  EXPECT_EQ(rows[2]->wkgText->text, "--");  // a weight of 0
  // The next refresh shows a new power, a new weight and the same figures again (over a text
  // another path wrote).
  Known(2002, "Rider 2002", 80);
  list.mutable_positions(0)->set_power(450);
  const std::string ownWkg = rows[1]->wkgText->text;
  rows[1]->wkgText->text = "stale";
  bm->nearByDatas = list;
  bm->nearByReceiveTime = bm->LocalNow();
  nearby->timer = 1;
  loop().RunFrames(1);
  EXPECT_EQ(rows[0]->wkgText->text, "6.0 W/kg");
  EXPECT_EQ(rows[1]->wkgText->text, ownWkg);
  EXPECT_NE(ownWkg, "");
  EXPECT_EQ(rows[2]->wkgText->text, "1.9 W/kg");
  EXPECT_EQ(rows[1]->normalNameText->color, Util::GetColorFromString("#C0FF35"));
  EXPECT_EQ(nearby->ShowRankText->text, "NO.<color=#C0FF35>2</color>");
  EXPECT_EQ(nearby->rankTopText->text, "NEARBY(3)");
  // The focused row grows.
  loop().RunFrames(1);
  EXPECT_FLOAT_EQ(rows[1]->height, NearByUI::selectedheight);
  EXPECT_FLOAT_EQ(rows[0]->height, NearByUI::normalheight);
  // Nothing from the server for more than 5 s: the own rider alone.
  loop().RunFor(6);
  rows = nearby->Rows();
  int shown = 0;
  for (auto* r : rows) shown += r->gameObject()->activeSelf() && !r->gameObject()->destroyed();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(nearby->rankTopText->text, "NEARBY(1)");
  EXPECT_EQ(nearby->ShowRankText->text, "NO.<color=#C0FF35>1</color>");
  // Watching as a spectator: the panel hides itself and refreshes nothing more.
  ui->observer = [] { return true; };
  bm->nearByDatas = list;
  bm->nearByReceiveTime = bm->LocalNow();
  nearby->timer = 1;
  loop().RunFrames(1);
  EXPECT_FALSE(nearby->gameObject()->activeSelf());
  EXPECT_EQ(nearby->rankTopText->text, "NEARBY(1)");
  ui->observer = nullptr;
}

TEST_F(PanelsTest, RoomsListParticipantsFirstAndWatchersOnlyWatch) {
  gc->SetCurMatchTypeDirectly(M::DateRidingWorkout);
  NearByUI::isRoomParticipant = [](uint32_t id) { return id != 3001 && id != 3002; };
  Known(3001, "Watcher A", 70);
  Known(3002, "Watcher B", 70);
  Known(2001, "Near", 70);
  Known(2002, "Far", 70);
  NearByUI* nearby = panelsRoot->nearBy;
  proto::MsgUserPositionsMessage list;
  list.set_servertimesec(100);
  list.set_onlineusersnum(5);
  for (auto e : {Entry(3001, 1300, 0), Entry(2002, 1600, 200), Entry(3002, 1200, 0), Entry(7, 1000, 200),
                 Entry(2001, 1400, 200)}) {
    e.set_symbol(nearby->selfSymbol);
    *list.add_positions() = e;
  }
  bm->nearByDatas = list;
  bm->nearByReceiveTime = bm->LocalNow();
  nearby->timer = 1;
  loop().RunFrames(1);
  std::vector<uint32_t> order;
  for (NearByItem* r : nearby->Rows()) order.push_back(r->nearbyMsg.id());
  EXPECT_EQ(order, (std::vector<uint32_t>{2002, 7, 2001, 3001, 3002}));
  EXPECT_EQ(nearby->rankTopText->text, "Room Member");
  NearByItem* watcher = nearby->Rows()[3];
  EXPECT_TRUE(watcher->watchImage->gameObject()->activeSelf());
  EXPECT_FALSE(watcher->distanceText->gameObject()->activeSelf());
  uint32_t target = bm->targetBikeID;
  watcher->OnPointerClick();  // nothing
  EXPECT_EQ(bm->targetBikeID, target);
  NearByUI::isRoomParticipant = nullptr;
}

TEST_F(PanelsTest, TheMiniListShowsHeadsAndTheClassStreak) {
  NearByUI* nearby = panelsRoot->nearBy;
  nearby->hideDetailBtn->Press();
  ASSERT_TRUE(nearby->rankOtherMiniGo->activeSelf());
  proto::MsgUserPositionsMessage list;
  list.set_servertimesec(100);
  list.set_onlineusersnum(2);
  *list.add_positions() = Entry(2001, 2500, 200);
  *list.add_positions() = Entry(7, 1000, 200);
  bm->nearByDatas = list;
  bm->nearByReceiveTime = bm->LocalNow();
  nearby->timer = 1;
  loop().RunFrames(1);
  auto heads = nearby->Heads();
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(heads[0]->distanceText->text, "1.5 km");
  // In a music class the heads carry the streak: the own one, and the guides' in their distance.
  gc->SetCurMatchTypeDirectly(M::MusicWorkout);
  NearByUI::stableCount = [] { return 42; };
  nearby->timer = 1;
  loop().RunFrames(1);
  heads = nearby->Heads();
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(heads[0]->continueNumText->text, "x2500");
  EXPECT_EQ(heads[1]->continueNumText->text, "x42");
  EXPECT_FALSE(heads[1]->distanceText->gameObject()->activeSelf());
  NearByUI::stableCount = nullptr;
  // The list scroll: 10 rows, spacing 2, a 36-high target at index 4 in a 120-high view.
  EXPECT_NEAR(NearByUI::ScrollPosition(10, 2, 0, 0, 36, 120, 4), 1 - 88.0 / (36 + 180 + 18 - 120), 1e-4);
}

TEST_F(PanelsTest, InAMusicClassTheNearbyPanelSlidesOutForItsTabAndBack) {
  NearbyAnim* anim = panelsRoot->nearbyAnim;
  ASSERT_TRUE(anim && anim->Measured());
  auto at = [](engine::GameObject* go) { return engine::ui::RectTransform::Of(go)->anchoredPosition(); };
  const engine::Vector2 panelStart = at(anim->nearbyUI), tabStart = at(anim->minNearbyUI);
  const float panelWidth = engine::ui::RectTransform::Of(anim->nearbyUI)->sizeDelta.x;
  const float tabWidth = engine::ui::RectTransform::Of(anim->minNearbyUI)->sizeDelta.x;
  EXPECT_FLOAT_EQ(anim->nearbyUIEndPos.x, panelStart.x + panelWidth + 30);
  EXPECT_FLOAT_EQ(anim->minNearbyUIUIEndPos.x, tabStart.x - tabWidth);
  // Outside a music class the buttons do nothing.
  anim->nearbyBtn->Press();
  loop().RunFor(0.5);
  EXPECT_FLOAT_EQ(at(anim->nearbyUI).x, panelStart.x);
  gc->SetCurMatchTypeDirectly(M::MusicWorkout);
  // The panel goes in 0.2 s, then the tab comes in 0.2 s.
  anim->nearbyBtn->Press();
  loop().RunFor(0.1);
  EXPECT_GT(at(anim->nearbyUI).x, panelStart.x);
  EXPECT_LT(at(anim->nearbyUI).x, anim->nearbyUIEndPos.x);
  EXPECT_FLOAT_EQ(at(anim->minNearbyUI).x, tabStart.x);
  loop().RunFor(0.15);
  EXPECT_FLOAT_EQ(at(anim->nearbyUI).x, anim->nearbyUIEndPos.x);
  loop().RunFor(0.25);
  EXPECT_FLOAT_EQ(at(anim->minNearbyUI).x, anim->minNearbyUIUIEndPos.x);
  // The tab's button: the tab goes first, then the panel comes back.
  anim->minNearbyBtn->Press();
  loop().RunFor(0.25);
  EXPECT_FLOAT_EQ(at(anim->minNearbyUI).x, tabStart.x);
  EXPECT_GT(at(anim->nearbyUI).x, panelStart.x);
  loop().RunFor(0.25);
  EXPECT_FLOAT_EQ(at(anim->nearbyUI).x, panelStart.x);
  EXPECT_FLOAT_EQ(at(anim->nearbyUI).y, panelStart.y);
}

TEST_F(PanelsTest, TheListFitsItsRowsAndWorkoutsShowTheirCoach) {
  NearByUI* nearby = panelsRoot->nearBy;
  proto::MsgUserPositionsMessage list;
  list.set_servertimesec(100);
  list.set_onlineusersnum(2);
  *list.add_positions() = Entry(2001, 1200, 200);
  *list.add_positions() = Entry(7, 1000, 200);
  bm->nearByDatas = list;
  bm->nearByReceiveTime = bm->LocalNow();
  nearby->timer = 1;
  loop().RunFor(0.3);
  // Two rows (one of them the focused, taller one) and their spacing.
  EXPECT_NEAR(nearby->listHeight, NearByUI::selectedheight + NearByUI::normalheight + 2 * 2, 0.6);
  NearByUI::coachInfo = [] { return NearByUI::CoachInfo{"Coach Kim", "", "Intervals"}; };
  gc->SetCurMatchTypeDirectly(M::Workout);
  nearby->SetCoachUI();
  EXPECT_TRUE(nearby->coachDetailGo->activeSelf());
  EXPECT_EQ(nearby->coachNameText->text, "Coach Kim");
  EXPECT_TRUE(nearby->coachMiniGo->activeSelf());  // no picture, but a name
  NearByUI::coachInfo = [] { return NearByUI::CoachInfo{" ", "", ""}; };
  nearby->SetCoachUI();
  EXPECT_FALSE(nearby->coachDetailGo->activeSelf());
  EXPECT_FALSE(nearby->coachMiniGo->activeSelf());
  gc->SetCurMatchTypeDirectly(M::FreeRide);
  NearByUI::coachInfo = [] { return NearByUI::CoachInfo{"Coach Kim", "", ""}; };
  nearby->SetCoachUI();
  EXPECT_FALSE(nearby->coachDetailGo->activeSelf());  // free rides have no coach
  NearByUI::coachInfo = nullptr;
}

// The list's rows stand one under the other in child order, each its height and the spacing
// apart, whatever happened to them between two layouts: moved among their siblings, hidden,
// their rectangle taken off (made again), a row of another kind grown.
TEST_F(PanelsTest, TheListsRowsStandInChildOrderAfterEveryChange) {
  NearByUI* nearby = panelsRoot->nearBy;
  proto::MsgUserPositionsMessage list;
  list.set_servertimesec(100);
  list.set_onlineusersnum(4);
  for (uint32_t id : {2001u, 7u, 2002u, 2003u}) *list.add_positions() = Entry(id, 1000 + id % 100, 200);
  bm->nearByDatas = list;
  bm->nearByReceiveTime = bm->LocalNow();
  nearby->timer = 1;
  loop().RunFor(0.3);
  engine::GameObject* parent = nearby->nearbyDetailParent;
  auto other = engine::GameObject::Create("OtherKindRow", parent);  // a music race's row, say
  engine::ui::RectTransform::Of(other.get())->sizeDelta = {400, 33};
  auto expectStacked = [&](const char* step) {
    float y = 0;
    for (auto& child : parent->children()) {
      if (child->destroyed() || !child->activeSelf()) continue;
      auto* rt = engine::ui::RectTransform::Find(child.get());
      ASSERT_NE(rt, nullptr) << step;
      auto* item = child->GetComponent<NearByItem>();
      EXPECT_EQ(rt->anchoredPosition().y, -y) << step << " " << child->name();
      y += (item ? item->height : rt->sizeDelta.y) + 2;
    }
    EXPECT_EQ(engine::ui::RectTransform::Of(parent)->sizeDelta.y, y) << step;
  };
  // No refresh from here on (it would fill the rows anew, and a row's height follows the focus
  // after the layout of its frame): only the layouts run.
  nearby->timer = -1e6f;
  auto layout = [&] { loop().RunFor(0.25); };
  layout();
  expectStacked("first");
  ASSERT_GE(parent->children().size(), 5u);
  parent->children()[3]->SetSiblingIndex(0);  // no component or parent changed
  other->SetSiblingIndex(1);
  layout();
  expectStacked("moved");
  parent->children()[2]->SetActive(false);
  layout();
  expectStacked("hidden");
  parent->children()[2]->SetActive(true);
  other->DestroyComponent(engine::ui::RectTransform::Find(other.get()));
  layout();
  expectStacked("rectangle taken off");
  // Taken off and given a new one of another height before the next layout (another object's
  // rectangle made between, likely in the room of the one taken off).
  other->DestroyComponent(engine::ui::RectTransform::Find(other.get()));
  auto elsewhere = engine::GameObject::Create("Elsewhere");
  engine::ui::RectTransform::Of(elsewhere.get())->sizeDelta = {5, 5};
  engine::ui::RectTransform::Of(other.get())->sizeDelta = {400, 47};
  layout();
  expectStacked("grown");
  parent->children()[4]->SetSiblingIndex(2);
  layout();
  expectStacked("moved again");
}

TEST_F(PanelsTest, UnknownRidersAreAskedForEveryThreeSeconds) {
  NearByUI* nearby = panelsRoot->nearBy;
  proto::MsgUserPositionsMessage list;
  list.set_servertimesec(100);
  list.set_onlineusersnum(2);
  *list.add_positions() = Entry(2005, 1200, 200);
  *list.add_positions() = Entry(7, 1000, 200);
  auto fresh = [&] {
    bm->nearByDatas = list;
    bm->nearByReceiveTime = bm->LocalNow();
  };
  fresh();
  nearby->requestProfileTimer = 0;
  int asks = nearby->profileAsks;
  loop().RunFrames(1);
  EXPECT_EQ(nearby->profileAsks, asks + 1);
  EXPECT_EQ(nearby->noInfoUIDList, (std::vector<uint32_t>{2005}));
  // The row waits with an empty name and W/kg.
  nearby->timer = 1;
  loop().RunFrames(1);
  EXPECT_EQ(nearby->Rows()[0]->normalNameText->text, "");
  loop().RunFor(2.8);
  fresh();
  EXPECT_EQ(nearby->profileAsks, asks + 1);
  loop().RunFor(0.3);
  EXPECT_EQ(nearby->profileAsks, asks + 2);
  // Once the profile is known nobody is asked for.
  Known(2005, "Rider 2005", 80);
  fresh();
  loop().RunFor(3.1);
  EXPECT_EQ(nearby->profileAsks, asks + 2);
  EXPECT_EQ(nearby->Rows()[0]->normalNameText->text, "Rider 2005");
}

TEST_F(PanelsTest, GapTextsByMode) {
  proto::MsgUserPositionMessage focus = Entry(1, 1000, 0, 1000);
  struct Case {
    M mode;
    uint32_t distance, speed;
    std::string text;
  };
  const Case cases[] = {
      {M::Match, 1150, 1000, "-00:15"},   // ahead: by the focus rider's 10 m/s
      {M::Match, 850, 1250, "00:12"},     // behind: by the row's own 12.5 m/s
      {M::Match, 850, 0, "--"},
      {M::FreeRide, 2234, 0, "1.2 km"},
      {M::FreeRide, 1, 0, "-999 m"},
      {M::FreeRide, 1000, 0, "0 m"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NearByItem::GapText(c.mode, Entry(2, c.distance, 0, c.speed), &focus), c.text) << c.distance;
  EXPECT_EQ(NearByItem::GapText(M::FreeRide, focus, nullptr), "--");
}

TEST_F(PanelsTest, RaceRanksTakeFinishersOutOfTheNearbyListWithTheirGaps) {
  gc->SetCurMatchTypeDirectly(M::Match);
  MatchFinishers& f = MatchFinishers::Get();
  f.Reset();
  f.courseLength = 10000;
  f.server = {{2001, "Ann", 10050, 3, ""}};
  // A fetch that throws still leaves a working panel.
  MatchFinishers::fetch = []() -> engine::Task<bool> {
    throw std::runtime_error("unreadable finishers");
    co_return false;
  };
  auto go = engine::GameObject::Create("RaceNearBy", root.get());
  NearByUI* nearby = go->AddComponent<NearByUI>();
  loop().RunFrames(2);
  EXPECT_TRUE(nearby->initMatchRankData);
  nearby->hideDetailBtn->Press();
  EXPECT_TRUE(nearby->rankOtherMiniGo->activeSelf());
  nearby->showDetailBtn->Press();
  EXPECT_TRUE(nearby->matchRankParent->activeSelf());
  proto::MsgUserPositionsMessage list;
  list.set_servertimesec(100);
  list.set_onlineusersnum(3);
  *list.add_positions() = Entry(2001, 10050, 0);
  *list.add_positions() = Entry(7, 9880, 200, 600);
  *list.add_positions() = Entry(2003, 9830, 200, 0);  // 50 m behind, standing
  // Riders of the same race carry the race's symbol (the panel lists only those).
  for (auto& p : *list.mutable_positions()) p.set_symbol(nearby->selfSymbol);
  bm->nearByDatas = list;
  bm->nearByReceiveTime = bm->LocalNow();
  nearby->timer = 1;
  loop().RunFrames(1);
  // The finisher left the nearby rows for the podium rows.
  auto rows = nearby->Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->nearbyMsg.id(), 7u);
  EXPECT_EQ(nearby->ShowRankText->text, "NO.<color=#C0FF35>1</color>");
  auto podium = nearby->MatchRows();
  ASSERT_EQ(podium.size(), 1u);
  EXPECT_EQ(podium[0]->rankImage->sprite, "Rank/3");  // place 3: the third sprite
  EXPECT_EQ(podium[0]->normalNameText->text, "Ann");
  // Capped at the course, 120 m ahead of the followed rider riding 6 m/s: 20 s.
  auto shortRows = nearby->ShortMatchRows();
  ASSERT_EQ(shortRows.size(), 1u);
  EXPECT_EQ(shortRows[0]->distanceText->text, "-00:20");
  MatchCompleteData own{7, "Me", 9880, 2, ""}, standing{2003, "Bo", 9830, 2, ""};
  EXPECT_EQ(MatchRankItem::MatchGap(own, true), "00:00");
  EXPECT_EQ(MatchRankItem::MatchGap(standing, true), "--");
  // The own rider takes a podium place and leaves the nearby rows: the heading gives that
  // place, not its place in the earlier list; with no record and no row it gives none.
  f.nearBy = {{7, "Me", 9950, 2, ""}};
  nearby->timer = 1;
  loop().RunFrames(1);
  ASSERT_EQ(nearby->Rows().size(), 1u);
  EXPECT_EQ(nearby->Rows()[0]->nearbyMsg.id(), 2003u);
  EXPECT_EQ(nearby->ShowRankText->text, "NO.<color=#C0FF35>2</color>");
  f.nearBy.clear();
  list.mutable_positions()->DeleteSubrange(1, 1);
  bm->nearByDatas = list;
  nearby->timer = 1;
  loop().RunFrames(1);
  EXPECT_EQ(nearby->ShowRankText->text, "");
  MatchFinishers::fetch = nullptr;
  f.Reset();
}

TEST_F(PanelsTest, BetweenFinishersTheGapIsTheDifferenceOfTheirFinishTimes) {
  gc->SetCurMatchTypeDirectly(M::Match);
  MatchFinishers& f = MatchFinishers::Get();
  f.Reset();
  f.courseLength = 2000;
  // Both over the line (their distances level at the finish): their times from the records.
  MatchCompleteData first{2001, "Ann", 2000, 1, "", 230.0}, own{7, "Me", 2000, 3, "", 268.15};
  f.server = {first, own};
  EXPECT_EQ(MatchRankItem::MatchGap(first, true), "-00:38");
  EXPECT_EQ(MatchRankItem::MatchGap(own, true), "00:00");
  // The published results' times come before the records' own.
  MatchFinishers::finishSeconds = [](uint32_t uid) { return uid == 7 ? 300.0 : 0.0; };
  EXPECT_EQ(MatchRankItem::MatchGap(first, true), "-01:10");
  // A provisional place (no time yet) keeps the gap of distance over speed.
  MatchFinishers::finishSeconds = nullptr;
  f.server = {first};
  proto::MsgUserPositionsMessage list;
  *list.add_positions() = Entry(2001, 2000, 0);
  *list.add_positions() = Entry(7, 1880, 200, 600);
  bm->nearByDatas = list;
  bm->nearByReceiveTime = bm->LocalNow();
  EXPECT_EQ(MatchRankItem::MatchGap(first, false), "-00:20");
  f.Reset();
}

TEST_F(PanelsTest, ASeriesLegsHeadingCountsItsRecordedRidesAndPlacesTheRiderAmongThem) {
  gc->SetCurMatchTypeDirectly(M::Competition);
  MatchFinishers& f = MatchFinishers::Get();
  f.Reset();
  f.courseLength = 2000;
  f.server = {{5001, "Rider 1", 2000, 1, "", 3600}, {5002, "Rider 2", 2000, 2, "", 3606}};
  auto go = engine::GameObject::Create("LegNearBy", root.get());
  NearByUI* nearby = go->AddComponent<NearByUI>();
  loop().RunFrames(2);
  proto::MsgUserPositionsMessage list;
  list.set_onlineusersnum(1);
  *list.add_positions() = Entry(7, 0, 200);
  bm->nearByDatas = list;
  bm->nearByReceiveTime = bm->LocalNow();
  nearby->timer = 1;
  loop().RunFrames(1);
  // Two recorded rides and the rider: three rows under the heading.
  ASSERT_EQ(nearby->MatchRows().size(), 2u);
  EXPECT_EQ(nearby->rankTopText->text, "NEARBY(3)");
  // The rider's place counts the recorded rides ahead of it: one 12 m ahead, one 5 m behind.
  f.hasFitData = [](uint32_t) { return true; };
  f.isOverEnd = [](uint32_t, float) { return false; };
  f.distanceDifference = [](int, float, uint32_t uid) { return uid == 5001 ? 12.0f : -5.0f; };
  nearby->timer = 1;
  loop().RunFrames(1);
  EXPECT_EQ(nearby->ShowRankText->text, "NO.<color=#C0FF35>2</color>");
  // Once a recorded ride is over the line it is ahead whatever the distances say.
  f.isOverEnd = [](uint32_t uid, float) { return uid == 5002; };
  nearby->timer = 1;
  loop().RunFrames(1);
  EXPECT_EQ(nearby->ShowRankText->text, "NO.<color=#C0FF35>3</color>");
  f.hasFitData = nullptr;
  f.isOverEnd = nullptr;
  f.distanceDifference = nullptr;
  f.Reset();
}

TEST_F(PanelsTest, CurveGapsOfASeriesRace) {
  gc->SetCurMatchTypeDirectly(M::Competition);
  MatchFinishers& f = MatchFinishers::Get();
  float gap = 0;
  bool over = false;
  f.hasFitData = [](uint32_t uid) { return uid == 2001; };
  f.isOverEnd = [&](uint32_t, float) { return over; };
  f.distanceDifference = [&](int, float, uint32_t) { return gap; };
  f.timeDifference = [&](int, float, uint32_t) { return gap; };
  MatchCompleteData rival{2001, "Ann", 0, 1, ""}, unknown{2002, "Bo", 0, 2, ""};
  struct Case {
    bool over;
    float gap;
    std::string text;
  };
  for (const Case& c : {Case{false, -1234.4f, "-1.2 km"}, Case{false, 999.6f, "1000 m"}, Case{false, 12, "12 m"},
                        Case{true, 75, "-01:15"}, Case{true, -30, "00:30"}}) {
    over = c.over;
    gap = c.gap;
    EXPECT_EQ(MatchRankItem::CurveGap(rival, true), c.text) << c.gap;
  }
  EXPECT_EQ(MatchRankItem::CurveGap(unknown, true), "--");
  f.hasFitData = nullptr;
  f.isOverEnd = nullptr;
  f.distanceDifference = f.timeDifference = nullptr;
}

// A drafting state the test sets (the drafting models decide it from real neighbours in rides).
struct SetDrafting : WindCalculateBase {
  float CalWindAffect() override { return 1; }
};

TEST_F(PanelsTest, TheDraftingBarShowsWhoLeadsAndTheGap) {
  auto wind = std::make_unique<SetDrafting>();
  SetDrafting* w = wind.get();
  bm->primaryBike->windAffect = std::move(wind);
  WindBreakUI* bar = panelsRoot->windBreak;
  // Never in range: nothing is said about the range.
  w->SetCurWindBreakState(Utils::WindBreakState::None);
  loop().RunFor(1.1);
  EXPECT_FALSE(bar->overText->gameObject()->activeInHierarchy());
  w->SetCurWindBreakState(Utils::WindBreakState::Ahead);
  w->SetWindBreakDistanceDiff(2.0f);
  loop().RunFor(1.1);
  EXPECT_EQ(bar->showText->text, "Rider Behind");
  EXPECT_EQ(bar->disText->text, "2.0 m");
  EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(bar->rect)->sizeDelta.x, 486);
  EXPECT_TRUE(bar->forwardSelectBorderImg->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(bar->cg->alpha, 1);
  w->SetCurWindBreakState(Utils::WindBreakState::Follow);
  w->SetWindBreakDistanceDiff(3.5f);
  loop().RunFor(2.1);
  EXPECT_EQ(bar->showText->text, "Rider Ahead");
  EXPECT_NEAR(engine::ui::RectTransform::Of(bar->rect)->sizeDelta.x, 511, 0.5);
  EXPECT_TRUE(bar->backSelectBorderImg->gameObject()->activeSelf());
  // Out of range: the text at once, the bar 1 s later.
  w->SetCurWindBreakState(Utils::WindBreakState::None);
  loop().RunFrames(1);
  EXPECT_TRUE(bar->overText->gameObject()->activeSelf());
  EXPECT_EQ(bar->overText->text, "Beyond effective distance");
  EXPECT_TRUE(bar->rect->activeSelf());
  EXPECT_TRUE(bar->overText->gameObject()->activeInHierarchy());
  loop().RunFor(1.05);
  EXPECT_FALSE(bar->rect->activeSelf());
  EXPECT_FALSE(bar->overText->gameObject()->activeInHierarchy());
  // A workout hides the bar.
  gc->SetCurMatchTypeDirectly(M::Workout);
  loop().RunFrames(1);
  EXPECT_FLOAT_EQ(bar->cg->alpha, 0);
}

// The gap label is kept while its tenths stand: frame after frame it reads what the plain
// format gives, across rounding edges, after jumps and after another path wrote to it.
TEST_F(PanelsTest, TheDraftingGapReadsItsPlainFigureEveryFrame) {
  auto wind = std::make_unique<SetDrafting>();
  SetDrafting* w = wind.get();
  bm->primaryBike->windAffect = std::move(wind);
  WindBreakUI* bar = panelsRoot->windBreak;
  w->SetCurWindBreakState(Utils::WindBreakState::Follow);
  std::vector<std::shared_ptr<engine::GameObject>> others;
  std::vector<float> gaps;
  float d = 0;
  for (int i = 0; i < 300; ++i) gaps.push_back(d += 0.0137f);  // creeping over many tenths
  for (float edge : {0.05f, 0.049999f, 0.050001f, 9.95f, 9.949999f, 10.05f, 99.95f, 0.0f, -0.0f, -0.05f, -0.051f,
                     -2.25f, 2.25f, 2.35f, 123456.75f})
    gaps.insert(gaps.end(), {edge, edge, std::nextafter(edge, 1e9f), edge});
  int i = 0;
  for (float gap : gaps) {
    w->SetWindBreakDistanceDiff(gap);
    if (++i % 37 == 0) bar->disText->text = "stale";  // written elsewhere: written again
    if (i % 53 == 0) bar->disText->text = panels::Fixed(gap, 1);  // the figure without its unit
    if (i % 61 == 0) {
      // The rear slot's rectangle taken off and another object's made, likely in its room:
      // the slot gets a rectangle of its own again, placed at the bar's end.
      engine::GameObject* slot = bar->forwardAvatarImg->gameObject();
      slot->DestroyComponent(engine::ui::RectTransform::Find(slot));
      auto elsewhere = engine::GameObject::Create("Elsewhere");
      engine::ui::RectTransform::Of(elsewhere.get())->sizeDelta = {5, 5};
      others.push_back(elsewhere);
    }
    loop().RunFrames(1);
    ASSERT_EQ(bar->disText->text, panels::Fixed(gap, 1) + " m") << i << " " << gap;
    const auto* slot = engine::ui::RectTransform::Find(bar->forwardAvatarImg->gameObject());
    if (i % 61 == 0) continue;  // the rectangle being taken off is still the one found this frame
    ASSERT_NE(slot, nullptr) << i;
    const float width = engine::ui::RectTransform::Find(bar->rect)->sizeDelta.x;
    ASSERT_EQ(slot->anchoredPosition().x, width - 36) << i;
    ASSERT_EQ(slot->anchoredPosition().y, -4) << i;
  }
}

TEST_F(PanelsTest, TheDraftingAnimationHidesTheStripsPowerAndBringsItBack) {
  FreeRideGameUI* strip = panelsRoot->freeRide;
  auto go = engine::GameObject::Create("WindBreakerAnim", strip->bottomObj);
  auto* anim = go->AddComponent<WindBreakerAnim>();
  auto figure = engine::GameObject::Create("SelfPowerData", go.get());
  auto item = engine::GameObject::Create("Item", go.get());
  anim->selfPowerData = figure.get();
  anim->moveDownItems = {item.get()};
  loop().RunFrames(1);
  ASSERT_TRUE(anim->active);
  int played = 0, rewound = 0;
  anim->PlayWindBreakerAnim([&] { ++played; });
  anim->PlayWindBreakerAnim([&] { ++played; });  // while playing: ignored
  EXPECT_FALSE(strip->powerGo->activeSelf());   // the strip's own power figure makes way
  loop().RunFor(8 * 0.2 + 0.1);
  EXPECT_EQ(played, 1);
  EXPECT_NEAR(figure->transform().localScale().x, 1.4f, 1e-4);
  EXPECT_NEAR(item->transform().localPosition().y, -200, 1e-3);
  anim->RewindWindBreakerAnim([&] { ++rewound; });
  loop().RunFor(2 * 0.2 + 0.1);
  EXPECT_EQ(rewound, 1);
  EXPECT_TRUE(strip->powerGo->activeSelf());
  EXPECT_FALSE(figure->activeSelf());
  EXPECT_NEAR(item->transform().localPosition().y, 0, 1e-3);
  anim->RewindWindBreakerAnim([&] { ++rewound; });  // already rewound: ignored
  loop().RunFor(0.5);
  EXPECT_EQ(rewound, 1);
}

// The strip's objects shown and hidden each frame are not looked at again while nothing was
// shown or hidden since: through devices coming and going and another path showing and hiding
// the same objects, each frame leaves them as a frame that looks at every one of them leaves them.
TEST_F(PanelsTest, TheStripsObjectsStandAsAFrameThatLooksAtEachLeavesThem) {
  FreeRideGameUI* strip = panelsRoot->freeRide;
  loop().RunFrames(2);
  const std::vector<engine::GameObject*> objects = {
      strip->bottomObj,     strip->powerObjectGo,  strip->powerTipObject,  strip->powerObject,
      strip->allTipObject,  strip->heartObjectGo,  strip->heartTipObject,  strip->heartObject,
      strip->cadenceObjectGo, strip->cadenceTipObject, strip->cadenceObject};
  auto states = [&] {
    std::vector<bool> s;
    for (auto* go : objects) s.push_back(go->activeSelf());
    return s;
  };
  bool* flags[] = {&devicesView.powerPresent, &devicesView.powerSignal,   &devicesView.heartPresent,
                   &devicesView.heartSignal,  &devicesView.cadencePresent, &devicesView.cadenceSignal};
  std::mt19937 rng(11);
  for (int step = 0; step < 1500; ++step) {
    if (rng() % 4 == 0) *flags[rng() % std::size(flags)] ^= true;
    else objects[rng() % objects.size()]->SetActive(rng() % 2 == 0);  // another path
    loop().RunFrames(1);
    const std::vector<bool> after = states();
    engine::detail::ActiveFlagsChanged();  // a full frame: the count of active flags moved on
    loop().RunFrames(1);
    ASSERT_EQ(states(), after) << "step " << step;
  }
}

TEST_F(PanelsTest, TheDraftingPanelsColourFollowsTheRatio) {
  WindBreakPanel panel;
  auto near = [](engine::Color a, engine::Color b) {
    return std::fabs(a.r - b.r) < 1e-3 && std::fabs(a.g - b.g) < 1e-3 && std::fabs(a.b - b.b) < 1e-3;
  };
  EXPECT_TRUE(near(panel.GetEnergyColor(0.5f), {0.635f, 0.945f, 0, 1}));
  panel.SetWindBreak(nullptr, 0.3f);
  EXPECT_TRUE(near(panel.centerColor, {0.27f, 1, 0, 1}));
  panel.SetWindBreak(nullptr, 1.2f);
  EXPECT_TRUE(near(panel.centerColor, {1, 0, 0, 1}));
  EXPECT_TRUE(panel.labelShown);
  EXPECT_EQ(panel.label, "0.000 1.00");
}

TEST_F(PanelsTest, TheDataPageShowsIntensityAndTrainingStress) {
  TrainingDataUI* menu = panelsRoot->trainingDataUI;
  menu->Open(TrainingDataUIType::CyclingDataUI);
  TrainingData* data = menu->data;
  struct Case {
    float np, ftp, seconds, weight;
    std::string ifText, tss;
  };
  const Case cases[] = {
      {200, 250, 3600, 70, "0.80", "64.00"},
      {200, 0, 3600, 70, "--", "--"},  // no FTP: no value instead of a division by zero
  };
  for (const Case& c : cases) {
    bm->statsData.NP = c.np;
    bm->user.FTP = c.ftp;
    bm->statsData.ridingTime = c.seconds;
    data->InitUI();
    EXPECT_EQ(data->ifText->text, c.ifText) << c.ftp;
    EXPECT_EQ(data->tssText->text, c.tss) << c.ftp;
    EXPECT_EQ(data->npText->text, "200.0");
  }
  // The plotted samples: from the first above 0, every 78th of 4000, with the key points.
  std::vector<float> series(4000, 150);
  for (int i = 0; i < 100; ++i) series[i] = 0;
  auto idx = TrainingData::PlotIndexes(series, {150, 3000});
  ASSERT_GE(idx.size(), 3u);
  EXPECT_EQ(idx[0], 100);
  EXPECT_EQ(idx[1], 150);  // the key point before the next plotted sample
  EXPECT_EQ(idx[2], 178);
  EXPECT_EQ(idx.back(), 3922);
  EXPECT_NE(std::find(idx.begin(), idx.end(), 3000), idx.end());
  // The close button hides the menu; the device button opens it on the equipment page.
  menu->closeBtn->Press();
  EXPECT_FALSE(menu->gameObject()->activeSelf());
  panelsRoot->freeRide->deviceConnectBtn->Press();
  EXPECT_TRUE(menu->gameObject()->activeSelf());
  EXPECT_EQ(menu->pageType, TrainingDataUIType::EquipmentUI);
}

// A settings tab whose saves answer when the test says so.
class AnsweringSettings : public SettingInterface {
 public:
  bool changed = true;
  int saves = 0;
  std::function<void()> succeed;
  std::function<void(const std::string&)> failed;
  void SaveSettings(std::function<void()> s) override { SaveSettingsThen(std::move(s), {}); }
  void SaveSettingsThen(std::function<void()> s, std::function<void(const std::string&)> f) override {
    ++saves;
    succeed = std::move(s);
    failed = std::move(f);
  }
  bool IsAnythingChanged() override { return changed; }
  bool IsCorrectInput() override { return true; }
  void RecoveryData() override {}
};

// Closing the options page (by its close or exit button) waits for the save: a failed save
// keeps the menu on the page and says so there; a save that goes through closes it.
TEST_F(PanelsTest, TheOptionsPageClosesOnceItsSaveHasAnsweredAndSaysWhenItFailed) {
  TrainingDataUI* menu = panelsRoot->trainingDataUI;
  AnsweringSettings settings;
  menu->systemSettingsUI = &settings;
  int quits = 0;
  menu->startToQuit = [&quits] { ++quits; };
  for (engine::ui::Button* button : {menu->closeBtn, menu->exitBtn}) {
    SCOPED_TRACE(button == menu->closeBtn ? "close" : "exit");
    settings = AnsweringSettings{};
    menu->Open(TrainingDataUIType::OptionsUI);
    button->Press();
    EXPECT_EQ(settings.saves, 1);
    EXPECT_TRUE(menu->gameObject()->activeSelf());  // not before the save answers
    EXPECT_FALSE(menu->saveFailedText->gameObject()->activeInHierarchy());
    ASSERT_TRUE(settings.failed);
    settings.failed("disk full");
    EXPECT_TRUE(menu->gameObject()->activeSelf());
    EXPECT_EQ(menu->pageType, TrainingDataUIType::OptionsUI);
    EXPECT_TRUE(menu->saveFailedText->gameObject()->activeInHierarchy());
    EXPECT_FALSE(menu->saveFailedText->text.empty());
    // Tried again, it goes through: the line goes, the menu closes onto its data page.
    button->Press();
    EXPECT_EQ(settings.saves, 2);
    EXPECT_FALSE(menu->saveFailedText->gameObject()->activeInHierarchy());
    settings.succeed();
    EXPECT_FALSE(menu->gameObject()->activeSelf());
    EXPECT_EQ(menu->pageType, TrainingDataUIType::CyclingDataUI);
  }
  EXPECT_EQ(quits, 2);  // the exit button asks to quit at once, whatever the save says
  // Leaving the options page for another tab saves too; a failure is told on the page shown.
  settings = AnsweringSettings{};
  menu->Open(TrainingDataUIType::OptionsUI);
  menu->togglesList[0]->Press();
  EXPECT_EQ(settings.saves, 1);
  EXPECT_EQ(menu->pageType, TrainingDataUIType::CyclingDataUI);
  ASSERT_TRUE(settings.failed);
  settings.failed("disk full");
  EXPECT_TRUE(menu->saveFailedText->gameObject()->activeInHierarchy());
  menu->SwitchTab(TrainingDataUIType::OptionsUI);
  menu->closeBtn->Press();
  EXPECT_FALSE(menu->saveFailedText->gameObject()->activeInHierarchy());
  settings.succeed();
  // Nothing changed: the menu closes at once without a save.
  settings = AnsweringSettings{};
  settings.changed = false;
  menu->Open(TrainingDataUIType::OptionsUI);
  menu->closeBtn->Press();
  EXPECT_EQ(settings.saves, 0);
  EXPECT_FALSE(menu->gameObject()->activeSelf());
  menu->systemSettingsUI = nullptr;
}

TEST_F(PanelsTest, TheSharedDataPageIsAPictureOfThePage) {
  engine::SimSystem::Install();
  TrainingDataUI* menu = panelsRoot->trainingDataUI;
  menu->Open(TrainingDataUIType::CyclingDataUI);
  ASSERT_TRUE(menu->shareBtn->gameObject()->activeSelf());
  menu->shareBtn->Press();
  EXPECT_FALSE(menu->exitBtn->gameObject()->activeSelf());  // hidden while capturing
  loop().RunFrames(2);
  auto shared = engine::SimSystem::Shared();
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0].first, menu->shareFile);
  engine::Image picture;
  ASSERT_EQ(engine::Image::LoadFile(shared[0].first, picture), engine::ImageError::None);
  EXPECT_EQ(picture.width(), 940);
  EXPECT_EQ(picture.height(), 890);
  EXPECT_TRUE(menu->exitBtn->gameObject()->activeSelf());
  // The equipment page has no share button.
  menu->togglesList[1]->Press();
  EXPECT_FALSE(menu->shareBtn->gameObject()->activeSelf());
  EXPECT_FALSE(menu->Share(menu->shareFile + ".missing"));
  engine::SimSystem::Uninstall();
}

TEST_F(PanelsTest, ThePowerSliderFillsUpToTheFirstPeakNotYetReached) {
  TrainingDataUI* menu = panelsRoot->trainingDataUI;
  menu->Open(TrainingDataUIType::CyclingDataUI);
  TrainingData* data = menu->data;
  bm->statsData.EmptyData();
  for (int t = 1; t <= 180; ++t) bm->statsData.AddOne(200, 8, 85, 140, t * 8.0f, 0, t * 1000, false, t);
  data->InitUI();
  EXPECT_EQ(data->power5SecText->text, "200");
  EXPECT_EQ(data->power5MinText->text, "--");
  EXPECT_FLOAT_EQ(data->powerSlider->value(), 0.328f);
  EXPECT_EQ(data->nodeImages[2]->color, Util::GetColorFromString("#6B6F75"));
  EXPECT_EQ(data->nodeImages[1]->color, Util::GetColorFromString(Util::AccentHex()));
}

// With a pedal-analysis trainer the data page's balance block draws each pedal's peak power
// phase as a ring arc (left 30..150 degrees: the ring's right side; right 210..330: its left
// side) and splits the power now by the balance byte (128 plus the right pedal's percent).
TEST_F(PanelsTest, TheDataPagesPedalRingsDrawEachPedalsPeakPhaseAndSplitThePower) {
  BLEBridge::hooks = BLEBridgeHooks{};
  engine::sim::SimBluetooth::Install(engine::sim::SimBluetooth::DefaultScript());
  auto hubObject = engine::GameObject::Create("BLEBridge");
  auto* hub = hubObject->AddComponent<BLEBridge>();
  auto trainer = std::make_shared<DeviceStatus>();
  trainer->vrel = true;
  trainer->SetModelId(DeviceModelId::VornaEco);
  auto phase = [&](uint32_t ls, uint32_t le, uint32_t rs, uint32_t re, uint32_t balance) {
    // The device sends angles in 1/256 of a turn; the pedal values follow the power's stamp.
    auto turn = [](uint32_t deg) { return deg * 256 / 360; };
    trainer->SetAngle(DeviceStatus::LeftStartPeak, turn(ls));
    trainer->SetAngle(DeviceStatus::LeftEndPeak, turn(le));
    trainer->SetAngle(DeviceStatus::RightStartPeak, turn(rs));
    trainer->SetAngle(DeviceStatus::RightEndPeak, turn(re));
    trainer->SetLeftRightBalance(balance);
    trainer->SetPower(250);
  };
  phase(30, 150, 210, 330, 188);
  Pedal(250, 85, 140);
  for (int i = 0; i < 240 && bm->primaryBike->Power() != 250; ++i) loop().RunFrames(1);
  ASSERT_EQ(bm->primaryBike->Power(), 250);
  hub->bleDevs[ToInt(BLEType::Fec)] = trainer;
  ASSERT_EQ(BLEBridge::manager, hub);
  ASSERT_TRUE(hub->IsShowCyclingAnalysis());
  TrainingDataUI* menu = panelsRoot->trainingDataUI;
  menu->Open(TrainingDataUIType::CyclingDataUI);
  TrainingData* data = menu->data;
  ASSERT_TRUE(data->powerDistribution->activeInHierarchy());
  trainer->SetPower(250);
  data->InitUI();
  EXPECT_EQ(data->leftPowerText->text, "100");
  EXPECT_EQ(data->rightPowerText->text, "150");

  engine::render::Renderer renderer(1920, 1080);
  renderer.DrawFrame();
  engine::Image shot = renderer.FrameImage();
  const float screenH = engine::ui::Canvas::ScreenRect().height;
  auto orange = [](engine::Color32 c) { return c.r > 200 && c.g > 80 && c.g < 130 && c.b < 100; };
  // Orange pixels in the ring's left and right thirds.
  auto sides = [&](RingChart* ring) {
    engine::Rect r = engine::ui::RectTransform::WorldRectOf(ring->gameObject());
    const int top = static_cast<int>(screenH - (r.y + r.height)), left = static_cast<int>(r.x);
    const int w = static_cast<int>(r.width), h = static_cast<int>(r.height);
    std::pair<int, int> n{0, 0};
    for (int y = top; y < top + h; ++y)
      for (int x = left; x < left + w; ++x) {
        if (!orange(shot.GetPixel(x, y))) continue;
        if (x < left + w / 3) ++n.first;
        if (x >= left + 2 * w / 3) ++n.second;
      }
    return n;
  };
  auto [leftOfLeft, rightOfLeft] = sides(data->leftPowerRingChart);
  auto [leftOfRight, rightOfRight] = sides(data->rightPowerRingChart);
  EXPECT_GT(rightOfLeft, 40);
  EXPECT_EQ(leftOfLeft, 0);
  EXPECT_GT(leftOfRight, 40);
  EXPECT_EQ(rightOfRight, 0);

  // The split for other balance bytes (outside 128..228: no balance, all on the left), and a
  // phase that ends before it starts shows a sliver of 1 degree.
  struct Case {
    uint32_t balance;
    const char *left, *right;
  } cases[] = {{128, "250", "0"}, {228, "0", "250"}, {178, "125", "125"}, {0, "250", "0"}, {229, "250", "0"}};
  for (const Case& c : cases) {
    phase(150, 30, 210, 330, c.balance);
    data->InitUI();
    EXPECT_EQ(data->leftPowerText->text, c.left) << c.balance;
    EXPECT_EQ(data->rightPowerText->text, c.right) << c.balance;
    EXPECT_FLOAT_EQ(data->leftPowerRingChart->value, 1) << c.balance;
    EXPECT_FLOAT_EQ(data->rightPowerRingChart->value, 120) << c.balance;
  }
  hubObject.reset();
  engine::sim::SimBluetooth::Uninstall();
  BLEBridge::hooks = BLEBridgeHooks{};
}

TEST_F(PanelsTest, AWorkoutShowsThePowerArrowAfterThreeSecondsOffTarget) {
  gc->SetCurMatchTypeDirectly(M::Workout);
  ui->SwitchGameUI();
  CommonDataUI* strip = panelsRoot->workoutStrip;
  float target = 200;
  strip->targetPower = [&] { return target; };
  Pedal(200, 85, 140);  // on target while the bike gets going
  loop().RunFor(3);
  ASSERT_GT(bm->primaryBike->Speed(), 1);
  EXPECT_FALSE(strip->arrowUI->gameObject()->activeSelf());
  Pedal(175, 85, 140);
  // The bike takes the devices' reading on its next second.
  for (int i = 0; i < 120 && bm->primaryBike->Power() != 175; ++i) loop().RunFrames(1);
  ASSERT_EQ(bm->primaryBike->Power(), 175);
  loop().RunFor(2.9);
  EXPECT_FALSE(strip->arrowUI->gameObject()->activeSelf());
  loop().RunFor(0.2);
  ASSERT_TRUE(strip->arrowUI->gameObject()->activeSelf());
  EXPECT_TRUE(strip->arrowUI->isUp);
  EXPECT_EQ(strip->arrowUI->images[0]->color, Util::GetColorFromString("#2AE575"));
  EXPECT_EQ(strip->targetPowerText->text, "200");
  Pedal(221, 85, 140);
  loop().RunFor(1.1);
  EXPECT_TRUE(strip->arrowUI->gameObject()->activeSelf());
  EXPECT_FALSE(strip->arrowUI->isUp);
  EXPECT_EQ(strip->arrowUI->images[0]->color, Util::GetColorFromString("#E2505B"));
  Pedal(215, 85, 140);
  loop().RunFor(1.1);
  EXPECT_FALSE(strip->arrowUI->gameObject()->activeSelf());
  EXPECT_LT(strip->targetPowerTipTimer, 0.01f);
}

TEST_F(PanelsTest, LandmarksNearTheBikeShowTheirTextForThreeSeconds) {
  PositionAlertInvoker* alerts = panelsRoot->positionAlerts;
  ScrollAlert* banner = panelsRoot->scrollAlert;
  MBike* me = bm->primaryBike;
  engine::Vector3 at = me->bikeController->transform().Position();
  auto farAway = at + engine::Vector3{500, 0, 0};
  // Point 2 at 9.9 m, the others far away.
  alerts->positionList = {farAway, farAway, at + engine::Vector3{9.9f, 0, 0}};
  alerts->Check();
  ASSERT_TRUE(banner->IsShown());
  EXPECT_EQ(banner->desText->text, alerts->desDict[2]);
  EXPECT_EQ(banner->desText->text.rfind("新安江水电站：", 0), 0u);  // the map's text without a language table
  // While the banner shows, another tip is never replaced.
  banner->ShowWithText("another tip", 3);
  alerts->Check();
  EXPECT_EQ(banner->desText->text, "another tip");
  loop().RunFor(3.1);
  EXPECT_FALSE(banner->IsShown());
  // At 10 m nothing; a point past the seven texts is skipped.
  alerts->positionList = {at + engine::Vector3{10, 0, 0}};
  alerts->Check();
  EXPECT_FALSE(banner->IsShown());
  alerts->positionList = std::vector<engine::Vector3>(7, farAway);
  alerts->positionList.push_back(at);
  alerts->Check();
  EXPECT_FALSE(banner->IsShown());
  // The component checks once a second by itself.
  alerts->positionList = {at};
  int before = alerts->shows;
  loop().RunFor(1.05);
  EXPECT_EQ(alerts->shows, before + 1);
}

TEST_F(PanelsTest, TheTeamBarWaitsTenSecondsForALostPowerSource) {
  gc->SetCurMatchTypeDirectly(M::TeamWorkout);
  ui->SwitchGameUI();
  TeamWorkoutBottomData* bar = panelsRoot->teamBar;
  devicesView.powerNoSpeed = true;
  loop().RunFor(1);
  EXPECT_FALSE(bar->allTipObject->activeSelf());
  EXPECT_TRUE(bar->powerConnect);
  // Lost after it was seen: its tip for 10 s, then the all-devices prompt.
  devicesView.powerNoSpeed = false;
  loop().RunFor(9.5);
  EXPECT_TRUE(bar->powerTipObject->activeSelf());
  EXPECT_FALSE(bar->allTipObject->activeSelf());
  EXPECT_EQ(bar->powerText->text, "--");
  loop().RunFor(1);
  EXPECT_FALSE(bar->powerTipObject->activeSelf());
  EXPECT_TRUE(bar->allTipObject->activeSelf());
  // A bar that never saw a source shows the prompt at once.
  auto go = engine::GameObject::Create("Fresh", ui->teamWorkoutUI);
  auto* fresh = go->AddComponent<TeamWorkoutBottomData>();
  loop().RunFrames(1);
  EXPECT_TRUE(fresh->allTipObject->activeSelf());
}

TEST_F(PanelsTest, IndicatorsByLagAndCadence) {
  struct Lag {
    float ms;
    engine::Color c;
  };
  const engine::Color red{1, 0, 0, 1}, yellow{1, 0.9215686f, 0.0156863f, 1}, green{0, 1, 0, 1};
  for (const Lag& l : {Lag{99.9f, green}, Lag{100, yellow}, Lag{500, yellow}, Lag{501, red}})
    EXPECT_EQ(NetCtrl::GetColorByLag(l.ms), l.c) << l.ms;
  // No real-time link: the offline mark in grey.
  panelsRoot->netCtrl->Ping();
  EXPECT_EQ(panelsRoot->netCtrl->lagText->text, "OffLine");
  EXPECT_EQ(panelsRoot->netCtrl->lagText->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
  auto go = engine::GameObject::Create("Arrow");
  auto* arrow = go->AddComponent<ArrowUI>();
  struct Cad {
    float cadence;
    int shown;  // 0 none, 1 up, -1 down
  };
  for (const Cad& c : {Cad{80, 0}, Cad{80.5f, 1}, Cad{85, 1}, Cad{85.1f, 0}, Cad{94.9f, 0}, Cad{95, -1}, Cad{99.9f, -1},
                       Cad{100, 0}}) {
    arrow->SetContent(c.cadence, 90);
    EXPECT_EQ(go->activeSelf(), c.shown != 0) << c.cadence;
    if (c.shown) {
      EXPECT_EQ(arrow->isUp, c.shown > 0) << c.cadence;
      EXPECT_EQ(arrow->tipText->text, c.shown > 0 ? "More Cadence" : "Reduce Cadence");
    }
  }
}

}  // namespace
}  // namespace quorin

namespace quorin {
namespace {

class CountDownCardsTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    go = engine::GameObject::Create("CountDown");
    count = go->AddComponent<CountDownAnim>();
    count->playClip = [this](int clip) {
      played.push_back(clip);
      startedAt[clip] = loop().Time();
    };
    // A clip sounds for a second.
    count->clipPlaying = [this](int clip) { return startedAt.count(clip) && loop().Time() - startedAt[clip] < 1; };
  }
  std::shared_ptr<engine::GameObject> go;
  CountDownAnim* count = nullptr;
  std::vector<int> played;
  std::map<int, double> startedAt;
};

TEST_F(CountDownCardsTest, CadenceCardsNameTheHandPositionAndCallBackAfterTheirDelay) {
  count->flywheel = [] { return static_cast<int>(DeviceFlywheel::LiveFly); };
  struct Case {
    int posture;
    std::string hand, sprite;
  };
  const Case cases[] = {
      {4, "Hand Position 3 Standing Climb", "Image/HandPosition3"},
      {2, "Hand Position 2 Seated Climb", "Image/HandPosition2"},
      {9, "Hand Position 2 ", "Image/HandPosition2"},
  };
  for (const Case& c : cases) {
    int calls = 0;
    count->ShowTargetCadence(92.5f, c.posture, 2, [&calls] { ++calls; });
    EXPECT_EQ(count->handPositionText->text, c.hand);
    EXPECT_EQ(count->handPositionSprite, c.sprite);
    EXPECT_EQ(count->tagetBikeCadenceText->text, "Cadence:92.5");
    EXPECT_TRUE(count->bikeObj->activeSelf());
    EXPECT_FALSE(count->spinObj->activeSelf());
    loop().RunFor(1.9);
    EXPECT_EQ(calls, 0);
    loop().RunFor(0.2);
    EXPECT_EQ(calls, 1) << c.posture;
  }
  // Hidden during the delay: the callback never comes.
  int calls = 0;
  count->ShowTargetStrokeRate(24, 1, 95, 2, [&calls] { ++calls; });
  EXPECT_EQ(count->durationText->text, "01:35");
  EXPECT_TRUE(count->rowerObj->activeSelf());
  loop().RunFor(1);
  count->Hide();
  loop().RunFor(2);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(go->activeSelf());
}

TEST_F(CountDownCardsTest, EachNumberSoundsOnceAndOnlyExistingClipsPlay) {
  bool started = false;
  count->audioClips = 4;
  count->ShowCountDown(3, [&] { started = true; }, "GO");
  loop().RunFor(3.9);
  EXPECT_FALSE(started);
  loop().RunFor(0.3);
  EXPECT_TRUE(started);
  EXPECT_EQ(played, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_FALSE(go->activeSelf());
  // Three clips and a countdown from 4: 4 and 3 are silent; no end text, the call right after 1.
  played.clear();
  startedAt.clear();
  count->audioClips = 3;
  started = false;
  count->ShowCountDown(4, [&] { started = true; }, "");
  loop().RunFor(3.9);
  EXPECT_FALSE(started);
  loop().RunFor(0.4);
  EXPECT_TRUE(started);
  EXPECT_EQ(played, (std::vector<int>{2, 1}));
}

// The status bar's battery is a case with a light charge that fills its inside to the level.
TEST_F(PanelsTest, TheBatteryFillsItsCaseToTheLevel) {
  float level = 0.5f;
  NetBatteryUI::batteryLevel = [&] { return level; };
  engine::render::Renderer renderer(1920, 1080);
  const float screenH = engine::ui::Canvas::ScreenRect().height;
  auto lit = [&] {
    panelsRoot->battery->UpdateData();
    loop().RunFrames(1);
    renderer.DrawFrame();
    engine::Image shot = renderer.FrameImage();
    engine::GameObject* inside = panelsRoot->battery->batterySlider->gameObject()->Find("Inside");
    engine::Rect r = engine::ui::RectTransform::WorldRectOf(inside);
    // Light pixels along the middle row of the case's inside.
    const int y = static_cast<int>(screenH - (r.y + r.height / 2));
    int n = 0;
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      engine::Color32 c = shot.GetPixel(x, y);
      if (c.r > 200 && c.g > 200 && c.b > 200) ++n;
    }
    return n;
  };
  const int half = lit();
  level = 1;
  const int full = lit();
  level = 0;
  const int empty = lit();
  NetBatteryUI::batteryLevel = nullptr;
  EXPECT_EQ(empty, 0);
  EXPECT_GE(full, 28);
  EXPECT_NEAR(half, full / 2, 2);
}

// The cadence tip and its arrow nudge about their own place, which stays clear of the strip's
// figures.
TEST_F(PanelsTest, TheWorkoutsEffortTipStaysClearOfTheFiguresAfterItsNudge) {
  gc->SetCurMatchTypeDirectly(M::Workout);
  ui->SwitchGameUI();
  CommonDataUI* strip = panelsRoot->workoutStrip;
  strip->targetPower = [] { return 250.0f; };
  Pedal(175, 85, 140);
  for (int i = 0; i < 120 && bm->primaryBike->Power() != 175; ++i) loop().RunFrames(1);
  loop().RunFor(3.2);
  ASSERT_TRUE(strip->arrowUI->gameObject()->activeSelf());
  loop().RunFor(2);  // the nudge has played
  const engine::Rect tip = engine::ui::RectTransform::WorldRectOf(strip->arrowTip);
  for (engine::ui::Text* figure : {strip->powerText, strip->targetPowerText, strip->heartRateText, strip->cadenceText}) {
    const engine::Rect r = engine::ui::RectTransform::WorldRectOf(figure->gameObject());
    const bool apart = tip.x + tip.width <= r.x || r.x + r.width <= tip.x || tip.y + tip.height <= r.y ||
                       r.y + r.height <= tip.y;
    EXPECT_TRUE(apart) << figure->gameObject()->name();
  }
}

// The data button stands in the top-right corner, and moves beside the clock while the ride's map
// panel takes that corner: never under the map, where no tap reaches it.
TEST_F(PanelsTest, TheDataButtonStaysClearOfTheMapPanel) {
  engine::ui::Canvas::SetScreenSize(1920, 1080);
  using engine::ui::RectTransform;
  auto apart = [](engine::Rect a, engine::Rect b) {
    return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
  };
  loop().RunFrames(2);
  const engine::Rect corner = RectTransform::WorldRectOf(panelsRoot->menuButton);
  GameMapUI* map = GameMapUI::Create(ui->gameMapUI);
  loop().RunFrames(2);
  const engine::Rect button = RectTransform::WorldRectOf(panelsRoot->menuButton);
  EXPECT_TRUE(apart(button, RectTransform::WorldRectOf(map->gameObject())))
      << "button " << button.x << "," << button.y << " map " << RectTransform::WorldRectOf(map->gameObject()).x;
  EXPECT_GT(button.y, 1080 - 100);  // still at the top of the screen
  map->gameObject()->SetActive(false);
  loop().RunFrames(2);
  const engine::Rect back = RectTransform::WorldRectOf(panelsRoot->menuButton);
  EXPECT_EQ(back.x, corner.x);
  EXPECT_EQ(back.y, corner.y);
  // A map panel made anew (the old one gone) is followed as the first was.
  map->gameObject()->SetActive(true);
  loop().RunFrames(2);
  EXPECT_NE(RectTransform::WorldRectOf(panelsRoot->menuButton).x, corner.x);
  engine::GameObject::Destroy(map->gameObject());
  loop().RunFrames(2);
  EXPECT_EQ(RectTransform::WorldRectOf(panelsRoot->menuButton).x, corner.x);
  map = GameMapUI::Create(ui->gameMapUI);
  loop().RunFrames(2);
  EXPECT_TRUE(apart(RectTransform::WorldRectOf(panelsRoot->menuButton), RectTransform::WorldRectOf(map->gameObject())));
  EXPECT_NE(RectTransform::WorldRectOf(panelsRoot->menuButton).x, corner.x);
}

}  // namespace
}  // namespace quorin
