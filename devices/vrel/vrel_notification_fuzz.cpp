// libFuzzer target: page-protocol notifications (raw bytes after the uuid) reaching the session
// of a smart-shifting device with a pending request and scene lists from the server.
#include "devices/bridge/DeviceStatus.h"
#include "devices/parsers/HexUtil.h"
#include "devices/vrel/VrelManager.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (quorin::engine::Log::SetEcho(false), true);
  (void)quiet;
  static auto dev = [] {
    auto d = std::make_shared<quorin::DeviceStatus>();
    d->UUID = "F";
    d->vrel = true;
    return d;
  }();
  quorin::VrelManager::hooks = quorin::VrelHooks{};
  quorin::VrelManager::hooks.findDevice = [](const std::string& u) { return u == "F" ? dev : nullptr; };
  quorin::VrelManager::ResetSessions();
  auto& s = quorin::VrelManager::Session(dev);
  s.zoloStatus.serverSceneList = {quorin::ServerSceneInfo{1, "a", {quorin::KeyInfo{0, 1, "", 0, 0, 128, {{1, 0}}}}}};
  s.SendDeviceCC05("F", quorin::VrelManager::SetMessageForQueryError());
  std::vector<uint8_t> bytes(data, data + size);
  s.ReceiveMessage("F," + quorin::HexUtil::ToUpperHex(bytes));
  s.ReceiveMessage(std::string(reinterpret_cast<const char*>(data), size));
  bool ok = false;
  quorin::ZOLOStatus::ParseServerSceneList(
      nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false), &ok);
  return 0;
}
