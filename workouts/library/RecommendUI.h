// The recommended classes after the workout questionnaire: a tip by the recommendation's message
// type and one class row per recommended class; a row opens its class directly in the workout
// library, and close returns to the home page.
//
//   RecommendUI::Build(resultPage);   // SetContent runs when the page starts
//
// Main thread only.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace quorin {

class WorkoutClassItem;

class RecommendUI : public engine::Component {
 public:
  engine::GameObject* workoutClassItemParent = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Text* tip = nullptr;
  std::array<std::string, 3> tips = {
      "The coach is customizing the appropriate course for you, you can experience the course first",
      "According to the evaluation, the following courses are recommended for you",
      "The coach is customizing the appropriate course for you, you can experience the course first"};
  std::vector<WorkoutClassItem*> rows;

  static RecommendUI* Build(engine::GameObject* parent);
  // The tip key of a message type (outside 0..2: that of 0).
  std::string TipKey(int msgType) const;
  void SetContent();
  void Start() override;
};

}  // namespace quorin
