/*
 * Holds a group's toggles and turns the others off when one goes on. Toggles join and leave
 * through SetGroup or their destructor, and a group destroyed first clears their pointers to it.
 * Turning a toggle off goes through Toggle::Set, so listeners can run in the middle of a loop
 * here.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace quorin::engine::ui {

ToggleGroup::~ToggleGroup() {
  for (Toggle* t : toggles_) t->group_ = nullptr;
}

void ToggleGroup::Register(Toggle* t) {
  if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) { toggles_.erase(std::remove(toggles_.begin(), toggles_.end(), t), toggles_.end()); }

bool ToggleGroup::AnyTogglesOn() const { return GetFirstActiveToggle() != nullptr; }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : toggles_)
    if (t->isOn()) out.push_back(t);
  return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
  for (Toggle* t : toggles_)
    if (t->isOn()) return t;
  return nullptr;
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
  auto copy = toggles_;
  for (Toggle* t : copy)
    if (t != on && t->isOn() && std::find(toggles_.begin(), toggles_.end(), t) != toggles_.end()) t->Set(false, notify);
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  // While this is set, a tap made by a listener can turn off a toggle that InternalToggle would
  // otherwise keep on.
  clearing_ = true;
  // Listeners may change toggles_ meanwhile, so membership is checked before each pointer is used.
  auto copy = toggles_;
  for (Toggle* t : copy)
    if (std::find(toggles_.begin(), toggles_.end(), t) != toggles_.end()) t->Set(false, notify);
  clearing_ = false;
}

void ToggleGroup::EnsureValidState() {
  if (allowSwitchOff || AnyTogglesOn() || toggles_.empty()) return;
  for (Toggle* t : toggles_)
    if (t->IsActiveAndEnabled()) {
      t->SetIsOn(true);
      return;
    }
}

}  // namespace quorin::engine::ui
