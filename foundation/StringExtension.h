// Text joining and formatting through one shared builder (main thread only), pattern checks and
// MD5 texts.
//
//   std::string path = StringExtension::Concat("/quorin/event/", page, "/", content);
//   bool ok = StringExtension::IsMobilePhone("13800138000");
//   std::string md5 = StringExtension::ConvertToMD5("abc");   // 32 lower-case hex digits
//
// Main thread only: every call reuses one builder (nested calls are safe, their arguments are
// computed first). Use TextUtil::Format on other threads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/TextUtil.h"

namespace quorin {

class StringExtension {
 public:
  // The composite-formatted text (see TextUtil); "" with an error log line when malformed.
  static std::string Format(std::string_view format, const std::vector<FormatArg>& args);
  // The texts joined in order (2 to 8 of them).
  static std::string Concat(std::string_view a, std::string_view b);
  static std::string Concat(std::string_view a, std::string_view b, std::string_view c);
  static std::string Concat(std::string_view a, std::string_view b, std::string_view c, std::string_view d);
  static std::string Concat(std::string_view a, std::string_view b, std::string_view c, std::string_view d,
                            std::string_view e);
  static std::string Concat(std::string_view a, std::string_view b, std::string_view c, std::string_view d,
                            std::string_view e, std::string_view f);
  static std::string Concat(std::string_view a, std::string_view b, std::string_view c, std::string_view d,
                            std::string_view e, std::string_view f, std::string_view g);
  static std::string Concat(std::string_view a, std::string_view b, std::string_view c, std::string_view d,
                            std::string_view e, std::string_view f, std::string_view g, std::string_view h);

  // Whether `pattern` (ECMAScript syntax, no options, over code points) matches anywhere in
  // `text`. A malformed pattern logs an error and gives false.
  static bool RegexMatch(std::string_view text, std::string_view pattern);
  static bool IsEmail(std::string_view text);
  // Mainland mobile numbers: 13x, 145/147, 15x but 154, 18x but 184, then eight digits.
  static bool IsMobilePhone(std::string_view text);
  static constexpr const char* kEmailPattern = R"(^\w+([-+.]\w+)*@\w+([-.]\w+)*\.\w+([-.]\w+)*$)";
  static constexpr const char* kMobilePhonePattern =
      R"(^(13[0-9]|14[57]|15[0-35-9]|18[0-35-9])\d{8}$)";

  // MD5 of the UTF-8 bytes, each byte written with `flag` ("x2": lower-case hex, "X2": upper).
  static std::string ConvertToMD5(std::string_view text, std::string_view flag = "x2");
};

}  // namespace quorin
