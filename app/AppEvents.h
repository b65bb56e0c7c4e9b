// The app's joins of the organised events: the event store and the race control on the root,
// the route file fetch of the event detail, and each race or group-workout ride: the control
// starts once the driver's own bike exists, and the race result takes the event's facts and the
// finish worked back to the line.
//
//   InstallEvents();       // once, with the app's scenes (before the root is made)
//
// Main thread only.
#pragma once

namespace quorin::app {

// Installs the joins above; safe to call more than once.
void InstallEvents();

}  // namespace quorin::app
