#include "foundation/TextUtil.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/Log.h"

namespace quorin {
namespace {

std::string Fixed(double v, int precision) {
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

std::string Shortest(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  for (auto& ch : s)
    if (ch == 'e') ch = 'E';
  return s;
}

// Puts "," between groups of three digits of the integer part of a plain decimal text.
std::string Grouped(const std::string& s) {
  size_t start = (!s.empty() && s[0] == '-') ? 1 : 0;
  size_t end = s.find('.');
  if (end == std::string::npos) end = s.size();
  std::string out = s.substr(0, start);
  for (size_t i = start; i < end; ++i) {
    out += s[i];
    size_t left = end - i - 1;
    if (left > 0 && left % 3 == 0) out += ',';
  }
  out += s.substr(end);
  return out;
}

bool IsZeroText(const std::string& s) {
  for (char c : s)
    if (c >= '1' && c <= '9') return false;
  return true;
}

// A custom numeric pattern such as "0.0", "00", "#,##0.00", "0%".
std::string Custom(double v, std::string_view pattern) {
  size_t semi = pattern.find(';');
  if (semi != std::string_view::npos) pattern = pattern.substr(0, semi);
  std::string prefix, suffix;
  int minInt = 0, minFrac = 0, maxFrac = 0;
  bool group = false, percent = false, seenDigit = false, afterPoint = false, done = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    std::string& lit = seenDigit ? suffix : prefix;
    if (c == '\'' || c == '"') {
      size_t end = pattern.find(c, i + 1);
      if (end == std::string_view::npos) end = pattern.size();
      lit.append(pattern.substr(i + 1, end - i - 1));
      i = end;
      continue;
    }
    if (c == '\\' && i + 1 < pattern.size()) {
      lit += pattern[++i];
      continue;
    }
    bool placeholder = (c == '0' || c == '#' || ((c == '.' || c == ',') && !done));
    if (placeholder && !done) {
      seenDigit = true;
      if (c == '.') afterPoint = true;
      else if (c == ',') { if (!afterPoint) group = true; }
      else if (afterPoint) { ++maxFrac; if (c == '0') minFrac = maxFrac; }
      else if (c == '0') ++minInt;
      continue;
    }
    if (seenDigit) done = true;
    if (c == '%') percent = true;
    lit += c;
  }
  if (percent) v *= 100;
  std::string s = Fixed(std::fabs(v), maxFrac);
  size_t point = s.find('.');
  std::string intPart = s.substr(0, point);
  std::string frac = point == std::string::npos ? "" : s.substr(point + 1);
  while (static_cast<int>(frac.size()) > minFrac && !frac.empty() && frac.back() == '0') frac.pop_back();
  if (minInt == 0 && intPart == "0") intPart.clear();
  while (static_cast<int>(intPart.size()) < minInt) intPart.insert(0, "0");
  if (group) intPart = Grouped(intPart);
  std::string body = intPart + (frac.empty() ? "" : "." + frac);
  bool negative = v < 0 && !IsZeroText(body);
  return prefix + (negative ? "-" : "") + body + suffix;
}

std::string Hex(const FormatArg& arg, bool upper, int width) {
  uint64_t u = 0;
  if (auto* i = std::get_if<int64_t>(&arg.value)) {
    u = (*i < 0 && *i >= INT32_MIN) ? static_cast<uint32_t>(*i) : static_cast<uint64_t>(*i);
  } else if (auto* p = std::get_if<uint64_t>(&arg.value)) {
    u = *p;
  } else if (auto* d = std::get_if<double>(&arg.value)) {
    u = static_cast<uint64_t>(static_cast<int64_t>(*d));
  }
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, u, 16);
  std::string s(buf, r.ptr);
  if (upper)
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
  return s;
}

double AsDouble(const FormatArg& arg) {
  if (auto* i = std::get_if<int64_t>(&arg.value)) return static_cast<double>(*i);
  if (auto* u = std::get_if<uint64_t>(&arg.value)) return static_cast<double>(*u);
  if (auto* d = std::get_if<double>(&arg.value)) return *d;
  if (auto* b = std::get_if<bool>(&arg.value)) return *b ? 1 : 0;
  return 0;
}

bool IsNumber(const FormatArg& arg) {
  return std::holds_alternative<int64_t>(arg.value) || std::holds_alternative<uint64_t>(arg.value) ||
         std::holds_alternative<double>(arg.value);
}

std::string Plain(const FormatArg& arg) {
  struct V {
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(uint64_t u) const { return std::to_string(u); }
    std::string operator()(double d) const { return Shortest(d); }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(V{}, arg.value);
}

std::string& ThreadBuilder() {
  thread_local std::string builder = [] {
    std::string s;
    s.reserve(1024);
    return s;
  }();
  return builder;
}

std::string FormatOrLog(std::string_view format, const FormatArg* args, size_t count) {
  std::string& b = ThreadBuilder();
  b.clear();
  std::string error;
  if (!AppendComposite(b, format, args, count, &error)) {
    engine::Log::Error("[FORMAT] ", error, " (", format, ")");
    return "";
  }
  return b;
}

// Item indexes and alignments must stay below this (like the usual composite-format limit).
constexpr int kItemLimit = 1000000;

}  // namespace

std::string FormatValue(const FormatArg& arg, std::string_view format) {
  if (format.empty() || !IsNumber(arg)) return Plain(arg);
  char kind = format[0];
  std::string_view digits = format.substr(1);
  bool standard = digits.size() <= 2;
  int precision = -1;
  for (char c : digits) {
    if (c < '0' || c > '9') { standard = false; break; }
  }
  if (standard && !digits.empty()) precision = std::atoi(std::string(digits).c_str());
  double v = AsDouble(arg);
  if (standard) {
    switch (kind) {
      case 'F': case 'f':
        return Fixed(v, precision < 0 ? 2 : precision);
      case 'N': case 'n':
        return Grouped(Fixed(v, precision < 0 ? 2 : precision));
      case 'P': case 'p':
        return Grouped(Fixed(v * 100, precision < 0 ? 2 : precision)) + " %";
      case 'D': case 'd': {
        int64_t i = std::holds_alternative<uint64_t>(arg.value) ? 0 : static_cast<int64_t>(v);
        std::string s = std::holds_alternative<uint64_t>(arg.value) ? std::to_string(std::get<uint64_t>(arg.value))
                                                                     : std::to_string(i < 0 ? -i : i);
        if (precision > 0 && static_cast<int>(s.size()) < precision) s.insert(0, precision - s.size(), '0');
        return (i < 0 ? "-" : "") + s;
      }
      case 'X': case 'x':
        return Hex(arg, kind == 'X', precision);
      case 'E': case 'e': {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision < 0 ? 6 : precision);
        std::string s(buf, r.ptr);
        size_t e = s.find('e');
        std::string mant = s.substr(0, e);
        int exp = std::atoi(s.c_str() + e + 1);
        std::string es = std::to_string(exp < 0 ? -exp : exp);
        while (es.size() < 3) es.insert(0, "0");
        return mant + (kind == 'E' ? "E" : "e") + (exp < 0 ? "-" : "+") + es;
      }
      case 'G': case 'g': case 'R': case 'r':
        return Plain(arg);
      default:
        break;
    }
  }
  return Custom(v, format);
}

