// A disabled button that tells why: a person's tap on the button while it is not interactable
// runs `why` (a toast saying what is missing); taps on the enabled button are the button's own.
// Return in a form whose button is disabled gives the same reason (Explain).
//
//   auto* reason = loginBtn->gameObject()->AddComponent<DisabledTapReason>();
//   reason->button = loginBtn;
//   reason->why = [] { LoginWidgets::Toast("agreePolicy"); };
//
// Main thread only.
#pragma once

#include <functional>

#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

namespace quorin {

class DisabledTapReason : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  engine::ui::Button* button = nullptr;
  std::function<void()> why;

  void OnPointerClick(engine::ui::PointerEventData& e) override;
  // Gives the reason of `button` when it is shown, not interactable and has one (as a tap on it
  // would); returns whether a reason was given.
  static bool Explain(engine::ui::Button* button);
};

}  // namespace quorin
