// The device check before a ride: whether the devices a mode needs are connected, and if not
// one dialog naming what is missing, with "Quick Connect" (the device page with the sport locked;
// the entry stops) and "Ignore, just watch" (the ride starts with the rider as a watcher).
//
//   CheckDeviceBeforeEnter::Ensure()->CheckTipConnectTargetDevice(MatchType::FreeRide, [] { Enter(); });
//
// One instance on the root object. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "devices/DeviceTypes.h"
#include "engine/GameObject.h"
#include "foundation/UtilCallbacks.h"
#include "shell/RideTypes.h"

namespace quorin {

// What the check reads of subsystems built after it; absent members read false.
struct DeviceCheckHooks {
  std::function<bool()> seriesAllowsSpeed;  // the selected series event allows speed sensors
  std::function<bool()> eventAllowsSpeed;   // the selected event allows speed sensors
};

class CheckDeviceBeforeEnter : public engine::Component {
 public:
  static CheckDeviceBeforeEnter* instance;
  static inline DeviceCheckHooks hooks;
  int curCheckMatchType = -1;

  // The check on the root object (added the first time); null without a root object.
  static CheckDeviceBeforeEnter* Ensure();

  // The slots that satisfy a mode on a machine, and the base tip key.
  struct Requirement {
    std::vector<BLEType> slots;
    std::string key;
  };
  static Requirement RequirementOf(MatchType mode, ConnectMode machine, bool allowSpeed);
  // The tip key after the prefixes ("INGAME " away from the home scene, "NO " without any device).
  static std::string TipKey(const Requirement& r, ConnectMode machine, bool inGame, bool haveDevice);

  // Runs the check; exactly one callback runs once the rider answered (none when it passes
  // without `succ`). Dismissing the dialog runs `close`, or `fail` when no `close` is given.
  void CheckTipConnectTargetDevice(MatchType selectMatchType, Util::NoneParamFunction succ = {},
                                   Util::NoneParamFunction fail = {}, Util::NoneParamFunction close = {});
  void ResetData() { curCheckMatchType = -1; }
  bool HaveDeviceConnect() const;
  void OpenDeviceConnectUI();
  void ChangeRole();
  // The key of the last tip shown ("" when none was needed).
  const std::string& lastTipKey() const { return lastTipKey_; }

  void Awake() override;
  void OnDestroy() override;

 private:
  std::string lastTipKey_;
};

}  // namespace quorin
