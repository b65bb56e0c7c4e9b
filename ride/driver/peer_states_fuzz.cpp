// Fuzz target: riders' states from the real-time channel, whatever their content (roads that do
// not exist, distances past a road's end, stale or future stamps, bots' and guides' ids), are
// applied to a running ride without crashing; the ride goes on afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "google/protobuf/stubs/logging.h"
#include "net/proto/RidingState.pb.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideTestSupport.h"
#include "ride/routes/FixtureWorld.h"

namespace {

// A free ride of the rider 1001 on the fixture world, with its own bike placed on the
// predefined lines (the set-up of the driver's tests).
struct Ride {
  quorin::fixtures::FixtureWorld world;
  quorin::ridetest::FakeSession session;
  quorin::ridetest::FakeDevices devices;
  std::shared_ptr<quorin::engine::GameObject> root = quorin::engine::GameObject::Create("Ride");
  quorin::BikeManager* bm = nullptr;
  Ride() {
    quorin::engine::Log::SetEcho(false);
    google::protobuf::SetLogHandler(nullptr);
    quorin::RideClock::Set([] {
      return quorin::ridetest::kLocalEpoch + static_cast<int64_t>(quorin::engine::MainLoop::Get().Time() * 1000);
    });
    if (!world.ok()) {
      std::fprintf(stderr, "peer_states_fuzz: the fixture world does not load: %s\n", world.error.c_str());
      std::abort();
    }
    bm = root->AddComponent<quorin::BikeManager>();
    bm->routeNet = world.net;
    bm->session = &session;
    bm->devices = &devices;
    bm->matchType = quorin::MatchType::FreeRide;
    bm->spawnBots = false;
    bm->user.id = 1001;
    bm->user.weight = 75;
    bm->user.height = 180;
    bm->predefinedLines = {1, 2, 1, 2, 1, 2};
    bm->routeDirs = std::vector<bool>(6, true);
    devices.power = 200;
    quorin::engine::MainLoop::Get().RunFor(1.2);
    if (!bm->finishInit || !bm->primaryBike) {
      std::fprintf(stderr, "peer_states_fuzz: the ride did not start\n");
      std::abort();
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Ride* ride = new Ride();
  // The input is a list of states, each preceded by one length byte.
  size_t at = 0;
  while (at < size) {
    size_t n = data[at++];
    if (n > size - at) n = size - at;
    quorin::proto::MsgRidingState s;
    // Partial parses too: missing required fields read as 0, which the ride must survive.
    if (s.ParsePartialFromArray(data + at, static_cast<int>(n))) ride->bm->OnRidingState(s);
    at += n;
  }
  quorin::engine::MainLoop::Get().RunFrames(5);
  if (!ride->bm->primaryBike) std::abort();
  // Keep the ride small: forget the peers between inputs.
  std::vector<uint32_t> ids;
  for (auto& [id, b] : ride->bm->peers) ids.push_back(id);
  for (uint32_t id : ids) ride->bm->RemovePlayer(id, true);
  return 0;
}
