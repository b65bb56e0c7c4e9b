/*
 * Stages the finish shots from Update, which at intervals measures the metres left and passes them
 * to CheckChangeEndCamera. endPointIndex carries the stage: 0 waiting, 1 view narrowed, 2 ready
 * for the cut, 3 shot scheduled. Coroutines do the timed parts and move the stage on, while the
 * switcher, when set, changes the ride camera's view. Most inputs come from a hook if one is set
 * and otherwise from the ride's own objects.
 */
#include "events/raceday/MatchCameraMgr.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/panels/PanelKit.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"
#include "shell/GameController.h"
#include "services/InputMan.h"

namespace quorin {

MatchCameraMgr* MatchCameraMgr::Instance = nullptr;

namespace {
bool StagedMode(MatchType m) { return m == MatchType::Match || m == MatchType::DateRidingMatch; }
}  // namespace

MatchCameraMgr* MatchCameraMgr::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("MatchCameraMgr", parent);
  return go->AddComponent<MatchCameraMgr>();
}

void MatchCameraMgr::Awake() {
  // One per ride scene: a newer scene's takes over (the older one goes with its scene).
  Instance = this;
  // A camera assigned beforehand is kept; otherwise one is made as a child and goes with this
  // object.
  if (!endCamera) {
    auto cam = engine::GameObject::Create("EndCamera", gameObject());
    endCamera = cam.get();
    auto* c = cam->AddComponent<engine::render::Camera>();
    c->depth = 5;
    endCamera->transform().SetLocalPosition(kEndCameraSpot);
  }
}

// Puts the staging back to its beginning. autoSwitchSelf is left alone, so the one switch to the
// own bike is not granted again by enabling.
void MatchCameraMgr::OnEnable() {
  podiumShowed = false;
  endPointIndex = 0;
  if (endCamera) endCamera->SetActive(false);
}

void MatchCameraMgr::OnDestroy() {
  // A newer scene's manager may already have taken the slot, and it must not be cleared from here.
  if (Instance == this) Instance = nullptr;
  KillTweener();
}

MatchType MatchCameraMgr::Mode() const { return hooks.mode ? hooks.mode() : panels::Mode(); }

float MatchCameraMgr::OwnDistance() const {
  if (hooks.ownDistance) return hooks.ownDistance();
  auto* bm = BikeManager::manager;
  // Without a bike manager the ridden distance is 0.
  return bm ? bm->statsData.AccumulateDistance() : 0;
}

bool MatchCameraMgr::FocusIsOwn() const {
  if (hooks.focusIsOwn) return hooks.focusIsOwn();
  auto* bm = BikeManager::manager;
  return bm && bm->GetFocusPlayer() == bm->primaryBike;
}

float MatchCameraMgr::FocusSpeed() const {
  if (hooks.focusSpeed) return hooks.focusSpeed();
  auto* bm = BikeManager::manager;
  MBike* f = bm ? bm->GetFocusPlayer() : nullptr;
  return f ? f->Speed() : 0;
}

void MatchCameraMgr::Start() {
  // The resting pose has to be saved before any shot moves the camera; ResetEndCamera returns to
  // it.
  oldRota = endCamera->transform().localRotation();
  pos = endCamera->transform().localPosition();
  if (!StagedMode(Mode())) return;
  // The manager is passed as a parameter, not captured: parameters live in the coroutine's frame,
  // while the lambda object is gone once this statement ends.
  StartCoroutine([](MatchCameraMgr* m) -> engine::Task<void> {
    co_await engine::WaitUntil([] {
      if (hooks.hasOwnBike) return hooks.hasOwnBike();
      return BikeManager::manager && BikeManager::manager->primaryBike != nullptr;
    });
    const bool complete = hooks.matchComplete
                              ? hooks.matchComplete()
                              : (ActivityCtrlMan::Instance() &&
                                 ActivityCtrlMan::Instance()->CheckMatchComplete());
    if (!complete) co_return;
    // Re-entered after finishing: no podium, the result goes to the rank panel.
    if (hooks.markReEntered) {
      hooks.markReEntered();
    } else if (auto* ui = GameUIControl::instance) {
      ui->reEnterMatchFinished = true;
    }
    (void)m;
  }(this));
}

void MatchCameraMgr::CheckChangeCheckTime() {
  // Checks grow denser towards the line: 1 s apart above 150 m, 0.5 s above 50 m, else 0.1 s.
  // curDistance changes only in CheckChangeEndCamera, so the spacing stays as it was while another
  // rider is in view.
  checkTimeDis = curDistance > 150 ? 1.0f : curDistance > 50 ? 0.5f : 0.1f;
}

