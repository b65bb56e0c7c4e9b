// Request signing: the parameter text, the escaping of values and the MD5 signature that the API
// server checks on signed requests (the e-mail registration).
//
//   std::map<std::string, std::string> p = {{"email", "a@b.c"}, {"timestamp", "1700000000"}};
//   std::string sign = RequestSigning::Sign(p);   // 32 lower-case hex digits
//
// The key is the setting "QUORIN_API_SIGN_KEY" (built-in default kept for the current server).
// Any thread.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quorin {

class RequestSigning {
 public:
  using Parameters = std::map<std::string, std::string>;

  // The signing key shared with the API server.
  static std::string API_SIGN_KEY();
  // The parameter part of the signing string: the key, then name=Escape(value) for every name in
  // ordinal (UTF-16 code unit) order, joined with "&".
  static std::string SortString(const Parameters& parameters);
  // The escaped form of one value: space -> "+", letters and digits (of any script) and "-", ".",
  // "_", "\" kept, every other character up to U+00FF -> "%XX" (upper-case hex of the character).
  // Characters above U+00FF stay as they are; bytes that are not UTF-8 stay as they are.
  static std::string Escape(std::string_view text);
  // The signing string: the key directly followed by SortString (so the key stands twice).
  static std::string SigningString(const Parameters& parameters);
  // MD5 of the signing string as 32 lower-case hex digits.
  static std::string Sign(const Parameters& parameters);
  // MD5 of the UTF-8 bytes of `text` as 32 lower-case hex digits.
  static std::string Md5Sum(std::string_view text);

  // The body of the e-mail registration: "email", "first_name", "last_name", "password" (MD5 of
  // the password), "timestamp", then "sign" over those five.
  static nlohmann::ordered_json EmailRegisterBody(const std::string& email, const std::string& firstName,
                                                  const std::string& lastName, const std::string& password,
                                                  const std::string& timestamp);
};

}  // namespace quorin
