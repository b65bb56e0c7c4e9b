#include "app/AppHome.h"

#include "app/AppRide.h"
#include "local/LocalServices.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "home/OptionsUI.h"
#include "home/HomeScene.h"
#include "home/HomepageUI.h"
#include "net/api/ContentApi.h"
#include "net/session/NetworkController.h"
#include "shell/SceneFlow.h"

namespace quorin::app {

namespace {
FreeRideEntry& State() {
  static FreeRideEntry state = FreeRideEntry::None;
  return state;
}
}  // namespace

FreeRideEntry HomeFreeRideState() { return State(); }

namespace {
// The opening of the app on the login scene: on a canvas under every page, so it plays while
// the start-up gate works and the pages come up over it; it ends once it has finished.
void ShowOpening() {
  auto canvas = engine::GameObject::Create("OpeningCanvas");
  canvas->AddComponent<engine::ui::Canvas>()->sortingOrder = -100;
  engine::ui::RectTransform::Of(canvas.get())->SetStretch();
  OpeningAnim::Create(canvas.get())->Hide();
}
}  // namespace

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
  static int openingListener = -1;
  if (openingListener >= 0) engine::SceneManager::RemoveSceneLoadedListener(openingListener);
  openingListener = engine::SceneManager::AddSceneLoadedListener([](const engine::Scene& scene) {
    if (scene.buildIndex() == SceneFlow::kLoginScene && !engine::GameObject::FindObject("OpeningAnim"))
      ShowOpening();
  });
  ContentApi::contentHooks.newUserChallengeId = [] {
    auto* net = NetworkController::manager;
    return net ? net->bootConfig.newUserChallengeID : int64_t{-1};
  };
}

}  // namespace quorin::app
