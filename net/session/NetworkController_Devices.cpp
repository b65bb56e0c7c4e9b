// The session's services for the device layer: server fetches, log-server events and posts.
#include "net/http/BehaviorLogManager.h"
#include "net/http/Telemetry.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"

namespace quorin {

void NetworkController::FetchForDevices(const std::string& path,
                                        std::function<void(bool ok, const nlohmann::json& data)> done) {
  // The device profiles are public: asked for at start-up, before any sign-in, without a token.
  SmartHTTP::GET(
      HttpReqUrl() + path, "",
      [done](const nlohmann::json& data) {
        if (done) done(true, data);
      },
      [done](int64_t) {
        if (done) done(false, nlohmann::json());
      });
}

void NetworkController::SendDeviceEvent(const std::string& category, const std::string& name, const std::string& body) {
  Telemetry::SendEventToDataCollection(category, name, body);
  // A device connection is also told to the API, with the same device information.
  if (category == "device" && name == "connect") Telemetry::SendDeviceConnectToActivity(category, name, body);
}

bool NetworkController::PostDeviceLog(const std::string& path, const std::string& body) {
  auto* gc = GameController::manager;
  if (!gc || !gc->privacyAgreed) return false;
  BehaviorLogManager::instance().PostLog(path, body);
  return true;
}

std::string NetworkController::SignedInUserIdText() {
  auto* gc = GameController::manager;
  return gc && gc->logined ? std::to_string(gc->userInfo.id) : "";
}

}  // namespace quorin
