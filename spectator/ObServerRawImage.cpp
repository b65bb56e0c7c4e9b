/*
 * Takes over the scene's focus camera for a top-down picture of the race and puts route, gates,
 * pack markers and rider badges into the world for it to see. Build assembles the object while
 * inactive, Create finds the camera and loads the route, and activation runs OnEnable, which draws
 * and frames everything. Update then renews the badges on a timer, while an origin shift triggers
 * redraws. The camera and the pooled map icons are shared with the ride, so OnDisable and
 * OnDestroy must return them. Flags for created, shown and stored keep each of these steps from
 * running twice.
 */
#include "spectator/ObServerRawImage.h"

#include <algorithm>
#include <cstdio>

#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/map/MapIcons.h"
#include "ride/hud/map/PoolManager.h"
#include "ride/hud/scene/FollowCameras.h"
#include "ride/world/SceneShift.h"
#include "shell/GameController.h"
#include "spectator/ObserverCam.h"
#include "spectator/ObserverManager.h"
#include "spectator/ObserverMapBadge.h"
#include "spectator/ObserverMessages.h"

namespace quorin {

namespace {

using engine::Vector3;

void SetLayerOf(engine::GameObject* go, int layer) {
  if (go) go->layer = layer;
}

// The avatar key of a rider: the live list's number when it has one, else the bike user's.
std::string AvatarOf(uint32_t id, const MBike* bike) {
  if (auto* ob = ObserverManager::Existing())
    if (const ObserverNearByDataFromHTTP* r = ob->GetRidingState(id)) return ObserverManager::AvatarKeyOfText(r->avatar);
  return bike ? bike->userInfo.avatar : "";
}

// A flat mark seen from above: a short thick line across the object's origin.
ObServerRawImage::Template Mark(const char* name, engine::Color color, float length, float width) {
  // The line is in local space, so moving the object moves the mark: a length of 120 runs from x =
  // -60 to x = 60 around it.
  return [=](engine::GameObject* parent) {
    auto go = engine::GameObject::Create(name, parent);
    auto* line = go->AddComponent<engine::render::LineRenderer>();
    line->useWorldSpace = false;
    line->positions = {{-length / 2, 0, 0}, {length / 2, 0, 0}};
    line->startWidth = line->endWidth = width;
    line->color = color;
    return go;
  };
}

FocusCamera* FindFocusCamera() {
  for (engine::Scene* scene : {&engine::SceneManager::ActiveScene(), &engine::SceneManager::PersistentScene()})
    for (auto& root : scene->rootObjects())
      if (auto* c = root->GetComponentInChildren<FocusCamera>(true)) return c;
  return nullptr;
}

// A selected pack with members wins over the watched rider. The flag and the list differ on
// purpose: when the focus is the primary bike the flag is true with an empty list, which tells the
// caller to clear the badges, while a false flag tells it to leave the icons alone.
std::vector<uint32_t> FollowedRiders(bool* any) {
  *any = false;
  std::vector<uint32_t> ids;
  BikeManager* bm = BikeManager::manager;
  auto* ob = ObserverManager::Existing();
  if (!bm || !ob) return ids;
  if (const GroupData* g = ob->GetGroupById(ob->curSelectGroupId); g && !g->memberIds.empty()) {
    for (int32_t id : g->memberIds) ids.push_back(static_cast<uint32_t>(id));
    *any = true;
    return ids;
  }
  MBike* focus = bm->GetFocusPlayer();
  if (!focus) return ids;
  *any = true;
  if (focus != bm->primaryBike) ids.push_back(focus->bikeID);
  return ids;
}

}  // namespace

ObServerRawImage* ObServerRawImage::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "ObServerRawImage", {0, 0}, {kFitWidth, kFitHeight});
  // Held inactive until the templates are set and Create has run, because activation leads to
  // OnEnable, which needs the camera, containers and route in place.
  go->SetActive(false);
  auto* view = go->AddComponent<ObServerRawImage>();
  view->rawImage = DialogKit::MakeRect(go, "rawImage", {0, 0}, {kFitWidth, kFitHeight})->AddComponent<engine::ui::RawImage>();
  view->peopleTemplate = Mark("People", {1, 1, 1, 1}, 30, 30);
  view->startIconTemplate = Mark("StartDoor", {0.2f, 0.85f, 0.3f, 1}, 120, 30);
  view->endIconTemplate = Mark("EndDoor", {0.9f, 0.15f, 0.15f, 1}, 120, 30);
  view->iconTemplate = [](engine::GameObject* p) {
    auto icon = engine::GameObject::Create("ObserverBikeMapIcon", p);
    auto* c = icon->AddComponent<ObserverBikeMapIcon>();
    c->SetContent();
    c->headImage = icon->AddComponent<engine::ui::Image>();
    c->headImage->raycastTarget = false;  // a picture on the map, never in the way of a tap
    // The ring around the avatar (lime on the watched rider).
    auto ring = engine::GameObject::Create("headLineImage", icon.get());
    c->headLineImage = ring->AddComponent<engine::ui::Image>();
    c->headLineImage->raycastTarget = false;
    return icon;
  };
  view->Create();
  go->SetActive(true);
  return view;
}

