#include "app/AppAccountPages.h"

#include "account/pages/AccountPages.h"
#include "account/pages/MyInfoUI.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/apple/SimAppleSignIn.h"
#include "ride/hud/scene/Showroom.h"

namespace quorin {

void InstallAppAccountPages() {
  InstallAccountPages();
  // This platform's Sign in with Apple is the simulated service.
  if (!engine::PluginRegistry::Has(engine::SimAppleSignIn::kClassName)) engine::SimAppleSignIn::Install();
  // The my-info page turns the home showroom's camera.
  MyInfoUI::hooks.setOrbitFreeze = [](bool on) { CmeraOrbit::IsFreeze = on; };
  MyInfoUI::hooks.resetOrbit = [] { CmeraOrbit::IsMyInfo = true; };
}

}  // namespace quorin
