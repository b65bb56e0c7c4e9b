// The app's joins of rowing: the free-rowing course on the root (slot 12), the free rowing and
// rowing class screens of the in-ride display, the class music and countdown they drive, the
// rowing result section of the finish page, the rowing rows and record view of the activity
// history, and the free-rowing entry (room entry of mode 12, then the loading scene).
//
//   InstallAppRowing();                  // with the app's services, before the root is made
//   StartFreeRow([](bool entered) {});   // the rower's free rowing on the chosen course
//
// Main thread only.
#pragma once

#include <functional>

namespace quorin::app {

// Installs the joins above; safe to call more than once (the newest joins count).
void InstallAppRowing();

// Enters free rowing on FreeRowerMan's course: the room entry of mode 12 with the course's map,
// line 0, direction 1 and the course id, then the loading scene; `done(false)` when nobody is
// signed in or the entry is refused.
void StartFreeRow(std::function<void(bool entered)> done);

}  // namespace quorin::app
