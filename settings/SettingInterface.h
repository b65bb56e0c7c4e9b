// The contract of a settings tab: save, change test, input check and restore. Containers show
// one tab at a time and keep their save button enabled only while the tab has valid changes.
//
//   if (tab->IsAnythingChanged() && tab->IsCorrectInput()) tab->SaveSettings([] { Close(); });
//
// Main thread only.
#pragma once

#include <functional>

namespace quorin {

class SettingInterface {
 public:
  virtual ~SettingInterface() = default;
  // Saves the tab's changes; `succeed` runs once the save succeeded (maybe frames later).
  virtual void SaveSettings(std::function<void()> succeed) = 0;
  // True while a control differs from the stored value.
  virtual bool IsAnythingChanged() = 0;
  // True while the tab's input is valid.
  virtual bool IsCorrectInput() = 0;
  // Puts every control back to the stored values.
  virtual void RecoveryData() = 0;
};

}  // namespace quorin
