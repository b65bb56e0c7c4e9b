#include "ride/hud/scene/SceneryMotion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/MainLoop.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "ride/hud/scene/CameraTurns.h"

namespace quorin {

using engine::Quaternion;
using engine::Vector3;

namespace {
float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(SceneryRandom()); }

// Turns a local rotation by Euler angles in degrees about the object's own axes.
void Turn(engine::Transform& t, Vector3 euler) {
  t.SetLocalRotation(t.localRotation() * Quaternion::Euler(euler.x, euler.y, euler.z));
}

void TurnBy(engine::Transform& t, const Quaternion& by) { t.SetLocalRotation(t.localRotation() * by); }

Vector3 AxisVector(int axis) {
  switch (axis) {
    case 0: return {1, 0, 0};
    case 1: return {0, 1, 0};
    case 2: return {0, 0, 1};
    default: return {0, 0, 0};
  }
}

// The main camera as the scenery sees it in this frame: found and placed once a frame, however
// many signs turn and boards face it. A camera made or destroyed during the frame finds it again.
struct FrameCamera {
  int64_t frame = -1;
  uint64_t generation = 0;
  engine::render::Camera* camera = nullptr;
  Vector3 at;
  Quaternion turn = Quaternion::Identity();
};

const FrameCamera& MainCameraThisFrame() {
  static FrameCamera view;
  const int64_t frame = engine::MainLoop::Get().FrameCount();
  const uint64_t generation = engine::render::Camera::Generation();
  if (view.frame != frame || view.generation != generation) {
    view.frame = frame;
    view.generation = generation;
    view.camera = engine::render::Camera::Main();
    if (view.camera) view.camera->transform().Pose(view.at, view.turn);
  }
  return view;
}

// The blob shadows in the order they started. One that goes leaves an empty place, so that a
// crowd's riders coming and going cost no search and no shift each; the places are closed up,
// in order, when the list is read or when half of it is empty.
struct ShadowList {
  std::vector<LowDeviceShadow*> all;
  size_t empty = 0;
};

ShadowList& Shadows() {
  static ShadowList list;
  return list;
}
}  // namespace

std::mt19937& SceneryRandom() {
  static std::mt19937 random{std::random_device{}()};
  return random;
}

float YawDegrees(Quaternion q) {
  // Where the rotation takes the forward axis, only its x and z.
  const Vector3 f{2 * (q.x * q.z + q.w * q.y), 0, 1 - 2 * (q.x * q.x + q.y * q.y)};
  float yaw = std::atan2(f.x, f.z) * engine::kRad2Deg;
  if (yaw >= 180) yaw -= 360;
  return yaw;
}

bool YawSurelyWithin(Quaternion q, float from, float within, YawNear& near) {
  // The angle between the forward axis's x and z and the heading `from`, against `within` less
  // a degree: atan2f's and the subtraction's errors are some thousand times smaller. The yaw is
  // then within the arc from - within .. from + within, which stays off the turn at 180 degrees.
  if (!(std::fabs(from) + within < 179) || !(within >= 1)) return false;
  if (near.from != from || near.within != within) {
    const double a = static_cast<double>(from) * (3.14159265358979323846 / 180);
    near = {from, within, std::sin(a), std::cos(a), std::cos((static_cast<double>(within) - 1) * (3.14159265358979323846 / 180))};
  }
  const float fx = 2 * (q.x * q.z + q.w * q.y), fz = 1 - 2 * (q.x * q.x + q.y * q.y);
  const double x = fx, z = fz, length = std::sqrt(x * x + z * z);
  return length > 1e-3 && x * near.sin + z * near.cos > near.least * length;
}

void PictureFrames::Reset() {
  const engine::MainLoop& loop = engine::MainLoop::Get();
  frame_ = loop.FrameCount();
  time_ = loop.Time();
}

int64_t PictureFrames::Take(double* meanSeconds) {
  const engine::MainLoop& loop = engine::MainLoop::Get();
  const int64_t frames = loop.FrameCount() - frame_;
  *meanSeconds = frames > 0 ? (loop.Time() - time_) / static_cast<double>(frames) : 0;
  Reset();
  return frames > 0 ? frames : 0;
}

const Quaternion& KeptTurn::For(Vector3 euler) {
  if (!made_ || std::memcmp(&euler, &for_, sizeof euler) != 0) {
    for_ = euler;
    turn_ = Quaternion::Euler(euler.x, euler.y, euler.z);
    made_ = true;
  }
  return turn_;
}

