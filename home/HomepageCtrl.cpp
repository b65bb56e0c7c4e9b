/*
 * Drives the opening of the home scene from the first requests to the first page. Start sends the
 * side requests and then RequestUserAndHome, which reads the user record and, only when that
 * succeeds, the home data. The reply ends in one of three handlers: incomplete profile, home data
 * or retry, and the retry dialog leads back into the same request chain. Replies can arrive after
 * the scene has gone, so the callbacks hold a weak handle and look the controller up again.
 */
#include "home/HomepageCtrl.h"
#include "engine/text/Texts.h"

#include "account/api/AccountApi.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "foundation/InfoConfirmAlert.h"
#include "home/HomeKit.h"
#include "net/session/NetworkController.h"
#include "shell/HubMessages.h"
#include "shell/LoadingUI.h"
#include "shell/SceneFlow.h"

namespace quorin {

HomepageCtrl* HomepageCtrl::instance = nullptr;

void HomepageCtrl::Awake() {
  instance = this;
  if (SceneFlow::setMasterVolume) SceneFlow::setMasterVolume(0);
}

void HomepageCtrl::OnDestroy() {
  // Another controller may already have taken the pointer in its Awake, so it is cleared only when
  // it is still this one.
  if (instance == this) instance = nullptr;
}

void HomepageCtrl::Start() {
  // Asked first, because the answer shapes the avatar request below and later decides the first
  // page in OnHomeData.
  needJoinRoom = hooks.isKeepRowerRoom && hooks.isKeepRowerRoom();
  auto* gc = GameController::manager;
  if (gc) gc->bEnterFirstRidingClass = false;
  auto* net = NetworkController::manager;
  if (net) {
    net->GetUserProfile();
    net->RequestAvatars({}, !needJoinRoom);
  }
  RequestUserAndHome();
  // The first burst of home requests runs without the busy overlay.
  if (gc && gc->loadingUI) {
    gc->loadingUI->ctrlByHP = true;
    // The coroutine captures nothing and looks the root up again after the wait, since either
    // object may be gone five seconds later.
    StartCoroutine([]() -> engine::Task<void> {
      co_await engine::WaitSeconds(5.0);
      if (auto* g = GameController::manager; g && g->loadingUI) g->loadingUI->ctrlByHP = false;
    }());
  }
  if (needJoinRoom) {
    HomeKit::ShowPage(UIPageType::RowerRoomUI);
    if (hooks.joinRowerRoomFromHomepage) hooks.joinRowerRoomFromHomepage();
  }
  engine::StartDetached(AccountApi::RequestCheckHeightCount());
}

void HomepageCtrl::RequestUserAndHome() {
  auto alive = gameObject()->Handle();
  auto live = [alive]() -> HomepageCtrl* {
    // Gives nullptr once the object is destroyed, even if something still holds it; every callback
    // checks for that before acting.
    auto p = alive.lock();
    return p && !p->destroyed() ? p->GetComponent<HomepageCtrl>() : nullptr;
  };
  AccountApi::GetUserInfo(
      [live] {
        auto* self = live();
        auto* net = NetworkController::manager;
        if (!self || !net) return;
        net->RequestHomepageMsg([live] { if (auto* c = live()) c->OnIncompleteProfile(); },
                                [live] { if (auto* c = live()) c->OnHomeData(); },
                                [live] { if (auto* c = live()) c->OfferRetry(); });
      },
      [live](int code) {
        engine::Log::Warning("[Home] the user record could not be read (", code, ")");
        if (auto* c = live()) c->OfferRetry();
      });
}

void HomepageCtrl::OfferRetry() {
  // An empty home scene leaves the rider stuck: the rider may try again.
  ++retriesOffered;
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) return;
  auto alive = gameObject()->Handle();
  // Only the user record and home data are asked for again on a retry; the profile and avatar
  // requests of Start are not repeated.
  gc->infoConfirmAlert->ShowWithText(
      Tr("Tips"), Tr("The home page could not be loaded. Please check the network and try again."),
      [alive] {
        auto p = alive.lock();
        if (!p || p->destroyed()) return;
        if (auto* c = p->GetComponent<HomepageCtrl>()) c->RequestUserAndHome();
      },
      {}, Tr("Retry"), "", ConfirmAlertType::Single);
}

void HomepageCtrl::OnIncompleteProfile() {
  // The guest check comes first in both handlers, so a guest never lands on player creation,
  // whatever the profile says.
  if (HomeKit::IsGuest()) return GuestEntry();
  firstPage = "CreatePlayer";
  HomeKit::ShowPage(UIPageType::CreatePlayer);
}

void HomepageCtrl::OnHomeData() {
  if (HomeKit::IsGuest()) return GuestEntry();
  // Start has already shown the room page, so only the name is recorded here and the home page is
  // not opened over it.
  if (needJoinRoom) {
    firstPage = "RowerRoomUI";
    return;
  }
  firstPage = "HomePage";
  HomeKit::ShowPage(UIPageType::HomePage);
  auto* gc = GameController::manager;
  // Shown after the home page so that it lies on top. The flag is cleared at once, so a later home
  // load does not show the result again.
  if (gc && HomeKit::Machine() == ConnectMode::SpinningBike && gc->isEnterGuideTest) {
    HomeKit::ShowPage(UIPageType::GameGuideResult);
    gc->isEnterGuideTest = false;
  }
}

void HomepageCtrl::GuestEntry() {
  firstPage = "HomePage";
  HomeKit::SetMode(ConnectMode::Bicycle);
  HomeKit::SetFlywheelDirect(DeviceFlywheel::LiveFly);
  // Published after machine and flywheel are both set, so that whoever handles the message reads
  // the new pair.
  HomeKit::Publish(ChangeSportTypeMessage{});
  HomeKit::ShowPage(UIPageType::HomePage);
}

}  // namespace quorin
