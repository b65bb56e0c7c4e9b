// GTK on this desktop, for the parts of the platform that are GTK's (the web view, the
// fallback file chooser, the clipboard): the desktop module loaded (DesktopModule), GTK opened
// once on the display, its main context advanced at the start of every frame of the engine's
// main loop, so that nothing of ours waits on it and GTK's callbacks come on the main thread.
//
//   std::string why;
//   if (!engine::GtkMain::Start(&why)) UseSimulatedViews(why);   // no display, or no module
//   engine::GtkMain::Gtk()->SetClipboard("https://quorin.test/filing");
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/desktop/gtk/ModuleApi.h"

namespace quorin::engine {

class GtkMain {
 public:
  // Loads the desktop module and opens GTK on $DISPLAY (once; later calls answer as the first
  // did) and hooks it to the main loop; false with the reason when there is no display or no
  // module.
  static bool Start(std::string* why);
  static bool Started();
  // The module's GTK while it is up, else nullptr.
  static desktop::Module* Gtk();
  // Runs what GTK has pending now (bounded, never waits).
  static void Pump();
  // Also runs `follow` each frame once GTK's pending work is done (the web views follow the
  // app's views with it); returns an id for RemoveFollower.
  static int AddFollower(std::function<void()> follow);
  static void RemoveFollower(int id);
  // Stops advancing GTK (a test process, before its X server goes: GTK reads the display no
  // more); GTK is not opened again in this process.
  static void Stop();
};

}  // namespace quorin::engine