void Rotateobject::Start() { Turn(transform(), {0, Uniform(0, 360), 0}); }

void Rotateobject::Update() {
  if (LeftToPictures(*this, movesForPictures)) return;
  TurnBy(transform(), turn_.For({0, speed * static_cast<float>(engine::MainLoop::Get().DeltaTime()), 0}));
}

void Rotateobject::CatchUp() {
  double dt = 0;
  const int64_t frames = pictureFrames_.Take(&dt);
  if (!movesForPictures || !IsActiveAndEnabled()) return;
  const Quaternion& by = turn_.For({0, speed * static_cast<float>(dt), 0});
  for (int64_t i = 0; i < frames; ++i) TurnBy(transform(), by);
}

void Rotation_::Start() { rotate = AxisVector(m_Axis) * f_Speed; }

void Rotation_::Update() {
  if (LeftToPictures(*this, movesForPictures)) return;
  LookSeen();
  if (!isInCamera) return;
  TurnBy(transform(), turn_.For(rotate * static_cast<float>(engine::MainLoop::Get().DeltaTime())));
}

void Rotation_::CatchUp() {
  double dt = 0;
  const int64_t frames = pictureFrames_.Take(&dt);
  if (!movesForPictures || !IsActiveAndEnabled()) return;
  LookSeen();
  if (!isInCamera) return;
  const Quaternion& by = turn_.For(rotate * static_cast<float>(dt));
  for (int64_t i = 0; i < frames; ++i) TurnBy(transform(), by);
}

void Rotation_::LookSeen() {
  // The engine's visibility events: seen now and not before, or the other way.
  Vector3 at = transform().Position();
  bool seen = false;
  if (seenAt) {
    seen = seenAt(at);
  } else if (const FrameCamera& view = MainCameraThisFrame(); view.camera) {
    seen = view.camera->SeesBallFrom(view.at, view.turn, at, 1, 16.0f / 9);
  }
  if (seen && !isInCamera) OnBecameVisible();
  if (!seen && isInCamera) OnBecameInvisible();
}

void Rotation_HXS::Start() {
  rotate = {0, -10, 0};
  for (engine::Transform* t : hxsTransforms)
    if (t) t->SetLocalRotation(Quaternion::Euler(0, startAngle, 0));
}

