#include "ride/hud/scene/SceneRiders.h"

#include <algorithm>

#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/CameraGroupInit.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"
#include "ride/hud/scene/MBikeStyle.h"
#include "ride/hud/scene/NameTag.h"
#include "ride/hud/scene/SceneryScripts.h"
#include "shell/GameController.h"

namespace quorin {

void SceneRiders::Update() { Refresh(); }

void SceneRiders::Prepare(MBike* bike) {
  auto* gc = GameController::manager;
  MatchType m = mode ? mode() : gc ? gc->CurMatchType() : MatchType::None;
  if (!bike->gameObject()->GetComponentInChildren<NameTag>(true)) NameTag::Create(bike, m == MatchType::MusicMatch);
  MBikeStyle* style = MBikeStyle::Attach(bike);
  style->mode = [m] { return m; };
  if (memoryMB) style->memoryMB = memoryMB;
  const InertiaCameraSwitcher* sw = rig ? rig->iCSwitch : nullptr;
  style->lodSwitcherHuman->cameraPosition = [sw, bike] {
    return sw && sw->cameraMain ? sw->cameraMain->transform().Position() : bike->transform().Position();
  };
  BikeManager* bm = driver ? driver : BikeManager::manager;
  bool own = bm && bike == bm->primaryBike;
  bool simplified = simplifiedBikes ? simplifiedBikes() : gc && gc->IsUseSimplifiedBike();
  if (bm && bm->IsHeadCar(bike->bikeID)) {
    style->InitAccessoryDict();
    style->ChangeHeadCar();
  } else if (!own && simplified) {
    style->InitAccessoryDict();
    style->ChangeToMergeMesh(engine::GameObject::Create("SimplifiedRider"));
  } else if (!(rower && rower())) {
    // Riders without an equipment record keep the model as it is (no load is asked).
    if (!bike->userInfo.equipmentDict.empty()) style->ChangeSingleEquip(bike->userInfo);
    style->ChangeFashionEquip(bike->userInfo);
    style->ChangeSkin(static_cast<int>(std::min<uint32_t>(bike->userInfo.skin, 1u << 30)), bike->userInfo.sex);
  }
  style->SetupLOD(own);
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
    if (b && !b->gameObject()->GetComponentInChildren<NameTag>(true)) Prepare(b);
  };
  visit(bm->primaryBike);
  for (auto& [id, b] : bm->GetPeers()) visit(b);
}

}  // namespace quorin
