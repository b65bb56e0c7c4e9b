// Which network-discovery plug-in the app rides with: the setting "mdns_backend" ("avahi": the
// system's avahi-daemon, "sim": the simulated plug-in, "auto": Avahi when the bus has a running
// org.freedesktop.Avahi, else the simulation), "mdns_bus_address" (the D-Bus bus to find
// avahi-daemon on; "" the system bus, a private bus in tests) and "mdns_service_type" (the
// service type network trainers announce).
//
//   if (MDNSBackend::Choose(/*scripted=*/true) == MDNSBackend::Kind::Avahi) MDNSBackend::InstallAvahi();
//
// Main thread.
#pragma once

#include <string>

namespace quorin::engine::mdns {

class MDNSBackend {
 public:
  enum class Kind { Sim, Avahi };
  static constexpr const char* kSetting = "mdns_backend";
  static constexpr const char* kBusSetting = "mdns_bus_address";
  static constexpr const char* kTypeSetting = "mdns_service_type";

  // The back-end the setting asks for. Scripted runs and tests keep the simulation unless the
  // setting was given; "auto" asks the bus (at most 2 s). `why` (optional) says how.
  static Kind Choose(bool scripted, std::string* why = nullptr);
  // Installs the Avahi plug-in on the configured bus for the configured service type.
  static void InstallAvahi();
};

}  // namespace quorin::engine::mdns
