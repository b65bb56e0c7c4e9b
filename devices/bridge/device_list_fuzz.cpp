// libFuzzer target: the remembered-device file "device.dog" as the hub restores it. A file it
// cannot read must leave every slot empty; whatever it restores stays inside the slots.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    quorin::engine::Log::SetEcho(false);
    auto d = std::filesystem::temp_directory_path() / ("quorin-device-list-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d.string();
  }();
  quorin::BLEBridge::hooks = quorin::BLEBridgeHooks{};
  quorin::BLEBridge::hooks.dataDir = dir;
  auto ints = std::make_shared<std::map<std::string, int>>();
  quorin::BLEBridge::hooks.store.getInt = [ints](const std::string& k, int d) { return ints->count(k) ? (*ints)[k] : d; };
  quorin::BLEBridge::hooks.store.setInt = [ints](const std::string& k, int v) { (*ints)[k] = v; };
  quorin::BLEBridge::hooks.store.getString = [](const std::string&, const std::string& d) { return d; };
  quorin::BLEBridge::hooks.store.setString = [](const std::string&, const std::string&) {};
  {
    std::ofstream out(std::filesystem::path(dir) / "device.dog", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  quorin::BLEBridge hub;
  hub.RestoreLastConnectedDevice();
  for (auto& d : hub.bleDevs)
    if (d && d->connectStatus != 4) std::abort();
  return 0;
}
