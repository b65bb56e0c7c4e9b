#include "app/RideCrowd.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "engine/MainLoop.h"
#include "net/realtime/EnetClientThread.h"

#include "ride/hud/map/MapIcons.h"
#include "ride/routes/CatmullRomSpline.h"
#include "ride/routes/RouteNet.h"

namespace quorin::app {
namespace {
// How long a wait on the link watches it before sleeping.
constexpr int kSpinMicros = 500;
}  // namespace

testing::LocalCrowd::Plan FixtureCrowdPlan(RouteNet& net, int count, uint32_t listener, int64_t originMs) {
  testing::LocalCrowd::Plan plan;
  auto length = [&](int road) {
    CatmullRomSpline* r = net.GetRouteById(road);
    return r ? r->totalDistance() : 0.0f;
  };
  plan.count = count;
  plan.courses = {{{1, true, length(1)}, {2, true, length(2)}}, {{1, false, length(1)}, {2, false, length(2)}}};
  plan.originMs = originMs;
  if (listener) plan.listeners.insert(listener);
  // The roads' centre lines, copied for the server's thread: the ground under a crowd place for
  // the mini-map reports, which carry the map family's offset as a sender adds it.
  auto lines = std::make_shared<std::map<int, std::pair<float, std::vector<engine::Vector3>>>>();
  for (int road : {1, 2})
    if (CatmullRomSpline* r = net.GetRouteById(road); r && r->data && r->keyPointArray().size() >= 2)
      (*lines)[road] = {r->totalDistance(), r->keyPointArray()};
  plan.groundPosition = [lines](int road, float d) -> std::pair<float, float> {
    auto it = lines->find(road);
    if (it == lines->end()) return {0, 0};
    const auto& [total, pts] = it->second;
    float f = std::clamp(total > 0 ? d / total : 0.0f, 0.0f, 1.0f) * static_cast<float>(pts.size() - 1);
    size_t i = std::min(static_cast<size_t>(f), pts.size() - 2);
    float t = f - static_cast<float>(i);
    return {pts[i].x + (pts[i + 1].x - pts[i].x) * t, pts[i].z + (pts[i + 1].z - pts[i].z) * t};
  };
  plan.miniMapOffset = -MiniMapReportOffset();
  return plan;
}

bool WaitOnLink(quorinnet::EnetClientThread& link, const std::function<bool()>& done, double wallSeconds) {
  auto& loop = engine::MainLoop::Get();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                                std::chrono::duration<double>(wallSeconds));
  while (!done()) {
    const uint64_t seen = link.Arrivals();
    loop.RunPosted();  // receives what the workers posted
    if (done()) break;
    // The round trip through the local server is usually far shorter than a sleep and its
    // wake-up: watch the link a little while first.
    const auto spinUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(kSpinMicros);
    while (link.Arrivals() == seen && std::chrono::steady_clock::now() < spinUntil) std::this_thread::yield();
    if (!link.WaitForArrivals(seen, deadline)) return done();
  }
  return true;
}

void HeldStates::ApplyTo(const std::function<void(const proto::MsgRidingState&)>& apply) {
  std::vector<proto::MsgRidingState> states;
  states.swap(held_);
  std::stable_sort(states.begin(), states.end(), [](const auto& a, const auto& b) { return a.id() < b.id(); });
  for (const auto& s : states) apply(s);
}

}  // namespace quorin::app