void MatchCameraMgr::Update() {
  const MatchType m = Mode();
  if (!StagedMode(m)) return;
  // 0 means not known yet, so the lookup repeats each frame until a total arrives. Until then the
  // metres left are clamped to 0 and nothing is staged.
  if (matchDistance == 0) {
    std::optional<float> total;
    if (hooks.matchDistance) {
      total = hooks.matchDistance();
    } else if (auto* ctl = ActivityCtrlMan::Instance()) {
      if (auto rec = ctl->Record()) {
        total = rec->distance + rec->overDistance;
        matchOverDistance = rec->overDistance;
      }
    }
    if (total) matchDistance = *total;
  }
  CheckChangeCheckTime();
  timeCount += static_cast<float>(engine::Time::deltaTime());
  if (timeCount < checkTimeDis) return;
  // Keeping the remainder holds the average spacing. After a 0.35 s frame at 0.1 s spacing, 0.25 s
  // is left and the next frames check at once, one check per frame.
  timeCount -= checkTimeDis;
  const float own = OwnDistance();
  if (!FocusIsOwn() && !autoSwitchSelf) {
    const float remaining = matchDistance - own;
    // In a room race a watcher must not be pulled away from the rider being watched.
    const bool takesPart =
        m == MatchType::Match || (hooks.selfParticipant ? hooks.selfParticipant() : true);
    if (remaining < kHomeWithin && remaining > disToCamera && takesPart) {
      // Brought home short of 30 m the narrow view still runs, so the finish shot follows;
      // within 30 m the staging waits for the cut at once.
      endPointIndex = remaining > kNarrowEnds ? 0 : 2;
      // Set once, so a rider who looks at someone else afterwards is not brought back again.
      autoSwitchSelf = true;
      if (hooks.switchToOwn) {
        hooks.switchToOwn();
      } else if (auto* bm = BikeManager::manager; bm && bm->primaryBike) {
        bm->SwitchPlayerView(bm->primaryBike);
      }
    }
  }
  const bool minimalist = hooks.minimalist ? hooks.minimalist()
                                           : (GameController::manager &&
                                              GameController::manager->BMinimalistState());
  // Focus is asked again because the switch above may just have changed it, which lets the staging
  // begin in this same check.
  if (FocusIsOwn() && !minimalist) CheckChangeEndCamera(std::max(0.0f, matchDistance - own));
}

void MatchCameraMgr::CheckChangeEndCamera(float dis) {
  curDistance = dis;
  const bool replay = hooks.isMatchVideo && hooks.isMatchVideo();
  // Too far out, past the line or in a replay, the stage returns to waiting. A shot already
  // scheduled does not depend on the stage and carries on.
  if (dis > kNarrowWithin || dis <= 0 || replay) {
    endPointIndex = 0;
    return;
  }
  if (dis < kNarrowWithin && endPointIndex == 0) {
    EndPointCameraAni1();
    ++endPointIndex;
  }
  const float v = FocusSpeed();
  // True when the bike will reach the camera's mark in about a second. With 12 m left at 10 m/s,
  // 12 - 10 = 2 is below 2.75, and the cut follows after (12 - 2.75) / 10 = 0.925 s. Requiring v >
  // 0 also protects that division.
  if (endPointIndex == 2 && v > 0 && dis - v < disToCamera) {
    endCamera->transform().SetLocalPosition(kEndCameraSpot);
    SetYaw(SideTest() ? 120.0f : 60.0f);
    const int gen = generation_;
    StartCoroutine([](MatchCameraMgr* m, float wait, int gen) -> engine::Task<void> {
      co_await engine::WaitSeconds(wait);
      if (gen != m->generation_) co_return;
      m->EndPointCameraAni2();
    }((this), (dis - disToCamera) / v, gen));
    // Moves past 2 so that later checks do not schedule a second shot.
    ++endPointIndex;
  }
}

void MatchCameraMgr::EndPointCameraAni1() {
  DisableCameraMove();
  if (switcher) {
    switcher->LockCameraFOVChange(true);
    switcher->ChangeCameraLittleFOV(40);
  }
  StartCoroutine(Narrow());
}

// Waits for less than 30 m to go, or for the focus to leave the own bike, then widens the view
// again. Its step and the one in CheckChangeEndCamera together bring the stage to 2.
engine::Task<void> MatchCameraMgr::Narrow() {
  const int gen = generation_;
  co_await engine::WaitUntil(
      [this] { return !FocusIsOwn() || std::max(0.0f, matchDistance - OwnDistance()) < kNarrowEnds; });
  if (gen != generation_) co_return;
  if (switcher) switcher->ChangeCameraLittleFOV(60);
  ++endPointIndex;
}

