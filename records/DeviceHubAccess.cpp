/*
 * Bridges the ride record and the BLE hub: device state is read from BLEBridge::manager on
 * request, and device events flow back through BLEBridge::hooks into an encoder. The manager is
 * checked on each call, so a missing hub gives 0, an empty list or no entries. The hooks are
 * static and can be set without a manager.
 */
#include "records/DeviceHubAccess.h"

#include "devices/bridge/BLEBridge.h"
#include "devices/bridge/DeviceUtils.h"
#include "records/QuorinSTEncoder.h"

namespace quorin::DeviceHubAccess {

int ConnectModeValue() { return BLEBridge::manager ? static_cast<int>(BLEBridge::manager->connectMode()) : 0; }

void DumpDevices(QuorinSTEncoder& encoder) {
  if (!BLEBridge::manager) return;
  BLEBridge::manager->DumpDevices([&](const DeviceEventEntry& e) { encoder.WriteDevice(e); });
}

int DefaultPowerDevice() { return BLEBridge::manager ? BLEBridge::manager->defaultPowerDevice : 0; }

nlohmann::ordered_json BleInfo(bool withVersions) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  if (!BLEBridge::manager) return list;
  auto& devs = BLEBridge::manager->bleDevs;
  for (size_t slot = 0; slot < devs.size(); ++slot) {
    const DeviceStatus* d = devs[slot].get();
    // Empty slots are skipped, so a list index is not a slot number: with slots 0 and 2 occupied,
    // slot 2 becomes element 1.
    if (!d) continue;
    nlohmann::ordered_json o;
    o["type"] = DeviceUtils::GetUploadDeviceType(static_cast<BLEType>(slot));
    o["manufacturerID"] = d->DeducedManu();
    o["modelNo"] = d->ModelId();
    o["SN"] = d->SerialNumberString();
    o["name"] = d->Name;
    o["deviceNum"] = d->DeviceNum;
    o["transmissionType"] = d->TransmissionType;
    o["manufacturer_name_string"] = d->ManufacturerNameString();
    o["model_number_string"] = d->ModelNumberString();
    o["C_Info"] = d->GetSupportBits();
    if (withVersions) {
      o["hdVersion"] = d->hdVersion;
      // An unknown version is written as null, which keeps the key present.
      o["softVersion"] = d->hasSoftVersion ? nlohmann::ordered_json(d->softVersion) : nlohmann::ordered_json(nullptr);
    }
    o["uuid"] = d->UUID;
    o["protocal"] = "ble";
    list.push_back(std::move(o));
  }
  return list;
}

void HookRecord(std::function<bool()> isRecording, std::function<QuorinSTEncoder*()> encoder) {
  BLEBridge::hooks.isRecording = std::move(isRecording);
  // Checked before wrapping: a lambda around an empty function would look set and throw when
  // called.
  if (!encoder) {
    BLEBridge::hooks.recordWriter = nullptr;
    return;
  }
  BLEBridge::hooks.recordWriter = [encoder = std::move(encoder)](const DeviceEventEntry& e) {
    // The encoder is looked up per entry, and entries are dropped while it is null.
    if (auto* enc = encoder()) enc->WriteDevice(e);
  };
}

}  // namespace quorin::DeviceHubAccess
