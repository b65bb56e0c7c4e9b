// The in-ride panels of room rides: the voice panel (microphone and speaker switches, the
// room's voice channel joined when the ride starts and left when it ends; room races and room
// workouts only) and the room workout panel (the power chart's bottom area, the large-flywheel
// warning at most every 20 s, the 3 s finish tip and the finish event).
//
//   auto* voice = DateRidingVoiceUI::Build(displayRoot, MatchType::DateRidingMatch);
//   workoutPanel->GameFinish();
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "shell/RideTypes.h"

namespace quorin {

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

class DateRidingVoiceUI : public engine::Component {
 public:
  static DateRidingVoiceUI* Build(engine::GameObject* parent, MatchType mode);
  engine::ui::Button* micBtn = nullptr;
  engine::ui::Button* speakerBtn = nullptr;
  engine::GameObject *micOpenGO = nullptr, *micCloseGO = nullptr, *speakerOpenGO = nullptr, *speakerCloseGO = nullptr;
  bool joinGVoice = false;
  MatchType mode = MatchType::None;

  void ConnectGVoice();
  void OnMic();
  void OnSpeaker();
  void UpdateVoiceStatusIcon();
  void OnDestroy() override;

 private:
  engine::Task<void> OpenMic();
  std::string joined_;  // the voice room joined (left at the end, whatever the room store holds)
};

class DateRidingWorkoutUI : public engine::Component {
 public:
  static constexpr float kTorsionCoolDown = 20;
  // Fills the panel's parts into `go` (the display's template object).
  static DateRidingWorkoutUI* Build(engine::GameObject* go);
  // The rider's machine is a bicycle trainer (default: the API layer's machine).
  static inline std::function<bool()> onBicycle;
  engine::GameObject* bottomData = nullptr;
  engine::ui::Text* gameFinishText = nullptr;
  float torsionCoolDown = kTorsionCoolDown;

  void Update() override;
  // Moves the display's power chart under the bottom area.
  void SetChartGoParent(engine::GameObject* powerChart);
  void CheckTorsion(float dt);
  // The room workout is finished: the tip for 3 s and the finish event.
  void GameFinish();
  void OnDestroy() override;

 private:
  engine::Task<void> SetFinishTip();
  bool chartMoved_ = false;
  bool served_ = false;
};

}  // namespace quorin
