// The fair-play notice shown at the end of a free ride whose power was capped by the power
// limit: it only closes, through its confirm button.
//
//   limitUI->Show();
//   limitUI->confirmButton->Click();   // hides it
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"

namespace quorin {

namespace engine::ui {
class Button;
}

class LimitUI : public engine::Component {
 public:
  engine::ui::Button* confirmButton = nullptr;  // created on Awake when the scene gives none
  void Awake() override;
  // Shows the notice (its object becomes active).
  void Show();
  bool Shown() const { return gameObject()->activeSelf(); }
};

}  // namespace quorin
