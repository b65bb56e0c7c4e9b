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

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  // The graphic that shows the state (optional).
  Graphic* targetGraphic = nullptr;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; }
  // True when interactable, active and enabled, and no canvas group above forbids it.
  bool IsInteractable() const;
  // What the widget shows now.
  SelectionState currentSelectionState() const;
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
