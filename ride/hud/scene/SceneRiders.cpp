#include "ride/hud/scene/SceneRiders.h"

#include "engine/QualitySettings.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/CameraGroupInit.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"
#include "ride/hud/scene/NameTag.h"
#include "ride/hud/scene/SceneryScripts.h"
#include "shell/GameController.h"

namespace quorin {

void SceneRiders::Update() { Refresh(); }

void SceneRiders::Prepare(MBike* bike) {
  MatchType m = mode ? mode() : GameController::manager ? GameController::manager->CurMatchType() : MatchType::None;
  if (!bike->gameObject()->GetComponentInChildren<NameTag>(true)) NameTag::Create(bike, m == MatchType::MusicMatch);
  if (!bike->gameObject()->GetComponent<DistanceLodSwitcher>()) {
    auto* lod = bike->gameObject()->AddComponent<DistanceLodSwitcher>();
    lod->distances = {30, 60, 120};
    lod->lodMeshes = {"LOD0", "LOD1", "LOD2", "LOD3"};
    // Weak devices hold group workouts' riders at a coarse level.
    int mb = memoryMB ? memoryMB() : engine::QualitySettings::SystemMemorySize();
    if (mb <= 2099 && (m == MatchType::TeamWorkout || m == MatchType::DateRidingWorkout)) lod->SetFixedLOD(2);
    const InertiaCameraSwitcher* sw = rig ? rig->iCSwitch : nullptr;
    lod->cameraPosition = [sw, bike] {
      return sw && sw->cameraMain ? sw->cameraMain->transform().Position() : bike->transform().Position();
    };
  }
  ++prepared;
}

void SceneRiders::Refresh() {
  BikeManager* bm = driver ? driver : BikeManager::manager;
  auto* gc = GameController::manager;
  MatchType m = mode ? mode() : gc ? gc->CurMatchType() : MatchType::None;
  NameTag::Rules r;
  r.camera = rig && rig->iCSwitch ? rig->iCSwitch->cameraMain : nullptr;
  r.viewIdx = rig && rig->iCSwitch ? rig->iCSwitch->curIdx : 0;
  r.showNameTags = showNameTags ? showNameTags() : !gc || gc->isShowNameTag;
  r.observer = observer && observer();
  bool simplified = simplifiedBikes ? simplifiedBikes() : gc && gc->IsUseSimplifiedBike();
  r.distanceRule = r.observer || m == MatchType::TeamWorkout || m == MatchType::DateRidingWorkout || simplified;
  r.ownUserId = bm ? bm->user.id : 0;
  r.Capture();
  NameTag::rules = r;
  if (!bm) return;
  // A bike is prepared once: its level-of-detail switcher marks it.
  auto visit = [this](MBike* b) {
    if (b && !b->gameObject()->GetComponent<DistanceLodSwitcher>()) Prepare(b);
  };
  visit(bm->primaryBike);
  for (auto& [id, b] : bm->GetPeers()) visit(b);
}

}  // namespace quorin