bool AppendComposite(std::string& out, std::string_view f, const FormatArg* args, size_t count,
                     std::string* error) {
  auto fail = [&](const char* msg) {
    if (error) *error = msg;
    return false;
  };
  size_t i = 0;
  while (i < f.size()) {
    char c = f[i];
    if (c == '}') {
      if (i + 1 < f.size() && f[i + 1] == '}') { out += '}'; i += 2; continue; }
      return fail("Input string was not in a correct format.");
    }
    if (c != '{') { out += c; ++i; continue; }
    if (i + 1 < f.size() && f[i + 1] == '{') { out += '{'; i += 2; continue; }
    ++i;
    size_t index = 0;
    bool any = false;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') { index = index * 10 + (f[i] - '0'); ++i; any = true; if (index >= kItemLimit) break; }
    if (!any || index >= kItemLimit) return fail("Input string was not in a correct format.");
    while (i < f.size() && f[i] == ' ') ++i;
    int align = 0;
    if (i < f.size() && f[i] == ',') {
      ++i;
      while (i < f.size() && f[i] == ' ') ++i;
      bool neg = i < f.size() && f[i] == '-';
      if (neg) ++i;
      bool digits = false;
      while (i < f.size() && f[i] >= '0' && f[i] <= '9') { align = align * 10 + (f[i] - '0'); ++i; digits = true; if (align >= kItemLimit) break; }
      if (!digits || align >= kItemLimit) return fail("Input string was not in a correct format.");
      if (neg) align = -align;
      while (i < f.size() && f[i] == ' ') ++i;
    }
    std::string_view itemFormat;
    if (i < f.size() && f[i] == ':') {
      size_t end = f.find('}', i + 1);
      if (end == std::string_view::npos) return fail("Input string was not in a correct format.");
      itemFormat = f.substr(i + 1, end - i - 1);
      i = end;
    }
    if (i >= f.size() || f[i] != '}') return fail("Input string was not in a correct format.");
    ++i;
    if (index >= count) return fail("Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
    std::string text = FormatValue(args[index], itemFormat);
    size_t width = static_cast<size_t>(align < 0 ? -align : align);
    if (text.size() < width) {
      if (align > 0) text.insert(0, width - text.size(), ' ');
      else text.append(width - text.size(), ' ');
    }
    out += text;
  }
  return true;
}

std::string TextUtil::Format(std::string_view format, const FormatArg& a0) {
  return FormatOrLog(format, &a0, 1);
}
std::string TextUtil::Format(std::string_view format, const FormatArg& a0, const FormatArg& a1) {
  FormatArg args[] = {a0, a1};
  return FormatOrLog(format, args, 2);
}
std::string TextUtil::Format(std::string_view format, const FormatArg& a0, const FormatArg& a1,
                             const FormatArg& a2) {
  FormatArg args[] = {a0, a1, a2};
  return FormatOrLog(format, args, 3);
}
std::string TextUtil::Format(std::string_view format, const std::vector<FormatArg>& args) {
  return FormatOrLog(format, args.data(), args.size());
}

std::optional<std::string> TextUtil::TryFormat(const char* format, const std::vector<FormatArg>* args,
                                               std::string* error) {
  if (!format) {
    if (error) *error = "Format is invalid.";
    return std::nullopt;
  }
  if (!args) {
    if (error) *error = "Args is invalid.";
    return std::nullopt;
  }
  std::string& b = ThreadBuilder();
  b.clear();
  if (!AppendComposite(b, format, args->data(), args->size(), error)) return std::nullopt;
  return b;
}

}  // namespace quorin
