// The boot configuration: NetworkController.RequestConfigMsg fetches it at sign-in and spreads
// it over the tables and managers it tunes (power limits, drafting, levels, quotas, equipment,
// trainer models, avatars, brands, music races, service pictures, reporter switch, maps, loading
// pictures, highlight video, desktop sign-in). Each key is applied in its own guard: a bad key
// is logged and sent to the error log, the others are still applied, and sign-in goes on.
// Owners outside this library receive their values through `receivers`; values whose owner is
// not installed stay in `bootConfig` for it to adopt.
//
//   BootConfigApi::receivers.wkgLimit = [](const nlohmann::json& j) { return LimitChecker::SetWKGLimitData(j); };
//   net->RequestConfigMsg([] { GoOnWithLogin(); });
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/UtilCallbacks.h"
#include "net/api/records/BootConfig.h"

namespace quorin {

class BootConfigApi {
 public:
  // Where values go whose owner lives above this library. A receiver returns false when it
  // could not use the value (reported like a bad key).
  struct Receivers {
    std::function<bool(const nlohmann::json&)> wkgLimit;            // LimitChecker.SetWKGLimitData
    std::function<bool(const std::string&)> traditionalStation;     // DeviceTypeManager.ParseDevice
    std::function<bool(const nlohmann::json&)> supportedDeviceBrands;  // DeviceTypeManager.ParseSupportBand
    // Replaces the asset catalogue's AddressableManager::ParseMapInfo (called when this is empty).
    std::function<bool(const nlohmann::json&)> mapInfo;
    // Called once after every key was handled, so owners built later can adopt the record.
    std::function<void(const api::BootConfig&)> adopt;
  };
  static inline Receivers receivers;
  // The per-run state value of the desktop sign-in page (default: random hex, made once).
  static inline std::function<std::string()> wechatState;

  // The record and the values kept for their owners (GameController.bootConfig of the design).
  api::BootConfig bootConfig;

  // Shows the busy overlay, GETs the boot configuration and applies it; `success` (may be empty)
  // is called once every key was handled. A transport failure or a server code other than 200
  // ends in the session's disconnect callback (network-error message, login event) and
  // `success` is not called.
  void RequestConfigMsg(Util::NoneParamFunction success = {});

  // Applies a boot configuration `data` object; returns the errors of the keys that could not be
  // applied (each already logged), in the order of handling.
  std::vector<std::string> ApplyBootConfig(const nlohmann::json& data);
};

}  // namespace quorin
