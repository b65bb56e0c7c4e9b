/*
 * Decides whether a ride can start with the devices now connected, and otherwise asks the rider in
 * the shared dialog. The check first turns mode, machine and speed permission into a list of slots
 * and a base text key; one connected slot from that list is enough. In that case the success
 * callback runs before the check returns. Otherwise the key gets a prefix for the situation, and
 * the callbacks are handed to the dialog, whose buttons run them after opening the device page or
 * switching to watching.
 */
#include "devices/pages/CheckDeviceBeforeEnter.h"

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"

namespace quorin {

CheckDeviceBeforeEnter* CheckDeviceBeforeEnter::instance = nullptr;

namespace {


const char* MachineName(ConnectMode m) {
  switch (m) {
    case ConnectMode::SpinningBike: return "SpinningBike";
    case ConnectMode::Rower: return "Rower";
    default: return "Bicycle";
  }
}

}  // namespace

CheckDeviceBeforeEnter* CheckDeviceBeforeEnter::Ensure() {
  if (instance) return instance;
  auto* gc = GameController::manager;
  if (!gc) return nullptr;
  return gc->gameObject()->AddComponent<CheckDeviceBeforeEnter>();
}

void CheckDeviceBeforeEnter::Awake() {
  // The first component stays registered. A duplicate leaves the pointer alone here, and its
  // OnDestroy leaves it alone too.
  if (!instance) instance = this;
}

void CheckDeviceBeforeEnter::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// The mode is looked at before the machine. For the competition and music modes the machine
// changes only the text: a Competition with allowSpeed on a spinning bike accepts the same four
// slots as on a bicycle, but shows "TIP CONNECT SPINNINGBIKE".
CheckDeviceBeforeEnter::Requirement CheckDeviceBeforeEnter::RequirementOf(MatchType mode, ConnectMode machine,
                                                                          bool allowSpeed) {
  bool spin = machine == ConnectMode::SpinningBike;
  switch (mode) {
    case MatchType::Competition:
    case MatchType::Match:
      if (allowSpeed)
        return {{BLEType::Fec, BLEType::Power, BLEType::Speed, BLEType::SpinningBike},
                spin ? "TIP CONNECT SPINNINGBIKE" : "TIP CONNECT FECORORSPEED"};
      return {{BLEType::Fec, BLEType::Power, BLEType::SpinningBike},
              spin ? "TIP CONNECT SPINNINGBIKE" : "TIP CONNECT POWER"};
    case MatchType::MusicWorkout:
    case MatchType::MusicTeam:
    case MatchType::MusicMatch:
      return {{BLEType::Cadence, BLEType::SpinningBike},
              spin ? "TIP CONNECT SPINNINGBIKEORCADENCE" : "TIP CONNECT CADENCE"};
    default: break;
  }
  // Reached by modes without a case above, such as FreeRide. Here the machine picks the slots as
  // well: Cadence is enough on a spinning bike but not on a bicycle.
  switch (machine) {
    case ConnectMode::SpinningBike:
      return {{BLEType::Cadence, BLEType::Power, BLEType::SpinningBike}, "TIP CONNECT SPINNINGBIKEORCADENCE"};
    case ConnectMode::Rower: return {{BLEType::Rower}, "TIP CONNECT ROWER"};
    default: return {{BLEType::Fec, BLEType::Power, BLEType::Speed}, "TIP CONNECT FECORORSPEED"};
  }
}

// Being in a game outranks having no device: "TIP CONNECT POWER" in a game becomes "INGAME TIP
// CONNECT POWER" even with nothing connected.
std::string CheckDeviceBeforeEnter::TipKey(const Requirement& r, ConnectMode machine, bool inGame, bool haveDevice) {
  if (r.key == "TIP CONNECT ROWER") return r.key;
  if (inGame) return "INGAME " + r.key;
  if (!haveDevice) return "NO " + r.key;
  return r.key;
}

bool CheckDeviceBeforeEnter::HaveDeviceConnect() const {
  auto* hub = BLEBridge::manager;
  bool have = false;
  // Rower mode counts as having a device without looking at the slots, so the "NO " prefix does
  // not occur there.
  if (hub && hub->connectMode() == ConnectMode::Rower) {
    have = true;
  } else if (hub) {
    for (BLEType t : {BLEType::Fec, BLEType::Power, BLEType::Speed, BLEType::Cadence, BLEType::Heart,
                      BLEType::SpinningBike})
      if (hub->GetDeviceInfoByType(t)) have = true;
  }
  engine::Log::Info("havDeviceConnect===", have ? "True" : "False");
  return have;
}

void CheckDeviceBeforeEnter::OpenDeviceConnectUI() {
  if (auto* gc = GameController::manager) gc->isLockChangeBleConnectMode = true;
  if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::Device);
}

void CheckDeviceBeforeEnter::ChangeRole() {
  if (auto* gc = GameController::manager) gc->isWatchingMode = true;
}

void CheckDeviceBeforeEnter::CheckTipConnectTargetDevice(MatchType mode, Util::NoneParamFunction succ,
                                                         Util::NoneParamFunction fail, Util::NoneParamFunction close) {
  auto* hub = BLEBridge::manager;
  ConnectMode machine = hub ? hub->connectMode() : ConnectMode::Bicycle;
  bool inGame = engine::SceneManager::ActiveScene().name() != "Index";
  bool haveDevice = HaveDeviceConnect();
  curCheckMatchType = static_cast<int>(mode);
  engine::Log::Info("CheckTipConnectTargetDevice=", MachineName(machine), "--", static_cast<int>(mode));
  bool allowSpeed = false;
  // Each hook is asked only in its own mode. If it is unset, allowSpeed stays false and a speed
  // sensor does not satisfy the mode.
  if (mode == MatchType::Competition && hooks.seriesAllowsSpeed) allowSpeed = hooks.seriesAllowsSpeed();
  if (mode == MatchType::Match && hooks.eventAllowsSpeed) allowSpeed = hooks.eventAllowsSpeed();
  Requirement r = RequirementOf(mode, machine, allowSpeed);
  // Cleared before the slots are tried, so a check that passes does not leave the previous tip
  // behind.
  lastTipKey_.clear();
  // Returning at the first connected slot keeps succ from running once per match. Without a hub no
  // slot can match, and the dialog path follows.
  for (BLEType slot : r.slots)
    if (hub && hub->GetConnectionStatusByType(ToInt(slot)) == 1) {
      if (succ) succ();
      return;
    }
  lastTipKey_ = TipKey(r, machine, inGame, haveDevice);
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) {
    engine::Log::Warning("[DeviceCheck] no dialog for ", lastTipKey_);
    return;
  }
  // Closing the dialog ends the entry in every mode: `close` when the caller handles it, else
  // `fail`, so that no caller waits for an answer that never comes.
  Util::NoneParamFunction onClose = close ? close : fail;
  // The handlers run after this call has ended, so they hold copies of the callbacks. They also
  // hold this, so the component must outlive the open dialog.
  gc->infoConfirmAlert->ShowWithText(
      Tr("Tips"), Tr(lastTipKey_),
      [this, fail] {
        OpenDeviceConnectUI();
        if (fail) fail();
      },
      [this, succ] {
        // Watching mode is set before succ, so the ride that succ starts already sees it.
        ChangeRole();
        if (succ) succ();
      },
      Tr("Quick Connect"), Tr("Ignore, just watch"), ConfirmAlertType::Double, 20, 160,
      engine::ui::TextAnchor::MiddleCenter, false, true, onClose);
}

}  // namespace quorin
