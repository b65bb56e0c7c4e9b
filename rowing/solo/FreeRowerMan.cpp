/*
 * Finds the course manager through the game controller and registers the factory that makes it for
 * its root slot.
 */
#include "rowing/solo/FreeRowerMan.h"

#include <memory>

#include "shell/GameController.h"

namespace quorin {

FreeRowerMan* FreeRowerMan::Instance() {
  return GameController::manager ? GameController::manager->Get<FreeRowerMan>() : nullptr;
}

void FreeRowerMan::InstallSlot() {
  ManagerSlots::Install(kSlot, "freeRowerMan", [] { return std::make_unique<FreeRowerMan>(); });
}

}  // namespace quorin
