// Hub messages of the rider's own profile pages: new medals or achievements were counted
// (the my-info page redraws its new-medal dot) and the rider's avatar changed (the details card
// reads the profile again).
//
//   GameController::manager->tinyMsgHub.Publish(MedalRefreshMsg{});
#pragma once

#include "shell/MessageHub.h"

namespace quorin {

struct MedalRefreshMsg : HubMessage {};
struct AchivementRefreshMsg : HubMessage {};
struct AvatarRefresh : HubMessage {};

}  // namespace quorin
