// The crowd of the scripted ride: the local real-time server's scripted riders placed on the
// fixture world, the wait on the rider's link, and the states the link receives while a second
// is ridden, held until the next second starts so that the ride is the same ride whatever the
// sockets' timing.
//
//   auto plan = FixtureCrowdPlan(world, 2000, riderId, RideClock::Now());
//   services.Realtime().SetCrowd(std::make_shared<testing::LocalCrowd>(plan));
//   HeldStates held(MessageDispatcher::Instance(), {peerId});
//   held.Cover(); held.Hold(true);   // while a second is ridden
//   held.Hold(false); held.Release();   // when the next one starts
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "net/realtime/MessageDispatcher.h"
#include "local/servers/realtime/LocalCrowd.h"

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

// Waits with virtual time standing still until `done`: does the rounds of the links and local
// servers while their threads are not in one (SettleChecks::Help), else sleeps on `link` (each
// batch its worker hands over wakes the wait), and runs what was posted, never a frame. False
// when `wallSeconds` pass first.
bool WaitOnLink(quorinnet::EnetClientThread& link, const std::function<bool()>& done, double wallSeconds);

// The scripted riders' states that reach the ride while a second is ridden, held and handed on
// when the next second starts, so that they reach the ride at the same moment whatever the
// sockets' timing. While it lives it stands in front of the dispatcher's rider-state handler.
class HeldStates {
 public:
  HeldStates(quorinnet::MessageDispatcher& dispatcher, std::set<uint32_t> riders);
  // Stands aside (when still in front of the handler); states still held are dropped.
  ~HeldStates();
  HeldStates(const HeldStates&) = delete;
  HeldStates& operator=(const HeldStates&) = delete;

  // Stands in front of the rider-state handler, again when a new one was registered since.
  // False when there is no handler.
  bool Cover();
  // While on, the riders' states are held instead of handed on; other riders' states and other
  // messages pass as they come.
  void Hold(bool on);
  size_t Size() const;
  // Hands every held state on to the handler, in the order received, and empties the hold.
  void Release();

 private:
  struct State;
  quorinnet::MessageDispatcher& dispatcher_;
  std::shared_ptr<State> state_;
};

}  // namespace quorin::app