namespace {
bool SameTurn(const Quaternion& a, const Quaternion& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool AboutYAlone(const Quaternion& q) { return q.x == 0 && q.z == 0; }
}  // namespace

void Rotation_HXS::StartFreeRun(size_t k, const engine::Transform* arm, Quaternion q, float yaw, float limit) {
  const float from = oldAngles[k];
  if (!AboutYAlone(q) || !AboutYAlone(stepTurn_) || !(std::fabs(from) + limit < 179)) return;
  if (stepDegrees_ < 0) {
    stepDegrees_ = 2 * std::atan2(std::fabs(static_cast<double>(stepTurn_.y)), std::fabs(static_cast<double>(stepTurn_.w))) *
                   (180 / 3.14159265358979323846);
  }
  // The angle is read off a rotation whose length may be off one by `stretch`: that bends it
  // by at most some 115 * stretch degrees, and the length drifts by well under 1e-6 a frame.
  const double stretch = std::fabs(static_cast<double>(q.x) * q.x + static_cast<double>(q.y) * q.y +
                                   static_cast<double>(q.z) * q.z + static_cast<double>(q.w) * q.w - 1);
  if (!(stretch < 1e-3)) return;
  const double room = limit - std::fabs(static_cast<double>(yaw) - from) - 0.02 - 250 * stretch;
  const double frames = std::floor(room / (stepDegrees_ + 0.001));
  if (!(frames >= 1)) return;
  free_[k] = {static_cast<int>(std::min(frames, 240.0)), arm, {}, stepTurnCount_, from, hasMove[k]};
}

bool Rotation_HXS::OnFreeRun(size_t k) const {
  const engine::Transform* t = hxsTransforms[k];
  const FreeRun& run = free_[k];
  // The turn made anew since (even to the same figures) or the limit's flag changed end the run:
  // the arm is then looked at as on any frame.
  return run.frames > 0 && run.arm == t && SameTurn(t->localRotation(), run.set) && run.turnCount == stepTurnCount_ &&
         std::memcmp(&run.from, &oldAngles[k], sizeof run.from) == 0 && run.moved == hasMove[k];
}

void Rotation_HXS::Update() {
  if (LeftToPictures(*this, movesForPictures)) return;
  Sweep();
}

void Rotation_HXS::CatchUp() {
  double dt = 0;
  const int64_t frames = pictureFrames_.Take(&dt);
  if (!movesForPictures || !IsActiveAndEnabled()) return;
  for (int64_t i = 0; i < frames; ++i) Sweep();
}

void Rotation_HXS::Sweep() {
  static constexpr float kRestart[3] = {50, 20, -10};
  // Once a frame, whatever the frame's length: the same small turn each time.
  const Vector3 step = rotate * speed;
  if (!(step == stepFor_)) {
    stepFor_ = step;
    stepTurn_ = Quaternion::Euler(step.x, step.y, step.z);
    ++stepTurnCount_;
    stepDegrees_ = -1;
  }
  const auto& h = hxsTransforms;
  // Nearly every frame all three arms, each in a slot of its own, are on their free runs: each
  // just turns (as below, where nothing else is done for them).
  if (h[0] && h[1] && h[2] && h[0] != h[1] && h[0] != h[2] && h[1] != h[2] && OnFreeRun(0) && OnFreeRun(1) &&
      OnFreeRun(2)) {
    for (size_t k = 0; k < 3; ++k) {
      engine::Transform* t = h[k];
      --free_[k].frames;
      t->SetLocalRotation(t->localRotation() * stepTurn_);
      free_[k].set = t->localRotation();
    }
    return;
  }
  // Each arm's angle, all three read before any is set; an arm on a free run, or surely within
  // its limit of the angle it last jumped at (nearly every frame), needs neither the angle nor
  // anything done.
  std::array<float, 3> angles{};
  std::array<bool, 3> within{}, looked{};
  // An arm listed in two slots turns twice a frame: it never runs free.
  const std::array<bool, 3> twice{h[0] == h[1] || h[0] == h[2], h[1] == h[0] || h[1] == h[2], h[2] == h[0] || h[2] == h[1]};
  for (size_t k = 0; k < 3; ++k) {
    engine::Transform* t = hxsTransforms[k];
    if (!t) continue;
    const float limit = hasMove[k] ? 90 : 30.0f * static_cast<float>(k + 1);
    FreeRun& run = free_[k];
    if (!twice[k] && OnFreeRun(k)) {
      --run.frames;
      within[k] = true;
      continue;
    }
    run.frames = 0;
    looked[k] = true;
    within[k] = YawSurelyWithin(t->localRotation(), oldAngles[k], limit, near_[k]);
    if (!within[k]) angles[k] = YawDegrees(t->localRotation());
  }
  for (size_t k = 0; k < 3; ++k) {
    engine::Transform* t = hxsTransforms[k];
    if (!t || !looked[k]) continue;
    const float limit = hasMove[k] ? 90 : 30.0f * static_cast<float>(k + 1);
    if (!within[k]) {
      float d = std::fabs(angles[k] - oldAngles[k]);
      if (hasMove[k]) {
        if (d > 90) {
          t->SetLocalRotation(Quaternion::Euler(0, angles[k] + 90, 0));
          continue;
        }
      } else if (d > limit) {
        t->SetLocalRotation(Quaternion::Euler(0, angles[k] + 90, 0));
        hasMove[k] = true;
        oldAngles[k] = kRestart[k];
        continue;
      }
    }
    // Left as it was: within its limit for a while yet, maybe.
    if (twice[k]) continue;
    const Quaternion q = t->localRotation();
    StartFreeRun(k, t, q, within[k] ? YawDegrees(q) : angles[k], limit);
  }
  for (size_t k = 0; k < 3; ++k) {
    engine::Transform* t = hxsTransforms[k];
    if (!t) continue;
    t->SetLocalRotation(t->localRotation() * stepTurn_);
    free_[k].set = t->localRotation();
  }
}

void Rotation_Image::Start() {
  rotate = AxisVector(m_Axis);
  if (camera) turned_ = camera->gameObject()->Handle();
}

void Rotation_Image::OnDrag(engine::ui::PointerEventData& e) {
  // The turned object may go before the picture (another scene's figure).
  auto turned = turned_.lock();
  if (!camera || !turned || turned->destroyed()) return;
  Turn(*camera, rotate * (e.delta.x * f_Speed));
}

void FlagRandom::Start() {
  for (engine::GameObject* flag : flags) {
    auto* r = flag ? flag->GetComponent<engine::MeshRenderer>() : nullptr;
    if (!r || !r->sharedMaterial) continue;
    auto m = r->material();
    m->SetFloat("_Magnitude", Uniform(0.75f, 1));
    m->SetFloat("_Frequency", Uniform(0.25f, 0.75f));
    m->SetFloat("_InvWaveLength", Uniform(1, 1.2f));
  }
}

void VertUpDownInstanceSetup::Start() {
  engine::MaterialPropertyBlock block;
  block.SetFloat("_Range", range);
  block.SetFloat("_RatioRot", ratioRot);
  block.SetFloat("_RatioMov", ratioMov);
  block.SetFloat("_Offset", offset);
  for (auto* r : gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true)) r->SetPropertyBlock(block);
}