void MatchCameraMgr::EndPointCameraAni2() {
  float v = FocusSpeed();
  // Keeps the divisions below finite for a bike that has stopped.
  if (v <= 0) v = 0.1f;
  ++shots;
  // At 10 m/s the camera waits 0.275 s and turns 25 degrees over 2 s, and the ride camera returns
  // after 2.5 s. Below about 7.75 m/s the return comes before the turn has ended.
  EndCamera(GetDelayTime(), 20 / v, 25);
  StartCoroutine([](MatchCameraMgr* m, float wait) -> engine::Task<void> {
    co_await engine::WaitSeconds(wait);
    m->DisableCameraMove();
    ++m->afterEndViews;
    if (m->switcher) m->switcher->ChangeCameraAfterEnd();
  }(this, 15 / v + 1));
}

// The sign of the cross product's y tells to which side of the camera's view the bike is heading;
// parallel directions count as true. The answer depends on the camera's present rotation, so it
// can differ before and after SetYaw.
bool MatchCameraMgr::SideTest() const {
  engine::Vector3 bikeForward = engine::Vector3::Forward();
  if (hooks.focusForward) {
    bikeForward = hooks.focusForward();
  } else if (auto* bm = BikeManager::manager; bm && bm->GetFocusPlayer()) {
    bikeForward = bm->GetFocusPlayer()->transform().Forward();
  }
  const engine::Vector3 camForward = endCamera->transform().Forward();
  return engine::Vector3::Cross(camForward, bikeForward).y >= 0;
}

void MatchCameraMgr::SetYaw(float yaw) {
  // The angle is kept as a plain number so the swing can interpolate it without reading it back
  // from a quaternion.
  endCameraYaw = yaw;
  endCamera->transform().SetLocalRotation(engine::Quaternion::Euler(0, yaw, 0));
}

void MatchCameraMgr::ResetEndCamera() {
  // The saved rotation goes back first because SideTest reads the camera's direction; SetYaw then
  // replaces it with the chosen side.
  endCamera->transform().SetLocalRotation(oldRota);
  endCamera->transform().SetLocalPosition(pos);
  SetYaw(SideTest() ? 120.0f : 60.0f);
}

void MatchCameraMgr::EndCamera(float delayTime, float time, float change) {
  endCamera->SetActive(true);
  // Ends an earlier swing, so that two routines never move the camera at once.
  KillTweener();
  // The target is fixed now, but the starting yaw and height are read after the delay. A change of
  // 25 takes a yaw of 120 to 145 when SideTest holds, and to 95 otherwise.
  const float target = endCameraYaw + (SideTest() ? change : -change);
  rotate = StartCoroutine([](MatchCameraMgr* m, float delay, float time, float target) -> engine::Task<void> {
    co_await engine::WaitSeconds(delay);
    const float from = m->endCameraYaw;
    const float fromY = m->endCamera->transform().localPosition().y;
    const double start = engine::MainLoop::Get().Time();
    for (;;) {
      // Progress follows the loop's clock, not a frame count, so slow frames do not lengthen the
      // swing. A time of 0 or less jumps straight to the end and avoids the division.
      const float t = time <= 0 ? 1.0f
                                : static_cast<float>(std::min(
                                      1.0, (engine::MainLoop::Get().Time() - start) / time));
      m->SetYaw(from + (target - from) * t);
      {
        auto& tf = m->endCamera->transform();
        auto p = tf.localPosition();
        p.y = fromY + (2.0f - fromY) * t;
        tf.SetLocalPosition(p);
      }
      // Checked after the pose is applied, so the final yaw and the height of 2 are reached in
      // full.
      if (t >= 1) break;
      co_await engine::NextFrame();
    }
  }(this, delayTime, time, target));
  // One routine does both the turn and the rise, so both handles refer to it.
  move = rotate;
}

void MatchCameraMgr::KillTweener() {
  rotate.Stop();
  move.Stop();
}

engine::render::Camera* MatchCameraMgr::GetEndCamera() const {
  return endCamera ? endCamera->GetComponent<engine::render::Camera>() : nullptr;
}

void MatchCameraMgr::DisableCameraMove() {
  ++cameraHides;
  if (endCamera) endCamera->SetActive(false);
}

float MatchCameraMgr::GetDelayTime() const {
  float v = FocusSpeed();
  if (v <= 0) v = 0.1f;
  // Seconds to ride disToCamera at the present speed: 2.75 / 10 = 0.275 s, or 27.5 s for a
  // standing bike.
  return disToCamera / v;
}

void MatchCameraMgr::DelayShowPodium() {
  if ((hooks.isMatchVideo && hooks.isMatchVideo()) || podiumShowed) return;
  if (!hooks.showPodium) {
    engine::Log::Warning("[Event] no podium in this ride scene");
    return;
  }
  // The callback captures nothing and reads only static state, so it does not need this component
  // to be alive when the podium finally stands.
  hooks.showPodium([] {
    if (hooks.podiumShown) return hooks.podiumShown();
    if (auto* gc = GameController::manager)
      if (auto* in = gc->Get<InputMan>()) in->InvokeInput(KeyCode::Alpha1);
  });
}

}  // namespace quorin
