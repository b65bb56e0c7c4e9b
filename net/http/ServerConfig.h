// Server environments and base addresses: which API server the app talks to, the log server's
// address, and the settings behind them.
//
//   ServerConfig::SetServerType(ServerType::CN_TEST);
//   std::string url = ServerConfig::HttpReqUrl() + std::string(RequestUrl::msgConfigUrl);
//
// Every base address is a setting ("api_base_cn_test" and so on, "api_base_url" to replace the
// address of whatever environment is in use, "log_base_url"); the environment in use is the
// setting "server_type" (a name such as "CN_TEST" or its number), CN_TEST by default. See
// HttpSettings. An unknown environment is an error: no address is given for it, so requests fail
// instead of reaching another server.
//
// Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorin {

// The server environment; each selects its own base address.
enum class ServerType : int {
  Brenlow = 0,
  Brenlow_W = 1,
  Castmere = 2,
  US = 3,
  CN_TEST = 4,
  CN_FORMAL = 5,
  US_TEST = 6,
  CN_DEV = 7,
  CN_KTP_DEV = 8,
  CN_PREFORMAL = 9,
  US_PREFORMAL = 10,
  CN_Tast_DEV = 11,
};

// The rider's region, defined with the root state object (China 0, Global 1); feeds the App-Area
// header.
enum class GameServerType : int;

class ServerConfig {
 public:
  static constexpr int kServerTypeCount = 12;

  // The base address (scheme, host, optional port, no trailing slash) of an environment, from its
  // setting. For a value outside 0-11 it logs an error and returns "".
  static std::string GetServerBaseUrl(ServerType type);
  // The enum name of an environment ("CN_TEST"); "" outside 0-11.
  static std::string_view ServerTypeName(ServerType type);
  // Reads an environment from its name or its number; nothing for anything else.
  static std::optional<ServerType> ParseServerType(std::string_view text);

  // The environment in use: the one given to SetServerType, else the "server_type" setting;
  // nothing when the setting names no environment (logged as an error).
  static std::optional<ServerType> CurrentServerType();
  static void SetServerType(ServerType type);
  // Forgets SetServerType and the bad setting last reported; the setting applies again (tests).
  static void ResetServerType();
  // The API base address of the environment in use ("api_base_url" when that is set); "" when
  // no environment is in use (requests then fail).
  static std::string HttpReqUrl();
  // The log server's base address (the same for every environment).
  static std::string LogBaseUrl();
  // The setting key of an environment's base address ("api_base_cn_test").
  static std::string BaseSettingKey(ServerType type);
  // The lower-case region name sent as App-Area: "global" for Global (1), else "china".
  static std::string RegionName(GameServerType type);
};

}  // namespace quorin