void ObServerRawImage::Create() {
  if (created_) return;
  created_ = true;
  if (!focusCamera) {
    // Without a focus camera the view is still built; storing, framing and restoring then return
    // early.
    if (FocusCamera* c = FindFocusCamera(); c && c->camera) {
      focusCameraComponent = c;
      focusCamera = c->camera;
      if (rawImage && focusCamera->targetTexture) rawImage->texture = focusCamera->targetTexture->name;
    }
  }
  Init();
  SetSceneLineData();
  if (!dataProvider) dataProvider = std::make_unique<RaceDataProvider>();
  if (auto* gc = GameController::manager) {
    auto& hub = gc->tinyMsgHub;
    // Both handlers capture this, so OnDestroy has to unsubscribe them before the view is gone.
    viewTokens_.push_back(hub.Subscribe<SceneShiftMoveMessage>([this](const SceneShiftMoveMessage&) { OnSceneShift(); }));
    viewTokens_.push_back(hub.Subscribe<CloseOBMiniMapMessage>(
        [this](const CloseOBMiniMapMessage&) { engine::GameObject::Destroy(gameObject()); }));
  }
  if (startIconTemplate) startDoorIcon = startIconTemplate(startEndParent).get();
  if (endIconTemplate) endDoorIcon = endIconTemplate(startEndParent).get();
}

// Runs before the gates are made, since they are created under startEndParent. Containers that
// already exist are kept.
void ObServerRawImage::Init() {
  layer_ = engine::LayerMask::NameToLayer(kLayerName);
  if (layer_ < 0) {
    engine::Log::Error("[OB] the layer \"", kLayerName, "\" is not defined: check the project's layer settings");
    // A negative index cannot be used as an object layer, so an undefined name falls back to layer
    // 0 after the error is logged.
    layer_ = 0;
  }
  auto make = [&](engine::GameObject*& slot, const char* name) {
    if (slot) return;
    slot = engine::GameObject::Create(name, gameObject()).get();
    SetLayerOf(slot, layer_);
  };
  make(lineParent, "LineRenderer");
  if (!lineRenderer) lineRenderer = lineParent->AddComponent<engine::render::LineRenderer>();
  make(peopleParent, "Peopleparent");
  make(startEndParent, "startEndParent");
}

std::vector<Vector3> ObServerRawImage::GetOffsetLine(Vector3 extra) const {
  // The route points are stored without the scene offset and it is read anew on each call, so
  // calling this again after an origin shift gives positions that match the moved world.
  const Vector3 shift = GetSceneCurrentOffset() + extra;
  std::vector<Vector3> out;
  out.reserve(lineWorldPositionList.size());
  for (const Vector3& p : lineWorldPositionList) out.push_back(p + shift);
  return out;
}

void ObServerRawImage::SetLineRender() {
  if (!lineRenderer) return;
  lineRenderer->SetPositions(GetOffsetLine(offset));
  lineRenderer->startWidth = lineRenderer->endWidth = lineWidth;
  lineRenderer->color = lineColor;
}

void ObServerRawImage::SetMatchIcon() {
  // Makes a gate only if Create did not, so repeated refreshes move the same two objects.
  if (!startDoorIcon && startIconTemplate) startDoorIcon = startIconTemplate(startEndParent).get();
  if (!endDoorIcon && endIconTemplate) endDoorIcon = endIconTemplate(startEndParent).get();
  const Vector3 lift{0, 20, 0};
  // With the default offset of 5 and the lift of 20, a gate stands 25 units above its route end.
  if (startDoorIcon) startDoorIcon->transform().SetPosition(GetStartWorldPos() + offset + lift);
  if (endDoorIcon) {
    endDoorIcon->transform().SetPosition(GetEndWorldPos() + offset + lift);
    const Vector3 p = endDoorIcon->transform().Position();
    engine::Log::Info("temppos:(", p.x, ", ", p.y, ", ", p.z, ")");
  }
}

