/*
 * Chooses between the BlueZ plug-in and the simulated devices, and installs the former on the
 * configured bus. Choose tests in a fixed order: a scripted run without an explicit setting, then
 * the forced values, then a probe of the bus. Each outcome is logged and copied to the caller's
 * text.
 */
#include "engine/plugins/bluez/BluetoothBackend.h"

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/plugins/bluez/BluezBluetooth.h"

namespace quorin::engine::bluez {
namespace {

const AppConfig::Setting& BackendSetting() {
  static const AppConfig::Setting s{BluetoothBackend::kSetting, "auto", 0,
                                    "Bluetooth plug-in: bluez, sim or auto (BlueZ when the bus has an adapter)"};
  return s;
}
const AppConfig::Setting& BusSetting() {
  static const AppConfig::Setting s{BluetoothBackend::kBusSetting, "", 0,
                                    "D-Bus address to find bluetoothd on (empty: the system bus)"};
  return s;
}

}  // namespace

BluetoothBackend::Kind BluetoothBackend::Choose(bool scripted, std::string* why) {
  auto say = [why](const std::string& s) {
    Log::Info("[Bluetooth] ", s);
    if (why) *why = s;
  };
  const std::string value = BackendSetting().Get();
  // Makes the bus setting exist on each path, also where the choice returns before its address is
  // read.
  BusSetting();
  if (scripted && !AppConfig::IsOverridden(kSetting)) {
    say("simulated devices (scripted run)");
    return Kind::Sim;
  }
  if (value == "sim") {
    say("simulated devices (setting)");
    return Kind::Sim;
  }
  if (value == "bluez") {
    say("BlueZ (setting)");
    return Kind::Bluez;
  }
  if (value != "auto") Log::Warning("[Bluetooth] unknown ", kSetting, " '", value, "', taken as auto");
  std::string reason;
  // The probe's reason ends up in the text, for example "simulated devices (no adapter)".
  if (BluezBluetooth::Available(BusSetting().Get(), 2, &reason)) {
    say("BlueZ (an adapter is on the bus)");
    return Kind::Bluez;
  }
  say("simulated devices (" + reason + ")");
  return Kind::Sim;
}

void BluetoothBackend::InstallBluez() {
  BluezOptions options;
  options.busAddress = BusSetting().Get();
  BluezBluetooth::Install(options);
}

}  // namespace quorin::engine::bluez
