// The simulated device-status plug-in: the phone's battery as the platform reports it (0..1,
// or -1 when the platform cannot tell). A test or the runner sets the level; the plug-in
// answers the method "batteryLevel" with it as text.
//
//   engine::sim::SimDeviceStatus::Install();
//   engine::sim::SimDeviceStatus::SetBatteryLevel(0.42f);
//   engine::PluginObject status(engine::sim::SimDeviceStatus::kClassName);
//   status.CallString("batteryLevel");   // "0.42"
//
// Main thread only.
#pragma once

namespace quorin::engine::sim {

class SimDeviceStatus {
 public:
  static constexpr const char* kClassName = "quorin.platform.DeviceStatus";
  // Registers the plug-in class with a full battery.
  static void Install();
  static void Uninstall();
  // The level the next "batteryLevel" call reports.
  static void SetBatteryLevel(float level);
  // How many times the level was asked for since Install.
  static int Reads();
};

}  // namespace quorin::engine::sim
