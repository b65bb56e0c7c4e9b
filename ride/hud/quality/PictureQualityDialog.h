// The in-ride offer of a lower graphics level: 30 s into a ride it samples the frame rate once
// a second; when the last 30 samples average under `minPFS` frames a second at a level above
// low, it asks the rider, counting down "(30s)" to "(0s)". Yes lowers the level one step,
// applies and saves it; No (or letting the countdown run out) ends the offers for this ride.
//
//   auto* dialog = engine::GameObject::Create("PictureQualityDialog", hud)->AddComponent<PictureQualityDialog>();
//   dialog->trainingDataOpen = [] { return false; };
//
// Main thread only.
#pragma once

#include <deque>
#include <functional>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace quorin {

class PictureQualityDialog : public engine::Component {
 public:
  static constexpr int kSamples = 30;
  static constexpr double kFirstOfferDelay = 30;

  engine::GameObject* contentGo = nullptr;
  engine::ui::Button* yesBtn = nullptr;
  engine::ui::Button* noBtn = nullptr;
  engine::ui::Text* noTimeText = nullptr;
  int32_t minPFS = 25;
  // Shared by every dialog: the current frame-rate sample.
  static inline float time = 0, frameCount = 0;
  float fps = 0;
  std::deque<float> FPSList;
  int32_t totalTime = 30;
  bool isKeepQuality = false;
  float AverageFPS = 0;
  // The dialog of the ride now (nullptr: none).
  static PictureQualityDialog* instance;

  // The in-ride training data page is open (its owner installs it; none: never).
  std::function<bool()> trainingDataOpen;

  // The dialog is on the screen.
  bool IsShow() const;
  // The dialog of the ride now is on the screen.
  static bool AnyShown() { return instance && instance->IsShow(); }
  // What the two buttons do.
  void OnYes();
  void OnNo();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Show(bool show);
  void StopCountdown();
  engine::Task<void> Sampling();
  engine::Task<void> Countdown();
  engine::RoutineHandle sampling_, countdown_;
};

}  // namespace quorin
