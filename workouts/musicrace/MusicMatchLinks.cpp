/*
 * Leads into a music race from outside the index page, passing each entry through OnSpinningBike
 * first. The link path continues to Enter, which stores the race type and starts the shared join
 * sequence, while the quick-join action only opens the index page, where the rider still picks a
 * type. Device check and join are borrowed from MusicMatchIndexUI, hooks included.
 */
#include "workouts/musicrace/MusicMatchLinks.h"

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/http/Telemetry.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"
#include "services/QuickJumpManager.h"
#include "workouts/musicrace/MusicMatchIndexUI.h"
#include "workouts/musicrace/MusicMatchManager.h"

namespace quorin::MusicMatchLinks {

void OnSpinningBike(std::function<void()> then, bool thenAfterSwitch) {
  BLEBridge* hub = BLEBridge::manager;
  // A missing bridge counts as another machine and leads to the dialog.
  if (hub && hub->connectMode() == ConnectMode::SpinningBike) {
    if (then) then();
    return;
  }
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) {
    engine::Log::Warning("[MusicMatch] music races are for spinning bikes; no dialog to offer the switch");
    return;
  }
  gc->infoConfirmAlert->ShowWithText(
      "Tips", Tr("In the current version, pedal PK is only available to spinning users"),
      [then, thenAfterSwitch] {
        // The bridge is looked up again, as the rider may answer long after the dialog opened.
        if (BLEBridge* b = BLEBridge::manager) {
          b->SetMode(ConnectMode::SpinningBike);
          b->SetDeviceFlywheel(DeviceFlywheel::DeadFly);
        }
        if (auto* root = GameController::manager) root->tinyMsgHub.Publish(ChangeSportTypeMessage{});
        // Runs last, so the continuation starts after the mode change and its message.
        if (thenAfterSwitch && then) then();
      },
      {}, Tr("Switch to spinning"), Tr("Cancel"), ConfirmAlertType::Double, 20, 160,
      engine::ui::TextAnchor::MiddleCenter);
}

void Enter(bool isSingle) {
  const int type = isSingle ? 1 : 2;
  // As with the page's tiles, the type is written only once the device check has passed.
  auto pass = [type] {
    if (auto* m = MusicMatchManager::Instance()) m->musicMatchType = type;
    MusicMatchIndexUI::JoinMusicMatch();
  };
  if (MusicMatchIndexUI::hooks.checkDevices)
    MusicMatchIndexUI::hooks.checkDevices(pass);
  else
    pass();
}

void Handle(int type) {
  OnSpinningBike([type] { Enter(type == 1); }, true);
}

void SetClickMusicMatch() {
  // With false, accepting the switch does not open the page, so the rider has to choose the action
  // again; the click is reported only when the page is about to open.
  OnSpinningBike(
      [] {
        Telemetry::SentRidingSettingClickMsg("ActiveUI", "MusicMatch", "", "");
        if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::MusicMatchIndexUI);
      },
      false);
}

void Install() { HandleMusicMatchJumpMan::handle = [](int id) { Handle(id); }; }

}  // namespace quorin::MusicMatchLinks
