// The race neighbours of the highlight video as the ride scene has them: the ride's main camera
// and follow rig, and the show's own objects (the overlay's render camera, the finish camera,
// the podium with its two share cameras and the overlay's cover, intro and result parts). This
// tree stores no finish replay, so the show goes from the cover to the intro. While shown, the
// podium stands in the 3D world: three numbered steps before a backdrop that carries the podium's
// sponsor picture, in front of its share cameras.
//
//   recording->show = std::make_unique<SceneRaceShow>(recording->gameObject());
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/render/WorldView.h"
#include "results/share/GameRecording.h"

namespace quorin {

class SceneRaceShow : public RaceShow {
 public:
  // The picture on the podium's backdrop (none: the backdrop in its plain colour). The app's
  // sponsor spaces set it.
  static inline std::function<std::shared_ptr<const engine::Texture2D>()> backdropPicture;
  // The podium's steps and backdrop standing at `at` (world), facing -z as the share cameras
  // look at them.
  static void AddPodiumBoxes(engine::Vector3 at, std::shared_ptr<const engine::Texture2D> picture,
                             std::vector<engine::render::WorldBox>& out);
  // The middle of the top of the step of `place` (0: first, 1: second, 2: third) of a podium at `at`.
  static engine::Vector3 StepTop(engine::Vector3 at, int place);

  // The show's objects live under `host`.
  explicit SceneRaceShow(engine::GameObject* host);
  ~SceneRaceShow() override;

  // Seconds of the podium animation until it fires the closing event.
  double podiumAnimationSeconds = 2;
  // The overlay parts now shown (for tests and the picture): cover, intro, result part.
  bool overlayShown = false, coverShown = false, introShown = false, podiumShown = false;
  int selfViewPart = 0;

  bool HaveSelfData() override { return false; }
  double RemainDistance() override { return 0; }
  double OwnSpeed() override;
  void PreStartPlay() override {}
  void StartPlay() override {}
  void StopFeed() override {}
  bool IsMatchVideo() override { return false; }
  engine::render::Camera* MainCamera() override;
  engine::render::Camera* UiCamera() override { return uiCamera_; }
  engine::render::Camera* EndCamera() override { return endCamera_; }
  void ResetEndCamera() override;
  void TurnEndCamera(float delay, float seconds, float degrees) override;
  void KillEndCameraTween() override;
  void SetFollowRig(bool enabled) override;
  void ShowOverlay(bool visible) override { overlayShown = visible; }
  void ShowCover(bool visible) override { coverShown = visible; }
  void ShowIntro(bool visible) override { introShown = visible; }
  void ShowSelfView(int part) override { selfViewPart = part; }
  void ShowPodium(std::function<void()> shown, std::function<void()> animationEvent) override;
  void HidePodium() override;
  std::vector<engine::render::Camera*> PodiumCameras() override;

 private:
  std::shared_ptr<engine::GameObject> root_;
  engine::render::Camera *uiCamera_ = nullptr, *endCamera_ = nullptr;
  engine::GameObject* podium_ = nullptr;
  engine::render::Camera *podium2_ = nullptr, *podium3_ = nullptr;
  engine::RoutineHandle podiumAnim_, turn_;
  int boxes_ = -1;  // the podium's source in the 3D world
};

}  // namespace quorin
