/*
 * Builds the ride's camera rig as a tree of objects under one group and keeps it pointed at the
 * bike in focus. Build creates and wires the parts but leaves the main camera disabled, since
 * there may be no bike yet. Update then looks for a focus bike until the switcher has a target,
 * while a routine begun in Start checks once a second whether the rig must be attached again. Both
 * paths end in AssignCameraTarget, which hands the bike's eye points to the chase, fixed and
 * first-person cameras and turns the main camera on.
 */
#include "ride/hud/scene/CameraGroupInit.h"

#include "engine/Log.h"
#include "engine/render/PostProcessor.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/CameraSwitch.h"
#include "ride/hud/scene/FollowCameras.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"
#include "ride/hud/scene/SmoothMovingCamera.h"
#include "services/QualityApplier.h"

namespace quorin {

using engine::GameObject;
using engine::Vector3;

namespace {
// The position is local to the parent, so the pivot follows wherever the parent moves or turns.
engine::Transform* Pivot(GameObject* parent, const char* name, Vector3 at) {
  auto go = GameObject::Create(name, parent);
  go->transform().SetLocalPosition(at);
  return &go->transform();
}
}  // namespace

CameraGroupInit* CameraGroupInit::Build(GameObject* parent, const CameraRigSetup& setup) {
  auto groupObj = GameObject::Create("CameraGroup", parent);
  auto* group = groupObj->AddComponent<CameraGroupInit>();
  group->driver = setup.driver;

  auto chaseObj = GameObject::Create("SmoothMovingCamera", groupObj.get());
  auto* chase = chaseObj->AddComponent<SmoothMovingCamera>();
  auto rigObj = GameObject::Create("InertiaCamera", chaseObj.get());
  auto* sw = rigObj->AddComponent<InertiaCameraSwitcher>();
  auto camObj = GameObject::Create("MainCamera", rigObj.get());
  auto* cam = camObj->AddComponent<engine::render::Camera>();
  cam->fieldOfView = 60;
  cam->depth = setup.depth;
  cam->SetEnabled(false);  // on once a bike is assigned
  camObj->AddComponent<SceneAudioListener>();

  sw->handledCamera = camObj.get();
  sw->cameraMain = cam;
  sw->spectator = setup.spectator;
  sw->input = setup.input;
  // These four hang from the chase object and travel with it; the side pivot, for instance, stays
  // 2.5 along negative x, 0.6 down and 4.9 along z from it.
  sw->backPivot = Pivot(chaseObj.get(), "BackPivot", {0, 0, 0});
  sw->sidePivot = Pivot(chaseObj.get(), "SidePivot", {-2.5f, -0.6f, 4.9f});
  sw->frontPivot = Pivot(chaseObj.get(), "FrontPivot", {0, -1.5f, 11});
  sw->ObliquFrontPivot = Pivot(chaseObj.get(), "ObliquFrontPivot", {3, -1.5f, 9.5f});
  sw->targetPivot = sw->backPivot;

  // The fixed, first-person and scene pivots hang from the group instead, so the chase object's
  // movement does not carry them along.
  auto fixedObj = GameObject::Create("FixedPivot", groupObj.get());
  group->fixC = fixedObj->AddComponent<FixedUpperCamera>();
  group->fixC->spectator = setup.spectator;
  sw->fixedPivot = &fixedObj->transform();
  auto firstObj = GameObject::Create("FirstPivot", groupObj.get());
  group->personCamera = firstObj->AddComponent<FirstPersonCamera>();
  sw->firstPivot = &firstObj->transform();
  sw->observerScenePivot = Pivot(groupObj.get(), "ScenePivot", {0, 0, 0});
  fixedObj->SetActive(false);
  firstObj->SetActive(false);
  sw->observerScenePivot->gameObject()->SetActive(false);

  chase->switcher = sw;
  // The bike is looked up at each call, so the speed follows a change of primary bike and reads 0
  // while there is none.
  chase->ownSpeed = [group] {
    BikeManager* bm = group->Driver();
    return bm && bm->primaryBike ? bm->primaryBike->Speed() : 0.0f;
  };
  group->iCrig = chase;
  group->iCSwitch = sw;

  auto* selector = groupObj->AddComponent<CameraSwitch>();
  selector->inertiaCam = sw;
  selector->smoothMovingCamera = chase;
  selector->spectator = setup.spectator;
  selector->input = setup.input;
  group->cameraSwitch = selector;
  return group;
}

// Only direct children are searched, by name. A point the bike already has keeps its own position,
// and calling this again for the same bike adds no duplicates.
void CameraGroupInit::AddEyePoints(GameObject* bike) {
  if (!bike) return;
  struct Point {
    const char* name;
    Vector3 at;
  };
  for (const Point& p : {Point{"EyePosition", {0, 1.3f, 0}}, Point{"TargetEyePosition", {0, -0.9f, 0}},
                         Point{"EyeCameraPos", {0, 1.6f, 0.4f}}}) {
    bool found = false;
    for (auto& c : bike->children())
      if (c->name() == p.name) found = true;
    if (!found) GameObject::Create(p.name, bike)->transform().SetLocalPosition(p.at);
  }
}

// A driver given in the setup takes precedence over the shared manager; the result can still be
// null.
BikeManager* CameraGroupInit::Driver() const { return driver ? driver : BikeManager::manager; }

void CameraGroupInit::Start() {
  // The switcher's post-processing (where its cameras carry one) is on exactly when the graphics
  // level has camera effects.
  if (iCSwitch && QualityApplier::Instance) {
    const bool on = QualityApplier::Instance->GetQualityInfo().cameraEffect;
    for (auto* post : iCSwitch->gameObject()->GetComponentsInChildren<engine::render::PostProcessor>(true))
      post->SetEnabled(on);
  }
  StartCoroutine(ReattachRoutine());
}

void CameraGroupInit::Update() {
  // The first bike is taken as soon as it exists; later changes come through the routine. The
  // switcher's target, once set, is only ever replaced by another: no later update has anything
  // to do.
  if (iCSwitch && iCSwitch->target) {
    Rest();
    return;
  }
  if (iCSwitch) {
    BikeManager* bm = Driver();
    if (MBike* focus = bm ? bm->GetFocusPlayer() : nullptr) AssignCameraTarget(focus);
  }
}

engine::Task<void> CameraGroupInit::ReattachRoutine() {
  while (true) {
    co_await engine::WaitSeconds(1);
    CheckTarget();
  }
}

// The test is how far the rig is from the focus bike, not whether that bike changed. A distance of
// exactly kReattachDistance does not reattach.
void CameraGroupInit::CheckTarget() {
  BikeManager* bm = Driver();
  MBike* focus = bm ? bm->GetFocusPlayer() : nullptr;
  if (!focus || !iCrig) return;
  float d = Vector3::Distance(iCrig->transform().Position(), focus->transform().Position());
  if (d > kReattachDistance || !iCSwitch->target) AssignCameraTarget(focus);
}

void CameraGroupInit::AssignCameraTarget(MBike* bike) {
  if (!bike) return;
  GameObject* go = bike->gameObject();
  // Must come before the lookups below, which would otherwise miss the points and fall back to the
  // bike's own transform.
  if (addEyePoints) AddEyePoints(go);
  auto child = [go](const char* name) -> engine::Transform* {
    for (auto& c : go->children())
      if (c->name() == name) return &c->transform();
    return nullptr;
  };
  engine::Transform* eye = child("EyePosition");
  engine::Transform* targetEye = child("TargetEyePosition");
  if (iCrig) iCrig->SetTarget(targetEye ? targetEye : &go->transform());
  if (iCSwitch) iCSwitch->SetTarget(eye ? eye : &go->transform(), bike);
  if (fixC) fixC->SetTarget(eye ? eye : &go->transform());
  gameObject()->SetActive(true);
  // Unlike the other targets this one has no fallback: without an EyeCameraPos child it becomes
  // null.
  if (personCamera) personCamera->targetPt = child("EyeCameraPos");
  if (iCSwitch && iCSwitch->observerScenePivot && !scenePivotPlaced_) {
    // The spectators' scene view: a fixed pose high beside the place the rig first saw.
    scenePivotPlaced_ = true;
    engine::Transform* sp = iCSwitch->observerScenePivot;
    // The offset turns with the bike's heading. An unrotated bike at (100, 0, 50) puts the pivot
    // at (118, 12, 56), looking back along (-18, -12, -6).
    Vector3 at = go->transform().Position() + go->transform().Rotation() * Vector3{18, 12, 6};
    sp->SetPosition(at);
    sp->SetRotation(engine::Quaternion::LookRotation(go->transform().Position() - at));
  }
  if (iCSwitch && iCSwitch->cameraMain) iCSwitch->cameraMain->SetEnabled(true);
  // A view chosen before the bike existed is shown now.
  if (iCSwitch && cameraSwitch && iCSwitch->curIdx != cameraSwitch->curCamera) iCSwitch->ActiveCam(cameraSwitch->curCamera);
}

}  // namespace quorin
