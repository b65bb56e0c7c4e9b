// GTK's main context inside the desktop module: a wait outside the app's frames that keeps
// GTK's work going.
//
//   desktop::PumpUntil([&] { return done; }, 10);
//
// Main thread only (inside the module).
#pragma once

#include <functional>

namespace quorin::engine::desktop {

// Runs GTK's pending work until `done` or `wallSeconds` of real time pass; false on the time
// (and at once while GTK is not up).
bool PumpUntil(const std::function<bool()>& done, double wallSeconds);

}  // namespace quorin::engine::desktop
