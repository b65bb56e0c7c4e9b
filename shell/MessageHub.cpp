/*
 * Removes subscriptions by id and hands each message to the subscribers of its exact type, one
 * after another.
 */
#include "shell/MessageHub.h"

#include <algorithm>
#include <exception>

#include "engine/Log.h"
#include "engine/MainLoop.h"

namespace quorin {

void MessageHub::Unsubscribe(const SubscriptionToken& token) {
  if (!token) return;
  // The token holds no type, so every list is searched for its id.
  for (auto& [type, list] : subscribers_)
    std::erase_if(list, [&](const Entry& e) { return e.id == token.Id(); });
}

void MessageHub::Deliver(std::type_index type, const HubMessage& message) {
  auto it = subscribers_.find(type);
  if (it == subscribers_.end()) return;
  // A copy: subscribers may subscribe or unsubscribe while the message is delivered.
  auto list = it->second;
  for (auto& e : list) {
    auto& live = subscribers_[type];
    // A subscriber removed by an earlier one during this delivery is passed over; one added
    // meanwhile is not in the copy and waits for the next message.
    if (std::none_of(live.begin(), live.end(), [&](const Entry& x) { return x.id == e.id; })) continue;
    try {
      e.deliver(message);
    } catch (const std::exception& ex) {
      engine::Log::Error("[Hub] a subscriber of ", type.name(), " threw: ", ex.what());
    }
  }
}

void MessageHub::PostToMain(std::function<void()> fn) { engine::MainLoop::Post(std::move(fn)); }

}  // namespace quorin
