// App settings: named text and number values with defaults registered by code, overridden by
// environment variables (QUORIN_<UPPER_SNAKE_KEY>) and by Set() (command line, tests). Server
// base addresses, the server environment and built-in keys live here.
//
//   static const engine::AppConfig::Setting kApiBase{"api_base_url", "https://api.example.test"};
//   std::string url = kApiBase.Get() + "/api/v2/login";   // QUORIN_API_BASE_URL overrides
//   engine::AppConfig::Set("api_base_url", server.BaseUrl());   // tests
//
// Order of precedence: Set() > environment > registered default. Any thread may call.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quorin::engine {

class AppConfig {
 public:
  enum class Kind { Text, Number };
  // Flags of a setting.
  static constexpr unsigned kSecret = 1;  // never listed or logged in the clear

  struct Entry {
    std::string key;
    Kind kind = Kind::Text;
    std::string value;        // effective value; "***" for a secret
    std::string source;       // "default", "env" or "set"
    std::string description;
  };

  // Registers a text setting and its default. Registering again replaces the default.
  static void Register(const std::string& key, const std::string& defaultValue, unsigned flags = 0,
                       const std::string& description = "");
  // Registers a number setting and its default.
  static void RegisterNumber(const std::string& key, double defaultValue, unsigned flags = 0,
                             const std::string& description = "");
  // True when code registered `key`.
  static bool IsRegistered(const std::string& key);

  // The effective text of `key`: Set value, else environment, else default, else "".
  static std::string GetString(const std::string& key);
  // The effective number of `key`; a value that is not a number gives the registered default
  // (or `fallback` for unregistered keys) and a warning in the log.
  static double GetNumber(const std::string& key, double fallback = 0);
  // GetNumber cut to an integer.
  static int64_t GetInt(const std::string& key, int64_t fallback = 0);
  // "1", "true", "yes", "on" (any case) are true; "0", "false", "no", "off", "" are false.
  static bool GetBool(const std::string& key, bool fallback = false);
  // True when `key` has a value from Set or the environment (not just its default).
  static bool IsOverridden(const std::string& key);

  // Overrides `key` for this run (command line, tests).
  static void Set(const std::string& key, const std::string& value);
  // Overrides `key` with a number.
  static void SetNumber(const std::string& key, double value);
  // Removes the Set override of `key` (the environment and default apply again).
  static void Unset(const std::string& key);
  // Removes every Set override (tests).
  static void ResetOverrides();
  // Every Set override as it stands, and a return to exactly those (tests keep what one test
  // sets to that test).
  static std::map<std::string, std::string> Overrides();
  static void RestoreOverrides(std::map<std::string, std::string> overrides);

  // Reads "--set key=value" and "--key=value" arguments into Set overrides; returns the
  // arguments it did not use (argv[0] first).
  static std::vector<std::string> ApplyCommandLine(int argc, const char* const* argv);

  // "QUORIN_" + the key in upper snake case ("api_base_url" and "apiBaseUrl" give
  // "QUORIN_API_BASE_URL").
  static std::string EnvName(const std::string& key);
  // Every registered setting with its effective value, secrets masked, sorted by key.
  static std::vector<Entry> List();

  // A registered setting kept as a value (registers itself on construction).
  class Setting {
   public:
    Setting(std::string key, const std::string& defaultValue, unsigned flags = 0, const std::string& description = "");
    Setting(std::string key, double defaultValue, unsigned flags = 0, const std::string& description = "");
    // The key, and the effective value in each form.
    const std::string& Key() const { return key_; }
    std::string Get() const { return GetString(key_); }
    double Number() const { return GetNumber(key_); }
    int64_t Int() const { return GetInt(key_); }
    bool Bool() const { return GetBool(key_); }

   private:
    std::string key_;
  };
};

}  // namespace quorin::engine
