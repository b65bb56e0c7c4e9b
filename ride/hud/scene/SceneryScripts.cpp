/*
 * Runs per-frame behaviours of the ride's scene: a mesh level picked by camera distance, the
 * hiding of bikes nearer to a spectator's camera than the watched one, and scenery effects such as
 * scaled particles, a blur and a cruising plane. The level switcher and the visibility check space
 * out their own work, one by resting until a due frame, the other by a time interval it
 * recomputes. The particle scale and the plane do nothing in Update when LeftToPictures returns
 * true; CatchUp then does the same work. Both depend on Awake or Start having first saved the
 * sizes or waypoints that later steps read.
 */
#include "ride/hud/scene/SceneryScripts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/render/Camera.h"
#include "ride/bike/MBike.h"
#include "ride/hud/scene/CameraTurns.h"

namespace quorin {

using engine::Vector3;

namespace {
// Distance over the ground: height is left out, so a high camera counts as no farther away.
float Flat(Vector3 a, Vector3 b) {
  float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// A heading turned toward another by a share of the way (the plane's smooth turn).
Vector3 TurnToward(Vector3 from, Vector3 to, float t) { return Vector3::Lerp(from, to, std::clamp(t, 0.0f, 1.0f)); }
}  // namespace

// --- level of detail -------------------------------------------------------------------------

void DistanceLodSwitcher::Start() {
  // One generator with a fixed seed serves all switchers, so offsets depend on the order in which
  // they start. Rounding gives whole numbers from 0 to 10, which spreads the looks over different
  // frames.
  static std::mt19937 rng(12345);
  frameOffset_ = static_cast<int>(std::lround(std::uniform_real_distribution<float>(0, 1)(rng) * 10));
  framesSet_ = true;
}

void DistanceLodSwitcher::SetFrameOffset(int offset) {
  frameOffset_ = offset;
  framesSet_ = true;
  Wake();  // its rest was counted to the frame of the old offset
}

void DistanceLodSwitcher::SetFrameInterval(int interval) {
  frameInterval_ = interval;
  framesSet_ = true;
  Wake();
}

// A level outside the distances is ignored and the former choice stays, so a negative number does
// not bring back the choice by distance.
void DistanceLodSwitcher::SetFixedLOD(int level) {
  if (level >= 0 && level < static_cast<int>(distances.size())) fixedLODLevel = level;
}

int DistanceLodSwitcher::LevelFor(float d) const {
  if (fixedLODLevel >= 0) return fixedLODLevel;
  for (size_t i = 0; i < distances.size(); ++i) {
    // Thresholds below the current level are drawn in by the buffer, so a model hovering at a
    // border does not flicker. With distances 20 and 50 and a buffer of 2, level 0 is left at 20,
    // but level 1 returns to it only under 18.
    float threshold = distances[i] - (static_cast<int>(i) < lodLevel ? buffer : 0);
    if (d < threshold) return static_cast<int>(i);
  }
  // Past the last distance the level is one more than the last index, so lodMeshes needs one entry
  // more than distances to have a mesh for it.
  return static_cast<int>(distances.size());
}

[[gnu::always_inline]] inline Vector3 DistanceLodSwitcher::PlaceForDistance() const {
  // A model at its parent's origin (a rider's model under its bike) stands where the parent
  // stands: the parent's turn and scale take a zero to zeros while they are finite, and the
  // parent's place plus zeros is that place but for the sign of a zero, which no distance sees.
  // Its own place is then not worked out (nothing else of the ride asks for it).
  const engine::GameObject* self = gameObject();
  const engine::Transform& t = self->transform();
  const engine::GameObject* parent = self->parent();
  const Vector3& local = t.localPosition();
  if (parent && local.x == 0 && local.y == 0 && local.z == 0) {
    const engine::Transform& up = parent->transform();
    Vector3 at;
    engine::Quaternion turn;
    up.Pose(at, turn);
    const Vector3& s = up.WorldScale();
    if (std::isfinite(turn.x) && std::isfinite(turn.y) && std::isfinite(turn.z) && std::isfinite(turn.w) &&
        std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z))
      return at;
  }
  return t.Position();
}

void DistanceLodSwitcher::Evaluate(Vector3 camera) {
  int level = LevelFor(Vector3::Distance(camera, PlaceForDistance()));
  // The test for an empty mesh lets the first look through even when the level already matches.
  if (level == lodLevel && !mesh.empty()) return;
  Show(level);
}

// The level is recorded even when it has no mesh; the mesh shown before then stays.
void DistanceLodSwitcher::Show(int level) {
  lodLevel = level;
  if (level >= 0 && level < static_cast<int>(lodMeshes.size())) mesh = lodMeshes[static_cast<size_t>(level)];
}

void DistanceLodSwitcher::Update() {
  if (frameInterval_ <= 0) return;
  const int64_t frame = engine::MainLoop::Get().FrameCount();
  int64_t r = 0;  // the frames since the last on the interval
  // Woken on the frame it rested until, its figures as they were (a near rider's switcher each
  // tenth frame): on the interval. Any other frame is counted.
  if (frame != dueFrame_ || frameOffset_ != dueOffset_ || frameInterval_ != dueInterval_) [[unlikely]] {
    // Frame 23 with offset 4 and interval 10 gives 7, so the next due frame is 23 + 10 - 7 = 26,
    // where 26 + 4 divides evenly.
    r = (frame + frameOffset_) % frameInterval_;
    // A negative offset can leave a negative remainder in C++; this brings it back into 0 to
    // interval - 1.
    if (r < 0) r += frameInterval_;
  }
  if (r == 0) {
    // Cleared right before the look, so that below it tells only of a setter called during the
    // look.
    framesSet_ = false;
    if (cameraPosition) {
      Evaluate(cameraPosition());
    } else if (auto* cam = engine::render::Camera::Main()) {
      Evaluate(cam->transform().Position());
    }
    // The look may have set another offset or interval: the next frame is counted from those.
    if (framesSet_) [[unlikely]] {
      if (frameInterval_ <= 0) return;
      r = (frame + frameOffset_) % frameInterval_;
      if (r < 0) r += frameInterval_;
    }
  }
  // Nothing to look at before the next frame on the interval (a near rider's switcher would be
  // asked every frame to work one frame in ten).
  dueFrame_ = frame + frameInterval_ - r;
  dueOffset_ = frameOffset_;
  dueInterval_ = frameInterval_;
  RestUntilFrame(dueFrame_);
}

// --- spectator visibility --------------------------------------------------------------------

float DistanceBasedVisibility::NextInterval(float d, float threshold, float r, float lo, float hi) {
  // Waits half the time needed to close the gap to the threshold: 80 away, threshold 30, speed 5
  // gives 50 / 5 * 0.5 = 5 seconds, before the limits. Below 0.1 the division would blow up, so a
  // tenth of the distance is used.
  float next = r < 0.1f ? d * 0.1f : std::fabs(d - threshold) / r * 0.5f;
  return std::clamp(next, lo, hi);
}

// Copies the figures so that Step can use them in place of live reads. If camera or focus is
// missing, the old figures remain but captured is false, and Step does not use them.
void DistanceBasedVisibility::Facts::Capture() {
  captured = camera && focus;
  if (!captured) return;
  cameraPosition = camera->Position();
  focusPosition = focus->transform().Position();
  focusSpeed = focus->Speed();
}

void DistanceBasedVisibility::ShowAll(bool show) {
  for (engine::GameObject* go : visibleChilds)
    if (go && go->activeSelf() != show) go->SetActive(show);
}

void DistanceBasedVisibility::Update() { Step(static_cast<float>(engine::Time::deltaTime())); }

void DistanceBasedVisibility::Step(float dt) {
  if (!mBike) mBike = gameObject()->GetComponent<MBike>();
  if (!mBike || !facts) return;
  const Facts& f = facts();
  // These cases return without touching the children, which keep whatever state they had.
  if (headCar || mBike->isObserver || !f.observerMode || mBike->IsOwnBike() || !f.observerHasTarget) return;
  mainCamera = f.camera;
  if (!f.focus || !f.camera) {
    ShowAll(true);
    return;
  }
  isMain = mBike->userInfo.id == f.focus->userInfo.id;
  if (isMain) {
    ShowAll(true);
    return;
  }
  Vector3 cam = f.captured ? f.cameraPosition : f.camera->Position();
  visibleDistance = Flat(f.captured ? f.focusPosition : f.focus->transform().Position(), cam);
  // In these views the limit is fixed at 1, so nearly every bike apart from the camera's own spot
  // is shown.
  if (f.view == 2 || f.view == 3 || f.view == 5) visibleDistance = 1;
  timeDiff += dt;
  timeSinceLastUpdate += dt;
  if (timeDiff < checkInterval) return;
  if (timeSinceLastUpdate > 0) {
    lastCameraSpeed = f.captured ? f.focusSpeed : f.focus->Speed();
    lastMySpeed = mBike->Speed();
    timeSinceLastUpdate = 0;
  }
  distance = Flat(transform().Position(), cam);
  // A bike is hidden while it is no farther from the camera than the watched one, where it could
  // block the view.
  ShowAll(distance > visibleDistance);
  timeDiff = 0;
  // The difference of the two bikes' speeds stands in for how fast the distance changes.
  checkInterval = NextInterval(distance, visibleDistance, std::fabs(lastMySpeed - lastCameraSpeed), minCheckInterval,
                               maxCheckInterval);
}

// --- scenery ---------------------------------------------------------------------------------

void ParticleScale::Awake() {
  // Sizes go into one flat list: one entry for a system, then two more if it has a renderer.
  // FollowScale must walk it in the same order.
  for (auto* p : gameObject()->GetComponentsInChildren<engine::ParticleSystem>(true)) {
    auto* r = p->gameObject()->GetComponent<engine::ParticleSystemRenderer>();
    scaled_.push_back({p->gameObject()->Handle(), p, r});
    initialSizes.push_back(p->startSize);
    if (r) {
      initialSizes.push_back(r->lengthScale);
      initialSizes.push_back(r->velocityScale);
    }
  }
}

void ParticleScale::Update() {
  if (LeftToPictures(*this, movesForPictures)) return;
  FollowScale();
}

void ParticleScale::CatchUp() {
  if (movesForPictures && IsActiveAndEnabled()) FollowScale();
}

void ParticleScale::FollowScale() {
  const engine::Vector3 scale = transform().localScale();
  constexpr float kSame = 1e-5f;
  if (std::fabs(scale.x - lastScale.x) < kSame && std::fabs(scale.y - lastScale.y) < kSame &&
      std::fabs(scale.z - lastScale.z) < kSame)
    return;
  lastScale = scale;
  engine::Log::Info("change");
  // Multiplies the sizes saved in Awake, not the current ones, so repeated changes do not
  // compound.
  const float by = scale.Magnitude();
  size_t i = 0;
  for (const Scaled& s : scaled_) {
    auto owner = s.owner.lock();
    // The raw pointers are used only while their owner lives. The index still advances for a
    // destroyed one, or the later systems would read wrong sizes.
    const bool here = owner && !owner->destroyed();
    if (here) s.system->startSize = initialSizes[i] * by;
    ++i;
    if (!s.renderer) continue;
    if (here) {
      s.renderer->lengthScale = initialSizes[i] * by;
      s.renderer->velocityScale = initialSizes[i + 1] * by;
    }
    i += 2;
  }
}

bool GaussianBlurCtrl::OnRenderImage(engine::render::ImageEffectStage& stage, engine::render::EffectPicture* from,
                                     engine::render::EffectPicture* to) {
  if (!material) return false;
  const int shift = std::clamp(downSample, 0, 12);
  const int w = stage.Width(from) >> shift, h = stage.Height(from) >> shift;
  engine::render::EffectPicture* a = stage.GetTemporary(w, h);
  engine::render::EffectPicture* b = stage.GetTemporary(w, h);
  stage.Blit(from, a);
  // Each round blurs along y into b, then along x back into a, so a holds the result even with
  // zero rounds.
  for (int i = 0; i < iteration; ++i) {
    material->SetVector("_offsets", {0, BlurRadius, 0, 0});
    stage.Blit(a, b, material.get());
    material->SetVector("_offsets", {BlurRadius, 0, 0, 0});
    stage.Blit(b, a, material.get());
  }
  stage.Blit(a, to);
  stage.ReleaseTemporary(a);
  stage.ReleaseTemporary(b);
  return true;
}

// The first child is the one that moves; the others give waypoints, read once here, so moving them
// later has no effect.
void AirPlaneCruse::Start() {
  engine::GameObject* go = gameObject();
  if (go->ChildCount() == 0) return;
  target = &go->Child(0)->transform();
  wayPoints.clear();
  for (int i = 1; i < go->ChildCount(); ++i) wayPoints.push_back(go->Child(i)->transform().localPosition());
  if (!wayPoints.empty()) {
    target->SetLocalPosition(wayPoints.front());
    target->SetLocalRotation(go->Child(1)->transform().localRotation());
  }
}

void AirPlaneCruse::Update() {
  if (LeftToPictures(*this, movesForPictures)) return;
  Step(static_cast<float>(engine::Time::deltaTime()));
}

void AirPlaneCruse::CatchUp() {
  double dt = 0;
  const int64_t frames = pictureFrames_.Take(&dt);
  if (!movesForPictures || !IsActiveAndEnabled()) return;
  // Repeats short steps instead of one long one, because the turn and the waypoint test are
  // applied per step.
  for (int64_t i = 0; i < frames; ++i) Step(static_cast<float>(dt));
}

void AirPlaneCruse::Step(float dt) {
  if (!target || wayPoints.empty()) return;
  if (nextIdx >= static_cast<int>(wayPoints.size())) nextIdx = 0;
  Vector3 to = wayPoints[static_cast<size_t>(nextIdx)] - target->localPosition();
  const engine::Quaternion& turn = target->localRotation();
  // The forward direction is reused while the rotation is bit for bit the one kept; a rotation set
  // from elsewhere is worked out anew.
  Vector3 fwd = kept_ && std::memcmp(&turn, &keptTurn_, sizeof turn) == 0 ? keptForward_ : turn * Vector3::Forward();
  // Almost on the waypoint there is no usable direction to normalise, so the heading stays.
  if (to.SqrMagnitude() > 1e-8f) {
    Vector3 turned = TurnToward(fwd, to.Normalized(), dt * 0.5f);
    target->SetLocalRotation(LookTurn(turned));
  }
  keptTurn_ = target->localRotation();
  keptForward_ = keptTurn_ * Vector3::Forward();
  kept_ = true;
  // Moves along its nose, not straight at the waypoint, which makes the path curve. A step of 0.02
  // seconds turns it by a share of 0.01.
  target->SetLocalPosition(target->localPosition() + keptForward_ * (speed * dt));
  if (Vector3::Distance(target->localPosition(), wayPoints[static_cast<size_t>(nextIdx)]) < 10)
    nextIdx = (nextIdx + 1) % static_cast<int>(wayPoints.size());
}

void BlinkLight::Start() {
  if (!halo) halo = gameObject()->GetComponent<Halo>();
  StartCoroutine(Blink());
}

// Never finishes by itself. The halo flips once per wait, so a full on and off cycle takes twice
// blinkDuration.
engine::Task<void> BlinkLight::Blink() {
  while (true) {
    if (halo) halo->SetEnabled(!halo->enabled());
    co_await engine::WaitSeconds(blinkDuration);
  }
}

// Places the object once per enabling, about 707 units from the target and facing back at it; it
// does not follow afterwards.
void ActiveSpace::OnEnable() {
  if (!target) return;
  Vector3 at = target->Position() + target->Forward() * 500 + (target->Rotation() * Vector3::Up()) * 500;
  transform().SetPosition(at);
  transform().SetRotation(engine::Quaternion::LookRotation(target->Position() - at));
}

// Hides the list only when partnerMatch is set and returns true, and never shows it again from
// here.
void AdvertiseControl::Start() {
  if (!partnerMatch || !partnerMatch()) return;
  for (engine::GameObject* go : AdvertiseList_751)
    if (go) go->SetActive(false);
}

}  // namespace quorin
