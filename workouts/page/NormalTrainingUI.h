// The page of a structured workout ride (mode Workout): the step panel, the tip banner and the
// bottom area that hosts the in-ride power chart. Every frame it feeds the threshold heart-rate
// test and warns, on a bicycle, when the trainer cannot hold a low target; when it goes it
// resets the training session.
//
//   NormalTrainingUI::Register();     // the display's "GameUI/NormalTrainingUI" gets the page
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"

namespace quorin {

class TraniningTipAnimationUI;
class WorkoutLeftUI;

class NormalTrainingUI : public engine::Component {
 public:
  static constexpr const char* kTemplate = "GameUI/NormalTrainingUI";
  engine::GameObject* bottomObj = nullptr;
  float torsionCoolDown = 20;
  WorkoutLeftUI* leftUI = nullptr;
  TraniningTipAnimationUI* tipAnimation = nullptr;

  // Installs the page into the in-ride display's template of the same name.
  static void Register();
  // Builds the page on the display's object `go` (a canvas with the panel and the banner).
  static NormalTrainingUI* Build(engine::GameObject* go);

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  // Moves the in-ride power chart under the bottom area.
  void SetChartGoParent();
  void CheckTorsion();
  static inline const std::string kLowTargetKey = "THE TARGET POWER IS LOW, PLEASE REPLACE THE LARGE FLYWHEEL TO KEEP THE LOCK";
};

}  // namespace quorin
