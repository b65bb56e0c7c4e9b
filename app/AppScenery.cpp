#include "app/AppScenery.h"

#include <memory>

#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldMaterial.h"
#include "events/store/EventManager.h"
#include "net/session/NetworkController.h"
#include "rewards/sponsor/AdManager.h"
#include "ride/hud/scene/SceneryMotion.h"
#include "services/QualityApplier.h"
#include "shell/RideModeUtil.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/CameraGroupInit.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"
#include "ride/hud/scene/WorldScenery.h"
#include "ride/world/SceneShift.h"
#include "ride/world/SceneryStreaming.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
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
  if (s.adverts) {
    s.adverts->partnerMatch = PartnerMatchRide;
    // Each board shows the sponsor's picture of its material's name once it is here.
    for (engine::GameObject* board : s.adverts->AdvertiseList_751)
      if (board && !board->GetComponent<AdAddressableMatSetter>()) board->AddComponent<AdAddressableMatSetter>();
  }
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

void InstallNumberCards(BikeManager& driver) {
  driver.hooks.numberCard = [](uint32_t uid) -> std::optional<std::string> {
    EventManager* events = EventManager::Instance();
    if (!events) return std::nullopt;
    auto it = events->numberCards.find(uid);
    if (it == events->numberCards.end()) return std::nullopt;
    return it->second;
  };
  driver.hooks.requestNumberCards = [](std::function<void()> success) {
    auto* net = NetworkController::manager;
    auto* gc = GameController::manager;
    if (!net || !gc) return;
    const int eid = Util::GetChatMatchId(gc->CurMatchType(), gc->rideSelections);
    engine::StartDetached(net->GetNumberCards(
        eid,
        [success] {
          if (EventManager* events = EventManager::Instance()) events->AdoptNumberCards();
          success();
        },
        nullptr));
  };
}

void InstallAppScenery() {
  // The busy overlay's indicator shows its sprite animation in its image (the root made before
  // this call gets it now).
  LoadingUI::indicatorMade = [](engine::GameObject* indicator) {
    if (!indicator->GetComponent<SequenceFrameAnim>()) indicator->AddComponent<SequenceFrameAnim>();
  };
  if (auto* gc = GameController::manager; gc && gc->loadingUI && gc->loadingUI->busyIndicator)
    LoadingUI::indicatorMade(gc->loadingUI->busyIndicator);
  // The blob shadows follow the graphics level's record.
  LowDeviceShadow::lowShadow = [] {
    return QualityApplier::Instance && QualityApplier::Instance->GetQualityInfo().lowShadow;
  };
  QualityApplier::initBlobShadows = LowDeviceShadow::InitAll;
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
    if (LoaderCamera* loader = RideLoaderCamera(BikeManager::manager)) loader->SetThunks(blocks);
  };
}

}  // namespace quorin::app
