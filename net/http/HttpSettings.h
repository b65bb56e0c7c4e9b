// The settings of the HTTP pipeline (engine::AppConfig keys, each overridable by QUORIN_<KEY>):
//
//   "server_type"        the server environment: a name such as "CN_TEST" or its number (CN_TEST)
//   "api_base_url"       when not empty, the API base address whatever the environment ("")
//   "api_base_<name>"    the base address of one environment, e.g. "api_base_cn_test"
//   "log_base_url"       the log server's base address
//   "api_sign_key"       the key shared with the API server for signed requests (secret)
//   "http_timeout"       the time limit of every request in seconds (30)
//
//   double timeout = HttpSettings::RequestTimeoutSeconds();
//
// Any thread.
#pragma once

#include <string>

namespace quorin {

class HttpSettings {
 public:
  // The text of a registered setting.
  static std::string Text(const std::string& key);
  // The key shared with the API server for signed requests.
  static std::string ApiSignKey();
  // The time limit of every request in seconds; values of 0 or below, or above an hour, give 30.
  static double RequestTimeoutSeconds();
  // Registers the settings above (done on first use; the app may call it early to list them).
  static void Register();
};

}  // namespace quorin
