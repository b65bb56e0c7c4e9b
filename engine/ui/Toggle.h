// An on/off switch; in a ToggleGroup at most one toggle is on (and, without allowSwitchOff,
// exactly one once any is on).
//
//   auto* t = go->AddComponent<ui::Toggle>();
//   t->SetGroup(tabs);
//   t->onValueChanged.AddListener([](bool on) { ... });
//   t->Click();             // a rider's tap: flips it (a group's on toggle stays on)
//   t->SetIsOn(true);       // from code: notifies when the value changes
//
// Main thread only.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace quorin::engine::ui {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  ~Toggle() override;

  UIEvent<bool> onValueChanged;
  // The check mark, shown (enabled) exactly when on; optional.
  Graphic* graphic = nullptr;

  bool isOn() const { return isOn_; }
  // Sets the value; listeners hear of a change, and the group turns the others off.
  void SetIsOn(bool on) { Set(on, true); }
  // Sets the value without notifying listeners (the group still keeps one on).
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  ToggleGroup* group() const { return group_; }
  // Moves the toggle into `group` (nullptr: none). When it is on, the group's others go off.
  void SetGroup(ToggleGroup* group);
  // A rider's tap through the event system; true when the tap reached the toggle (whether
  // or not the value changed).
  bool Click();

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  void Start() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void InternalToggle();
  bool isOn_ = false;
  ToggleGroup* group_ = nullptr;
  int taps_ = 0;
};

}  // namespace quorin::engine::ui
