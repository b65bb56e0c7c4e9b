// What the record session needs of the device hub, in plain types: the shell's and the device
// layer's headers both define ConnectMode, so only this file's .cpp includes the hub.
//
//   int mode = DeviceHubAccess::ConnectModeValue();   // 0 bicycle, 1 spinning bike, 2 rower
//   DeviceHubAccess::DumpDevices(encoder);
//
// Main thread only.
#pragma once

#include <functional>

#include <nlohmann/json.hpp>

namespace quorin {

class QuorinSTEncoder;

namespace DeviceHubAccess {

// The hub's connect mode as its number (0 when there is no hub).
int ConnectModeValue();
// Writes one device entry per occupied slot through `encoder` (nothing without a hub).
void DumpDevices(QuorinSTEncoder& encoder);
// The hub's default power source slot (0 when there is no hub).
int DefaultPowerDevice();
// One object per occupied slot, in slot order, as the ride summary and the free-ride result
// list the devices: "type", "manufacturerID", "modelNo", "SN", "name", "deviceNum",
// "transmissionType", "manufacturer_name_string", "model_number_string", "C_Info", then
// ("hdVersion", "softVersion" with `withVersions`), "uuid" and "protocal" ("ble").
nlohmann::ordered_json BleInfo(bool withVersions);
// Lets the hub write device entries while `isRecording` says so, through `encoder()`;
// empty functions unhook it.
void HookRecord(std::function<bool()> isRecording, std::function<QuorinSTEncoder*()> encoder);

}  // namespace DeviceHubAccess
}  // namespace quorin
