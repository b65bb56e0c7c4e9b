// BLEBriefInfo: one device of a discovery message ("uuid,name,model,deviceNum,tranType,rssi,
// services,hdVersion,fwMajor,fwMinor,manuId[,vrel]"; entries separated by ';').
//
//   auto info = BLEBriefInfo::FromList(SplitFields("AA:01,KICKR,0,0,0,-60,16,1,12,34,65535"));
//   info->softVersion;   // "1.234"
//
// Plain value; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "devices/bridge/DeviceSearchable.h"

namespace quorin {

struct BLEBriefInfo {
  std::string uuid;
  std::string name;
  int manuId = 0;
  int model = 0;
  int deviceNum = 0;
  int tranType = 0;
  DeviceSearchable deviceBit;
  int hdVersion = 0;
  std::string softVersion;
  double npsVersion = 0;
  int rssi = -127;
  bool isEcology = false;
  bool isVrel = false;
  bool isNetDevice = false;

  // The entry read from its fields; nullopt with fewer than 11 fields or a numeric field
  // (other than the signal strength) that is not an integer.
  static std::optional<BLEBriefInfo> FromList(const std::vector<std::string>& fields);
};

// Splits at every `sep` (empty parts kept).
std::vector<std::string> SplitFields(const std::string& text, char sep = ',');

}  // namespace quorin
