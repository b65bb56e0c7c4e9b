#include "devices/bridge/DeviceLog.h"

namespace quorin {
namespace {
DeviceLogSink& Sink() {
  static DeviceLogSink sink;
  return sink;
}
void Redact(nlohmann::ordered_json& j) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "uuid" || it.key() == "SN") it.value() = "";
      else Redact(it.value());
    }
  } else if (j.is_array()) {
    for (auto& e : j) Redact(e);
  }
}
}  // namespace

void DeviceLog::Install(DeviceLogSink sink) { Sink() = std::move(sink); }

bool DeviceLog::PrivacyAgreed() { return Sink().privacyAgreed && Sink().privacyAgreed(); }

void DeviceLog::Event(const std::string& category, const std::string& name, nlohmann::ordered_json body) {
  if (!Sink().sendEvent) return;
  if (!PrivacyAgreed()) Redact(body);
  Sink().sendEvent(category, name, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool DeviceLog::PostIdentifying(const std::string& path, const nlohmann::ordered_json& body) {
  if (!Sink().postLog || !PrivacyAgreed()) return false;
  Sink().postLog(path, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return true;
}

}  // namespace quorin
