// Hub messages the home pages publish for the pages of other subsystems.
//
//   HomeKit::Publish(HomeEntryMessage{{}, UIPageType::Workout});
#pragma once

#include <string>

#include "shell/MessageHub.h"
#include "shell/UIManager.h"

namespace quorin {

// A home entry was used: the page `page` is asked for (its owner may open more than the page).
struct HomeEntryMessage : HubMessage {
  UIPageType page = UIPageType::HomePage;
};
// Asks the free-ride page to select the route `id` (a notice's target).
struct JumpToTargetFreeRideLine : HubMessage {
  std::string id;
};
// Asks the training-camp page to open the camp `id` (the return target after a camp ride).
struct JumpCampDetail : HubMessage {
  int64_t id = 0;
};

}  // namespace quorin
