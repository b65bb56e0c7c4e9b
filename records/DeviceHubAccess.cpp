#include "records/DeviceHubAccess.h"

#include "devices/bridge/BLEBridge.h"
#include "records/QuorinSTEncoder.h"

namespace quorin::DeviceHubAccess {

int ConnectModeValue() { return BLEBridge::manager ? static_cast<int>(BLEBridge::manager->connectMode()) : 0; }

void DumpDevices(QuorinSTEncoder& encoder) {
  if (!BLEBridge::manager) return;
  BLEBridge::manager->DumpDevices([&](const DeviceEventEntry& e) { encoder.WriteDevice(e); });
}

void HookRecord(std::function<bool()> isRecording, std::function<QuorinSTEncoder*()> encoder) {
  BLEBridge::hooks.isRecording = std::move(isRecording);
  if (!encoder) {
    BLEBridge::hooks.recordWriter = nullptr;
    return;
  }
  BLEBridge::hooks.recordWriter = [encoder = std::move(encoder)](const DeviceEventEntry& e) {
    if (auto* enc = encoder()) enc->WriteDevice(e);
  };
}

}  // namespace quorin::DeviceHubAccess
