// Per-frame motion and per-second physics of 2,000 bikes on the fixture world (the 1.2 km loop,
// its link, the junction and the spur), riding both ways in all lanes: one frame of the main
// loop (dead reckoning, lanes, heading, lean, board of every bike), and one second of physics
// with drafting (gap model, and the formation model with Arg 1) for every bike.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/routes/FixtureWorld.h"

namespace {

using namespace quorin;

constexpr int kBikes = 2000;

// Builds the same starting scene for both benchmarks outside the timed loops, so set-up cost stays
// out of the results.
struct Crowd {
  std::unique_ptr<fixtures::FixtureWorld> world;
  std::shared_ptr<RideContext> sharedCtx = std::make_shared<RideContext>();
  // Bound to the object sharedCtx owns, so it must stay declared after sharedCtx. Writing to it
  // changes the context handed to every bike.
  RideContext& ctx = *sharedCtx;
  std::shared_ptr<engine::GameObject> root;
  // Plain pointers that own nothing; the bikes are created under root and must not be used once it
  // is gone.
  std::vector<MBike*> bikes;
  int64_t server = 1000000;

  explicit Crowd(int breakingWind) {
    engine::Log::SetEcho(false);
    engine::MainLoop::Reset();
    world = std::make_unique<fixtures::FixtureWorld>();
    ctx.matchType = MatchType::FreeRide;
    ctx.ownUserId = 1;
    ctx.breakingWind = breakingWind;
    ctx.bikeServerTimeStamp = server;
    root = engine::GameObject::Create("Bikes");
    // The fixed seed repeats the same sequence of draws on each run, keeping results comparable.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> along(0, world->road(1)->totalDistance());
    std::uniform_real_distribution<float> lane(0.2f, 3.0f), speed(6, 11), power(100, 300);
    for (int i = 0; i < kBikes; ++i) {
      MBike* b = MBike::Create(root.get(), world->net, sharedCtx, 10000 + i);
      b->hasUserInfo = true;
      b->userInfo.height = 178;
      b->userInfo.weight = 72;
      b->Muser = 72;
      // Indices 0, 3, 6 and so on ride backwards: 667 of the 2,000, with a negative lane offset.
      bool forward = i % 3 != 0;
      b->bikeController->direction = forward;
      b->bikeController->startDistance = along(rng);
      b->bikeController->SetStartOffset(forward ? lane(rng) : -lane(rng));
      b->bikeController->ResetPosition(true, 1, true);
      b->bikeController->speed = speed(rng);
      b->SetPower(power(rng));
      b->AdjustBikePosition();
      b->OnReceiveStatus(b->MakeState(server - 1));
      bikes.push_back(b);
    }
    // One untimed frame takes any first-frame work out of the measurement.
    engine::MainLoop::Get().RunFrame(1 / 60.0);
  }
  ~Crowd() {
    // The bikes were given the world's road net, so they are released before the world.
    root.reset();
    world.reset();
    engine::MainLoop::Reset();
  }
};

void BM_FrameMotion2000Bikes(benchmark::State& state) {
  Crowd crowd(0);
  for (auto _ : state) {
    crowd.server += 16;
    crowd.ctx.bikeServerTimeStamp = crowd.server;
    engine::MainLoop::Get().RunFrame(1 / 60.0);
  }
  state.counters["bikes"] = kBikes;
  // The inverted rate is seconds per bike: 1 ms a frame is 2,000,000 bikes a second, hence 5e-7,
  // or 500 ns.
  state.counters["ns_per_bike"] =
      benchmark::Counter(static_cast<double>(kBikes) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameMotion2000Bikes)->Unit(benchmark::kMillisecond);

void BM_PhysicsSecond2000Bikes(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    crowd.server += 1000;
    for (MBike* b : crowd.bikes) {
      b->UpdateAccAndSpeed();
      // Feeds the state just computed back in as a received one. The first is stamped 1000999,
      // exactly 1,000 ms after the constructor's 999999.
      b->OnReceiveStatus(b->MakeState(crowd.server - 1));
      b->AdjustBikePosition();
    }
  }
  state.SetLabel(state.range(0) == 1 ? "formation drafting" : "gap drafting");
  state.counters["ns_per_bike"] =
      benchmark::Counter(static_cast<double>(kBikes) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsSecond2000Bikes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
