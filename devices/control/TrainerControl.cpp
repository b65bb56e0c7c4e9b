/*
 * Connects trainer control to the rest of the app by filling and emptying static tables: manager
 * slots, the device hub's hooks and the slope manager's network hooks. Unregistering undoes both
 * the slots and the hooks.
 */
#include "devices/control/TrainerControl.h"

#include <memory>

#include "devices/bridge/BLEBridge.h"
#include "devices/control/RoadFeelManager.h"
#include "devices/control/SlopeTransMan.h"
#include "devices/control/TrainerCommands.h"
#include "devices/network/WahooNetManager.h"
#include "shell/ManagerSlots.h"

namespace quorin {

void RegisterTrainerControl() {
  ManagerSlots::Install(26, "slopeTransMan", [] { return std::make_unique<SlopeTransMan>(); });
  ManagerSlots::Install(55, "roadFeelManager", [] { return std::make_unique<RoadFeelManager>(); });
  TrainerCommands::InstallHubHooks();
  WahooNetManager::InstallHooks();
}

void UnregisterTrainerControl() {
  ManagerSlots::Uninstall(26);
  ManagerSlots::Uninstall(55);
  auto& h = BLEBridge::hooks;
  h.onFtmsSupported = nullptr;
  h.onIrakeData = nullptr;
  h.resetIrakeHeart = nullptr;
  h.onLightReply = nullptr;
  h.makePowerChecker = nullptr;
  h.netConnect = h.netDisconnect = nullptr;
  h.netStartScan = h.netStopScan = h.netKeepAlive = nullptr;
  // WahooNetManager::InstallHooks set these two on SlopeTransMan, not on the hub, so they are
  // cleared apart from the others.
  SlopeTransMan::hooks.netSendSlope = nullptr;
  SlopeTransMan::hooks.netSendTargetPower = nullptr;
}

}  // namespace quorin
