// Where the device layer's log-server traffic goes: data-collection events
// ("/quorin/event/<category>/<name>") and log posts such as "/quorin/Upload/SN". The HTTP side
// is wired in by whoever owns the log-server client; until then nothing is sent.
//
//   DeviceLog::Install({.privacyAgreed = [] { return gc.privacyAgreed; },
//                       .sendEvent = [](auto& c, auto& n, auto& body) { net.Send(c, n, body); },
//                       .postLog = [](auto& path, auto& body) { net.Post(path, body); }});
//   DeviceLog::Event("device", "connect", body);
//
// Serial numbers and device addresses identify a rider's hardware: without the privacy
// consent they are blanked from event bodies and serial uploads are not sent at all.
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace quorin {

struct DeviceLogSink {
  std::function<bool()> privacyAgreed;  // the root object's consent flag; absent = no consent
  std::function<void(const std::string& category, const std::string& name, const std::string& body)>
      sendEvent;
  std::function<void(const std::string& path, const std::string& body)> postLog;
};

class DeviceLog {
 public:
  // Replaces the sink (an empty sink drops everything).
  static void Install(DeviceLogSink sink);
  static bool PrivacyAgreed();
  // Sends a data-collection event; without consent the members "uuid" and "SN" (at any depth)
  // are sent as "".
  static void Event(const std::string& category, const std::string& name, nlohmann::ordered_json body);
  // Posts to a log-server path when consent was given; returns whether it was sent.
  static bool PostIdentifying(const std::string& path, const nlohmann::ordered_json& body);
};

}  // namespace quorin
