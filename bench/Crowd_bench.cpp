// A crowd of 2,000 riders around the rider on the fixture world, on one core: the per-second
// cost of receiving, decoding and applying their states (in process from the frames the local
// server sends, and over the real ENet link with the server and the worker on the same core),
// and the per-frame cost of the ride at 60 frames a second with all of them moving.
// Targets: ingest under 5 ms a second ("ms_per_second"), motion under 1.5 ms a frame
// ("ms_per_frame").
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/RideCrowd.h"
#include "app/RideScript.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "net/realtime/EnetClientThread.h"
#include "net/realtime/FrameCodec.h"
#include "net/realtime/Message.h"
#include "net/realtime/MessageDispatcher.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideTestSupport.h"
#include "ride/routes/FixtureWorld.h"
#include "local/servers/realtime/LocalCrowd.h"
#include "local/servers/realtime/LocalRealtimeServer.h"

namespace {

using namespace quorin;
using quorinnet::Message;
using quorinnet::PayloadStream;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

constexpr int kCrowd = 2000;
constexpr uint32_t kRider = 1001;

// Every thread started after this runs on the caller's current core.
void PinToOneCore() {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(sched_getcpu(), &set);
  sched_setaffinity(0, sizeof set, &set);
}

// The rider's ride on the fixture world with the crowd around it: the ride driver with
// stand-in devices, session and record, riding 200 W, and the crowd's plan.
struct CrowdRide {
  std::unique_ptr<fixtures::FixtureWorld> world;
  ridetest::FakeSession session;
  ridetest::FakeRecord record;
  ridetest::FakeDevices devices;
  std::shared_ptr<engine::GameObject> root;
  BikeManager* bm = nullptr;
  std::unique_ptr<testing::LocalCrowd> crowd;
  quorinnet::MessageDispatcher dispatcher;

  CrowdRide() {
    engine::Log::SetEcho(false);
    engine::MainLoop::Reset();
    RideClock::Set([] { return ridetest::kLocalEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000); });
    world = std::make_unique<fixtures::FixtureWorld>();
    root = engine::GameObject::Create("Ride");
    bm = root->AddComponent<BikeManager>();
    bm->routeNet = world->net;
    bm->session = &session;
    bm->record = &record;
    bm->devices = &devices;
    bm->matchType = MatchType::FreeRide;
    bm->spawnBots = false;
    bm->user.id = kRider;
    bm->user.weight = 72;
    bm->user.height = 178;
    bm->predefinedLines = {1, 2, 1, 2, 1, 2};
    bm->routeDirs = std::vector<bool>(6, true);
    devices.power = 200;
    devices.cadence = 85;
    devices.heart = 140;
    engine::MainLoop::Get().RunFor(2);  // set up and publishing
    crowd = std::make_unique<testing::LocalCrowd>(
        app::FixtureCrowdPlan(*world->net, kCrowd, kRider, session.GetServerTime()));
    dispatcher.SetDispatcher(Message::MSG_RIDING_INFO_SYNC, [this](int32_t, PayloadStream* s) {
      proto::MsgRidingState st;
      if (s && st.ParseFromString(s->ReadAllText())) bm->RespondAction(st);
    });
  }
  ~CrowdRide() {
    root.reset();
    world.reset();
    engine::MainLoop::Reset();
    RideClock::Set(nullptr);
  }
  // The crowd's frames of now, as the server sends them.
  std::vector<std::shared_ptr<const Bytes>> Frames() {
    std::vector<std::shared_ptr<const Bytes>> out;
    for (auto& f : crowd->FramesAt(session.GetServerTime())) out.push_back(std::make_shared<const Bytes>(std::move(f)));
    return out;
  }
  // Reads the frames as the worker does and hands them to the ride as the main thread does.
  void Ingest(const std::vector<std::shared_ptr<const Bytes>>& frames) {
    for (const auto& f : frames) {
      auto frame = quorinnet::FrameCodec::ReadCombinedFrame(f);
      if (!frame) continue;
      quorinnet::FrameCodec::ForEachEntry(*frame, [&](int32_t msgno, PayloadStream& s) { dispatcher.Dispatch(msgno, &s); });
    }
  }
};

// Receive (frame reading), decode and apply: one second's states of the crowd.
void BM_CrowdIngestSecond2000(benchmark::State& state) {
  CrowdRide ride;
  ride.Ingest(ride.Frames());  // the bikes exist from their first state on
  double timed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine::MainLoop::Get().RunFor(1);
    auto frames = ride.Frames();
    state.ResumeTiming();
    auto start = Clock::now();
    ride.Ingest(frames);
    timed += Seconds(start);
  }
  state.counters["riders"] = static_cast<double>(ride.bm->GetPeers().size());
  state.counters["ms_per_second"] = timed * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CrowdIngestSecond2000)->Unit(benchmark::kMillisecond);

