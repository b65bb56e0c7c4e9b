// DeviceTypeManager: the speed-based trainer models (a maker's trainers whose power the app
// computes from wheel speed by four coefficients) and the brands offered on the device pages,
// both from the boot configuration ("traditionalStation" text, "supported_device_brands").
//
//   DeviceTypeManager m;
//   m.ParseDevice(config["traditionalStation"]);
//   for (auto& t : m.deviceInfoDic["Tacx"]) ...
//
// Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devices/DeviceTypes.h"

namespace quorin {

struct DeviceTypeInfo {
  std::string id, manufacturerZhName, manufacturerEnName, deviceZhName, deviceEnName;
  int userSettingLevel = 0;
  float numA = 0, numB = 0, numC = 0, numD = 0;
};

struct SupportedBand {
  std::string key, name, thumb;
};

class DeviceTypeManager {
 public:
  // Built-in rows used until the boot configuration brings the full table.
  static const char* const kBuiltInData;

  // The app's table (the root object's); nullptr until the app installs it.
  static inline DeviceTypeManager* current = nullptr;

  DeviceTypeManager();
  // Replaces the table from rows "id,makerEn,makerZh,deviceEn,deviceZh,level,a,b,c,d" (the last
  // line is always skipped). Returns false, keeping the rows read so far, on a short row or a
  // field that is not a number.
  bool ParseDevice(const std::string& text);
  // Replaces the brand lists from "spin_bike", "heartrate" and "boat"; false (lists stored
  // before the failing member stay) when one is missing or malformed.
  bool ParseSupportBand(const nlohmann::json& json);

  std::string data;
  std::map<std::string, std::vector<DeviceTypeInfo>> deviceInfoDic;
  std::map<BLEType, std::vector<SupportedBand>> supportBandDict;
  std::vector<std::string> makerOrder;  // makers in the order of the text
};

}  // namespace quorin
