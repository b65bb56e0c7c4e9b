// Keeps at most one of its toggles on; without allowSwitchOff the on toggle cannot be turned
// off by a tap, and the first toggle is turned on at start when none is.
//
//   auto* tabs = bar->AddComponent<ui::ToggleGroup>();
//   a->SetGroup(tabs); b->SetGroup(tabs);
//   b->SetIsOn(true);                           // a goes off
//
// Main thread only.
#pragma once

#include <vector>

#include "engine/GameObject.h"

namespace quorin::engine::ui {

class Toggle;

class ToggleGroup : public Component {
 public:
  ~ToggleGroup() override;

  bool allowSwitchOff = false;

  void Start() override { EnsureValidState(); }
  // The toggles of the group, in the order they joined.
  const std::vector<Toggle*>& toggles() const { return toggles_; }
  bool AnyTogglesOn() const;
  // The toggles that are on (at most one unless set from code without notify).
  std::vector<Toggle*> ActiveToggles() const;
  // The first toggle that is on, or nullptr.
  Toggle* GetFirstActiveToggle() const;
  // Turns every toggle off, notifying each that changes (also without allowSwitchOff).
  void SetAllTogglesOff(bool notify = true);
  // Without allowSwitchOff and with no toggle on, turns the first active toggle on.
  void EnsureValidState();

 private:
  friend class Toggle;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  // `t` turned on: the others go off.
  void NotifyToggleOn(Toggle* t, bool notify);
  std::vector<Toggle*> toggles_;
  bool clearing_ = false;
};

}  // namespace quorin::engine::ui
