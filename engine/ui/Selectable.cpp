#include "engine/ui/Selectable.h"

#include "engine/ui/CanvasGroup.h"

namespace quorin::engine::ui {

bool Selectable::IsInteractable() const {
  return interactable_ && IsActiveAndEnabled() && CanvasGroup::EffectiveInteractable(gameObject());
}

SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

bool Selectable::IsSelected() const { return EventSystem::currentSelectedGameObject() == gameObject(); }

void Selectable::Select() {
  if (!IsInteractable()) return;
  EventSystem::SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerEnter(PointerEventData&) { pointerInside_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { pointerInside_ = false; }

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pointerDown_ = true;
  Select();
}

void Selectable::OnPointerUp(PointerEventData&) { pointerDown_ = false; }
void Selectable::OnSelect(BaseEventData&) { hasSelection_ = true; }
void Selectable::OnDeselect(BaseEventData&) { hasSelection_ = false; }

void Selectable::OnDisable() {
  pointerInside_ = pointerDown_ = false;
  if (hasSelection_ && IsSelected()) EventSystem::SetSelectedGameObject(nullptr);
  hasSelection_ = false;
}

}  // namespace quorin::engine::ui
