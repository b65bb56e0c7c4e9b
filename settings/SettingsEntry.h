// Where riders open the settings: the container from the home scene's page manager (the home
// page's options menu calls OpenSettings), the settings panel of the in-ride menu and the one
// of the login page.
//
//   InstallSettingsPages();                        // once, with the other page templates
//   OpenSettings();                                // home scene: the settings container
//   OpenRideSettings(GameUIControl::instance->ridingSetting);   // in a ride: the panel
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"
#include "engine/ui/Button.h"

namespace quorin {

class SettingHelpUI;
class SettingsUI;

// Registers the container's page template ("Pages/SettingsUI") and adds "Settings" to the page
// table (keeping the table's other entries).
void InstallSettingsPages();
// Shows the settings container on the page manager; nullptr when there is no page manager.
SettingsUI* OpenSettings();
// The in-ride settings panel's sorting order: over the ride's panels, under the root's dialogs.
constexpr int kRideSettingsSortingOrder = 80;
// Shows the in-ride settings panel under `parent`, made on first call: on a plate over the
// dimmed ride.
SettingHelpUI* OpenRideSettings(engine::GameObject* parent);
// Puts the settings page into the login page's settings panel (once); `back` is the panel's own
// back button.
SettingHelpUI* FillLoginSettingsPanel(engine::GameObject* panel, engine::ui::Button* back);

}  // namespace quorin
