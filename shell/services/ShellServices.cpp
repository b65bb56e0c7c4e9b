/*
 * Registers factories for two root managers, supplies a permission plug-in where none is
 * registered, and connects the invitation hook to the clipboard manager.
 */
#include "shell/services/ShellServices.h"

#include <memory>

#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "shell/GameController.h"
#include "shell/services/QuickJumpManager.h"
#include "shell/services/SystemCopyBuffer.h"

namespace quorin {

void InstallShellServices() {
  ManagerSlots::Install(16, "quickJumpManager", [] { return std::make_unique<QuickJumpManager>(); });
  ManagerSlots::Install(SystemCopyBuffer::kSlot, "systemCopyBuffer", [] { return std::make_unique<SystemCopyBuffer>(); });
  // Headless, the phone's permission service is the simulated one.
  if (!engine::PluginRegistry::Has(engine::SimPermissions::kClassName)) engine::SimPermissions::Install();
  // The root is looked up at each call because this hook is set before the root exists; without a
  // root or a clipboard manager the call does nothing.
  GameController::readClipboardInvites = [] {
    if (auto* scb = GameController::manager ? GameController::manager->Get<SystemCopyBuffer>() : nullptr)
      scb->CopyBuffer();
  };
}

}  // namespace quorin
