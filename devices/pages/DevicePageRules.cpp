/*
 * Holds the decisions the device pages draw from, as functions of their arguments with no stored
 * state. A slot's place starts in SlotsOf: RowPosition looks the slot up in that list and turns
 * its index into coordinates, so changing the list's order moves the rows. SlotValue reads a live
 * DeviceStatus and formats one number with its unit, or names the measure the sensor is set to.
 * The other functions map a strength, a model, a phone name or a failure reason to a picture, a
 * flywheel kind, a flag or a text.
 */
#include "devices/pages/DevicePageRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "devices/bridge/DeviceStatus.h"
#include "devices/bridge/DeviceUtils.h"
#include "engine/text/Texts.h"

namespace quorin {

int DevicePageRules::SignalIndex(int rssi) {
  if (rssi >= -45) return 2;
  if (rssi >= -89) return 1;
  return 0;
}

FlywheelDecision DevicePageRules::Flywheel(int modelId, const std::string& name, bool supportPower, bool isNetDevice,
                                           bool home, bool atHomeScene) {
  FlywheelDecision d;
  // Model 81 settles the kind on either page, but a matching name counts at home only. This test
  // comes before the question to the rider, so a bike recognised here is not asked about.
  if (modelId == 81 || (home && DeviceUtils::IsIrakeDevice(name))) {
    d.set = DeviceFlywheel::DeadFly;
  } else if (modelId == 83) {
    d.set = DeviceFlywheel::LiveFly;
  } else if (home && !supportPower && !isNetDevice && atHomeScene) {
    d.askRider = true;
  }
  return d;
}

const char* DevicePageRules::NaviMsg(BLEType slot) {
  static const char* kMsgs[kBLETypeCount] = {
      "SMART TRAINERS ARE THE BEST EQUIPMENT FOR INDOOR CYCLING",
      "INDEPENDENT POWER MEASUREMENT EQUIPMENT MAKES TRAINING MORE SCIENTIFIC AND QUANTIFIABLE",
      "THE GAME CAN ESTIMATE POWER FROM A SPEED SENSOR - RECOMMENDED FOR ENTRY LEVEL USERS",
      "CONNECTING THE CADENCE HELPS TO BETTER GUARANTEE THE RHYTHM OF THE MOVEMENT",
      ("MONITORING HEART RATE HELPS IMPROVE ATHLETIC PERFORMANCE AND PROVIDES EARLY WARNING OF ABNORMAL HEART RATE "
       "DURING EXERCISE"),
      "ACCESS WHILE USING SPIN BIKE",
      "ACCESS WHILE USING Rower",
      "ACCESS WHILE USING ZOLO",
  };
  // The table is indexed by the slot's number, so its texts must stay in the order of BLEType. A
  // number outside it gives an empty headline.
  int i = ToInt(slot);
  return i >= 0 && i < kBLETypeCount ? kMsgs[i] : "";
}

std::vector<BLEType> DevicePageRules::SlotsOf(ConnectMode mode) {
  switch (mode) {
    case ConnectMode::SpinningBike: return {BLEType::SpinningBike, BLEType::Heart};
    case ConnectMode::Rower: return {BLEType::Rower, BLEType::Heart};
    default: return {BLEType::Fec, BLEType::Power, BLEType::Speed, BLEType::Heart, BLEType::Cadence, BLEType::ZOLO};
  }
}

engine::Vector2 DevicePageRules::RowPosition(BLEType slot, ConnectMode mode, bool huaweiPhone, bool inRide) {
  auto slots = SlotsOf(mode);
  auto it = std::find(slots.begin(), slots.end(), slot);
  if (it == slots.end()) return inRide ? kInvisibleRide : kInvisibleHome;
  // In bicycle mode Heart has index 3, so its x is -365 + 146 * 3 = 73 at home and 118 + 126 * 3 =
  // 496 in a ride.
  auto index = static_cast<float>(it - slots.begin());
  if (mode == ConnectMode::Bicycle) return inRide ? engine::Vector2{118 + 126 * index, -121} : engine::Vector2{-365 + 146 * index, 0};
  // The machine row first, the heart-rate row second.
  static constexpr engine::Vector2 kTwoSlot[2][2][2] = {
      {{{-74, -24}, {74, -24}}, {{-184, -24}, {-36, -24}}},  // home: other phone, Huawei phone
      {{{-63, 0}, {63, 0}}, {{-138, 0}, {-10, 0}}},          // in ride
  };
  return kTwoSlot[inRide ? 1 : 0][huaweiPhone ? 1 : 0][index > 0 ? 1 : 0];
}

bool DevicePageRules::IsHuaweiPhone(const std::string& model) {
  std::string m = model;
  // The cast to unsigned char matters: tolower is undefined for a negative char, which a non-ASCII
  // model name can contain.
  std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return m.find("huawei") != std::string::npos;
}

std::string DevicePageRules::SlotValue(BLEType slot, const DeviceStatus& dev,
                                       const std::function<std::string(const std::string&)>& unit) {
  auto num = [](float v) { return std::to_string(static_cast<int>(std::lround(std::max(0.0f, v)))); };
  auto u = [&](const char* key) { return " " + (unit ? unit(key) : std::string(key)); };  // a space before the unit
  // A bit field of 0 restricts nothing, so both measures count as on. Otherwise bit 1 stands for
  // speed and bit 2 for cadence: 3 allows both, 2 leaves cadence alone.
  bool speedOn = dev.speedCadenceBit == 0 || (dev.speedCadenceBit & 1);
  bool cadenceOn = dev.speedCadenceBit == 0 || (dev.speedCadenceBit & 2);
  switch (slot) {
    case BLEType::Fec:
    case BLEType::Power: return num(dev.Power()) + u("W");
    case BLEType::Speed: {
      if (!speedOn) return Tr("CADENCE MODE");
      float kmh = dev.FTMS_SupportSpeedData ? dev.speed() : dev.speed() * 2.05f * 3.6f;
      return num(kmh) + u("KM/H");
    }
    case BLEType::Cadence: return cadenceOn ? num(dev.cadence()) + u("RPM") : Tr("SPEED MODE");
    case BLEType::Heart: return num(dev.heart()) + u("BPM");
    case BLEType::SpinningBike:
      if (dev.supportPower || dev.supportFTMS) return num(dev.Power()) + u("W");
      if (!cadenceOn) return "SPEED MODE";
      return num(dev.cadence()) + u("RPM");
    case BLEType::Rower: return num(dev.strokeRate()) + " SPM";
    default: return "";
  }
}

std::string DevicePageRules::FailText(int reason) { return reason == 14 ? kForgetDeviceText : kFailText; }

}  // namespace quorin
