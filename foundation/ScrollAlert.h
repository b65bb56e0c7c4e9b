// The banner of workout step tips and landmark texts during a ride: shows a text for a
// duration; a new text replaces it and restarts the timer. A text that fits stands centred; a
// longer one starts at the banner's left edge and scrolls through it (`scroll`), cut to the
// banner.
//
//   banner->ShowWithText(step.tips, 5);
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Text.h"
#include "foundation/widgets/SlidingWidgets.h"

namespace quorin {

class ScrollAlert : public engine::Component {
 public:
  static ScrollAlert* Create(engine::GameObject* parent, const std::string& name = "ScrollAlert");

  engine::ui::Text* desText = nullptr;
  TextScroll* scroll = nullptr;  // moves desText through the banner when it is longer
  static constexpr float kScrollSpeed = 80;  // units a second
  engine::RoutineHandle showRoutine;

  // Shows `str` and hides the banner `duration` seconds later.
  void ShowWithText(const std::string& str, float duration = 3);
  bool IsShown() const;
};

}  // namespace quorin
