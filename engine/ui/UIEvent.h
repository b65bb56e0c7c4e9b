// A list of listeners that a widget invokes when something happens to it (a click, a new value).
//
//   button->onClick.AddListener([&] { ++clicks; });
//   slider->onValueChanged.AddListener([&](float v) { volume = v; });
//   int id = toggle->onValueChanged.AddListener(...); toggle->onValueChanged.RemoveListener(id);
//
// Main thread only. Listeners added or removed while the event runs take effect on the next
// Invoke; a listener removed during Invoke is not called afterwards.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quorin::engine::ui {

template <typename... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Adds a listener; returns an id for RemoveListener.
  int AddListener(Listener listener) {
    if (!listener) return 0;
    int id = ++nextId_;
    entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(listener), true}));
    return id;
  }
  // Removes one listener by the id AddListener returned; false when unknown.
  bool RemoveListener(int id) {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i]->id == id) {
        entries_[i]->live = false;
        entries_.erase(entries_.begin() + static_cast<long>(i));
        return true;
      }
    return false;
  }
  // Removes every listener.
  void RemoveAllListeners() {
    for (auto& e : entries_) e->live = false;
    entries_.clear();
  }
  int ListenerCount() const { return static_cast<int>(entries_.size()); }
  // Calls every listener in the order they were added.
  void Invoke(Args... args) const {
    auto snapshot = entries_;
    for (auto& e : snapshot)
      if (e->live) e->fn(args...);
  }

 private:
  struct Entry {
    int id;
    Listener fn;
    bool live;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  int nextId_ = 0;
};

}  // namespace quorin::engine::ui
