// The rules the device pages share: the panels of a device page, the signal picture of a
// reported strength, the flywheel kind a connected spinning bike settles on, the headline of a
// slot's search, the slots a machine shows and the failure texts.
//
//   int picture = DevicePageRules::SignalIndex(-60);          // 1, the medium picture
//   auto f = DevicePageRules::Flywheel(81, "BIKE", false, false, true);  // DeadFly
//
// Pure functions; any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devices/DeviceTypes.h"
#include "engine/Math.h"

namespace quorin {

class DeviceStatus;

// The panels of a device page.
enum class DevicePageType : int { Type = 0, Search = 1, PowerSelect = 2, FlyWheel = 3 };

// What a connected spinning bike does to the flywheel kind.
struct FlywheelDecision {
  std::optional<DeviceFlywheel> set;  // the kind to store, when settled by the bike itself
  bool askRider = false;              // the flywheel panel opens
};

class DevicePageRules {
 public:
  // Picture index of a signal strength: 2 strong (>= -45 dBm), 1 medium (-89 .. -46), 0 weak.
  static int SignalIndex(int rssi);
  // The flywheel decision for a spinning bike with `modelId` and `name`. `home`: the home page's
  // root (Merach names and the rider's choice apply there only); `atHomeScene`: the home scene
  // is the active one.
  static FlywheelDecision Flywheel(int modelId, const std::string& name, bool supportPower, bool isNetDevice,
                                   bool home, bool atHomeScene = true);
  // The headline language key of a slot's search.
  static const char* NaviMsg(BLEType slot);
  // The slots the overview lists for a machine, left to right.
  static std::vector<BLEType> SlotsOf(ConnectMode mode);
  // Where the overview places a slot's row: bicycle rows in one line, the two-slot layouts of
  // the spinning bike and the rower by phone maker (an ecosystem row sits third on a Huawei
  // phone); a slot the machine does not list is parked at the invisible position.
  static engine::Vector2 RowPosition(BLEType slot, ConnectMode mode, bool huaweiPhone, bool inRide);
  static constexpr engine::Vector2 kInvisibleHome{500, -24}, kInvisibleRide{500, 0};
  static constexpr engine::Vector2 kFecItemPos{-296, -24};
  // True for a phone whose model name contains "huawei" (any case).
  static bool IsHuaweiPhone(const std::string& model);
  // The live value a slot row shows for its device: number (clamped at 0, rounded) and unit,
  // or "SPEED MODE" / "CADENCE MODE" for a sensor set to the other measure. `unit` maps the
  // unit keys to shown texts ("SPM" is never translated). The smart-shifting slot shows "".
  static std::string SlotValue(BLEType slot, const DeviceStatus& dev,
                               const std::function<std::string(const std::string&)>& unit = {});
  // The failure dialog's text for a failure reason (14: the fixed text, else the language key).
  static std::string FailText(int reason);
  static constexpr const char* kNoDeviceText =
      "Please check whether your device has been connected by other programs. You can click the button below to "
      "view the list of Quorin compatible devices. At the same time, we hope you can upload your device "
      "information and pictures to help us be compatible with more devices.";
  static constexpr const char* kFailText =
      "The device connection failed. Please try to connect again. If you fail to connect repeatedly, please "
      "upload your device information and photos to help us be compatible with more devices.";
  // not shown: the key of a failure text, looked up where it is shown
  static constexpr const char* kForgetDeviceText = "设备连接失败,请在蓝牙遗忘掉此设备才能重新连接设备";
  static constexpr const char* kCompatiblePath = "/hc/en-us/categories/900000253506-What-You-Need-to-Ride";
};

}  // namespace quorin
