#include "app/AppAccountPages.h"

#include "account/api/AccountApi.h"
#include "account/pages/AccountPages.h"
#include "account/pages/CreatePlayerUI.h"
#include "account/pages/MyInfoUI.h"
#include "app/AppRide.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/apple/SimAppleSignIn.h"
#include "net/session/NetworkController.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/Showroom.h"
#include "shell/GameController.h"
#include "shell/UIManager.h"

namespace quorin {
namespace {

// The session object, made when the scene has none yet.
NetworkController* Session() {
  return NetworkController::manager ? NetworkController::manager : NetworkController::Create();
}

// The guest hand-over: a guest who signs in or registers becomes that account, with the
// session's profile, avatar, user-record and home-page requests.
void InstallGuestHandOver() {
  AccountApi::hooks.afterGuestToAccount = [](bool registered) {
    if (auto* gc = GameController::manager) gc->RequestAfterGuestToAccount(registered);
  };
  auto& h = GameController::guestHooks;
  h.requestUserProfile = [] {
    if (auto* net = Session()) net->GetUserProfile();
  };
  h.requestAvatars = [] {
    if (auto* net = Session()) net->RequestAvatars({}, false);
  };
  h.requestUserInfo = [](std::function<void()> done) { AccountApi::GetUserInfo(std::move(done)); };
  h.requestHomepageMsg = [](std::function<void()> incomplete, std::function<void()> done) {
    if (auto* net = Session()) net->RequestHomepageMsg(std::move(incomplete), std::move(done), {});
  };
  h.refreshCreatePlayer = [] {
    auto* page = UIManager::instance ? UIManager::instance->GetPage(UIPageType::CreatePlayer) : nullptr;
    auto* ui = page ? page->GetComponent<CreatePlayerUI>() : nullptr;
    if (ui) ui->ShowPage(ui->currentPage);
  };
}

}  // namespace

void InstallAppAccountPages() {
  InstallAccountPages();
  // This platform's Sign in with Apple is the simulated service.
  if (!engine::PluginRegistry::Has(engine::SimAppleSignIn::kClassName)) engine::SimAppleSignIn::Install();
  // The my-info page turns the home showroom's camera.
  MyInfoUI::hooks.setOrbitFreeze = [](bool on) { CmeraOrbit::IsFreeze = on; };
  MyInfoUI::hooks.resetOrbit = [] { CmeraOrbit::IsMyInfo = true; };
  InstallGuestHandOver();
  // A profile change saved during a ride reaches the rider's bike (its mass).
  AccountApi::hooks.applyAttrToRide = [](const sync_messages::UserAttrChange& change) {
    auto* ride = app::RideComposition::current;
    if (!ride || !ride->driver) return false;
    ride->driver->UpdateUserAttr(change);
    return true;
  };
}

}  // namespace quorin
