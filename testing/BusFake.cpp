/*
 * Opens a bus thread, claims the service's name and exports the fake's objects there, then drops
 * those objects on that same thread before the bus goes.
 */
#include "testing/BusFake.h"

#include <sdbus-c++/sdbus-c++.h>

namespace quorin::testing {

bool BusFake::Start(const std::string& name, const std::function<void()>& exportObjects, std::string* error) {
  bus_ = std::make_unique<engine::bluez::BusThread>(address_, tick_, tickMs_);
  bool ok = false;
  bool ran = bus_->Call([&] {
    auto* c = bus_->Connection();
    if (!c) {
      *error = "no bus: " + bus_->OpenError();
      return;
    }
    try {
      // The name is claimed before any object is exported; an sdbus error in either becomes the
      // reason.
      c->requestName(name);
      exportObjects();
      ok = true;
    } catch (const sdbus::Error& e) {
      *error = e.getName() + ": " + e.getMessage();
    }
  });
  if (!ran) *error = "the fake's bus thread did not answer";
  return ran && ok;
}

void BusFake::Stop(const std::function<void()>& drop) {
  if (!bus_) return;
  bus_->Call(drop);
  bus_.reset();
}

}  // namespace quorin::testing
