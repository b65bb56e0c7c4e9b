// The crowd of the scripted ride: the local real-time server's scripted riders placed on the
// fixture world, the wait on the rider's link, and the states the link receives while a second
// is ridden, held until the next second starts so that the ride is the same ride whatever the
// sockets' timing.
//
//   auto plan = FixtureCrowdPlan(world, 2000, riderId, RideClock::Now());
//   services.Realtime().SetCrowd(std::make_shared<testing::LocalCrowd>(plan));
//   held.Add(state);                         // from the link's dispatcher
//   held.ApplyTo([&](auto& s) { bm->RespondAction(s); });   // at the start of each second
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "net/proto/RidingState.pb.h"
#include "testing/realtime/LocalCrowd.h"

namespace quorin {
class RouteNet;
namespace quorinnet {
class EnetClientThread;
}
}  // namespace quorin

namespace quorin::app {

// `count` riders on the fixture world's loop (road 1 and its link, road 2), half of them riding
// it forward and half backward, answering the states of rider `listener`, at their start points
// at server time `originMs`.
testing::LocalCrowd::Plan FixtureCrowdPlan(RouteNet& net, int count, uint32_t listener, int64_t originMs);

// Waits with virtual time standing still until `done`: sleeps on `link` (each batch its worker
// hands over wakes the wait) and runs what was posted, never a frame. False when `wallSeconds`
// pass first.
bool WaitOnLink(quorinnet::EnetClientThread& link, const std::function<bool()>& done, double wallSeconds);

// Received states waiting for the next second of the ride.
class HeldStates {
 public:
  void Add(const proto::MsgRidingState& s) { held_.push_back(s); }
  size_t Size() const { return held_.size(); }
  // Hands every held state to `apply`, in the order of rider ids (a rider's own states in the
  // order received), and empties the hold.
  void ApplyTo(const std::function<void(const proto::MsgRidingState&)>& apply);

 private:
  std::vector<proto::MsgRidingState> held_;
};

}  // namespace quorin::app
