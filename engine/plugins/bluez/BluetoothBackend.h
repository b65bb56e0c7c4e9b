// Which Bluetooth plug-in the app rides with: the setting "bluetooth_backend" ("bluez": the
// system's bluetoothd, "sim": the simulated devices, "auto": BlueZ when the bus has org.bluez
// with an adapter, else the simulation) and "bluetooth_bus_address" (the D-Bus bus to find
// bluetoothd on; "" the system bus, a private bus in tests).
//
//   if (BluetoothBackend::Choose(/*scripted=*/true) == BluetoothBackend::Kind::Bluez)
//     BluetoothBackend::InstallBluez();
//   else
//     engine::sim::SimBluetooth::Install(script);
//
// Main thread.
#pragma once

#include <string>

namespace quorin::engine::bluez {

class BluetoothBackend {
 public:
  enum class Kind { Sim, Bluez };
  static constexpr const char* kSetting = "bluetooth_backend";
  static constexpr const char* kBusSetting = "bluetooth_bus_address";

  // The back-end the setting asks for. Scripted runs and tests keep the simulation unless the
  // setting was given (command line, environment); "auto" asks the bus (at most 2 s). `why`
  // (optional) says how the choice was made.
  static Kind Choose(bool scripted, std::string* why = nullptr);
  // Installs the BlueZ plug-in on the configured bus.
  static void InstallBluez();
};

}  // namespace quorin::engine::bluez
