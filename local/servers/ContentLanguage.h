// The language the app asks a service's own content in (broadcasts, notices, activity texts):
// its "App-Language" header, else its "Language" header, as the app sends the language the
// rider chose. Chinese ("zh-cn", "zh…") gives "zh-cn"; any other or none gives "en".
//
//   const std::string lang = ContentLanguage(req);
//   notice["desc"] = Said(lang, "Welcome to Quorin", "欢迎来到Quorin");
//
// Thread-safe (pure).
#pragma once

#include <cctype>
#include <string>

#include "local/servers/LocalHttpServer.h"

namespace quorin::testing {

inline std::string ContentLanguage(const LocalHttpServer::Request& req) {
  std::string lang = req.Header("App-Language");
  if (lang.empty()) lang = req.Header("Language");
  for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lang.rfind("zh", 0) == 0 ? "zh-cn" : "en";
}

// The content text in `language`: `zh` for "zh-cn", `en` for every other.
inline std::string Said(const std::string& language, const char* en, const char* zh) {
  return language == "zh-cn" ? zh : en;
}

}  // namespace quorin::testing
