// The ride's 3D presentation with 2,000 bikes around the rider: one frame of every bike's name
// tag (distance rule and placement), level of detail and spectator visibility check, plus the
// chase camera's follow with the view switcher; and one shift of the floating origin with all the
// bikes under the map. Targets: under 0.5 ms a frame ("ms_per_frame"), a shift under 1 ms
// ("ms_per_shift").
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "ride/bike/BikeTestSupport.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/CameraGroupInit.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"
#include "ride/hud/scene/NameTag.h"
#include "ride/hud/scene/SceneryScripts.h"
#include "ride/hud/scene/SmoothMovingCamera.h"
#include "ride/world/SceneShift.h"
#include "services/InputMan.h"

namespace {

using namespace quorin;
using Clock = std::chrono::steady_clock;

constexpr int kBikes = 2000;

struct Crowd {
  std::unique_ptr<biketest::Ride> ride;
  std::shared_ptr<engine::GameObject> root;
  BikeManager* bm = nullptr;
  CameraGroupInit* rig = nullptr;
  InputMan input;
  std::vector<MBike*> bikes;
  std::vector<NameTag*> tags;
  std::vector<DistanceLodSwitcher*> lods;
  std::vector<DistanceBasedVisibility*> views;
  SceneShift* shift = nullptr;
  DistanceBasedVisibility::Facts facts;

  Crowd() {
    engine::Log::SetEcho(false);
    engine::MainLoop::Reset();
    ride = std::make_unique<biketest::Ride>(2, 4000, 1.0f, 12);
    root = engine::GameObject::Create("Ride");
    bm = root->AddComponent<BikeManager>();
    bm->autoInit = false;
    for (int i = 0; i < kBikes; ++i) {
      // Spread along 2 km of road in lanes, as a crowd around the rider would be.
      float d = 1000 + static_cast<float>(i % 400) * 5;
      MBike* b = ride->Bike(static_cast<uint32_t>(2000 + i), d, -4.5f + static_cast<float>(i % 7) * 1.5f, 8);
      b->bikeController->startDistance = d;
      b->bikeController->ResetPosition(true, 1, true);
      bikes.push_back(b);
      tags.push_back(NameTag::Create(b));
      auto* lod = b->gameObject()->AddComponent<DistanceLodSwitcher>();
      lod->distances = {30, 60, 120};
      lod->lodMeshes = {"LOD0", "LOD1", "LOD2", "LOD3"};
      lods.push_back(lod);
      auto* v = b->gameObject()->AddComponent<DistanceBasedVisibility>();
      v->visibleChilds = {tags.back()->gameObject()};
      v->facts = [this]() -> const DistanceBasedVisibility::Facts& { return facts; };
      views.push_back(v);
    }
    bm->primaryBike = bikes[kBikes / 2];
    CameraRigSetup s;
    s.driver = bm;
    s.input = [this] { return &input; };
    rig = CameraGroupInit::Build(root.get(), s);
    rig->AssignCameraTarget(bm->primaryBike);
    facts.observerMode = facts.observerHasTarget = true;
    facts.ownUserId = 1;
    facts.focus = bm->primaryBike;
    facts.camera = &rig->iCSwitch->cameraMain->transform();
    shift = root->AddComponent<SceneShift>();
    shift->mapBase = &ride->bikes->transform();
    shift->driver = bm;
    engine::MainLoop::Get().RunFrames(2);
    NameTag::rules = {.camera = rig->iCSwitch->cameraMain, .distanceRule = true, .observer = true, .ownUserId = 1};
  }
  ~Crowd() {
    bm->primaryBike = nullptr;
    engine::GameObject::DestroyImmediate(root.get());
    engine::GameObject::DestroyImmediate(ride->bikes.get());
    NameTag::rules = {};
    engine::MainLoop::Reset();
  }

  // One frame's work of the presentation for every bike.
  void Frame(float dt) {
    rig->iCrig->Place(dt);
    NameTag::rules.Capture();
    facts.Capture();
    engine::Vector3 eye = NameTag::rules.cameraPosition;
    for (int i = 0; i < kBikes; ++i) {
      tags[static_cast<size_t>(i)]->Place();
      lods[static_cast<size_t>(i)]->Evaluate(eye);  // every switcher, not one in ten: the worst frame
      views[static_cast<size_t>(i)]->Step(dt);
    }
  }
};

void BM_PresentationFrame(benchmark::State& state) {
  Crowd crowd;
  double total = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    crowd.Frame(1.0f / 60);
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    ++frames;
  }
  state.counters["ms_per_frame"] = total * 1000 / static_cast<double>(frames);
  state.counters["bikes"] = kBikes;
}
BENCHMARK(BM_PresentationFrame)->Unit(benchmark::kMicrosecond);

void BM_OriginShift(benchmark::State& state) {
  Crowd crowd;
  double total = 0;
  int64_t shifts = 0;
  float sign = 1;
  for (auto _ : state) {
    crowd.shift->currentOffset.x += 1000 * sign;
    sign = -sign;
    crowd.shift->shouldOffset = true;
    auto t0 = Clock::now();
    crowd.shift->Update();
    // The bikes' world positions as the next frame's readers see them.
    float sum = 0;
    for (MBike* b : crowd.bikes) sum += b->transform().Position().x;
    benchmark::DoNotOptimize(sum);
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    ++shifts;
  }
  state.counters["ms_per_shift"] = total * 1000 / static_cast<double>(shifts);
}
BENCHMARK(BM_OriginShift)->Unit(benchmark::kMicrosecond);

}  // namespace
