// Keeps credentials out of error reports and log bodies: members that hold passwords, password
// hashes, tokens, signatures or proof codes are replaced by "***", and the rider's token is masked
// wherever it appears in a text.
//
//   std::string safe = CredentialFilter::ScrubBody(R"({"account":"a","password":"x"})", token);
//   // {"account":"a","password":"***"}
//
// Any thread.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quorin {

class CredentialFilter {
 public:
  static constexpr std::string_view kMask = "***";

  // True for a member name that holds a secret whatever its value: names containing "password",
  // "passwd", "pwd", "token", "secret", "captcha", "credential" or "authorization", and "pass",
  // "sign", "signature" (case and "_"/"-" ignored).
  static bool IsSecretKey(std::string_view key);
  // True for a member name of a proof code ("code", "sms_code", "verifyCode", …: ends in "code");
  // such members are masked when their value is a text (result codes are numbers).
  static bool IsProofCodeKey(std::string_view key);
  // Masks the secret members of a JSON value, in nested objects and arrays too.
  static void ScrubJson(nlohmann::json& value);
  static void ScrubJson(nlohmann::ordered_json& value);
  // A request or log body made safe: a JSON body with secrets is re-serialised with them masked;
  // any other body is kept as it is; in both, every occurrence of `token` (when not empty) is
  // masked.
  static std::string ScrubBody(std::string_view body, std::string_view token);
  // Masks every occurrence of `token` (when not empty) in a text.
  static std::string MaskToken(std::string_view text, std::string_view token);
  // An address fit for logs and reports: the token masked, and the value of each personal or
  // secret query parameter ("email", a secret key, a proof code such as "code"; keys compared
  // percent-decoded) masked; an address libcurl cannot read loses its whole query.
  static std::string SafeUrl(std::string_view url, std::string_view token);
};

}  // namespace quorin
