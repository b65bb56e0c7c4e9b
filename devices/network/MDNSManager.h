// MDNSManager: the scene component that drives the network-discovery plug-in
// ("com.quorin.mdnsmodule.MDNSManager": "startDiscovery", "stopDiscovery") and receives its
// callback "OnMDNSDataReceived" with one discovered service as "name;address;port;services;serial".
//
//   auto* mdns = MDNSManager::Ensure();   // the first one created becomes the instance
//   mdns->StartDiscovery();               // results go to WahooNetManager::OnScanedDevice
//
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/plugins/NativePlugin.h"

namespace quorin {

// One discovery result.
struct MDNSData {
  std::string Address;
  std::string Name;
  int Prot = 0;
  std::string Uuids;  // comma-separated service identifiers
  std::string SN;
  // The result read from a callback text; nullopt (logged) with fewer than five parts or a port
  // that is not a number in 1..65535.
  static std::optional<MDNSData> Parse(const std::string& text);
  nlohmann::ordered_json ToJson() const;
};

class MDNSManager : public engine::MessageReceiver {
 public:
  static constexpr const char* kPluginClass = "com.quorin.mdnsmodule.MDNSManager";
  static constexpr const char* kObjectName = "MDNSManager";
  static MDNSManager* Instance;

  // The instance, creating its (persistent) scene object when there is none.
  static MDNSManager* Ensure();

  void Awake() override;
  void OnDestroy() override;
  void StartDiscovery();
  void StopDiscovery();
  void OnMDNSDataReceived(const std::string& text);

 private:
  std::unique_ptr<engine::PluginObject> plugin_;
};

}  // namespace quorin