// The same over the real link on one core: the rider's state goes out, the local server answers
// with the crowd's 2,000 states in combined frames, the worker receives them and the main loop
// hands them to the ride. The server's own work shares the core, so this is an upper bound.
void BM_CrowdIngestOverEnet2000(benchmark::State& state) {
  PinToOneCore();
  CrowdRide ride;
  testing::LocalRealtimeServer server;
  if (!server.Start()) {
    state.SkipWithError("the local real-time server did not start");
    return;
  }
  auto crowd = std::make_shared<const testing::LocalCrowd>(ride.crowd->plan());
  server.SetCrowd(crowd);
  size_t received = 0;
  ride.dispatcher.SetDispatcher(Message::MSG_RIDING_INFO_SYNC, [&](int32_t, PayloadStream* s) {
    proto::MsgRidingState st;
    if (s && st.ParseFromString(s->ReadAllText())) {
      ++received;
      ride.bm->RespondAction(st);
    }
  });
  quorinnet::EnetClientThread client;
  client.SetMessageDispatcher(&ride.dispatcher);
  client.Config("127.0.0.1", server.Port());
  client.Connect({Message::MSG_CONNECT_ENET, PayloadStream::FromText(R"({"token":"local-token"})")});
  auto& loop = engine::MainLoop::Get();
  if (!loop.RunUntilFrozen([&] { return client.Status() == quorinnet::EnetClientThread::LinkStatus::Ready; }, 10)) {
    state.SkipWithError("no link");
    return;
  }
  auto second = [&]() -> bool {
    size_t want = received + kCrowd;
    proto::MsgRidingState own = ride.bm->primaryBike->MakeState(ride.session.GetServerTime());
    own.set_id(kRider);
    client.SendEnetMessage(Message::MSG_RIDING_INFO_SYNC, PayloadStream::FromText(own.SerializeAsString()));
    return app::WaitOnLink(client, [&] { return received >= want; }, 10);
  };
  if (!second()) {
    state.SkipWithError("the crowd's states did not arrive");
    return;
  }
  double timed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    loop.RunFor(1);
    state.ResumeTiming();
    auto start = Clock::now();
    if (!second()) {
      state.SkipWithError("the crowd's states did not arrive");
      break;
    }
    double s = Seconds(start);
    timed += s;
    state.SetIterationTime(s);
  }
  client.Disconnect();
  state.counters["riders"] = static_cast<double>(ride.bm->GetPeers().size());
  state.counters["ms_per_second"] = timed * 1000 / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_CrowdIngestOverEnet2000)->UseManualTime()->Unit(benchmark::kMillisecond);

// One second of the ride at 60 frames a second with the crowd moving: the motion of the bikes
// near the rider each frame, the far ones' once a second, and the once-a-second tick (the
// rider's physics with drafting, the state out, every bike's place on the nearby boards). The
// crowd's states are applied outside the timing.
void BM_CrowdRideFrames2000(benchmark::State& state) {
  CrowdRide ride;
  auto& loop = engine::MainLoop::Get();
  ride.Ingest(ride.Frames());
  double timed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ride.Ingest(ride.Frames());
    state.ResumeTiming();
    auto start = Clock::now();
    for (int f = 0; f < 60; ++f) loop.RunFrame(1 / 60.0);
    timed += Seconds(start);
  }
  state.counters["riders"] = static_cast<double>(ride.bm->GetPeers().size());
  state.counters["ms_per_frame"] = timed * 1000 / (static_cast<double>(state.iterations()) * 60);
}
BENCHMARK(BM_CrowdRideFrames2000)->Unit(benchmark::kMillisecond);

// The local server's answer to one of the rider's states in the crowd, as the scripted ride's
// plan has it (the states of the riders near the rider and the mini-map report of all 2,000):
// a scripted ride's frames wait for it once a ridden second.
void BM_CrowdServerAnswer2000(benchmark::State& state) {
  engine::Log::SetEcho(false);
  fixtures::FixtureWorld world;
  testing::LocalCrowd::Plan plan = app::FixtureCrowdPlan(*world.net, kCrowd, kRider, 0);
  plan.nearMeters = app::kCrowdNearMeters;
  const testing::LocalCrowd crowd(std::move(plan));
  proto::MsgRidingState listener = crowd.StateAt(0, 0);
  listener.set_id(kRider);
  int64_t ms = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    ms += 1000;
    proto::SetServerTime(listener, ms);
    const testing::LocalCrowd::Moment at = crowd.MomentAt(ms);
    for (const auto& f : crowd.FramesFor(at, listener)) bytes += f.size();
    bytes += crowd.MiniMapBytesAt(at).size();
  }
  benchmark::DoNotOptimize(bytes);
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CrowdServerAnswer2000)->Unit(benchmark::kMicrosecond);

}  // namespace
