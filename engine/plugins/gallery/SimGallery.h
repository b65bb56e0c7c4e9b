// The simulated photo gallery and camera plug-in: permission checks and one-picture picks whose
// answers a test or the headless runner scripts. The answer (a file path, "" when the rider
// cancels) is sent to the caller's scene object and method, as the phone's picker does.
//
//   engine::SimGallery::Install();
//   engine::SimGallery::SetNextPick("/tmp/ride.jpg");
//   engine::PluginObject gallery(engine::SimGallery::kClassName);
//   gallery.Call("pickImage", {std::string("Picker"), std::string("OnPicked"), std::string("image/*")});
//
// Script calls: any thread. The plug-in itself: main thread (as every plug-in call).
#pragma once

#include <string>
#include <vector>

namespace quorin::engine {

class SimGallery {
 public:
  static constexpr const char* kClassName = "quorin.media.Gallery";
  // Installs the plug-in class (again: no change) and resets the script.
  static void Install();
  static void Uninstall();
  // Whether the rider grants the camera and photo-read permissions when asked.
  static void SetPermission(bool granted);
  // The path the next pick answers with ("" = cancelled); unset: cancelled.
  static void SetNextPick(const std::string& path);
  // How many pickers were opened (gallery and camera).
  static int PicksOpened();
  // The arguments of the last opened picker: method name then its arguments.
  static std::vector<std::string> LastPick();
  // Videos saved with saveVideo(file, album, name) (copied under the data folder's
  // "gallery/<album>/"), as their saved paths in order.
  static std::vector<std::string> SavedVideos();
};

}  // namespace quorin::engine
