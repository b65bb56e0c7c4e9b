// A private D-Bus message bus (dbus-daemon) for one test: listens on a socket in its own
// temporary folder, lets every client own names and talk to every other, and is stopped with
// the object. The fakes of system services (BlueZ, Avahi) own their names on it and the code
// under test is pointed at its address.
//
//   testing::PrivateBus bus;
//   std::string why;
//   if (!bus.Start(&why)) GTEST_SKIP() << why;
//   engine::AppConfig::Set("bluetooth_bus_address", bus.Address());
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "testing/ReportingChild.h"

namespace quorin::testing {

class PrivateBus {
 public:
  PrivateBus() = default;
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;
  // Stops the bus, waits for it and removes its folder.
  ~PrivateBus();
  // Starts dbus-daemon (once: a running bus stays); false with the reason when it is not
  // installed or gives no address in 10 s.
  bool Start(std::string* error);
  // The bus address ("unix:path=…,guid=…"), empty before Start.
  const std::string& Address() const { return address_; }

 private:
  std::unique_ptr<ReportingChild> child_;
  std::string dir_, address_;
};

}  // namespace quorin::testing
