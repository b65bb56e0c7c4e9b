// The settings container (the page UIPageType::Settings): three tabs (settings, account,
// customer service) behind tab toggles, a save button enabled only while the shown tab has
// valid changes, and the "Save Settings?" question before the rider leaves a changed tab.
// The settings panel (SettingHelpUI) wraps the settings page alone, on the login page and in
// the in-ride menu.
//
//   auto* settings = SettingsUI::Build(parent);
//   settings->ShowPage(1);
//   settings->CheckDataChanged([] { Leave(); });
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "foundation/widgets/ToggleWidgets.h"
#include "shell/MessageHub.h"
#include "settings/SettingInterface.h"
#include "settings/SystemSettingsUI.h"

namespace quorin {

class SettingsUI : public engine::Component {
 public:
  enum class SettingsPageType : int32_t {
    SystemSettingsUI = 0,
    Account = 1,
    ContactCustomerUI = 2
  };
  // "SystemSettingsUI", "Account", "ContactCustomerUI".
  static std::string PageTypeName(int type);
  // Builders of the account and customer-service tabs (their subsystems install them); without
  // one the tab is an empty page that never has changes.
  static inline std::function<engine::GameObject*(engine::GameObject*parent)> accountTab,
      contactTab;

  // Builds the page template under `parent`.
  static SettingsUI* Build(engine::GameObject* parent);

  engine::ui::Button* backOptionsBtn = nullptr;
  engine::ui::Button* saveBtn = nullptr;
  engine::ui::Text* saveBtnText = nullptr;
  engine::ui::ToggleGroup* toggleGroup = nullptr;
  std::vector<engine::ui::Toggle*> togglesList;
  std::vector<engine::GameObject*> pagesList;
  ToggleSwitchAnim* toggleSwitchAnim = nullptr;
  engine::ui::Text* versionText = nullptr;
  engine::ui::Button *termServiceBtn = nullptr, *privacyPolicyBtn = nullptr;
  std::vector<SettingInterface*> interfacesList;
  SubscriptionToken jumpAccountToken;
  int pageType = 0;

  void ShowPage(int type);
  // Runs `callback` when the shown tab has no changes; otherwise asks "Save Settings?": OK
  // saves and runs it after a successful save, Cancel restores the tab and runs it.
  void CheckDataChanged(std::function<void()> callback);
  // The settings page of tab 0.
  SystemSettingsUI* SystemSettings() const;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  SettingInterface* Current() const;
  void OnTabToggle(int index);
  void ClickReport(const std::string& suffix) const;
  void Back();
  bool started_ = false;
};

class SettingHelpUI : public engine::Component {
 public:
  // Builds the panel with its settings page under `parent`; `backBtn` may be an existing button
  // of the host (its other listeners are dropped).
  static SettingHelpUI* Build(engine::GameObject* parent, const SystemSettingsUI::Layout& layout,
                              engine::ui::Button* backBtn = nullptr);

  engine::ui::Button* backBtn = nullptr;
  engine::ui::Button* saveBtn = nullptr;
  SystemSettingsUI* systemSettingsUI = nullptr;
  engine::GameObject* languageParent = nullptr;
  engine::GameObject* powerModePatent = nullptr;
  // The plate the rows stand on over a screen (the in-ride panel's); none: the host's ground.
  engine::ui::Image* plate = nullptr;
  // The plate's title (the in-ride panel's); none: the host's own.
  engine::ui::Text* title = nullptr;

  // In a ride the in-ride panel hides; elsewhere the login page's settings panel closes.
  void Close();
  void Start() override;
  void OnEnable() override;
  void Update() override;
  // Fits the plate to the shown rows, with the back button at its top left and the save button
  // at its foot.
  void FitPlate();

 private:
  static bool RideResultShown();
  bool started_ = false;
  bool saveLookSet_ = false;
  bool resultShown_ = false;  // the ride's result page showed at the last frame
};

}  // namespace quorin
