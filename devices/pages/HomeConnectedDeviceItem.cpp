/*
 * Fills one tile with a slot's icon, name and live reading. A repeated fill finds the component
 * already on the tile and only refreshes its content, so widgets are created once. The link state
 * picks colour and texts first, and the reading is worked out only for a connected device.
 */
#include "devices/pages/HomeConnectedDeviceItem.h"

#include <algorithm>
#include <cmath>

#include "devices/bridge/BLEBridge.h"
#include "engine/text/Texts.h"
#include "foundation/DialogKit.h"
#include "shell/I18N.h"

namespace quorin {

namespace {


// Takes 0xRRGGBB and returns opaque channels from 0 to 1: 0xFFDB14 gives about 1.0, 0.86, 0.08.
engine::Color Hex(uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1};
}

}  // namespace

HomeConnectedDeviceItem* HomeConnectedDeviceItem::Fill(engine::GameObject* tile, BLEType slot, DeviceStatus& device) {
  auto* item = tile->GetComponent<HomeConnectedDeviceItem>();
  if (!item) {
    item = tile->AddComponent<HomeConnectedDeviceItem>();
    // The picture, two lines of the name (a longer one ends in an ellipsis) and the value under
    // them, each in its own band of the tile.
    item->deviceImage = DialogKit::MakeImage(tile, "deviceImage", {0, 28}, {36, 36});
    item->nameText = DialogKit::MakeText(tile, "nameText", {0, -5}, {100, 30}, "", 12);
    item->nameText->overflow = engine::ui::TextOverflow::Ellipsis;
    item->valueText = DialogKit::MakeText(tile, "valueText", {0, -37}, {100, 24}, "", 14);
  }
  item->SetContent(slot, device);
  return item;
}

std::string HomeConnectedDeviceItem::Value(BLEType slot, const DeviceStatus& dev, bool* keep) {
  auto with = [](float v, const char* unit) {
    // Negative readings are clamped to 0 before rounding to a whole number.
    return std::to_string(static_cast<int>(std::lround(std::max(0.0f, v)))) + " " + Tr(unit);
  };
  // A mask of 0 enables both measures; otherwise 1 is speed only, 2 cadence only and 3 both.
  bool speedOn = dev.speedCadenceBit == 0 || (dev.speedCadenceBit & 1);
  bool cadenceOn = dev.speedCadenceBit == 0 || (dev.speedCadenceBit & 2);
  if (keep) *keep = false;
  switch (slot) {
    case BLEType::Fec:
    case BLEType::Power: return with(dev.Power(), "W");
    case BLEType::Speed:
      if (!speedOn) return "";
      // Without FTMS speed data the reading is scaled to km/h here: 4 becomes 29.52 and shows as
      // 30.
      return with(dev.FTMS_SupportSpeedData ? dev.speed() : dev.speed() * 2.05f * 3.6f, "KM/H");
    case BLEType::Heart: return with(dev.heart(), "BPM");
    case BLEType::SpinningBike:
      // A bike with neither flag falls through to cadence, and so obeys the mask too.
      if (dev.supportPower || dev.supportFTMS) return with(dev.Power(), "W");
      [[fallthrough]];
    case BLEType::Cadence: return cadenceOn ? with(dev.cadence(), "RPM") : "";
    default:
      if (keep) *keep = true;
      return "";
  }
}

void HomeConnectedDeviceItem::SetContent(BLEType deviceType, DeviceStatus& deviceStatus) {
  int i = ToInt(deviceType);
  bool connected = deviceStatus.connectStatus == 1;
  engine::Color colour = connected ? Hex(0xFFFFFF) : Hex(0xFFDB14);
  deviceImage->SetSprite(deviceSprites[i]);
  deviceImage->color = colour;
  nameText->color = colour;
  if (connected) {
    const DeviceProfiles* profiles = BLEBridge::manager ? &BLEBridge::manager->profiles : nullptr;
    // The label table has six entries, fewer than the slots may number, so the index is checked
    // first.
    std::string kind = i < 6 ? Tr(kDeviceMsgs[i]) : "";
    nameText->SetText(kind + " " + deviceStatus.GetName(profiles));
  } else {
    nameText->SetText(Tr("NO SIGNAL"));
  }
  if (!connected) {
    valueText->SetText("--");
    return;
  }
  bool keep = false;
  std::string v = Value(deviceType, deviceStatus, &keep);
  // An empty value still clears the text; only `keep` leaves the previous one standing.
  if (!keep) valueText->SetText(v);
}

}  // namespace quorin
