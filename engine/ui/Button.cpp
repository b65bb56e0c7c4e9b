/*
 * Taps and submits both end in Press, which counts and runs the listeners; Click sends a tap
 * through EventSystem and judges by that count.
 */
#include "engine/ui/Button.h"

namespace quorin::engine::ui {

bool Button::Click() {
  if (!gameObject()->activeInHierarchy()) return false;
  // A listener may destroy the button, so clicks_ is read again only if the handle still locks.
  auto alive = gameObject()->Handle();
  int before = clicks_;
  EventSystem::Click(gameObject());
  auto go = alive.lock();
  return go && clicks_ > before;
}

bool Button::Press() {
  if (!IsInteractable()) return false;
  ++clicks_;
  onClick.Invoke();
  return true;
}

void Button::OnPointerClick(PointerEventData&) { Press(); }
void Button::OnSubmit(BaseEventData&) { Press(); }

}  // namespace quorin::engine::ui
