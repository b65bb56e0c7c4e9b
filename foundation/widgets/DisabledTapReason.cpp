#include "foundation/widgets/DisabledTapReason.h"

namespace quorin {

void DisabledTapReason::OnPointerClick(engine::ui::PointerEventData&) {
  // Only a button that is there and shown but refuses the tap by its own flag has a reason to give.
  if (button && !button->interactable() && button->IsActiveAndEnabled() && why) why();
}

}  // namespace quorin
