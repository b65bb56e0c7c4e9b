/*
 * Keeps a small object tree under the host: cameras for the overlay, the finish and the podium,
 * and the podium itself, which starts inactive. A callback registered with the 3D world emits the
 * podium's boxes while that object is active, so showing and hiding only have to switch it. Two
 * routines, the podium's delayed closing event and the end camera's turn, are kept in handles so a
 * restart or the destructor can stop them. The ride's camera, rig and speed are looked up through
 * BikeManager on every call and may be absent.
 */
#include "results/share/SceneRaceShow.h"

#include <algorithm>

#include "engine/MainLoop.h"
#include "engine/render/ArtCanvas.h"
#include "engine/render/Camera.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/CameraGroupInit.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"
#include "ride/hud/scene/SmoothMovingCamera.h"

namespace quorin {
using engine::render::Camera;

namespace {
// The local shared pointer ends with this call, so the returned raw pointer relies on the parent
// keeping its child alive.
Camera* MakeCamera(engine::GameObject* parent, const std::string& name) {
  auto go = engine::GameObject::Create(name, parent);
  auto* cam = go->AddComponent<Camera>();
  cam->depth = -100;  // never the ride's main camera unless a shot takes it
  return cam;
}
}  // namespace

SceneRaceShow::SceneRaceShow(engine::GameObject* host) {
  root_ = engine::GameObject::Create("MatchVideoShow", host);
  uiCamera_ = MakeCamera(root_.get(), "MatchVideoRenderCamera");
  endCamera_ = MakeCamera(root_.get(), "EndCamera");
  auto podium = engine::GameObject::Create("Podium", root_.get());
  podium_ = podium.get();
  auto share = engine::GameObject::Create("Podium CameraShare", podium_);
  MakeCamera(share.get(), "PodiumCamera1");
  podium2_ = MakeCamera(share.get(), "PodiumCamera2");
  podium3_ = MakeCamera(share.get(), "PodiumCamera3");
  // The share cameras before the steps: one square on and low, one from the winner's left.
  auto aim = [](Camera* cam, engine::Vector3 from, engine::Vector3 to) {
    cam->transform().SetLocalPosition(from);
    cam->transform().SetLocalRotation(engine::Quaternion::LookRotation(to - from));
  };
  // The view directions come to (0, -0.1, 7) and (3.5, -0.8, 6), both toward +z and so onto the
  // step faces that point to -z. The positions are local, so the cameras move with the podium.
  aim(podium2_, {0, 1.7f, -7}, {0, 1.6f, 0});
  aim(podium3_, {-3.5f, 2.2f, -6}, {0, 1.4f, 0});
  podium_->SetActive(false);
  // Holds the podium by handle and tests it on each call: a destroyed or inactive podium adds no
  // boxes.
  boxes_ = engine::render::WorldView::AddBoxes(
      [podium = podium_->Handle()](const Camera& camera, std::vector<engine::render::WorldBox>& out) {
        auto go = podium.lock();
        if (!go || go->destroyed() || !go->activeInHierarchy()) return;
        // The range test comes first because shifting by a negative count or by more than 31 is
        // undefined.
        if (go->layer < 0 || go->layer > 31 || !(camera.cullingMask & (1 << go->layer))) return;
        AddPodiumBoxes(go->transform().Position(), backdropPicture ? backdropPicture() : nullptr, out);
      });
}

namespace {
struct Step {
  float x, height;
  engine::Color medal;
};
// First in the middle and highest, second to its left (the cameras' left), third to its right.
// Each step as wide as a bike is long, so a rider stands on it whole.
constexpr Step kSteps[] = {{0, 1.1f, {0.95f, 0.74f, 0.18f, 1}},
                           {-2.3f, 0.75f, {0.7f, 0.72f, 0.76f, 1}},
                           {2.3f, 0.5f, {0.78f, 0.5f, 0.26f, 1}}};
// Half of 2.3, the distance between neighbouring step centres, so the boxes meet edge to edge: the
// middle one ends at x = 1.15, where the third begins (2.3 - 1.15).
constexpr float kStepHalfWidth = 1.15f;

// The front of a step: its place's number in the medal's colour under a band of it, on the
// step's white, drawn once in the face's own shape.
std::shared_ptr<const engine::Texture2D> StepFace(int place) {
  static std::shared_ptr<const engine::Texture2D> faces[3];
  std::shared_ptr<const engine::Texture2D>& face = faces[place];
  if (face) return face;
  const Step& s = kSteps[place];
  // Gives the image the face's proportions: the first step gets 1.1 / 2.3 * 340, cut to 162
  // pixels, and its digit below is min(162 - 26, 150) = 136 high.
  const int w = 340, h = static_cast<int>(s.height / (2 * kStepHalfWidth) * w);
  engine::render::ArtCanvas art(w, h);
  art.FillRoundedRect({0, 0, static_cast<float>(w), static_cast<float>(h)}, 0, {0.95f, 0.95f, 0.93f, 1}, {0.84f, 0.84f, 0.82f, 1});
  art.FillRoundedRect({0, 0, static_cast<float>(w), 14}, 0, s.medal);
  const float digit = std::min(static_cast<float>(h) - 26, 150.0f);
  art.Text(std::to_string(place + 1), {0, 18, static_cast<float>(w), static_cast<float>(h) - 22}, digit, s.medal);
  face = std::make_shared<engine::Texture2D>(art.ToImage(), "PodiumStep" + std::to_string(place + 1));
  return face;
}
}  // namespace

// An out-of-range place is clamped, so 5 counts as third. With `at` (0, 1000, 0), place 1 gives
// (-2.3, 1000.75, 0).
engine::Vector3 SceneRaceShow::StepTop(engine::Vector3 at, int place) {
  const Step& s = kSteps[std::clamp(place, 0, 2)];
  return at + engine::Vector3{s.x, s.height, 0};
}

void SceneRaceShow::AddPodiumBoxes(engine::Vector3 at, std::shared_ptr<const engine::Texture2D> picture,
                                   std::vector<engine::render::WorldBox>& out) {
  const engine::Color step{0.92f, 0.92f, 0.9f, 1};
  for (int place = 0; place < 3; ++place) {
    const Step& s = kSteps[place];
    // The position is the box's centre and the sizes are half extents, so raising it by half its
    // height rests its bottom at `at.y`; the front face lies at z = -0.7.
    engine::render::WorldBox b{at + engine::Vector3{s.x, s.height / 2, 0}, {0, 0, -1}, {kStepHalfWidth, s.height / 2, 0.7f}, step};
    b.picture = StepFace(place);
    out.push_back(std::move(b));
  }
  engine::render::WorldBox backdrop{at + engine::Vector3{0, 2.4f, 1.6f}, {0, 0, -1}, {4.3f, 2.4f, 0.1f}, {0.16f, 0.2f, 0.35f, 1}};
  backdrop.picture = std::move(picture);
  out.push_back(std::move(backdrop));
  // The stage the steps stand on: a carpeted platform, the backdrop framed by two pillars and a
  // truss with its lights, so the ceremony stands on a stage and not on the bare ground.
  out.push_back({at + engine::Vector3{0, 0.04f, -0.6f}, {0, 0, -1}, {6.5f, 0.04f, 3.2f}, {0.45f, 0.08f, 0.1f, 1}});
  out.push_back({at + engine::Vector3{0, 0.02f, -0.6f}, {0, 0, -1}, {7.2f, 0.02f, 3.8f}, {0.12f, 0.13f, 0.16f, 1}});
  const engine::Color frame{0.2f, 0.21f, 0.25f, 1};
  for (float x : {-4.7f, 4.7f}) out.push_back({at + engine::Vector3{x, 2.6f, 1.6f}, {0, 0, -1}, {0.25f, 2.6f, 0.25f}, frame});
  out.push_back({at + engine::Vector3{0, 5.1f, 1.6f}, {0, 0, -1}, {4.95f, 0.2f, 0.25f}, frame});
  for (float x : {-3.1f, -1.05f, 1.05f, 3.1f}) {
    engine::render::WorldBox light{at + engine::Vector3{x, 4.8f, 1.3f}, {0, 0, -1}, {0.18f, 0.12f, 0.12f}, {1, 0.95f, 0.75f, 1}};
    light.glow = true;
    out.push_back(std::move(light));
  }
}

SceneRaceShow::~SceneRaceShow() {
  // Box source first, routines next, objects last: the turn routine writes through a raw camera
  // pointer, so it must stop before the camera goes.
  engine::render::WorldView::RemoveBoxes(boxes_);
  podiumAnim_.Stop();
  turn_.Stop();
  if (root_) engine::GameObject::Destroy(root_.get());
}

double SceneRaceShow::OwnSpeed() {
  auto* bm = BikeManager::manager;
  return bm && bm->primaryBike ? bm->primaryBike->Speed() : 0;
}

Camera* SceneRaceShow::MainCamera() {
  auto* bm = BikeManager::manager;
  if (bm && bm->cameraGroup && bm->cameraGroup->iCSwitch)
    return bm->cameraGroup->iCSwitch->cameraMain;
  return nullptr;
}

void SceneRaceShow::SetFollowRig(bool enabled) {
  auto* bm = BikeManager::manager;
  if (bm && bm->cameraGroup && bm->cameraGroup->iCrig) bm->cameraGroup->iCrig->SetEnabled(enabled);
}

// A turn still running would overwrite the rotation on its next frame, so it is stopped before the
// reset.
void SceneRaceShow::ResetEndCamera() {
  KillEndCameraTween();
  endCamera_->transform().SetLocalPosition({0, 2, -6});
  endCamera_->transform().SetLocalRotation(engine::Quaternion::Identity());
}

void SceneRaceShow::TurnEndCamera(float delay, float seconds, float degrees) {
  KillEndCameraTween();
  // The values go in as parameters, which are copied into the coroutine's frame; captures would
  // live in the temporary lambda, gone once this statement ends.
  turn_ = engine::StartRoutine(
      [](Camera* cam, float delay, float seconds, float degrees) -> engine::Task<void> {
        co_await engine::WaitSeconds(delay);
        double start = engine::Time::unscaledTime();
        while (true) {
          // Share of the turn done: 0.5 s into a 2 s turn of 90 degrees, k is 0.25 and the yaw
          // 22.5. A duration of zero counts as finished at once, which also avoids the division.
          double k = seconds > 0 ? (engine::Time::unscaledTime() - start) / seconds : 1;
          if (k > 1) k = 1;
          cam->transform().SetLocalRotation(engine::Quaternion::Euler(0, static_cast<float>(degrees * k), 0));
          if (k >= 1) co_return;
          co_await engine::NextFrame();
        }
      }(endCamera_, delay, seconds, degrees),
      endCamera_->gameObject()->Handle());
}

void SceneRaceShow::KillEndCameraTween() {
  turn_.Stop();
  turn_ = {};
}

// `shown` runs before this returns, with podiumShown already set, so it may call PodiumCameras. A
// second call stops a closing event that is still waiting and starts the delay again.
void SceneRaceShow::ShowPodium(std::function<void()> shown, std::function<void()> animationEvent) {
  podium_->SetActive(true);
  podium_->transform().SetLocalPosition({0, 1000, 0});
  podiumShown = true;
  if (shown) shown();
  podiumAnim_.Stop();
  podiumAnim_ = engine::StartRoutine(
      [](double seconds, std::function<void()> fire) -> engine::Task<void> {
        co_await engine::WaitSecondsRealtime(seconds);
        if (fire) fire();
      }(podiumAnimationSeconds, std::move(animationEvent)),
      podium_->Handle());
}

// A closing event that has not fired yet is dropped here.
void SceneRaceShow::HidePodium() {
  podiumAnim_.Stop();
  podium_->SetActive(false);
  podiumShown = false;
}

std::vector<Camera*> SceneRaceShow::PodiumCameras() {
  if (!podiumShown) return {};
  return {podium2_, podium3_};
}

}  // namespace quorin
