/*
 * Bridges the discovery plug-in and the network trainer table. Start and stop calls go out through
 * the plug-in object; each callback text comes back, is parsed and checked, and is handed to
 * WahooNetManager if valid.
 */
#include "devices/network/MDNSManager.h"

#include <charconv>

#include "devices/bridge/BLEBriefInfo.h"
#include "devices/network/WahooNetManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace quorin {

MDNSManager* MDNSManager::Instance = nullptr;

std::optional<MDNSData> MDNSData::Parse(const std::string& text) {
  auto parts = SplitFields(text, ';');
  if (parts.size() < 5) {
    engine::Log::Error("Invalid mDNS data: ", text);
    return std::nullopt;
  }
  int port = 0;
  const std::string& p = parts[2];
  auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), port);
  // The whole part must be digits that fit an int: "36866x" stops early, an empty part fails to
  // parse, and 0 or 70000 falls outside the port range.
  if (ec != std::errc() || end != p.data() + p.size() || port < 1 || port > 65535) {
    engine::Log::Error("Invalid mDNS data: ", text);
    return std::nullopt;
  }
  MDNSData d;
  d.Name = parts[0];
  d.Address = parts[1];
  d.Prot = port;
  d.Uuids = parts[3];
  d.SN = parts[4];
  return d;
}

nlohmann::ordered_json MDNSData::ToJson() const {
  nlohmann::ordered_json j;
  j["Address"] = Address;
  j["Name"] = Name;
  j["Prot"] = Prot;
  j["Uuids"] = Uuids;
  j["SN"] = SN;
  return j;
}

MDNSManager* MDNSManager::Ensure() {
  if (Instance) return Instance;
  auto go = engine::GameObject::Create(kObjectName);
  go->DontDestroyOnLoad();
  return go->AddComponent<MDNSManager>();
}

void MDNSManager::Awake() {
  // Only the first component gets a plug-in object; on a later one, starting and stopping
  // discovery do nothing.
  if (!Instance) {
    plugin_ = std::make_unique<engine::PluginObject>(kPluginClass);
    Instance = this;
  }
  On("OnMDNSDataReceived", [this](const std::string& t) { OnMDNSDataReceived(t); });
}

void MDNSManager::OnDestroy() {
  // Destroying a later duplicate must not clear the pointer to the working instance.
  if (Instance == this) Instance = nullptr;
}

void MDNSManager::StartDiscovery() {
  if (plugin_) plugin_->Call("startDiscovery");
}

void MDNSManager::StopDiscovery() {
  if (plugin_) plugin_->Call("stopDiscovery");
}

void MDNSManager::OnMDNSDataReceived(const std::string& text) {
  engine::Log::Info("MDNS Data Received: ", text);
  auto data = MDNSData::Parse(text);
  if (!data) return;
  engine::Log::Info("MDNS Data JSON: ", data->ToJson().dump());
  WahooNetManager::Instance().OnScanedDevice(*data);
}

}  // namespace quorin
