// The app's live classes: the live group workout class's and the live music class's in-ride
// pages on the display's templates, the pre-start panel and the voice panels in the nearby
// list of their rides, the class finish, the class music fetched before a live music class is
// entered (from its event page or a link), and the nearby panel giving way to the class video.
//
//   InstallAppLiveClass();   // with the app's ride joins, before the root is made
//
// Main thread only.
#pragma once

#include <functional>

namespace quorin {
struct EventInfo;
}

namespace quorin::app {

// Installs the joins above; safe to call more than once.
void InstallAppLiveClass();

// Fetches the live music class of `e` (when not held) and downloads its music, then `ready`.
void PrepareLiveMusicClass(const EventInfo& e, std::function<void()> ready);

}  // namespace quorin::app