void ObServerRawImage::SetPeople() {
  BikeManager* bm = BikeManager::manager;
  auto* ob = ObserverManager::Existing();
  MBike* focus = bm ? bm->GetFocusPlayer() : nullptr;
  if (!ob || !focus) return;
  // The pack here is the one the watched rider belongs to, which need not be the selected pack
  // used for the badges.
  const GroupData* group = ob->GetGroupById(ob->GetGroupIDByBikeID(static_cast<int32_t>(focus->bikeID)));
  if (!group) return;
  const size_t n = group->memberIds.size();
  for (size_t i = 0; i < n; ++i) {
    MBike* bike = bm->GetPlayerById(static_cast<uint32_t>(group->memberIds[i]));
    if (!bike) continue;  // its marker stays where it was
    // Child index equals member index. If the first two members have no bike, the third finds no
    // children and this adds three markers at once, so that index 2 exists. A template that
    // returns nothing ends the loop instead of spinning forever.
    while (peopleTemplate && peopleParent->children().size() <= i)
      if (!peopleTemplate(peopleParent)) break;
    engine::GameObject* marker = i < peopleParent->children().size() ? peopleParent->children()[i].get() : nullptr;
    if (marker) marker->transform().SetPosition(bike->gameObject()->transform().Position() + offset);
  }
  // Markers beyond the pack's size go.
  std::vector<engine::GameObject*> extra;
  // Gathered first and destroyed afterwards, because destroying a child while walking the list
  // would change it underfoot. With 3 members and 5 markers, indexes 3 and 4 are removed.
  for (size_t i = n; i < peopleParent->children().size(); ++i) extra.push_back(peopleParent->children()[i].get());
  for (auto* go : extra) engine::GameObject::DestroyImmediate(go);
}

void ObServerRawImage::StoreCameraData() {
  if (!focusCamera) return;
  // Stored once a showing: a later refresh (after an origin shift) must not take the view's own
  // framing for the camera's state.
  if (!stored_) {
    oldCameraPos = focusCamera->transform().Position();
    oldCameraSize = focusCamera->orthographicSize;
    storedOffset_ = GetSceneCurrentOffset();
    stored_ = true;
  }
  // The component is switched off on every call, as its following would otherwise compete with the
  // framing set here.
  if (focusCameraComponent) focusCameraComponent->SetEnabled(false);
}

void ObServerRawImage::SetMiniMapCenterPosition() {
  // Uses the same offset as SetLineRender, so the camera frames the line exactly as it is drawn.
  const std::vector<Vector3> pts = GetOffsetLine(offset);
  if (pts.empty() || !focusCamera) return;
  Vector3 lo = pts[0], hi = pts[0];
  for (const Vector3& p : pts) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  const Vector3 centre = (lo + hi) * 0.5f;
  const float extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
  engine::Log::Info("minZ:", lo.z, "+maxZ:", hi.z);
  engine::Log::Info("中点坐标: (", centre.x, ", ", centre.y, ",", centre.z, ")+ minx:", lo.x, "+maxX:", hi.x, "+minY:", lo.y,
                    "+maxY:", hi.y, "+size:", extent);
  // The orthographic size is half the height seen, hence half the span. A route spanning 1000 by
  // 400 with little climb gives 500 + 70 = 570.
  focusCamera->orthographicSize = extent * 0.5f + kMargin;
  const Vector3 delta = focusCameraComponent ? focusCameraComponent->cameraDelta : Vector3{0, 1300, 0};
  // The camera sits above the middle of the route's bounds: with the fallback delta, a centre at
  // height 25 puts it at height 1325.
  focusCamera->transform().SetPosition(centre + delta);
}

void ObServerRawImage::SetCameraSize() {
  // Storing must come first, or the framing would overwrite the state that RestoreFocusCamera
  // gives back.
  StoreCameraData();
  SetMiniMapCenterPosition();
}

void ObServerRawImage::RestoreFocusCamera() {
  if (!focusCamera || !stored_) return;
  // The stored place moves with the origin shifts made while the view was shown.
  focusCamera->transform().SetPosition(oldCameraPos + (GetSceneCurrentOffset() - storedOffset_));
  focusCamera->orthographicSize = oldCameraSize;
  if (focusCameraComponent) focusCameraComponent->SetEnabled(true);
  // Lets the next showing store the camera afresh, and makes a second restore do nothing.
  stored_ = false;
}

void ObServerRawImage::RefreshUi() {
  ++refreshes;
  SetLineRender();
  SetMatchIcon();
  SetPeople();
  SetCameraSize();
}

