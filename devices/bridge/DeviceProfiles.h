// The server's device profiles: two tables that turn a manufacturer id and a model id into a
// brand and a model name for the device pages.
//
//   DeviceProfiles p;
//   p.ParseManufactureList(reply["data"]);   // "/api/device/v1/device/list/manufacture"
//   p.ParseSpuInfos(reply["data"]);          // "/api/app/v1/spu/infos"
//   std::string name = p.GetDeviceTypeName(255, 7);
//
// Main thread only.
#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace quorin {

struct DeviceManufactureModel {
  int modelID = 0;
  std::string manufacturer;
  int manufactureID = 0;
  std::string series;
  std::string name;
};

struct NewDeviceManufactureModel {
  int spu_id = 0;
  std::string brand_name;
  int manufacture_id = 0;
  std::string spu_short_name;
  std::string spu_name;
};

class DeviceProfiles {
 public:
  static constexpr const char* kManufacturePath = "/api/device/v1/device/list/manufacture";
  static constexpr const char* kSpuInfosPath = "/api/app/v1/spu/infos";

  // Replaces `deviceProfiles` from the reply's data object (manufacturer id text → array of
  // models). A bad member name or element ends the parse with what was read; returns false then.
  bool ParseManufactureList(const nlohmann::json& data);
  // Replaces `newDeviceProfiles` from the reply's data object (id text → {"manufacture_id",
  // "spus": [...]}); same failure rule.
  bool ParseSpuInfos(const nlohmann::json& data);

  // Model name for (manufacturer, model); the manufacturer list wins over the product list;
  // "" when unknown.
  std::string GetDeviceTypeName(int manufactorId, int model) const;
  // Brand text, same look-up order; "" when unknown.
  std::string GetBrandByModelNum(int manufactorId, int model) const;
  // The manufacturer list entry, or nullptr.
  const DeviceManufactureModel* Find(int manufactorId, int model) const;

  std::map<int, std::map<int, DeviceManufactureModel>> deviceProfiles;
  std::map<int, std::map<int, std::map<int, NewDeviceManufactureModel>>> newDeviceProfiles;
};

}  // namespace quorin
