// The bus side that the fakes of system services share (BlueZ, Avahi, the desktop portal): a
// connection of its own on a bus thread that owns the service's well-known name, the fake's
// objects exported there, and calls that read the fake's state on that thread.
//
//   testing::BusFake bus(address);
//   bus.Start("org.freedesktop.Avahi", [&] { ExportServer(); }, &why);
//   int n = bus.On([&] { return browsers_; });      // read on the bus thread
//   bus.Stop([&] { objects_.clear(); });            // the objects go on the bus thread
//
// Any thread but the bus thread itself.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/plugins/bluez/BusThread.h"

namespace quorin::testing {

class BusFake {
 public:
  // `tick` (optional) runs on the bus thread every `tickMs` once the bus is open.
  explicit BusFake(std::string address, std::function<void()> tick = {}, int tickMs = 100)
      : address_(std::move(address)), tick_(std::move(tick)), tickMs_(tickMs) {}
  // Opens the bus, owns `name` and runs `exportObjects` on the bus thread; false with the reason.
  bool Start(const std::string& name, const std::function<void()>& exportObjects, std::string* error);
  // Runs `drop` on the bus thread (the fake's objects go there), then closes the bus. Once.
  void Stop(const std::function<void()>& drop);
  // Runs `f` on the bus thread and answers what it returned.
  template <typename F>
  auto On(F f) const -> decltype(f()) {
    decltype(f()) result{};
    bus_->Call([&] { result = f(); });
    return result;
  }
  engine::bluez::BusThread& Thread() { return *bus_; }

 private:
  std::string address_;
  std::function<void()> tick_;
  int tickMs_;
  std::unique_ptr<engine::bluez::BusThread> bus_;
};

}  // namespace quorin::testing
