// Name rules of other makers' consoles, device type codes sent to the servers, and the maker's
// model ids.
//
//   DeviceUtils::IsIrakeS01("MERACH-S01");      // true
//   DeviceUtils::GetUploadDeviceType(BLEType::Rower);  // 8
//
// Pure functions; any thread.
#pragma once

#include <string>

#include "devices/DeviceTypes.h"

namespace quorin {

// The maker's model ids.
struct DeviceModelId {
  static constexpr int Vorna = 23, Sarnu = 17, Mavro = 22, Lunet = 21, Pirel = 258, SarnuP = 27,
                       Nimbo = 304, VornaEco = 333, Karvo = 334, ZOLO = 298;
};

class DeviceUtils {
 public:
  static std::string Lower(const std::string& s);
  // A Merach console: "merach" or "mrk" and one of its model marks.
  static bool IsIrakeDevice(const std::string& name);
  static bool IsIrakeMR636(const std::string& name);
  // The model part of a dash-separated console name ("" when there is none).
  static std::string GetIrakeDeviceModel(const std::string& name);
  // Whether the model part of `fullName` contains `modelName` (both compared in lower case).
  static bool IsDeviceModel(const std::string& fullName, const std::string& modelName);
  static bool IsIrakeS01(const std::string& name) { return IsDeviceModel(name, "s01"); }
  static bool IsIrake636(const std::string& name) { return IsDeviceModel(name, "mr636"); }
  static bool IsIrake667(const std::string& name) { return IsDeviceModel(name, "mr667"); }
  static bool IsIrake689(const std::string& name) { return IsDeviceModel(name, "689"); }
  // "S01", "636", "667", "689" or "".
  static std::string GetModelName(const std::string& name);
  // The page-protocol devices of the maker, by name.
  static bool checkNameVrel(const std::string& name);
  // Code of a slot for servers and logs: slot + 1, and + 2 from Rower on.
  static int GetUploadDeviceType(BLEType type);
};

}  // namespace quorin
