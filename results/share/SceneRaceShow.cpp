#include "results/share/SceneRaceShow.h"

#include "engine/MainLoop.h"
#include "engine/render/Camera.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/CameraGroupInit.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"
#include "ride/hud/scene/SmoothMovingCamera.h"

namespace quorin {
using engine::render::Camera;

namespace {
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
  podium_->SetActive(false);
}

SceneRaceShow::~SceneRaceShow() {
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

void SceneRaceShow::ResetEndCamera() {
  KillEndCameraTween();
  endCamera_->transform().localPosition = {0, 2, -6};
  endCamera_->transform().localRotation = engine::Quaternion::Identity();
}

void SceneRaceShow::TurnEndCamera(float delay, float seconds, float degrees) {
  KillEndCameraTween();
  turn_ = engine::StartRoutine(
      [](Camera* cam, float delay, float seconds, float degrees) -> engine::Task<void> {
        co_await engine::WaitSeconds(delay);
        double start = engine::Time::unscaledTime();
        while (true) {
          double k = seconds > 0 ? (engine::Time::unscaledTime() - start) / seconds : 1;
          if (k > 1) k = 1;
          cam->transform().localRotation =
              engine::Quaternion::Euler(0, static_cast<float>(degrees * k), 0);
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

void SceneRaceShow::ShowPodium(std::function<void()> shown, std::function<void()> animationEvent) {
  podium_->SetActive(true);
  podium_->transform().localPosition = {0, 1000, 0};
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
