// The contract of a settings tab: save, change test, input check and restore. Containers show
// one tab at a time and keep their save button enabled only while the tab has valid changes.
//
//   if (tab->IsAnythingChanged() && tab->IsCorrectInput()) tab->SaveSettings([] { Close(); });
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace quorin {

class SettingInterface {
 public:
  virtual ~SettingInterface() = default;
  // Saves the tab's changes; `succeed` runs once the save succeeded (maybe frames later).
  virtual void SaveSettings(std::function<void()> succeed) = 0;
  // Saves the tab's changes and answers either way: `succeed` once saved, `failed` with the
  // reason when nothing was saved. A tab whose save cannot fail only ever succeeds.
  virtual void SaveSettingsThen(std::function<void()> succeed, std::function<void(const std::string& why)> failed) {
    (void)failed;
    SaveSettings(std::move(succeed));
  }
  // True while a control differs from the stored value.
  virtual bool IsAnythingChanged() = 0;
  // True while the tab's input is valid.
  virtual bool IsCorrectInput() = 0;
  // Puts every control back to the stored values.
  virtual void RecoveryData() = 0;
};

}  // namespace quorin
