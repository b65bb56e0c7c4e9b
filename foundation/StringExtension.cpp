#include "foundation/StringExtension.h"

#include <map>
#include <memory>
#include <regex>

#include <openssl/evp.h>

#include "engine/Log.h"
#include "foundation/StringUtility.h"
#include "engine/text/Utf8.h"

namespace quorin {
namespace {

std::string& Builder() {
  static std::string builder;
  return builder;
}

std::string Join(std::initializer_list<std::string_view> parts) {
  std::string& b = Builder();
  b.clear();
  for (auto p : parts) b.append(p);
  return b;
}

std::wstring Wide(std::string_view s) {
  std::u32string u = engine::Utf8::Decode(s);
  return std::wstring(u.begin(), u.end());
}

}  // namespace

std::string StringExtension::Format(std::string_view format, const std::vector<FormatArg>& args) {
  std::string& b = Builder();
  b.clear();
  std::string error;
  if (!AppendComposite(b, format, args.data(), args.size(), &error)) {
    engine::Log::Error("[FORMAT] ", error, " (", format, ")");
    return "";
  }
  return b;
}

std::string StringExtension::Concat(std::string_view a, std::string_view b) { return Join({a, b}); }
std::string StringExtension::Concat(std::string_view a, std::string_view b, std::string_view c) {
  return Join({a, b, c});
}
std::string StringExtension::Concat(std::string_view a, std::string_view b, std::string_view c, std::string_view d) {
  return Join({a, b, c, d});
}
std::string StringExtension::Concat(std::string_view a, std::string_view b, std::string_view c, std::string_view d,
                                    std::string_view e) {
  return Join({a, b, c, d, e});
}
std::string StringExtension::Concat(std::string_view a, std::string_view b, std::string_view c, std::string_view d,
                                    std::string_view e, std::string_view f) {
  return Join({a, b, c, d, e, f});
}
std::string StringExtension::Concat(std::string_view a, std::string_view b, std::string_view c, std::string_view d,
                                    std::string_view e, std::string_view f, std::string_view g) {
  return Join({a, b, c, d, e, f, g});
}
std::string StringExtension::Concat(std::string_view a, std::string_view b, std::string_view c, std::string_view d,
                                    std::string_view e, std::string_view f, std::string_view g, std::string_view h) {
  return Join({a, b, c, d, e, f, g, h});
}

bool StringExtension::RegexMatch(std::string_view text, std::string_view pattern) {
  static std::map<std::string, std::unique_ptr<std::wregex>, std::less<>> cache;
  auto it = cache.find(pattern);
  if (it == cache.end()) {
    std::unique_ptr<std::wregex> re;
    try {
      re = std::make_unique<std::wregex>(Wide(pattern), std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
      engine::Log::Error("[UTIL] bad pattern ", pattern, ": ", e.what());
      return false;  // not kept: every use of a bad pattern is reported
    }
    it = cache.emplace(std::string(pattern), std::move(re)).first;
  }
  try {
    return std::regex_search(Wide(text), *it->second);
  } catch (const std::regex_error& e) {
    engine::Log::Error("[UTIL] pattern ", pattern, " failed: ", e.what());
    return false;
  }
}

bool StringExtension::IsEmail(std::string_view text) { return RegexMatch(text, kEmailPattern); }

bool StringExtension::IsMobilePhone(std::string_view text) { return RegexMatch(text, kMobilePhonePattern); }

std::string StringExtension::ConvertToMD5(std::string_view text, std::string_view flag) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr);
  std::string byteFormat(flag);
  std::string out;
  for (unsigned int i = 0; i < len; ++i) out += FormatValue(FormatArg(static_cast<int>(digest[i])), byteFormat);
  return out;
}

}  // namespace quorin
