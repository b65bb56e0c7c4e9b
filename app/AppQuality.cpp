/*
 * Gives ride scenes their graphics-level parts and fills hooks that other modules call. A
 * scene-loaded listener tests the build index and, for a ride world, makes the terrain with its
 * SetQuality child and puts a PictureQualityDialog under the in-ride display. The bike hooks look
 * up BikeManager at call time, so they can be set before a ride exists.
 * GameController::rideDisplay is wrapped: the previous function is kept in EarlierDisplay, which
 * both the wrapper and the dialog ask.
 */
#include "app/AppQuality.h"

#include "engine/Scene.h"
#include "engine/render/Terrain.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/routes/CatmullRomSpline.h"
#include "ride/hud/quality/PictureQualityDialog.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "services/GameHelper.h"
#include "services/Performance.h"
#include "services/SetQuality.h"

namespace quorin {
namespace {

// A ride scene left out of this list gets neither terrain nor dialog.
bool IsRideWorld(int index) {
  return index == SceneFlow::kDefaultMapScene || index == SceneFlow::kMap9Scene || index == SceneFlow::kMap8Scene ||
         index == SceneFlow::kRowingScene || index == SceneFlow::kRowerRoomScene || index == SceneFlow::kDownloadMapScene;
}

// What the root's dialog check knew of the in-ride display before this wiring.
std::function<std::optional<RideDisplayPanels>()>& EarlierDisplay() {
  // May hold an empty function, so callers test it before the call.
  static std::function<std::optional<RideDisplayPanels>()> earlier;
  return earlier;
}

void FurnishRideWorld() {
  // The world's ground: a terrain whose detail the graphics level sets.
  auto terrain = engine::GameObject::Create("Terrain");
  terrain->AddComponent<engine::render::Terrain>();
  engine::GameObject::Create("SetQuality", terrain.get())->AddComponent<SetQuality>();
  // The display's offer of a lower level.
  GameUIControl* display = GameUIControl::instance;
  // Without a display the terrain above still stands; a display that already has the dialog does
  // not get a second one.
  if (!display || display->gameObject()->GetComponentInChildren<PictureQualityDialog>()) return;
  auto* dialog =
      engine::GameObject::Create("PictureQualityDialog", display->gameObject())->AddComponent<PictureQualityDialog>();
  dialog->trainingDataOpen = [] {
    auto& earlier = EarlierDisplay();
    auto panels = earlier ? earlier() : std::nullopt;
    return panels && panels->trainingDataActive;
  };
}

}  // namespace

void InstallAppQuality() {
  static int listener = -1;
  // Dropping the previous registration keeps a repeated call from furnishing each world twice.
  if (listener >= 0) engine::SceneManager::RemoveSceneLoadedListener(listener);
  listener = engine::SceneManager::AddSceneLoadedListener([](const engine::Scene& scene) {
    if (IsRideWorld(scene.buildIndex())) FurnishRideWorld();
  });
  static bool installed = false;
  // The hooks below must be wired once: on a second pass EarlierDisplay would receive the wrapper
  // itself, which would then call itself without end.
  if (installed) return;
  installed = true;
  // The performance page records where the rider's bike is.
  Performance::ownBike = []() -> std::optional<Performance::BikePlace> {
    BikeManager* bm = BikeManager::manager;
    MBike* bike = bm ? bm->primaryBike : nullptr;
    const CatumRomTracker* tracker = bike ? bike->Tracker() : nullptr;
    if (!tracker || !tracker->route || !bike->bikeController) return std::nullopt;
    return Performance::BikePlace{tracker->route->id, tracker->currentDistance, bike->bikeController->direction};
  };
  // The console moves the rider's bike to a road for testers.
  GameHelper::changePosition = [](int roadId, bool direction) {
    BikeManager* bm = BikeManager::manager;
    if (!bm || !bm->primaryBike) return false;
    bm->ChangePosToRoadAndDirection(roadId, direction);
    return true;
  };
  EarlierDisplay() = GameController::rideDisplay;
  GameController::rideDisplay = []() -> std::optional<RideDisplayPanels> {
    auto& earlier = EarlierDisplay();
    std::optional<RideDisplayPanels> panels = earlier ? earlier() : std::nullopt;
    // With no earlier answer, default panels are made so that the dialog's state can still be
    // reported; with no dialog either, the result stays nullopt.
    if (!panels && PictureQualityDialog::instance) panels = RideDisplayPanels{};
    if (panels) panels->qualityDialogShown = PictureQualityDialog::AnyShown();
    return panels;
  };
}

}  // namespace quorin
