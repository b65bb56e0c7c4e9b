/*
 * Works out a widget's state and colour on request from a few flags. Pointer and selection events
 * only change the flags; currentSelectionState ranks them, and CurrentTint and DisplayedColor
 * build on its answer. Select asks the event system for focus, while hasSelection_ is set only by
 * OnSelect.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/ui/CanvasGroup.h"

namespace quorin::engine::ui {

bool Selectable::IsInteractable() const {
  return interactable_ && IsActiveAndEnabled() && CanvasGroup::EffectiveInteractable(gameObject());
}

SelectionState Selectable::currentSelectionState() const {
  // The first match wins: a widget that cannot be used shows Disabled even while held, and a
  // focused one shows Selected even under the pointer.
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Color Selectable::CurrentTint() const {
  if (transition != Transition::ColorTint) return Color::White();
  Color c;
  switch (currentSelectionState()) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  float m = colors.colorMultiplier;
  // Capped at 1 after multiplying: 0.7843 with a multiplier of 2 gives 1, not 1.5686.
  return {std::min(1.0f, c.r * m), std::min(1.0f, c.g * m), std::min(1.0f, c.b * m), std::min(1.0f, c.a * m)};
}

Color Selectable::DisplayedColor() const {
  const Graphic* g = targetGraphic ? targetGraphic : gameObject()->GetComponent<Graphic>();
  Color base = g ? g->color : Color::White();
  Color t = CurrentTint();
  return {base.r * t.r, base.g * t.g, base.b * t.b, base.a * t.a};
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

// Clears the press without asking IsInteractable, so a widget disabled while held does not come
// back as Pressed.
void Selectable::OnPointerUp(PointerEventData&) { pointerDown_ = false; }
void Selectable::OnSelect(BaseEventData&) { hasSelection_ = true; }
void Selectable::OnDeselect(BaseEventData&) { hasSelection_ = false; }

void Selectable::OnDisable() {
  pointerInside_ = pointerDown_ = false;
  // Focus is given up only if this object still holds it, so another object's selection is left
  // alone.
  if (hasSelection_ && IsSelected()) EventSystem::SetSelectedGameObject(nullptr);
  hasSelection_ = false;
}

}  // namespace quorin::engine::ui
