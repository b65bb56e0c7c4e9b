// The message hub: typed messages that carry their sender, delivered to every subscriber of
// the message's type, on the main thread.
//
//   struct ErgMessage : HubMessage { bool on = false; };
//   auto token = hub.Subscribe<ErgMessage>([](const ErgMessage& m) { ... });
//   hub.Publish(ErgMessage{{this}, true});
//   hub.Unsubscribe(token);
//
// Subscribe, Unsubscribe and Publish belong to the main thread; PublishAsync may be called from
// any thread and delivers at the next frame.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

namespace quorin {

// Base of every hub message: who sent it (may be null).
struct HubMessage {
  const void* sender = nullptr;
};

// Unsubscribes on Dispose or destruction when owned; copies share one subscription id.
class SubscriptionToken {
 public:
  SubscriptionToken() = default;
  explicit SubscriptionToken(uint64_t id) : id_(id) {}
  uint64_t Id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }

 private:
  uint64_t id_ = 0;
};

class MessageHub {
 public:
  // Delivers every published T to `action` until unsubscribed.
  template <typename T>
  SubscriptionToken Subscribe(std::function<void(const T&)> action) {
    static_assert(std::is_base_of_v<HubMessage, T>, "hub messages derive from HubMessage");
    uint64_t id = nextId_++;
    subscribers_[std::type_index(typeid(T))].push_back(
        Entry{id, [action = std::move(action)](const HubMessage& m) { action(static_cast<const T&>(m)); }});
    return SubscriptionToken(id);
  }
  // Ends the subscription; unknown or empty tokens are ignored.
  void Unsubscribe(const SubscriptionToken& token);
  // Delivers `message` to the subscribers of T now, in subscription order. A subscriber that
  // throws is logged; the others still get the message.
  template <typename T>
  void Publish(const T& message) {
    Deliver(std::type_index(typeid(T)), message);
  }
  // Posts the delivery to the main thread (any thread may call it).
  template <typename T>
  void PublishAsync(T message) {
    PostToMain([this, m = std::move(message)] { Publish(m); });
  }
  // Number of live subscriptions for T.
  template <typename T>
  size_t SubscriberCount() const {
    auto it = subscribers_.find(std::type_index(typeid(T)));
    return it == subscribers_.end() ? 0 : it->second.size();
  }

 private:
  struct Entry {
    uint64_t id;
    std::function<void(const HubMessage&)> deliver;
  };
  void Deliver(std::type_index type, const HubMessage& message);
  static void PostToMain(std::function<void()> fn);
  std::map<std::type_index, std::vector<Entry>> subscribers_;
  uint64_t nextId_ = 1;
};

}  // namespace quorin
