// The banner of workout step tips during a ride: shows a text for a duration; a new text
// replaces it and restarts the timer.
//
//   banner->ShowWithText(step.tips, 5);
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Text.h"

namespace quorin {

class ScrollAlert : public engine::Component {
 public:
  static ScrollAlert* Create(engine::GameObject* parent, const std::string& name = "ScrollAlert");

  engine::ui::Text* desText = nullptr;
  engine::RoutineHandle showRoutine;

  // Shows `str` and hides the banner `duration` seconds later.
  void ShowWithText(const std::string& str, float duration = 3);
  bool IsShown() const;
};

}  // namespace quorin
