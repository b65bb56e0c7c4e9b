#include "net/http/HttpHeaders.h"

#include <functional>

#include "net/http/HttpEnvironment.h"

namespace quorin {

namespace {

using Headers = engine::WebRequest::Headers;

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Reads one value; a source that throws gives the fallback.
std::string Read(const std::function<std::string()>& source, const std::string& fallback) {
  try {
    return source();
  } catch (...) {
    return fallback;
  }
}

// The values shared by every client, read once per request.
struct Values {
  std::string language, mode, nid, deviceId, sessionId, showId, storedUserId, signedInUserId, version, area;
  bool hasMode = true;
};

Values ReadValues(HttpEnvironment& env) {
  Values v;
  v.language = Read([&] { return Lower(env.Language()); }, "zh-cn");
  try {
    v.mode = std::to_string(env.ConnectMode());
  } catch (...) {
    v.hasMode = false;  // left out when the machine cannot be read
  }
  v.nid = Read([&] { return std::to_string(env.LastLogNid()); }, "0");
  v.deviceId = Read([&] { return env.DeviceId(); }, "");
  v.sessionId = Read([&] { return env.SessionId(); }, "");
  v.showId = Read([&] { return env.ShowId(); }, "");
  v.storedUserId = Read([&] { return env.StoredUserId(); }, "");
  v.signedInUserId = Read(
      [&] {
        auto id = env.SignedInUserId();
        return id ? std::to_string(*id) : std::string("-1");
      },
      "-1");
  v.version = Read([&] { return env.AppVersion(); }, "");
  v.area = Read([&] { return ServerConfig::RegionName(env.ServerRegion()); }, "china");
  return v;
}

}  // namespace

Headers HttpHeaders::Pipeline(const std::string& token) {
  auto env = HttpEnvironment::Get();
  Values v = ReadValues(*env);
  Headers h;
  h.emplace_back("Language", v.language);
  if (v.hasMode) h.emplace_back("mode", v.mode);
  h.emplace_back("Platform", "12");
  h.emplace_back("Content-type", "application/json");
  h.emplace_back("Nid", v.nid);
  if (!token.empty()) h.emplace_back("Authorization", token);
  h.emplace_back("DeviceId", v.deviceId);
  h.emplace_back("SessionId", v.sessionId);
  h.emplace_back("ShowId", v.showId);
  h.emplace_back("UserId", v.storedUserId);
  h.emplace_back("App-Name", "quorin");
  h.emplace_back("App-Version", v.version);
  h.emplace_back("Version", v.version);
  h.emplace_back("App-Area", v.area);
  h.emplace_back("App-Language", v.language);
  return h;
}

Headers HttpHeaders::Taskable(const std::string& token) {
  auto env = HttpEnvironment::Get();
  Values v = ReadValues(*env);
  Headers h;
  h.emplace_back("Language", v.language);
  if (v.hasMode) h.emplace_back("mode", v.mode);
  h.emplace_back("Version", v.version);
  h.emplace_back("Platform", "12");
  h.emplace_back("Content-type", "application/json");
  h.emplace_back("Nid", v.nid);
  if (!token.empty()) h.emplace_back("Authorization", token);
  h.emplace_back("DeviceId", v.deviceId);
  h.emplace_back("SessionId", v.sessionId);
  h.emplace_back("ShowId", v.showId);
  h.emplace_back("UserId", v.storedUserId);
  h.emplace_back("App-Name", "quorin");
  h.emplace_back("App-Version", v.version);
  h.emplace_back("App-Area", v.area);
  h.emplace_back("App-Language", v.language);
  return h;
}

Headers HttpHeaders::GeneralClient(const std::string& token, bool hasBody) {
  auto env = HttpEnvironment::Get();
  Values v = ReadValues(*env);
  Headers h;
  h.emplace_back("Language", v.language);
  if (v.hasMode) h.emplace_back("mode", v.mode);
  h.emplace_back("Version", v.version);
  h.emplace_back("Platform", "12");
  h.emplace_back("Nid", v.nid);
  if (!token.empty()) h.emplace_back("Authorization", token);
  h.emplace_back("DeviceId", "-1");
  h.emplace_back("SessionId", v.sessionId);
  h.emplace_back("ShowId", v.showId);
  h.emplace_back("UserId", v.signedInUserId);
  h.emplace_back("App-Name", "quorin");
  h.emplace_back("App-Version", v.version);
  h.emplace_back("App-Area", v.area);
  h.emplace_back("App-Language", v.language);
  if (hasBody) h.emplace_back("Content-Type", "application/json");
  return h;
}

}  // namespace quorin
