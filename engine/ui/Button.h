// A push button: onClick runs when a rider taps it while it is interactable.
//
//   auto* ok = go->AddComponent<ui::Button>();
//   ok->onClick.AddListener([&] { Confirm(); });
//   bool pressed = ok->Click();   // a rider's tap: false when disabled, hidden or covered
//
// Main thread only.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace quorin::engine::ui {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  UIEvent<> onClick;

  // A rider's tap on the button's centre, through the event system. Returns true when onClick
  // ran: nothing happens when the button is not interactable (itself or a canvas group above),
  // its object is inactive, or an active raycast target drawn above it catches the tap.
  bool Click();
  // Runs onClick as a tap would, without hit testing (keyboard submit, code that presses the
  // button "as if clicked"); still nothing when not interactable. Returns true when it ran.
  bool Press();

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;

 private:
  int clicks_ = 0;
};

}  // namespace quorin::engine::ui
