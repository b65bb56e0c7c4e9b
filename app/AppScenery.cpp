#include "app/AppScenery.h"

#include <memory>

#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "events/store/EventManager.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/CameraGroupInit.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"
#include "ride/hud/scene/WorldScenery.h"
#include "ride/world/SceneShift.h"
#include "ride/world/SceneryStreaming.h"
#include "shell/GameController.h"
#include "shell/assets/AddressableMapLoader.h"
#include "shell/assets/AddressableThunkLoader.h"

namespace quorin::app {

namespace {

// The loader camera of the ride: on the back pivot of the camera rig (made there when missing).
LoaderCamera* RideLoaderCamera(BikeManager* driver) {
  if (!driver || !driver->cameraGroup || !driver->cameraGroup->iCSwitch || !driver->cameraGroup->iCSwitch->backPivot)
    return nullptr;
  engine::GameObject* pivot = driver->cameraGroup->iCSwitch->backPivot->gameObject();
  auto* cam = pivot->GetComponent<LoaderCamera>();
  return cam ? cam : pivot->AddComponent<LoaderCamera>();
}

}  // namespace

bool PartnerMatchRide() {
  auto* gc = GameController::manager;
  if (!gc || gc->CurMatchType() != MatchType::Match) return false;
  EventManager* events = EventManager::Instance();
  return events && events->selectedInfo && events->selectedInfo->match_from == 2;
}

void JoinSceneryToRide(WorldScenery& s, BikeManager& driver) {
  // The scenery stands in map terms: it moves with the map when the origin shifts.
  if (driver.bikeColl) s.gameObject()->SetParent(driver.bikeColl);
  if (s.adverts) s.adverts->partnerMatch = PartnerMatchRide;
  engine::render::Camera* camera =
      driver.cameraGroup && driver.cameraGroup->iCSwitch ? driver.cameraGroup->iCSwitch->cameraMain : nullptr;
  if (s.sky && camera) {
    s.sky->target = &camera->transform();
    s.sky->gameObject()->SetActive(true);
  }
  if (s.land && SceneShift::instance) SceneShift::instance->landM = s.land;
  LoaderCamera* loader = RideLoaderCamera(&driver);
  if (!loader) return;
  if (s.loadSize > 0) loader->loadSize = loader->oldLoadSize = s.loadSize;
  if (s.unLoadBuffer >= 0) loader->unLoadBuffer = s.unLoadBuffer;
  if (s.grow) {
    std::weak_ptr<engine::GameObject> alive = loader->gameObject()->Handle();
    s.grow->getLoadSize = [loader, alive] {
      float v = alive.expired() ? 0 : loader->loadSize;
      return engine::Vector3{v, v, v};
    };
    // The load square follows the growth on every graphics level.
    s.grow->setLoadSize = [loader, alive](engine::Vector3 v) {
      if (alive.expired()) return;
      loader->loadSize = loader->oldLoadSize = v.x;
    };
  }
}

void InstallAppScenery() {
  AddressableMapLoader::terrainPlaced = [](engine::GameObject* terrain) {
    auto* instance = terrain ? terrain->GetComponent<AssetInstance>() : nullptr;
    if (!instance || !instance->asset) return;
    WorldScenery* s = WorldScenery::Build(terrain, instance->asset->Text());
    if (!s) return;
    if (!BikeManager::manager) {
      engine::Log::Warning("[Scenery] no ride to join the scenery to");
      return;
    }
    JoinSceneryToRide(*s, *BikeManager::manager);
  };
  // The streamed terrain's block list goes to the ride's loader camera.
  AddressableThunkLoader::setBlocks = [](const std::vector<AddressableSceneLoader*>& blocks) {
    if (LoaderCamera* loader = RideLoaderCamera(BikeManager::manager)) loader->thunks = blocks;
  };
}

}  // namespace quorin::app
