/*
 * Flips a switch by tap, submit or code, and keeps its group in step. Taps and submits meet in
 * InternalToggle. Every change of value goes through Set, which tells the group before its own
 * listeners.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/ui/ToggleGroup.h"

namespace quorin::engine::ui {

Toggle::~Toggle() {
  if (group_) group_->Unregister(this);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (group_ == group) return;
  if (group_) group_->Unregister(this);
  group_ = group;
  if (group_) {
    group_->Register(this);
    if (isOn_) group_->NotifyToggleOn(this, true);
  }
}

void Toggle::Start() {
  if (graphic) graphic->SetEnabled(isOn_);
}

void Toggle::Set(bool on, bool notify) {
  if (graphic) graphic->SetEnabled(on);
  if (isOn_ == on) return;
  isOn_ = on;
  if (on && group_) group_->NotifyToggleOn(this, notify);
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::InternalToggle() {
  if (!IsInteractable()) return;
  // Counted before the group can refuse, so Click also reports a tap that changed nothing.
  ++taps_;
  if (isOn_ && group_ && !group_->allowSwitchOff && !group_->clearing_) return;  // one stays on
  SetIsOn(!isOn_);
}

bool Toggle::Click() {
  if (!gameObject()->activeInHierarchy()) return false;
  // A listener may destroy the toggle, so the handle is checked before taps_ is read again.
  auto alive = gameObject()->Handle();
  int before = taps_;
  EventSystem::Click(gameObject());
  return alive.lock() && taps_ > before;
}

void Toggle::OnPointerClick(PointerEventData&) { InternalToggle(); }
void Toggle::OnSubmit(BaseEventData&) { InternalToggle(); }

}  // namespace quorin::engine::ui
