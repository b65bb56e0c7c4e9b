#include "net/http/HttpSettings.h"

#include <cstdlib>

#include "engine/Log.h"

namespace quorin {

std::string HttpSettings::Text(const std::string& name, const std::string& fallback) {
  const char* v = std::getenv(name.c_str());
  return v && *v ? std::string(v) : fallback;
}

std::string HttpSettings::ApiSignKey() { return Text("QUORIN_API_SIGN_KEY", "tusbol@8462"); }

double HttpSettings::RequestTimeoutSeconds() {
  std::string text = Text("QUORIN_HTTP_TIMEOUT", "");
  if (text.empty()) return 30;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (!end || *end != '\0' || !(v > 0) || v > 3600) {
    engine::Log::Warning("[HTTP] QUORIN_HTTP_TIMEOUT=", text, " is not a time in seconds; using 30");
    return 30;
  }
  return v;
}

}  // namespace quorin
