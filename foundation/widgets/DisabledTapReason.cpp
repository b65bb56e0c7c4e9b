#include "foundation/widgets/DisabledTapReason.h"

namespace quorin {

void DisabledTapReason::OnPointerClick(engine::ui::PointerEventData&) {
  // Only a button that is there and shown but refuses the tap by its own flag has a reason to give.
  if (button && !button->interactable() && button->IsActiveAndEnabled() && why) why();
}

bool DisabledTapReason::Explain(engine::ui::Button* button) {
  if (!button || button->interactable() || !button->IsActiveAndEnabled()) return false;
  for (const auto& c : button->gameObject()->components())
    if (auto* reason = dynamic_cast<DisabledTapReason*>(c.get());
        reason && reason->IsActiveAndEnabled() && reason->button == button && reason->why) {
      reason->why();
      return true;
    }
  return false;
}

}  // namespace quorin
