#include "engine/AppConfig.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

#include "engine/Log.h"
#include "engine/detail/Settings.h"

namespace quorin::engine {
namespace {

struct Registered {
  AppConfig::Kind kind = AppConfig::Kind::Text;
  std::string defaultValue;
  unsigned flags = 0;
  std::string description;
};

struct State {
  std::mutex mutex;
  std::map<std::string, Registered> registered;
  std::map<std::string, std::string> overrides;
};

// Moved (under the lock) by every change of `registered` or `overrides`.
std::atomic<uint64_t> generation{0};

State& S() {
  static State* s = new State;  // never destroyed: settings are read until the very end of exit
  return *s;
}

std::string FormatNumber(double v) {
  if (v == static_cast<double>(static_cast<int64_t>(v)) && v > -9e15 && v < 9e15)
    return std::to_string(static_cast<int64_t>(v));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

std::optional<double> ParseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  while (end && *end && std::isspace(static_cast<unsigned char>(*end))) ++end;
  if (!end || *end != '\0') return std::nullopt;
  return v;
}

// The effective value and where it came from; caller holds the lock.
std::optional<std::string> Lookup(const std::string& key, std::string* source) {
  auto& s = S();
  if (auto it = s.overrides.find(key); it != s.overrides.end()) {
    if (source) *source = "set";
    return it->second;
  }
  if (const char* env = std::getenv(AppConfig::EnvName(key).c_str())) {
    if (source) *source = "env";
    return std::string(env);
  }
  if (auto it = s.registered.find(key); it != s.registered.end()) {
    if (source) *source = "default";
    return it->second.defaultValue;
  }
  return std::nullopt;
}

}  // namespace

void AppConfig::Register(const std::string& key, const std::string& defaultValue, unsigned flags,
                         const std::string& description) {
  std::lock_guard lock(S().mutex);
  S().registered[key] = Registered{Kind::Text, defaultValue, flags, description};
  ++generation;
}

void AppConfig::RegisterNumber(const std::string& key, double defaultValue, unsigned flags,
                               const std::string& description) {
  std::lock_guard lock(S().mutex);
  S().registered[key] = Registered{Kind::Number, FormatNumber(defaultValue), flags, description};
  ++generation;
}

bool AppConfig::IsRegistered(const std::string& key) {
  std::lock_guard lock(S().mutex);
  return S().registered.count(key) > 0;
}

std::string AppConfig::GetString(const std::string& key) {
  std::lock_guard lock(S().mutex);
  return Lookup(key, nullptr).value_or("");
}

double AppConfig::GetNumber(const std::string& key, double fallback) {
  std::string source;
  std::optional<std::string> text;
  std::optional<double> def;
  bool secret = false;
  {
    std::lock_guard lock(S().mutex);
    text = Lookup(key, &source);
    if (auto it = S().registered.find(key); it != S().registered.end()) {
      def = ParseNumber(it->second.defaultValue);
      secret = it->second.flags & kSecret;
    }
  }
  if (!text) return fallback;
  if (auto v = ParseNumber(*text)) return *v;
  if (!text->empty() || source != "default")
    Log::Warning("[Config] setting '", key, "' from ", source, " is not a number: '", secret ? "***" : *text, "'");
  return def.value_or(fallback);
}

int64_t AppConfig::GetInt(const std::string& key, int64_t fallback) {
  double v = GetNumber(key, static_cast<double>(fallback));
  if (!(v > -9.2e18 && v < 9.2e18)) return fallback;
  return static_cast<int64_t>(v);
}

bool AppConfig::GetBool(const std::string& key, bool fallback) {
  std::string v;
  {
    std::lock_guard lock(S().mutex);
    auto found = Lookup(key, nullptr);
    if (!found) return fallback;
    v = *found;
  }
  std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
  if (v == "1" || v == "true" || v == "yes" || v == "on") return true;
  if (v == "0" || v == "false" || v == "no" || v == "off" || v.empty()) return false;
  Log::Warning("[Config] setting '", key, "' is not a yes/no value");
  return fallback;
}

bool AppConfig::IsOverridden(const std::string& key) {
  std::lock_guard lock(S().mutex);
  std::string source;
  return Lookup(key, &source) && source != "default";
}

void AppConfig::Set(const std::string& key, const std::string& value) {
  std::lock_guard lock(S().mutex);
  S().overrides[key] = value;
  ++generation;
}

void AppConfig::SetNumber(const std::string& key, double value) { Set(key, FormatNumber(value)); }

void AppConfig::Unset(const std::string& key) {
  std::lock_guard lock(S().mutex);
  S().overrides.erase(key);
  ++generation;
}

void AppConfig::ResetOverrides() {
  std::lock_guard lock(S().mutex);
  S().overrides.clear();
  ++generation;
}

std::map<std::string, std::string> AppConfig::Overrides() {
  std::lock_guard lock(S().mutex);
  return S().overrides;
}

void AppConfig::RestoreOverrides(std::map<std::string, std::string> overrides) {
  std::lock_guard lock(S().mutex);
  S().overrides = std::move(overrides);
  ++generation;
}

std::vector<std::string> AppConfig::ApplyCommandLine(int argc, const char* const* argv) {
  std::vector<std::string> rest;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    std::string pair;
    if (i > 0 && arg == "--set" && i + 1 < argc) {
      pair = argv[++i];
    } else if (i > 0 && arg.rfind("--set=", 0) == 0) {
      pair = arg.substr(6);
    } else if (i > 0 && arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
      pair = arg.substr(2);
    } else {
      rest.push_back(arg);
      continue;
    }
    size_t eq = pair.find('=');
    if (eq == std::string::npos || eq == 0) {
      Log::Warning("[Config] ignored argument '", arg, "' (expected key=value)");
      continue;
    }
    std::string key = pair.substr(0, eq);
    std::replace(key.begin(), key.end(), '-', '_');
    Set(key, pair.substr(eq + 1));
  }
  return rest;
}

std::string AppConfig::EnvName(const std::string& key) {
  std::string out = "QUORIN_";
  for (size_t i = 0; i < key.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(key[i]);
    if (std::isupper(c) && i > 0 &&
        (std::islower(static_cast<unsigned char>(key[i - 1])) || std::isdigit(static_cast<unsigned char>(key[i - 1]))))
      out += '_';
    out += std::isalnum(c) ? static_cast<char>(std::toupper(c)) : '_';
  }
  return out;
}

std::vector<AppConfig::Entry> AppConfig::List() {
  std::lock_guard lock(S().mutex);
  std::vector<Entry> out;
  for (auto& [key, reg] : S().registered) {
    Entry e;
    e.key = key;
    e.kind = reg.kind;
    e.value = Lookup(key, &e.source).value_or("");
    if (reg.flags & kSecret) e.value = "***";
    e.description = reg.description;
    out.push_back(std::move(e));
  }
  return out;
}

AppConfig::Setting::Setting(std::string key, const std::string& defaultValue, unsigned flags,
                            const std::string& description)
    : key_(std::move(key)) {
  Register(key_, defaultValue, flags, description);
}

AppConfig::Setting::Setting(std::string key, double defaultValue, unsigned flags, const std::string& description)
    : key_(std::move(key)) {
  RegisterNumber(key_, defaultValue, flags, description);
}

uint64_t detail::SettingsGeneration() { return generation.load(); }

bool detail::HasSetOverride(const std::string& key) {
  std::lock_guard lock(S().mutex);
  return S().overrides.count(key) > 0;
}

}  // namespace quorin::engine
