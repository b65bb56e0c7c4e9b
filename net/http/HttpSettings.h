// The settings of the HTTP pipeline, read through the app's settings with built-in defaults.
//
//   double timeout = HttpSettings::RequestTimeoutSeconds();   // 30 unless QUORIN_HTTP_TIMEOUT
//
// Any thread.
#pragma once

#include <string>

namespace quorin {

class HttpSettings {
 public:
  // The text of a setting, or `fallback` when it is not set.
  static std::string Text(const std::string& name, const std::string& fallback);
  // The key shared with the API server for signed requests ("QUORIN_API_SIGN_KEY").
  static std::string ApiSignKey();
  // The time limit of every request in seconds ("QUORIN_HTTP_TIMEOUT", default 30; values of 0
  // or below, or unreadable ones, give the default).
  static double RequestTimeoutSeconds();
};

}  // namespace quorin
