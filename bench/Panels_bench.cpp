// The in-ride panels on one core: one refresh of the nearby list with 500 riders (rows made
// once, then refilled), and one frame of every panel with 100 other riders in the list and the
// chart, strip, drafting bar and status bar running. Targets: the refresh under 1 ms
// ("ms_per_refresh"), the frame under 0.2 ms ("ms_per_frame").
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideTestSupport.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/panels/FreeRideGameUI.h"
#include "ride/hud/panels/HudPanels.h"
#include "ride/hud/panels/NearByUI.h"
#include "ride/hud/panels/RealTimePowerChart.h"
#include "ride/hud/panels/StatusIndicators.h"
#include "ride/hud/panels/WindBreakUI.h"
#include "ride/routes/FixtureWorld.h"
#include "shell/GameController.h"

namespace {

using namespace quorin;
using Clock = std::chrono::steady_clock;

struct NoUploads : IRideUploads {
  void CheckFinish(const std::function<void()>&) override {}
  void UploadFreeRide(std::function<void()> d) override { d(); }
  void UploadCommonRecord(std::function<void()> d) override { d(); }
  void UploadCompetition(std::function<void()> d) override { d(); }
  void UploadFitRoute(std::function<void()> d) override { d(); }
};

// A free ride on the fixture world with the display root and its panels, and a nearby list of
// the own rider and `others` riders whose profiles are known.
struct PanelRide {
  std::unique_ptr<fixtures::FixtureWorld> world;
  ridetest::FakeSession session;
  ridetest::FakeRecord record;
  ridetest::FakeDevices devices;
  NoUploads uploads;
  std::shared_ptr<engine::GameObject> gcRoot, root;
  BikeManager* bm = nullptr;
  HudPanels* panels = nullptr;

  explicit PanelRide(int others) {
    engine::Log::SetEcho(false);
    engine::MainLoop::Reset();
    RideClock::Set([] { return ridetest::kLocalEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000); });
    world = std::make_unique<fixtures::FixtureWorld>();
    gcRoot = engine::GameObject::Create("GameController");
    auto* gc = gcRoot->AddComponent<GameController>();
    gc->SetCurMatchTypeDirectly(MatchType::FreeRide);
    root = engine::GameObject::Create("Ride");
    bm = root->AddComponent<BikeManager>();
    bm->routeNet = world->net;
    bm->session = &session;
    bm->record = &record;
    bm->devices = &devices;
    bm->matchType = MatchType::FreeRide;
    bm->spawnBots = false;
    bm->user.id = 1001;
    bm->user.weight = 72;
    bm->user.FTP = 220;
    bm->predefinedLines = {1, 2, 1, 2, 1, 2};
    devices.power = 200;
    devices.cadence = 85;
    devices.heart = 140;
    GameUIControl::uploads = &uploads;
    root->AddComponent<GameUIControl>();
    panels = root->AddComponent<HudPanels>();
    engine::MainLoop::Get().RunFor(2);
    proto::MsgUserPositionsMessage list;
    list.set_servertimesec(1);
    list.set_onlineusersnum(static_cast<uint32_t>(others + 1));
    for (int i = 0; i <= others; ++i) {
      uint32_t id = i == others / 2 ? 1001u : 20000u + static_cast<uint32_t>(i);
      auto* p = list.add_positions();
      p->set_id(id);
      p->set_totaldistance(static_cast<uint32_t>(5000 - i * 7));
      p->set_power(180 + static_cast<uint32_t>(i % 90));
      p->set_speed(850);
      p->set_roadno(1);
      p->mutable_position();
      if (id != 1001) {
        sync_messages::UserInfo u;
        u.id = id;
        u.nickname = "Rider " + std::to_string(id);
        u.weight = 60 + static_cast<float>(i % 30);
        gc->UpdateUser(u);
      }
    }
    bm->nearByDatas = list;
  }
  ~PanelRide() {
    GameUIControl::uploads = nullptr;
    root.reset();
    gcRoot.reset();
    world.reset();
    engine::MainLoop::Reset();
    RideClock::Set(nullptr);
  }
  void Fresh() { bm->nearByReceiveTime = bm->LocalNow(); }
};

void BM_NearbyRefresh500(benchmark::State& state) {
  PanelRide ride(500);
  ride.Fresh();
  NearByUI* nearby = ride.panels->nearBy;
  nearby->timer = 1;
  nearby->UpdateNearbyData();  // the rows exist from the first refresh on
  double timed = 0;
  for (auto _ : state) {
    nearby->timer = 1;
    auto t0 = Clock::now();
    nearby->UpdateNearbyData();
    timed += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  state.counters["ms_per_refresh"] = timed * 1000 / static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(nearby->Rows().size());
}
BENCHMARK(BM_NearbyRefresh500)->Unit(benchmark::kMicrosecond);

void BM_PanelsFrame100Peers(benchmark::State& state) {
  PanelRide ride(100);
  ride.Fresh();
  HudPanels& p = *ride.panels;
  p.nearBy->timer = 1;
  p.nearBy->UpdateNearbyData();
  auto rows = p.nearBy->Rows();
  // One frame of every panel, as the main loop calls them (the once-a-second steps fall in one
  // frame of sixty, as in a ride).
  auto frame = [&] {
    for (FreeRideGameUI* s : p.freeRideStrips)
      if (s->gameObject()->activeInHierarchy()) s->Update();
    p.powerChart->Update();
    p.nearBy->Update();
    for (NearByItem* r : rows) r->Update();
    p.windBreak->Update();
    p.netCtrl->Update();
    p.battery->Update();
  };
  frame();
  double timed = 0;
  for (auto _ : state) {
    ride.Fresh();
    auto t0 = Clock::now();
    frame();
    timed += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  state.counters["ms_per_frame"] = timed * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PanelsFrame100Peers)->Unit(benchmark::kMicrosecond);

}  // namespace