void UVScroll::Start() {
  renderer = gameObject()->GetComponent<engine::MeshRenderer>();
  startedAt_ = engine::MainLoop::Get().Time();
}

void UVScroll::Update() {
  if (LeftToPictures(*this, movesForPictures)) return;
  Scroll();
}

void UVScroll::CatchUp() {
  if (movesForPictures && IsActiveAndEnabled()) Scroll();
}

void UVScroll::Scroll() {
  offset = static_cast<float>(engine::MainLoop::Get().Time() - startedAt_) * scrollSpeed;
  if (!renderer || !renderer->sharedMaterial) return;
  const float s = keyOn ? 1.0f : -1.0f;
  if (ownOf_ != renderer) {
    own_ = renderer->material();
    ownOf_ = renderer;
  }
  static const std::string kSlot = "_MainTex";
  own_->SetTextureOffset(kSlot, direction ? engine::Vector2{0, s * offset} : engine::Vector2{s * offset, 0});
}

void SequenceFrameAnim::Start() {
  if (!spriteRenderer) spriteRenderer = gameObject()->GetComponent<engine::SpriteRenderer>();
  if (!selfImage) selfImage = gameObject()->GetComponent<engine::ui::Image>();
}

void SequenceFrameAnim::Update() {
  auto* image = dynamic_cast<engine::ui::Image*>(selfImage);
  if (spriteRenderer && image) image->sprite = spriteRenderer->sprite;
}

void BillBoard::Update() {
  if (LeftToPictures(*this, movesForPictures)) return;
  FaceCamera();
}

void BillBoard::CatchUp() {
  if (movesForPictures && IsActiveAndEnabled()) FaceCamera();
}

void BillBoard::FaceCamera() {
  Quaternion q;
  if (mainCameraRotation) {
    if (!mainCameraRotation(&q)) return;
  } else if (const FrameCamera& view = MainCameraThisFrame(); view.camera) {
    q = view.turn;
  } else {
    return;
  }
  // Transform::SetRotation(q): under an unturned parent (the scenery's holders) the inverse of
  // its turn times q adds or takes only zeros to q's figures, which leaves those that are
  // neither zeros nor beyond the finite as they are: such a turn is the local one as it is.
  if (const engine::GameObject* parent = gameObject()->parent();
      parent && Unturned(parent->transform().Rotation()) && FiniteNonZero(q.x * q.y * q.z * q.w)) {
    transform().SetLocalRotation(q);
    return;
  }
  transform().SetRotation(q);
}

void LowDeviceShadow::Start() {
  if (!listed_) {
    ShadowList& list = Shadows();
    listedAt_ = list.all.size();
    list.all.push_back(this);
  }
  listed_ = true;
  Init();
}

void LowDeviceShadow::CloseUp() {
  ShadowList& list = Shadows();
  if (list.empty == 0) return;
  size_t kept = 0;
  for (LowDeviceShadow* s : list.all) {
    if (!s) continue;
    s->listedAt_ = kept;
    list.all[kept++] = s;
  }
  list.all.resize(kept);
  list.empty = 0;
}

void LowDeviceShadow::OnDestroy() {
  if (!listed_) return;
  listed_ = false;
  ShadowList& list = Shadows();
  list.all[listedAt_] = nullptr;
  if (++list.empty * 2 > list.all.size()) CloseUp();
}

void LowDeviceShadow::Init() {
  auto* r = gameObject()->GetComponent<engine::MeshRenderer>();
  if (r) r->SetEnabled(lowShadow && lowShadow());
}

void LowDeviceShadow::InitAll() {
  CloseUp();
  for (LowDeviceShadow* s : std::vector<LowDeviceShadow*>(Shadows().all)) s->Init();
}

const std::vector<LowDeviceShadow*>& LowDeviceShadow::All() {
  CloseUp();
  return Shadows().all;
}

}  // namespace quorin
