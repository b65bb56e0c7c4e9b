/*
 * Connects the shell's services to the root by filling manager slots and static hooks. The hooks
 * that need the root or the console look it up when they are called and accept that there is none,
 * so installing can come before the root exists. Managers are made by the slot factories, and the
 * clipboard manager's factory also builds the persistent companion objects.
 */
#include "services/ShellServices.h"

#include <memory>

#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "engine/plugins/system/SimSystem.h"
#include "engine/assets/Assets.h"
#include "shell/CalculateFPS.h"
#include "shell/GameController.h"
#include "net/api/ProfileApi.h"
#include "services/GameHelper.h"
#include "services/Performance.h"
#include "services/QualityApplier.h"
#include "services/InputMan.h"
#include "services/PersistentHolders.h"
#include "services/QuickJumpManager.h"
#include "shell/UserDeviceMan.h"
#include "shell/RootManagers.h"
#include "engine/QualitySettings.h"
#include "services/SystemCopyBuffer.h"

namespace quorin {
namespace {

// The persistent objects that start with the root and stay for the whole run: the frame-rate
// governor, the graphics level (re-applied after every scene load), the native and common-data
// holders, and the diagnostics console (inactive until it is allowed and asked for).
void BuildRootCompanions() {
  // The Instance checks let this run again for a later root without making a second copy of a
  // companion that is still there.
  if (!CalculateFPS::Instance) engine::GameObject::Create("CalculateFPS")->AddComponent<CalculateFPS>();
  if (!QualityApplier::Instance) {
    auto quality = engine::GameObject::Create("QualityApplier");
    quality->DontDestroyOnLoad();
    quality->AddComponent<QualityApplier>();
  }
  if (!NativeManager::Instance) engine::GameObject::Create("NativeManager")->AddComponent<NativeManager>();
  if (!CommonDataManager::Instance) engine::GameObject::Create("CommonDataManager")->AddComponent<CommonDataManager>();
  if (!GameHelper::Instance) {
    auto console = engine::GameObject::Create("GameHelper");
    console->DontDestroyOnLoad();
    console->AddComponent<GameHelper>();
    console->SetActive(false);
  }
  if (!Performance::Instance) {  // shown from the console's small bar
    auto page = engine::GameObject::Create("Performance");
    page->DontDestroyOnLoad();
    page->AddComponent<Performance>();
    page->SetActive(false);
  }
}

}  // namespace

void InstallPlatformStandIns() {
  // Headless, the phone's permission service is the simulated one.
  if (!engine::PluginRegistry::Has(engine::SimPermissions::kClassName)) engine::SimPermissions::Install();
  if (!engine::PluginRegistry::Has(engine::SimSystem::kClassName)) engine::SimSystem::Install();
}

void InstallShellServices() {
  ManagerSlots::Install(16, "quickJumpManager", [] { return std::make_unique<QuickJumpManager>(); });
  // The companions are made as a side effect of this factory, so they appear when the slot's
  // manager is created and not when the services are installed.
  ManagerSlots::Install(SystemCopyBuffer::kSlot, "systemCopyBuffer", [] {
    BuildRootCompanions();
    return std::make_unique<SystemCopyBuffer>();
  });
  // Both the console's own gate and the settings must agree; the settings are not asked when the
  // first says no.
  ProfileApi::profileHooks.consoleAllowed = [] {
    return GameHelper::ConsoleAllowed() && ProfileApi::ConsoleAllowedBySettings();
  };
  ProfileApi::profileHooks.showConsole = [] {
    if (GameHelper::Instance) GameHelper::Instance->Show();
  };
  // The device's memory as the engine reports it; the root's level reaches the engine.
  UserDeviceMan::systemMemoryMB = [] { return engine::QualitySettings::SystemMemorySize(); };
  UserDeviceMan::graphicsMemoryMB = [] { return engine::QualitySettings::GraphicsMemorySize(); };
  QualityApplier::Install();
  QualityApplier::currentMode = [] {
    return GameController::manager ? GameController::manager->CurMatchType() : MatchType::None;
  };
  CalculateFPS::sessionToken = []() -> const std::string& {
    // The hook returns a reference, so the signed-out value has to outlive the call; a plain local
    // string would dangle.
    static const std::string kSignedOut;
    return GameController::manager ? GameController::manager->serverToken : kSignedOut;
  };
  // `done` is called on failure too, with nullopt, so the caller can tell a missing configuration
  // from an empty one. It is captured by value because the load may complete after this hook has
  // returned.
  CalculateFPS::loadConfig = [](const std::string& address, std::function<void(std::optional<std::string>)> done) {
    engine::Assets::LoadAssetAsync(address).OnCompleted([done](const auto& h) {
      if (h.Succeeded() && h.Result()) done(h.Result()->Text());
      else done(std::nullopt);
    });
  };
  InstallPlatformStandIns();
  ManagerSlots::Install(InputMan::kSlot, "inputMan", [] { return std::make_unique<InputMan>(); });
  GameController::fetchInput = [] {
    if (auto* input = CurrentRootManager<InputMan>()) input->FetchInput();
  };
  GameController::readClipboardInvites = [] {
    // Reads the manager through the root at each call, so no pointer to a former root's manager is
    // kept.
    if (auto* scb = GameController::manager ? GameController::manager->Get<SystemCopyBuffer>() : nullptr)
      scb->CopyBuffer();
  };
}

}  // namespace quorin