void ObServerRawImage::UpdateOtherPlayerIconPos() {
  // Works only on icons the pool reports as in use; the badges are hung on them as children, so
  // they travel with the icons.
  PoolManager* pool = PoolManager::GetInstance();
  auto icons = pool ? pool->GetUsingGameObjects(BikeMapIconManager::kPoolTag) : std::nullopt;
  if (!icons || icons->empty()) return;
  bool any = false;
  const std::vector<uint32_t> followed = FollowedRiders(&any);
  if (!any) return;
  BikeManager* bm = BikeManager::manager;
  MBike* focus = bm ? bm->GetFocusPlayer() : nullptr;
  for (engine::GameObject* go : *icons) {
    auto* icon = go->GetComponent<BikeMapIcon>();
    if (!icon) continue;
    // Every map icon goes to the plain layer, followed or not; only the badge added below is put
    // on the view's layer.
    go->layer = kPlainIconLayer;
    if (std::find(followed.begin(), followed.end(), icon->id) == followed.end()) {
      std::vector<engine::GameObject*> kids;
      // The child pointers are copied out because destroying them alters the list being read.
      for (auto& c : go->children()) kids.push_back(c.get());
      for (auto* k : kids) engine::GameObject::DestroyImmediate(k);
      continue;
    }
    // Having any child counts as having a badge, so repeated passes do not stack a second one.
    if (!go->children().empty() || !iconTemplate) continue;
    auto badge = engine::GameObject::Create("Badge", go);
    badge->layer = layer_;
    badge->AddComponent<ObserverMapBadge>();  // its canvas in the world: the badge is in the picture
    auto copy = iconTemplate(badge.get());
    if (!copy) continue;
    copy->layer = layer_;
    if (auto* ob = copy->GetComponent<ObserverBikeMapIcon>()) {
      ob->SetEnabled(false);  // lying flat on the icon, placed by it
      // A quarter turn about x lays the upright picture flat, facing the camera that looks down
      // from above.
      copy->transform().SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
      copy->transform().SetLocalScale({12, 12, 1});
      engine::ui::RectTransform::Of(copy.get())->SetAnchoredPosition({0, 0});
      MBike* linked = icon->TargetBike();
      // The ring highlight needs a linked bike; without that test, an icon with no bike would
      // match a missing focus.
      ob->SetAvatarContent(AvatarOf(icon->id, linked), linked && linked == focus);
    }
  }
}

void ObServerRawImage::RestoreAllLayersAndRecycle() {
  PoolManager* pool = PoolManager::GetInstance();
  if (!pool) return;
  std::vector<engine::GameObject*> all;
  if (auto inUse = pool->GetUsingGameObjects(BikeMapIconManager::kPoolTag)) all = *inUse;
  // Icons lying free in the pool are included, since one may have been handed back while still
  // carrying a badge.
  if (auto free = pool->GetCreatedGameObjects(BikeMapIconManager::kPoolTag)) all.insert(all.end(), free->begin(), free->end());
  for (engine::GameObject* go : all) {
    go->layer = layer_;
    std::vector<engine::GameObject*> kids;
    for (auto& c : go->children()) kids.push_back(c.get());
    for (auto* k : kids) engine::GameObject::DestroyImmediate(k);
  }
}

void ObServerRawImage::OnSceneShift() {
  engine::Log::Info("SceneShiftMoveMessage");
  SetLineRender();
  // The view is passed as a parameter rather than captured: parameters are copied into the
  // coroutine's frame, whereas captures would die with this lambda when the function returns,
  // before the waits end.
  auto later = [](ObServerRawImage* self, int frames, double seconds) -> engine::Task<void> {
    if (frames > 0) co_await engine::WaitFrames{frames};
    if (seconds > 0) co_await engine::WaitSeconds(seconds);
    // Checked after the wait, because the view may have been hidden meanwhile and a refresh would
    // take the camera over again.
    if (self->shown_) self->RefreshUi();
  };
  engine::StartRoutine(later(this, 20, 0), gameObject()->Handle());
  engine::StartRoutine(later(this, 0, 1.0), gameObject()->Handle());
  engine::StartRoutine(later(this, 0, 2.0), gameObject()->Handle());
}

void ObServerRawImage::OnEnable() {
  // Ignores an enabling that comes before Create has finished, and a repeated one while already
  // shown.
  if (!created_ || shown_) return;
  shown_ = true;
  RefreshUi();
  UpdateOtherPlayerIconPos();
  timer = 0;
}

void ObServerRawImage::OnDisable() {
  if (!shown_) return;
  // Cleared before the camera is given back, so delayed refreshes still pending from an origin
  // shift do nothing.
  shown_ = false;
  RestoreFocusCamera();
  RestoreAllLayersAndRecycle();
}

void ObServerRawImage::Update() {
  timer += static_cast<float>(engine::Time::deltaTime());
  // Every five seconds the badges follow changes in the selection or in the icons in use. Pack
  // markers are not touched here; they move with a whole refresh.
  if (timer >= 5) {
    timer = 0;
    UpdateOtherPlayerIconPos();
  }
}

void ObServerRawImage::OnDestroy() {
  // Does nothing if the view was already hidden, so the camera is not restored twice.
  OnDisable();
  if (auto* gc = GameController::manager)
    for (auto& t : viewTokens_) gc->tinyMsgHub.Unsubscribe(t);
  viewTokens_.clear();
  RestoreAllLayersAndRecycle();
}

}  // namespace quorin
