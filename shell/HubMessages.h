// Hub messages that the shell itself publishes.
#pragma once

#include "shell/MessageHub.h"

namespace quorin {

// The ERG switch was set (changed or not).
struct ErgMessage : HubMessage {};
// Asks the home page to refresh.
struct HomepageUIMessage : HubMessage {};

}  // namespace quorin
