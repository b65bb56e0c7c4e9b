#include "devices/control/TrainerControl.h"

#include <memory>

#include "devices/bridge/BLEBridge.h"
#include "devices/control/SlopeTransMan.h"
#include "devices/control/TrainerCommands.h"
#include "shell/ManagerSlots.h"

namespace quorin {

void RegisterTrainerControl() {
  ManagerSlots::Install(26, "slopeTransMan", [] { return std::make_unique<SlopeTransMan>(); });
  TrainerCommands::InstallHubHooks();
}

void UnregisterTrainerControl() {
  ManagerSlots::Uninstall(26);
  auto& h = BLEBridge::hooks;
  h.onFtmsSupported = nullptr;
  h.onIrakeData = nullptr;
  h.resetIrakeHeart = nullptr;
  h.onLightReply = nullptr;
  h.makePowerChecker = nullptr;
}

}  // namespace quorin
