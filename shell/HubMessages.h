// Hub messages that the shell itself publishes.
#pragma once

#include <string>

#include "shell/MessageHub.h"

namespace quorin {

// The ERG switch was set (changed or not).
struct ErgMessage : HubMessage {};
// Asks the home page to refresh.
struct HomepageUIMessage : HubMessage {};
// The rider's machine (bicycle, spinning bike, rower) changed.
struct ChangeSportTypeMessage : HubMessage {};
// Asks the my-info page to refresh.
struct FreshMyInfoUIStatus : HubMessage {};
// Asks the home page to show a picture full screen (`key`: its address).
struct ShowDetailImageMessage : HubMessage {
  std::string key;
};

}  // namespace quorin
