// libFuzzer target: plug-in callback texts ("uuid,hex") for every notification method, on a
// hub whose slots hold a trainer, a power meter and a rower.
#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"

// Each input drives a new hub: the first byte picks the notification method, the rest is the
// callback text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (quorin::engine::Log::SetEcho(false), true);
  (void)quiet;
  static const char* kMethods[] = {"OnPower", "OnCsc", "OnHeart", "OnFec", "OnFTMSIndoorBike", "OnFTMSRower",
                                   "OnFTMSControl", "OnRowResistanceLevelData", "OnC2Rower31", "OnC2Rower32",
                                   "OnC2Rower36", "OnFFF1Data", "OnIrakeDeviceData", "OnDualData", "OnBikeComputer",
                                   "OnDeviceLightInfo", "OnBattery", "OnDeviceInfoSn", "OnDeviceInfoManu",
                                   "OnDeviceInfoMode", "OnDeviceReceiveCC05"};
  // The method choice below reads data[0], so an empty input has to leave here.
  if (size < 1) return 0;
  // The hooks are static and outlive the hub; resetting them keeps one input from influencing the
  // next.
  quorin::BLEBridge::hooks = quorin::BLEBridgeHooks{};
  quorin::BLEBridge hub;
  const char* names[] = {"A", "B", "mok rower"};
  for (int i = 0; i < 3; ++i) {
    auto d = std::make_shared<quorin::DeviceStatus>();
    d->Name = names[i];
    d->UUID = names[i];
    d->connectStatus = 1;
    // The third device goes to slot 6, the rower's, instead of slot 2.
    hub.bleDevs[i == 2 ? 6 : i] = d;
  }
  // With 21 names, byte 22 selects index 1, "OnCsc". Reordering the names changes what saved
  // inputs exercise.
  const char* method = kMethods[data[0] % (sizeof kMethods / sizeof *kMethods)];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  hub.OnNotification(method, text);
  hub.OnDeviceConnectionStatusFail(text);
  hub.OnDeviceConnectionStatusStart(text);
  return 0;
}
