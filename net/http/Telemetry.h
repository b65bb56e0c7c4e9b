// The app's telemetry calls: data-collection events and button clicks to the log server, the
// smart-shifting exchange log, and the device-connection notice to the API. Page, event and
// button names are escaped into the path ("/" in an event name stays a path separator).
//
//   Telemetry::SendEventToDataCollection("device", "connect", bean.ToString());
//   Telemetry::SendButtonClickEventWithTime("OB", "ShowAllUI");
//
// A missing or empty body is sent as "-". Results are ignored except PostLog's. The session
// object forwards its telemetry methods here. Main thread only.
#pragma once

#include <string>

#include "engine/Task.h"

namespace quorin {

class Telemetry {
 public:
  // "/quorin/event/" + page + "/" + content, escaped.
  static std::string EventPath(const std::string& pageName, const std::string& eventContent);
  // "/quorin/btn-click/" + page + "/" + button, escaped.
  static std::string ButtonClickPath(const std::string& pageName, const std::string& btnName);

  // POSTs an event (body "-" when empty) to the log server.
  static void SendEventToDataCollection(const std::string& pageName, const std::string& eventContent,
                                        const std::string& bytes = "");
  // POSTs a button click (body "-" when empty) to the log server.
  static void SendButtonClickEvent(const std::string& pageName, const std::string& btnName,
                                   const std::string& bytes = "");
  // A click with the body {"time": local UTC ms}.
  static void SendButtonClickEventWithTime(const std::string& pageName, const std::string& btnName);
  // A click with {"id": ride content id, "type": game type, and key: value when key is not empty}.
  static void SentRidingSettingClickMsg(const std::string& pageName, const std::string& btnName,
                                        const std::string& key, const std::string& value);
  // The id of what the rider is riding (the content id of the riding-setting click); "" when
  // none.
  static std::string GetShareBehaviorId();
  // Logs a smart-shifting button mapped to the exchange function ({"key", "function"}); the
  // outcome is only logged.
  static void SendZOLOExchangeMsg(int key, int function);
  // POSTs the bytes to "/quorin/event/ZOLO/Exchange"; true exactly when no error occurred and
  // the reply's envelope code is 200.
  static engine::Task<bool> PostLog(std::string bytes);
  // POSTs a device-connection notice (body "-" when empty) with the rider's token to the API at
  // "/api/v2/match/" + page + "/" + content; reply and failure ignored.
  static void SendDeviceConnectToActivity(const std::string& pageName, const std::string& eventContent,
                                          const std::string& bytes = "");
  // The sign-in attempt event: with privacy consent, POSTs {"login_name": name} to
  // "/quorin/event/login/"; before consent nothing is sent. The name never goes into a path.
  static void SendLoginAttempt(const std::string& loginName);
};

}  // namespace quorin
