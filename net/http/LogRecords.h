// Records of the behaviour-log server: BaseResult (language, device and session facts of the
// sender) and the records derived from it, serialised as JSON objects named after their fields
// (an empty text is written as null).
//
//   DeviceVersionResult r;
//   r.result = "success"; r.code = 200; r.FunctionName = "firmware";
//   r.info = {uuid, 3, "1.2.0"};
//   BehaviorLogManager::instance().PostLog("/quorin/event/device/firmversion", r);
//
// Version, System and Platform are filled only with privacy consent. Any thread.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace quorin {

struct BaseResult {
  std::string result;
  int64_t code = 0;
  std::string Language;  // current language code, lower-cased
  std::string Version;   // with consent only
  std::string System;    // with consent only
  std::string Platform;  // device model + "/12", with consent only
  std::string Nid;
  std::string DeviceId;
  std::string SessionId;
  std::string FunctionName;

  // Fills the language, device and session facts from the HTTP environment.
  BaseResult();
  virtual ~BaseResult() = default;
  // The record as a JSON object.
  virtual nlohmann::ordered_json ToJson() const;
  std::string ToString() const { return ToJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }
};

struct MatchInfo {
  std::string eid, userId, posterUrl;
};

struct DeviceInfoBean {
  int type = 0;
  std::string message, FunctionName, protocal, SN, name, uuid;
  int manufacturerID = 0;
  int modelNo = 0;
  std::string manufacturer_name_string, model_number_string;
  int64_t C_Info = 0;

  nlohmann::ordered_json ToJson() const;
  // The bean alone (the body of the "device" events).
  std::string ToString() const { return ToJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }
};

struct DeviceVersionInfo {
  std::string uuid;
  int hdversion = 0;
  std::string softversion;
};

// Sharing of an event poster.
struct BlueMatchInfoResult : BaseResult {
  MatchInfo info;
  nlohmann::ordered_json ToJson() const override;
};

struct DeviceInfoResult : BaseResult {
  DeviceInfoBean info;
  nlohmann::ordered_json ToJson() const override;
};

struct DeviceVersionResult : BaseResult {
  DeviceVersionInfo info;
  nlohmann::ordered_json ToJson() const override;
};

}  // namespace quorin
