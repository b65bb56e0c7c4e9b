// URL-safe Base64 ("+" as "-", "/" as "_", "=" padding kept), blank tests and the local time of
// a Unix time.
//
//   std::string v = StringUtils::ToBase64URLSafe(deviceJson);   // for in-app web page addresses
//   auto back = StringUtils::FromBase64URLSafe(v);                // std::optional<std::string>
//
// Any thread (getTime reads the process's time-zone rules).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DateUtils.h"

namespace quorin {

class StringUtils {
 public:
  // URL-safe Base64 of the UTF-8 bytes; "" for an empty text.
  static std::string Encode(std::string_view text);
  static std::string Encode(const std::vector<uint8_t>& bytes);
  static std::string ToBase64URLSafe(std::string_view text) { return Encode(text); }
  // The text again; nullopt when `text` is not Base64 (in either alphabet).
  static std::optional<std::string> FromBase64URLSafe(std::string_view text);
  // True for a text that is empty after trimming white space.
  static bool isEmpty(std::string_view text);
  // The local date-time of a Unix time in seconds (zone rules of that date).
  static DateTime getTime(int64_t seconds);
};

}  // namespace quorin
