#include "shell/services/ShellServices.h"

#include <memory>

#include "shell/GameController.h"
#include "shell/services/QuickJumpManager.h"
#include "shell/services/SystemCopyBuffer.h"

namespace quorin {

void InstallShellServices() {
  ManagerSlots::Install(16, "quickJumpManager", [] { return std::make_unique<QuickJumpManager>(); });
  ManagerSlots::Install(SystemCopyBuffer::kSlot, "systemCopyBuffer", [] { return std::make_unique<SystemCopyBuffer>(); });
  GameController::readClipboardInvites = [] {
    if (auto* scb = GameController::manager ? GameController::manager->Get<SystemCopyBuffer>() : nullptr)
      scb->CopyBuffer();
  };
}

}  // namespace quorin
