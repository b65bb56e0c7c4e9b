#include "app/RideCrowd.h"

#include <algorithm>
#include <chrono>

#include "engine/MainLoop.h"
#include "net/realtime/EnetClientThread.h"

#include "ride/routes/CatmullRomSpline.h"
#include "ride/routes/RouteNet.h"

namespace quorin::app {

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
