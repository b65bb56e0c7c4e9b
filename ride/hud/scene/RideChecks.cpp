/*
 * Polls the ride's state each frame and warns the rider about devices whose results don't count,
 * passes on event reminders, and offers to quit a group ride left empty. Device connect and
 * reconnect messages start a separate coroutine that may ask whether the device counts. Flags
 * carry the state between frames, so a condition that lasts doesn't open a dialog on every Update.
 * Most inputs come through optional hooks, and a missing hook falls back to the game controller or
 * to a default that usually keeps the check quiet.
 */
#include "ride/hud/scene/RideChecks.h"

#include "devices/bridge/DeviceMessages.h"
#include "engine/Log.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "net/session/SessionRide.h"
#include "ride/hud/GameUIControl.h"
#include "shell/GameController.h"
#include "engine/text/Texts.h"

namespace quorin {

namespace {
std::string Text(const std::string& key) { return key.empty() ? key : Tr(key); }

const char* kSpeedWarning =
    "Sorry, the results of using speedometer equipment to complete the competition will not be recorded in this "
    "competition. Please replace the equipment in time, otherwise you will not be able to obtain effective results.";
const char* kFreeRideWarning =
    "Currently you are using non-power-based devices. Your final result will not be counted";
}  // namespace

MatchType RideChecks::Mode() const {
  if (hooks.mode) return hooks.mode();
  return GameController::manager ? GameController::manager->CurMatchType() : MatchType::None;
}

// Returns a reference, so reads and writes both reach the controller's flag while there is a
// controller, and this component's own field otherwise.
bool& RideChecks::SpeedFlag() {
  return GameController::manager ? GameController::manager->connectedSpeedDev : connectedSpeedDev;
}

bool& RideChecks::BlankFlag() { return GameController::manager ? GameController::manager->isBlankDevice : isBlankDevice; }

// The early return matters because the per-frame checks call this repeatedly: the manifest is
// stored only when the flag changes from false to true.
void RideChecks::SetSpeedFlag() {
  if (SpeedFlag()) return;
  SpeedFlag() = true;
  if (hooks.storeManifest) hooks.storeManifest();
}

void RideChecks::Start() {
  if (!display) display = GameUIControl::instance;
  if (auto* gc = GameController::manager) {
    // The handlers capture `this`, so both subscriptions have to be dropped in OnDestroy before
    // the component goes.
    connectToken_ = gc->tinyMsgHub.Subscribe<ConnectDeviceSuccMsg>(
        [this](const ConnectDeviceSuccMsg& m) { StartCoroutine(CheckBlankDevice(m.type)); });
    reconnectToken_ = gc->tinyMsgHub.Subscribe<ReconectENetMsg>([this](const ReconectENetMsg&) {
      // The reconnect message's content is not used, so the slot comes from the current default
      // power device; without one nothing is checked.
      if (auto d = hooks.defaultPowerDevice ? hooks.defaultPowerDevice() : std::nullopt)
        StartCoroutine(CheckBlankDevice(d->slot));
    });
  }
}

void RideChecks::OnDestroy() {
  if (auto* gc = GameController::manager) {
    if (connectToken_) gc->tinyMsgHub.Unsubscribe(connectToken_);
    if (reconnectToken_) gc->tinyMsgHub.Unsubscribe(reconnectToken_);
  }
  connectToken_ = reconnectToken_ = {};
}

void RideChecks::Update() {
  ValidateDevice();
  CheckRemindInfo();
  CheckSpeedDevice();
  CheckP372();
  CheckRoomWatch();
}

// Returns the dialog's id, which the room watch keeps to close it later, or kNoDialog when there
// is no dialog to show it. The texts go through the translation lookup here, so callers pass keys.
int RideChecks::ShowDialog(const std::string& key, bool two, const std::string& confirm, const std::string& cancel,
                           std::function<void()> onConfirm) {
  InfoConfirmAlert* dialog = hooks.confirm ? hooks.confirm()
                             : GameController::manager ? GameController::manager->infoConfirmAlert : nullptr;
  if (!dialog) {
    engine::Log::Warning("[Checks] no dialog for ", key);
    return kNoDialog;
  }
  return dialog->ShowWithText(Text("Tips"), Text(key), onConfirm ? std::move(onConfirm) : [] {}, [] {}, Text(confirm),
                              Text(cancel), two ? ConfirmAlertType::Double : ConfirmAlertType::Single, 20, 160,
                              engine::ui::TextAnchor::MiddleCenter, false, false, [] {});
}

// --- speed sensors ---------------------------------------------------------------------------

void RideChecks::ValidateDevice() {
  // The hook decides alone when set. Otherwise a missing display or result screen counts as no
  // result shown, and the check goes on.
  bool result = hooks.resultShown ? hooks.resultShown()
                                  : display && display->gameResultUI && display->gameResultUI->gameObject()->activeSelf();
  if (result) return;
  MatchType m = Mode();
  if (m == MatchType::Relax || m == MatchType::FreeRide || m == MatchType::ExploreFreeRide ||
      m == MatchType::Competition || m == MatchType::Match || m == MatchType::DateRidingMatch)
    ManageChallengeAndFreeRidingDevicePrompt();
}

void RideChecks::ManageChallengeAndFreeRidingDevicePrompt() {
  MatchType m = Mode();
  if (m != MatchType::FreeRide && m != MatchType::ExploreFreeRide) return;
  int source = hooks.powerSourceClass ? hooks.powerSourceClass() : 0;
  // The flag doubles as the "already told" mark: once it is set, by this or another check, the
  // free ride prompt stays away.
  if ((source != 3 && source != 4) || SpeedFlag()) return;
  SetSpeedFlag();
  if (m == MatchType::FreeRide) {
    ShowDialog(kFreeRideWarning, false, "YES", "", nullptr);
    return;
  }
  WarningAlert* toast = hooks.toast ? hooks.toast()
                        : GameController::manager ? GameController::manager->fullScreenWarningAlert : nullptr;
  if (toast) toast->Show(Text(kFreeRideWarning));
}

// True only in the three race modes and only when the hook says speed devices are not allowed;
// with no hook they count as allowed.
bool RideChecks::RaceExcludesSpeedDevices() const {
  MatchType m = Mode();
  if (m != MatchType::Competition && m != MatchType::Match && m != MatchType::DateRidingMatch) return false;
  return hooks.speedDevicesAllowed && !hooks.speedDevicesAllowed();
}

void RideChecks::CheckSpeedDevice() {
  if (!RaceExcludesSpeedDevices() || !display) return;
  int source = hooks.powerSourceClass ? hooks.powerSourceClass() : 0;
  if (source == 3 || source == 4) {
    SetSpeedFlag();
    // `isSpeedTip` true means the warning is still due. Source 3 shows it once and clears the
    // mark, later frames with 3 or 4 stay quiet, and source 1 sets it again for the next change.
    if (display->isSpeedTip) {
      display->isSpeedTip = false;
      ShowDialog(kSpeedWarning, true, "Replace Equipment", "KEEP RIDING", hooks.replaceEquipment);
    }
  } else if (source == 1 && !display->isSpeedTip) {
    display->isSpeedTip = true;  // a speed sensor again warns again
  }
}

void RideChecks::CheckP372() {
  if (!RaceExcludesSpeedDevices() || !display) return;
  if (!hooks.spinningP372 || !hooks.spinningP372()) return;
  // Comes before the tip check, so the flag is set even when the warning was already shown.
  // `isP372Tip` runs opposite to `isSpeedTip`: true means shown, and nothing here resets it.
  SetSpeedFlag();
  if (display->isP372Tip) return;
  display->isP372Tip = true;
  ShowDialog(kSpeedWarning, true, "Replace Equipment", "KEEP RIDING", hooks.replaceEquipment);
}

// --- power devices in races without spinning bikes -----------------------------------------

engine::Task<bool> RideChecks::DeviceCounts() {
  if (!hooks.checkBlankDevice) co_return true;
  for (int attempt = 0; attempt < 2; ++attempt) {
    ++eligibilityRequests;
    Eligibility answer = co_await hooks.checkBlankDevice();
    if (answer) co_return *answer;
    engine::Log::Warning("[Checks] the device eligibility request failed", attempt == 0 ? "; asking again" : "");
  }
  // Two failed requests: the device is not known to count.
  engine::Log::Warning("[Checks] the device eligibility could not be confirmed; it is handled as not counting");
  co_return false;
}

// Goes on only for the default power device in the slot just connected, and only in a Match or
// Competition that bars spinning bikes. Before a Match starts the rider is merely warned and the
// flag stays; once it has started, or in a Competition, the use is recorded.
engine::Task<void> RideChecks::CheckBlankDevice(int slot) {
  engine::Log::Error("CheckBlankDevice {\"type\":", slot, "}");
  if (!BlankFlag()) co_return;
  auto device = hooks.defaultPowerDevice ? hooks.defaultPowerDevice() : std::nullopt;
  if (!device || device->slot != slot || device->netDevice) co_return;
  MatchType m = Mode();
  // A missing hook means allowed, which ends the check below.
  bool spinningAllowed = !hooks.spinningBikesAllowed || hooks.spinningBikesAllowed();
  if ((m != MatchType::Match && m != MatchType::Competition) || spinningAllowed) co_return;
  if (m == MatchType::Match && !(hooks.matchStarted && hooks.matchStarted())) {
    bool counts = co_await DeviceCounts();
    if (!counts)
      ShowDialog("Note: Spinning bikes are allowed in this competition, but the default finish will not be included in "
                 "the list. Please confirm whether to change the equipment.",
                 true, "Replace Equipment", "KEEP RIDING", hooks.replaceEquipment);
    co_return;
  }
  if (m == MatchType::Match && hooks.matchComplete && hooks.matchComplete()) co_return;
  co_await RecordUseNotBlankDevice();
}

engine::Task<void> RideChecks::RecordUseNotBlankDevice() {
  bool counts = co_await DeviceCounts();
  // The flag is read again because it may have changed during the wait. If two connect messages
  // both got this far, the first to finish clears it and the second shows no second dialog.
  if (counts || !BlankFlag()) co_return;
  BlankFlag() = false;
  if (hooks.storeManifest) hooks.storeManifest();
  ShowDialog("Note: The race has started and according to the rules, finishes using power equipment do not count in "
             "the standings. You can exit the race to connect the power device and re-enter!",
             false, "I already know.", "", nullptr);
}

// --- reminder --------------------------------------------------------------------------------

void RideChecks::CheckRemindInfo() {
  // A reminder taken here is not put back, so one for the event being ridden, or one arriving for
  // a rower, is dropped.
  std::optional<int> eid = hooks.takeReminder ? hooks.takeReminder() : std::nullopt;
  if (!eid) return;
  std::optional<int> ridden = hooks.riddenEventId ? hooks.riddenEventId() : std::nullopt;
  if (ridden && *ridden == *eid) return;
  if (hooks.rower && hooks.rower()) return;
  if (hooks.showReminder) hooks.showReminder(*eid);
}

// --- the room watch --------------------------------------------------------------------------

void RideChecks::CheckRoomWatch() {
  MatchType m = Mode();
  if (m != MatchType::DateRidingMatch && m != MatchType::DateRidingWorkout) return;
  if (!(hooks.roomStarted && hooks.roomStarted()) || (hooks.roomParticipant && hooks.roomParticipant())) return;
  if (hooks.ownView && !hooks.ownView()) return;
  if (roomWatchRunning) return;  // one watch at a time
  // Set before the coroutine starts, because the coroutine clears it when it ends; setting it
  // afterwards could overwrite that and block every later watch.
  roomWatchRunning = true;
  ++roomWatchStarts;
  StartCoroutine(CheckNoContestants());
}

// Counts seconds with no participant near. One sighting ends the watch and closes the quit dialog
// if it is up; Update can then start a new watch from zero, so the seconds must be consecutive.
// Watches keep running while the dialog is open, which is how a returning rider gets it closed.
engine::Task<void> RideChecks::CheckNoContestants() {
  int empty = 0;
  while (empty < kRoomWatchSeconds) {
    if (hooks.participantNear && hooks.participantNear()) {
      if (display && display->quiteDialogId != kNoDialog) {
        InfoConfirmAlert* dialog = hooks.confirm ? hooks.confirm()
                                   : GameController::manager ? GameController::manager->infoConfirmAlert : nullptr;
        if (dialog) dialog->Close(display->quiteDialogId);
        display->quiteDialogId = kNoDialog;
      }
      roomWatchRunning = false;
      co_return;
    }
    co_await engine::WaitSeconds(1);
    ++empty;
  }
  // A dialog already up (any id but -1, 0 included) is left as it is.
  if (display && display->quiteDialogId == kNoDialog) {
    // The dialog can outlive this component, so its callback checks the weak handle before it
    // touches `hooks` through `this`.
    std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
    display->quiteDialogId = ShowDialog("All riders have left the ride", false, "QUIT", "", [this, alive] {
      if (!alive.expired() && hooks.quitRide) hooks.quitRide();
    });
  }
  roomWatchRunning = false;
}

}  // namespace quorin
