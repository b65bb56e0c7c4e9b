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
  // A bike is prepared once: its name tag marks it.
  ++refreshes_;
  tagsSeen_ = 0;
  auto visit = [this](MBike* b) {
    if (b && !HasTag(b)) Prepare(b);
  };
  visit(bm->primaryBike);
  for (auto& [id, b] : bm->GetPeers()) visit(b);
  // Bikes gone from the ride leave their entries behind: drop those not seen in this pass.
  if (tags_.size() > tagsSeen_)
    std::erase_if(tags_, [this](const auto& entry) { return entry.second.refresh != refreshes_; });
}

bool SceneRiders::HasTag(MBike* bike) {
  engine::GameObject* root = bike->gameObject();
  auto it = tags_.find(bike);
  if (it != tags_.end() && !it->second.alive.expired()) {
    engine::GameObject* tagObject = it->second.object;
    bool under = false;
    for (const engine::GameObject* g = tagObject; g && !under; g = g->parent()) under = g == root;
    if (under && !tagObject->destroyed() && tagObject->GetComponent<NameTag>()) {
      it->second.refresh = refreshes_;
      ++tagsSeen_;
      return true;
    }
  }
  NameTag* tag = root->GetComponentInChildren<NameTag>(true);
  if (!tag) {
    if (it != tags_.end()) tags_.erase(it);
    return false;
  }
  tags_[bike] = {tag->gameObject(), tag->gameObject()->Handle(), refreshes_};
  ++tagsSeen_;
  return true;
}

}  // namespace quorin
