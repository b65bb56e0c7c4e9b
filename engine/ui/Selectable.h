// The base of widgets a rider can use (buttons, toggles, inputs, sliders, drop-downs): the
// interactable flag, the pointer state (normal, highlighted, pressed, selected, disabled) and
// focus through the event system.
//
//   button->SetInteractable(false);             // ignores clicks, shows Disabled
//   bool usable = button->IsInteractable();     // also false under a non-interactable group
//
// Main thread only.
#pragma once

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace quorin::engine::ui {

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

enum class Transition { None, ColorTint, SpriteSwap };

// The tint a widget shows in each state (multiplied with its target graphic's colour).
struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
  Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
  Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
  Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
  float colorMultiplier = 1;
};

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  // The graphic that shows the state (optional), and how it shows it.
  Graphic* targetGraphic = nullptr;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; }
  // True when interactable, active and enabled, and no canvas group above forbids it.
  bool IsInteractable() const;
  // What the widget shows now.
  SelectionState currentSelectionState() const;
  // The tint of the current state (white without a colour-tint transition).
  Color CurrentTint() const;
  // The colour the rider sees on the target graphic: its colour times the tint (its own
  // graphic when no target is set; white when there is none).
  Color DisplayedColor() const;
  bool IsPointerInside() const { return pointerInside_; }
  bool IsPointerDown() const { return pointerDown_; }
  bool IsSelected() const;
  // Gives the widget focus (the event system's selected object).
  void Select();

  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;
  void OnDisable() override;

 private:
  bool interactable_ = true;
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool hasSelection_ = false;
};

}  // namespace quorin::engine::ui
