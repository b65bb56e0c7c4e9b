// Composite formatting ("{0} {1:F}M / {2:F}M") with one text builder per thread, so it may be
// used from any thread. `FormatArg` holds one argument: text, integer, real, flag or none.
//
//   std::string s = TextUtil::Format("{0} {1:F}M", "Downloaded", 1.5);   // "Downloaded 1.50M"
//   std::string h = TextUtil::Format("{0}.{1:x8}.dat", "map", 255);      // "map.000000ff.dat"
//
// Items: {index[,alignment][:format]}; "{{" and "}}" write braces. Number formats (invariant:
// "." decimal point, "," groups): F/f[n], N/n[n], D/d[n], X/x[n], P/p[n], E/e[n], G/R or none,
// and custom patterns of 0, #, "." and "," ("0.0", "00", "#,##0.00"). Any thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace quorin {

struct FormatArg {
  std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string> value;

  FormatArg() = default;
  FormatArg(std::nullptr_t) {}
  FormatArg(bool b) : value(b) {}
  FormatArg(const char* s) : value(s ? std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string>(std::string(s)) : std::monostate{}) {}
  FormatArg(std::string s) : value(std::move(s)) {}
  FormatArg(std::string_view s) : value(std::string(s)) {}
  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  FormatArg(T v) {
    if constexpr (std::is_signed_v<T>) value = static_cast<int64_t>(v);
    else value = static_cast<uint64_t>(v);
  }
  template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
  FormatArg(T v) : value(static_cast<double>(v)) {}
};

// Formats one value with a number format text ("F2", "0.0", "x8"); texts ignore the format.
std::string FormatValue(const FormatArg& arg, std::string_view format);

// Composite formatting into `out`; false (and `error` set) on a malformed format or an index
// beyond the arguments.
bool AppendComposite(std::string& out, std::string_view format, const FormatArg* args, size_t count,
                     std::string* error);

class TextUtil {
 public:
  // The composite-formatted text, or "" with an error log line when the format is malformed.
  static std::string Format(std::string_view format, const FormatArg& a0);
  static std::string Format(std::string_view format, const FormatArg& a0, const FormatArg& a1);
  static std::string Format(std::string_view format, const FormatArg& a0, const FormatArg& a1,
                            const FormatArg& a2);
  static std::string Format(std::string_view format, const std::vector<FormatArg>& args);
  // The checked form: a missing format fails with "Format is invalid.", a missing argument
  // array with "Args is invalid.", a malformed format with its own message.
  static std::optional<std::string> TryFormat(const char* format, const std::vector<FormatArg>* args,
                                              std::string* error);
};

}  // namespace quorin
