/*
 * Serves a scripted battery level from one static State, which the static functions set and read
 * and the plug-in object reports. Install resets that state, so a level has to be set after it.
 */
#include "engine/plugins/devicestatus/SimDeviceStatus.h"

#include <cstdio>

#include "engine/Log.h"
#include "engine/plugins/NativePlugin.h"

namespace quorin::engine::sim {
namespace {

struct State {
  float level = 1;
  int reads = 0;
};

State& S() {
  static State s;
  return s;
}

class DeviceStatusPlugin : public NativePlugin {
 public:
  std::string Invoke(const std::string& name, const PluginArgs&) override {
    if (name != "batteryLevel") {
      Log::Warning("[DeviceStatus] unknown method ", name);
      return "";
    }
    ++S().reads;
    char buf[32];
    // Three decimals are always written: 0.42 is reported as "0.420" and -1 as "-1.000".
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(S().level));
    return buf;
  }
};

}  // namespace

void SimDeviceStatus::Install() {
  S() = State{};
  PluginRegistry::Register(kClassName, [](const PluginArgs&) { return std::make_unique<DeviceStatusPlugin>(); });
}

void SimDeviceStatus::Uninstall() { PluginRegistry::Unregister(kClassName); }

void SimDeviceStatus::SetBatteryLevel(float level) { S().level = level; }

int SimDeviceStatus::Reads() { return S().reads; }

}  // namespace quorin::engine::sim
