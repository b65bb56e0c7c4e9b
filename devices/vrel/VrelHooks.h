// VrelHooks: what the page-protocol session and the smart-shifting state need from the hub,
// the root object and the servers. Defaults reach the device hub (BLEBridge::manager) and the
// root object (GameController::manager); tests and the app's wiring replace members.
//
//   VrelManager::hooks.fetchScenes = [&](const std::string& path, auto done) { ... };
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorin {

class DeviceStatus;
class MessageHub;

struct VrelHooks {
  // The device record of a uuid, or nullptr.
  std::function<std::shared_ptr<DeviceStatus>(const std::string& uuid)> findDevice;
  // Writes the request bytes to the device's CC05 characteristic.
  std::function<void(const std::string& uuid, const std::vector<uint8_t>& bytes)> write;
  std::function<bool()> bridgeAlive;
  std::function<MessageHub*()> hub;
  std::function<void(const std::string& text)> toast;  // full-screen toast
  std::function<int()> ftp;                            // the signed-in rider's FTP (W)
  std::function<std::optional<float>()> roadIntension;  // none: no settings record
  std::function<void(int32_t value)> setRoadTurnOn;     // settings record's road-turn switch
  std::function<bool()> signedIn;
  // GET of an API path (the net layer adds base address and token); calls back with the
  // reply code and the envelope's data.
  std::function<void(const std::string& path, std::function<void(int code, const nlohmann::json& data)>)>
      fetchScenes;
  // The rider agreed to send device data to the log server.
  std::function<bool()> logConsent;
  // Posts a data-collection body to a log path.
  std::function<void(const std::string& path, const std::string& body)> postLog;
  std::function<int64_t()> serverTimeMs;
  // Telemetry of a mapped button use (button index, app function id); VrelManager::Install
  // sends it as the log server's "ZOLO/Exchange" event.
  std::function<void(int key, int function)> sendExchange;

  // Local UTC milliseconds; default NetManager::GetTime (the main loop's clock when unset).
  std::function<int64_t()> localTimeMs;

  // Hub, root object and settings defaults.
  static VrelHooks Defaults();
};

}  // namespace quorin
