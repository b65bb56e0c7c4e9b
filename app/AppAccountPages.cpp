#include "app/AppAccountPages.h"

#include "account/pages/AccountPages.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/apple/SimAppleSignIn.h"

namespace quorin {

void InstallAppAccountPages() {
  InstallAccountPages();
  // This platform's Sign in with Apple is the simulated service.
  if (!engine::PluginRegistry::Has(engine::SimAppleSignIn::kClassName)) engine::SimAppleSignIn::Install();
}

}  // namespace quorin
