#include "foundation/UtilTables.h"

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "foundation/StringExtension.h"

namespace quorin::Util {
namespace {

const engine::AppConfig::Setting kCredentialKey{"credential_key", "qertolmafuvkznpw", engine::AppConfig::kSecret,
                                                "AES-128 key of the saved credentials (16 characters)"};
const engine::AppConfig::Setting kCredentialIv{"credential_iv", "51756f72696e4372656456656374301a",
                                               engine::AppConfig::kSecret,
                                               "initialisation vector of the saved credentials (32 hex digits)"};
const engine::AppConfig::Setting kHelpUrl{"help_url", "", 0, "address of the help article of the help centre"};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr const char* kDefaultKey = "qertolmafuvkznpw";
constexpr const char* kDefaultIvHex = "51756f72696e4372656456656374301a";

}  // namespace

size_t OverwritePrefix(std::span<float> target, const nlohmann::json& values) {
  if (!values.is_array()) return 0;
  size_t n = 0;
  for (const auto& v : values) {
    if (n >= target.size() || !v.is_number()) break;
    target[n++] = v.get<float>();
  }
  return n;
}

const std::map<std::string, std::string>& unitPairs() {
  static const std::map<std::string, std::string> pairs = {
      {"bpm", "bpm"}, {"rpm", "rpm"}, {"min", "min"}, {"s", "s"},   {"h", "Hour"},    {"w", "w"},       {"w/kg", "w/kg"},
      {"km", "km"},   {"m", "m"},     {"cm", "cm"},   {"kg", "kg"}, {"km/h", "km/h"}, {"kcal", "kcal"}, {"time", "Duration"}};
  return pairs;
}

bool IsMatch(std::string_view pattern, std::string_view text) { return StringExtension::RegexMatch(text, pattern); }

std::string CredentialCipherKey() {
  std::string key = kCredentialKey.Get();
  if (key.size() != 16) {
    engine::Log::Error("[UTIL] credential_key must be 16 characters; using the default");
    key = kDefaultKey;
  }
  return key;
}

std::array<uint8_t, 16> CredentialCipherIv() {
  auto parse = [](const std::string& hex, std::array<uint8_t, 16>& out) {
    if (hex.size() != 32) return false;
    for (size_t i = 0; i < 16; ++i) {
      int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
      if (hi < 0 || lo < 0) return false;
      out[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return true;
  };
  std::array<uint8_t, 16> iv{};
  if (!parse(kCredentialIv.Get(), iv)) {
    engine::Log::Error("[UTIL] credential_iv must be 32 hex digits; using the default");
    parse(kDefaultIvHex, iv);
  }
  return iv;
}

std::string helpUrl() { return kHelpUrl.Get(); }

}  // namespace quorin::Util
