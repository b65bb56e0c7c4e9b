// Server environments and base addresses: which API server the app talks to, the log server's
// address, and the settings behind them.
//
//   ServerConfig::SetServerType(ServerType::CN_TEST);
//   std::string url = ServerConfig::HttpReqUrl() + std::string(RequestUrl::msgConfigUrl);
//
// Every base address is a setting ("QUORIN_API_BASE_<NAME>", e.g. QUORIN_API_BASE_CN_TEST, and
// "QUORIN_LOG_BASE"); the environment in use is the setting "QUORIN_SERVER_TYPE" (a name such as
// "CN_TEST" or its number), CN_TEST by default. An unknown environment is an error: no address is
// given for it, so requests fail instead of reaching another server.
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

// The rider's region (held by the app's root state); feeds the App-Area header.
enum class GameServerType : int { China = 0, Global = 1 };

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

  // The environment in use: the "QUORIN_SERVER_TYPE" setting until SetServerType; nothing when
  // the setting names no environment (logged as an error once).
  static std::optional<ServerType> CurrentServerType();
  static void SetServerType(ServerType type);
  // Forgets SetServerType and reads the setting again at the next use (tests).
  static void ResetServerType();
  // The API base address of the environment in use; "" when there is none (requests then fail).
  static std::string HttpReqUrl();
  // The log server's base address (the same for every environment).
  static std::string LogBaseUrl();
  // The lower-case region name sent as App-Area: "china" or "global".
  static std::string RegionName(GameServerType type);
};

}  // namespace quorin
