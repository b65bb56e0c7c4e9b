// libFuzzer target: discovery messages ("entry;entry", fields split at commas) as the hub
// reads them, and the search listing built from them.
#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (quorin::engine::Log::SetEcho(false), true);
  (void)quiet;
  quorin::BLEBridge hub;
  std::string text(reinterpret_cast<const char*>(data), size);
  hub.OnBleDiscover(text);
  for (auto& [uuid, info] : hub.bleDeviceDict)
    if (info.uuid != uuid || info.manuId == 65535) std::abort();
  for (int t = -1; t <= quorin::kBLETypeCount; ++t) hub.ListSearchable(t);
  return 0;
}
