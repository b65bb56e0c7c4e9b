// GTK's main context inside the desktop module: whether GTK is up, and a wait outside the
// app's frames that keeps GTK's work going.
//
//   if (desktop::GtkRunning()) desktop::PumpUntil([&] { return done; }, 10);
//
// Main thread only (inside the module).
#pragma once

#include <functional>

namespace quorin::engine::desktop {

// Whether GTK is open on the display and not stopped.
bool GtkRunning();
// Runs GTK's pending work until `done` or `wallSeconds` of real time pass; false on the time.
bool PumpUntil(const std::function<bool()>& done, double wallSeconds);

}  // namespace quorin::engine::desktop
