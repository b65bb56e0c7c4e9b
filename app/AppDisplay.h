// The app's pictures: with --screenshot-every SECONDS --screenshot-dir DIR it writes a PNG of the
// screen every SECONDS of the ride and one of the result page; with --window it opens a desktop
// window that shows the frames live and passes mouse clicks and drags to the pages. Both, and
// every screen capture of the run, draw through the engine's renderer: the ride's world view
// from a camera behind the watched rider, then the display root and pages.
//
//   app::DisplayOptions display;
//   app::AppDisplay::AddOptions(cli, display);                      // before cli.parse
//   if (!app::AppDisplay::CheckOptions(cli, display, &error)) return 2;  // after it
//   app::AppDisplay pictures;
//   if (!pictures.Start(display, realtime, &error)) { std::fprintf(stderr, "%s\n", error.c_str()); return 2; }
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace quorin::engine {
class GameObject;
}
namespace quorin::engine::render {
struct WorldRider;
}
namespace quorin::sync_messages {
struct UserInfo;
}

namespace quorin {
class MBike;
}

namespace CLI {
class App;
}

namespace quorin::app {

struct DisplayOptions {
  double screenshotEvery = 0;  // seconds of ride between pictures; 0: none
  std::string screenshotDir;
  std::string screenshotEveryText;  // as given on the command line
  bool window = false;
};

class AppDisplay {
 public:
  AppDisplay();
  ~AppDisplay();
  // Adds the drawing options to the command line; CheckOptions checks their values once it is
  // read (false with `error` for a bad one) and fills the defaults they imply.
  static void AddOptions(CLI::App& cli, DisplayOptions& options);
  static bool CheckOptions(const CLI::App& cli, DisplayOptions& options, std::string* error);
  // The usage lines of the drawing options.
  static const char* Usage();
  // Starts the renderer (screen capture returns drawn frames from then on, texts measure with the
  // typeface) and the screenshots and window the options ask for; false with the reason when
  // the screenshot folder cannot be made or the window cannot open (no display).
  bool Start(const DisplayOptions& options, bool realtime, std::string* error);
  // True once the person closed the window: the ride stops riding and finishes.
  static bool CloseRequested();
  // The pictures written so far.
  int ScreenshotsWritten() const;
  // The frames the window showed so far (0 without a window).
  int WindowFramesShown() const;
  // The riders the next frame draws, as the ride's world view gives them (none before Start).
  std::vector<engine::render::WorldRider> RidersDrawn() const;
  // The colour a worn item (jersey, helmet, dress) gives the rider drawn in the world: stable
  // and distinct for each item id.
  static engine::Color EquipmentColour(const std::string& rid);
  // The colours `u`'s worn items give the rider drawn in the world.
  static void DressFigure(const sync_messages::UserInfo& u, engine::render::WorldRider& r);
  // Whether the world view draws `bike`'s rider: not while a spectator's distance rule hides
  // the model it shows (a rider between the camera and the watched rider).
  static bool DrawnInWorld(const MBike& bike);

 private:
  std::shared_ptr<engine::GameObject> object_;
};

}  // namespace quorin::app
