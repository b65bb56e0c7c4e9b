#include "ride/hud/scene/SceneRiders.h"

#include <algorithm>
#include <typeinfo>

#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/CameraGroupInit.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"
#include "ride/hud/scene/MBikeStyle.h"
#include "ride/hud/scene/NameTag.h"
#include "ride/hud/scene/SaitAnim.h"
#include "ride/hud/scene/SceneryMotion.h"
#include "ride/hud/scene/SceneryScripts.h"
#include "shell/GameController.h"

namespace quorin {

void SceneRiders::Update() { Refresh(); }

void SceneRiders::Prepare(MBike* bike) {
  auto* gc = GameController::manager;
  MatchType m = mode ? mode() : gc ? gc->CurMatchType() : MatchType::None;
  NameTag* tag = bike->gameObject()->GetComponentInChildren<NameTag>(true);
  if (!tag) tag = NameTag::Create(bike, m == MatchType::MusicMatch);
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
  // A spectator's view: the other riders vanish while they are between the camera and the
  // watched rider.
  if (!own && observer && observer() && !bike->gameObject()->GetComponent<DistanceBasedVisibility>()) {
    auto* rule = bike->gameObject()->AddComponent<DistanceBasedVisibility>();
    rule->headCar = bm && bm->IsHeadCar(bike->bikeID);
    rule->facts = [facts = facts_]() -> const DistanceBasedVisibility::Facts& { return *facts; };
  }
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
  // A blob shadow under every bike, on as the graphics level says; a boat's water on a rower.
  if (!style->blobShadow) {
    auto shadow = engine::GameObject::Create("BlobShadow", bike->gameObject());
    style->blobShadow = shadow->AddComponent<engine::MeshRenderer>();
    shadow->AddComponent<LowDeviceShadow>();
  }
  if (rower && rower() && bike->bikeController) SaitAnim::Attach(bike->gameObject(), bike->bikeController);
  style->SetupLOD(own);
  style->TrackShownModel();
  // The tag and style are those the search of SetPace finds (what was added since comes after
  // them).
  if (bike->movesBySecond) SetPace(tag, style, true);
  ++prepared;
}

void SceneRiders::SetPace(MBike& bike, bool bySecond) {
  SetPace(bike.gameObject()->GetComponentInChildren<NameTag>(true), bike.gameObject()->GetComponent<MBikeStyle>(),
          bySecond);
}

void SceneRiders::SetPace(NameTag* tag, MBikeStyle* style, bool bySecond) {
  if (tag) tag->SetEnabled(!bySecond);
  if (style && style->lodSwitcherHuman) style->lodSwitcherHuman->SetEnabled(!bySecond);
}

SceneRiders::FoundTag* SceneRiders::FromOrder(const MBike* bike) {
  // The bikes come in the order of the last pass, but for those that came in (not in it) and
  // those that went (passed over here): the entry a few places on is taken without hashing.
  constexpr size_t kReach = 8;
  const size_t end = std::min(order_.size(), cursor_ + kReach);
  for (size_t k = cursor_; k < end; ++k) {
    if (order_[k].first != bike) continue;
    cursor_ = k + 1;
    return order_[k].second;
  }
  auto it = tags_.find(bike);
  return it != tags_.end() ? &it->second : nullptr;
}

[[gnu::always_inline]] inline bool SceneRiders::HasTag(MBike* bike) {
  // The usual pass goes as the last one did: the bike is the one at the cursor, and its tag's
  // object, alive and not destroyed, hangs right under it with the very tag found on it first
  // among its components.
  FoundTag* found;
  if (cursor_ < order_.size() && order_[cursor_].first == bike) {
    found = order_[cursor_++].second;
    if (found && !found->alive.expired()) {
      const engine::GameObject* tagObject = found->object;
      if (tagObject->parent() == bike->gameObject() && !tagObject->destroyed()) {
        const auto& components = tagObject->components();
        if (!components.empty() && components.front().get() == found->tag) {
          const engine::Component& component = *components.front();
          const std::type_info& type = typeid(component);
          if (!component.destroyed() && (&type == &typeid(NameTag) || type == typeid(NameTag))) {
            Seen(bike, found);
            return true;
          }
        }
      }
    }
  } else {
    found = FromOrder(bike);
  }
  return LookForTag(bike, found);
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
  DistanceBasedVisibility::Facts& f = *facts_;
  f.observerMode = r.observer;
  f.observerHasTarget = f.observerMode && observerHasTarget && observerHasTarget();
  f.ownUserId = r.ownUserId;
  f.focus = bm ? bm->GetFocusPlayer() : nullptr;
  engine::render::Camera* cam = rig && rig->iCSwitch ? rig->iCSwitch->cameraMain : nullptr;
  f.camera = cam ? &cam->transform() : nullptr;
  f.view = r.viewIdx;
  if (f.observerMode) f.Capture();
  if (!bm) return;
  // A bike is prepared once: its name tag marks it. While the same bikes ride and no tag went,
  // the walk would find every one prepared; it is still made once a second, for a tag moved off
  // its bike.
  if (bm == walkedDriver_ && bm->primaryBike == walkedOwn_ && bm->peers.version() == walkedPeers_ &&
      NameTag::departures == walkedDepartures_ && ++restingFrames_ < kFramesBetweenWalks)
    return;
  walkedDriver_ = bm;
  walkedOwn_ = bm->primaryBike;
  walkedPeers_ = bm->peers.version();
  walkedDepartures_ = NameTag::departures;
  restingFrames_ = 0;
  ++refreshes_;
  tagsSeen_ = 0;
  cursor_ = 0;
  // Room for every bike of the pass, so that each seen is written in place.
  if (const size_t bikes = bm->GetPeers().size() + 1; passed_.size() < bikes) passed_.resize(bikes);
  // The usual bike (its tag found at once) is looked at in the loop itself, without a call.
  if (MBike* own = bm->primaryBike; own && !HasTag(own)) Prepare(own);
  // The peers by id, read from their block of entries. A bike prepared may change the peers:
  // the walk then goes on from the next id through the peers as they are, as a walk along the
  // map's own order goes.
  const PeerMap& peers = bm->GetPeers();
  uint64_t peersSeen = peers.version();
  for (size_t i = 0; i < peers.flat().size();) {
    const auto [id, b] = peers.flat()[i];
    if (b && !HasTag(b)) Prepare(b);
    if (peers.version() == peersSeen) {
      ++i;
      continue;
    }
    peersSeen = peers.version();
    const PeerMap::Flat& now = peers.flat();
    i = static_cast<size_t>(
        std::upper_bound(now.begin(), now.end(), id, [](uint32_t v, const auto& e) { return v < e.first; }) - now.begin());
  }
  // The next pass goes by this one's order, which holds only entries seen in it.
  passed_.resize(tagsSeen_);
  order_.swap(passed_);
  // Bikes gone from the ride leave their entries behind: drop those not seen in this pass.
  if (tags_.size() > tagsSeen_)
    std::erase_if(tags_, [this](const auto& entry) { return entry.second.refresh != refreshes_; });
}

bool SceneRiders::LookForTag(MBike* bike, FoundTag* found) {
  engine::GameObject* root = bike->gameObject();
  if (found && !found->alive.expired()) {
    engine::GameObject* tagObject = found->object;
    bool under = false;
    for (const engine::GameObject* g = tagObject; g && !under; g = g->parent()) under = g == root;
    // The object still holding a tag at the place of the one found on it, not destroyed, holds a
    // tag (what the look for one by its type would find); else it is looked for by type.
    bool holds = false;
    if (under && !tagObject->destroyed()) {
      for (const auto& c : tagObject->components())
        if (c.get() == found->tag) {
          const engine::Component& component = *c;
          holds = !component.destroyed() && typeid(component) == typeid(NameTag);
          break;
        }
      if (!holds) holds = tagObject->GetComponent<NameTag>() != nullptr;
    }
    if (holds) {
      Seen(bike, found);
      return true;
    }
  }
  NameTag* tag = root->GetComponentInChildren<NameTag>(true);
  if (!tag) {
    if (found) {
      // The last order may hold the bike again further on (a bike visited twice): that place
      // no longer names an entry.
      for (size_t k = cursor_; k < order_.size(); ++k)
        if (order_[k].second == found) order_[k] = {nullptr, nullptr};
      tags_.erase(bike);
    }
    return false;
  }
  FoundTag& entry = tags_[bike];
  entry = {tag->gameObject(), tag->gameObject()->Handle(), refreshes_, tag};
  Seen(bike, &entry);
  return true;
}

}  // namespace quorin
