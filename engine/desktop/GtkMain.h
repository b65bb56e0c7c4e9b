// GTK on this desktop, for the parts of the platform that are GTK's (the web view, the
// fallback file chooser): opened once on the display, its main context advanced at the start
// of every frame of the engine's main loop, so that nothing of ours waits on it and GTK's
// callbacks come on the main thread.
//
//   std::string why;
//   if (!engine::GtkMain::Start(&why)) UseSimulatedViews(why);   // no display
//
// Main thread only.
#pragma once

#include <string>

namespace quorin::engine {

class GtkMain {
 public:
  // Opens GTK on $DISPLAY (once; later calls answer as the first did) and hooks it to the main
  // loop; false with the reason when there is no display.
  static bool Start(std::string* why);
  static bool Started();
  // Runs what GTK has pending now (bounded, never waits).
  static void Pump();
  // Pumps until `done` or `wallSeconds` of real time pass (for a wait outside the frames).
  static bool PumpUntil(bool (*done)(void*), void* data, double wallSeconds);
  // Stops advancing GTK (a test process, before its X server goes: GTK reads the display no
  // more); GTK is not opened again in this process.
  static void Stop();
};

}  // namespace quorin::engine
