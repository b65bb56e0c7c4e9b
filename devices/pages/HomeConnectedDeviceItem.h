// One tile of the home side menu's connected devices: the slot's icon, the slot and device name
// and the live value, yellow with "NO SIGNAL" while the device has no link.
//
//   auto* tile = HomeConnectedDeviceItem::Fill(tileObject, BLEType::Heart, *device);
//   tile->valueText->text;   // "72 BPM"
//
// Main thread only.
#pragma once

#include <array>
#include <string>

#include "devices/DeviceTypes.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace quorin {

class DeviceStatus;

class HomeConnectedDeviceItem : public engine::Component {
 public:
  std::array<std::string, kBLETypeCount> deviceSprites{"icon_trainer", "icon_power", "icon_speed", "icon_cadence",
                                                       "icon_heart",   "icon_spin",  "icon_rower", "icon_zolo"};
  engine::ui::Image* deviceImage = nullptr;
  engine::ui::Text *nameText = nullptr, *valueText = nullptr;
  static constexpr const char* kDeviceMsgs[6] = {"SMART TRAINER", "POWER METER", "SPEED SENSOR",
                                                 "CADENCE",       "HEART RATE",  "SPINNING BIKE"};

  // Puts the tile's widgets on `tile` (once) and fills them.
  static HomeConnectedDeviceItem* Fill(engine::GameObject* tile, BLEType slot, DeviceStatus& device);
  void SetContent(BLEType deviceType, DeviceStatus& deviceStatus);
  // The tile's value text of a connected device ("" for a sensor set to the other measure;
  // `keep` true when the slot leaves the text unchanged).
  static std::string Value(BLEType slot, const DeviceStatus& dev, bool* keep = nullptr);
};

}  // namespace quorin
