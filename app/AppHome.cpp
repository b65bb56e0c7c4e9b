#include "app/AppHome.h"

#include "app/AppRide.h"
#include "local/LocalServices.h"
#include "engine/Log.h"
#include "home/HomeScene.h"
#include "home/HomepageUI.h"
#include "net/api/ContentApi.h"
#include "net/session/NetworkController.h"

namespace quorin::app {

namespace {
FreeRideEntry& State() {
  static FreeRideEntry state = FreeRideEntry::None;
  return state;
}
}  // namespace

FreeRideEntry HomeFreeRideState() { return State(); }

void InstallAppHome() {
  RegisterHomeScene();
  State() = FreeRideEntry::None;
  // The start entry: the free ride on the fixture world, entered through the session's room
  // entry, then the loading scene.
  HomepageUI::hooks.entries[UIPageType::QuickPlayUI] = [] {
    if (State() == FreeRideEntry::Waiting) return;
    State() = FreeRideEntry::Waiting;
    StartFreeRide(LocalServices::kFixtureMapId, {1, 2, 1, 2, 1, 2, 1, 2}, [](bool entered) {
      State() = entered ? FreeRideEntry::Entered : FreeRideEntry::Refused;
      if (!entered) engine::Log::Warning("[Home] the free ride could not be entered");
    });
  };
  HomepageUI::hooks.tryToRestoreRecordInIndex = [] { CheckUnfinishedRide(); };
  ContentApi::contentHooks.newUserChallengeId = [] {
    auto* net = NetworkController::manager;
    return net ? net->bootConfig.newUserChallengeID : int64_t{-1};
  };
}

}  // namespace quorin::app
