// Hub messages that ask the class pages to rejoin their voice room. (The real-time client's
// own GVoiceReConnect, published on the main thread after each completed handshake, is in
// net/realtime/EnetClientThread.h.)
//
//   hub.Publish(ReconnectTeamWorkoutVoiceMsg{});   // the nearby panel's voice button, not joined
//
// Main thread only.
#pragma once

#include "shell/MessageHub.h"

namespace quorin {

// The live group workout page asks "Reconnect?" and rejoins on OK.
struct ReconnectTeamWorkoutVoiceMsg : HubMessage {};
// The live music class page asks "Reconnect?" and rejoins on OK.
struct ReconnectMusicTeamVoiceMsg : HubMessage {};
// Declared with the same shape; nothing publishes or receives it.
struct ReconnectTeamateRidingWorkoutVoiceMsg : HubMessage {};

}  // namespace quorin
