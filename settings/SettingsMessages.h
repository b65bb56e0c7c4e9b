// Hub messages of the settings area.
#pragma once

#include <cstdint>

#include "shell/MessageHub.h"

namespace quorin {

// The settings page saved the record.
struct ChangeSettingsMsg : HubMessage {};
// The spinning ability changed: the body-data tab refreshes.
struct SettingsUIMessage : HubMessage {};
// Asks the settings container to switch to tab `index`.
struct JumpToAccountSettingUI : HubMessage {
  int32_t index = 0;
};
// The options side menu refreshes (the settings container closed).
struct OptionsUIMessage : HubMessage {};
// The task centre refreshes its activities.
struct RefreshActivity : HubMessage {};

}  // namespace quorin
