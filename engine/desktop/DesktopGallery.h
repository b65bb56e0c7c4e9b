// The phone's photo gallery, camera and file picker on a desktop: a file is chosen from the
// person's files in the desktop's file chooser (the portal's FileChooser, or GTK's own chooser
// where no portal runs) for the type the caller asks: pictures for a picture type or a photo,
// any file for "*/*", a folder for "inode/directory", else files of that type. The chosen path,
// or "" when the person cancels, is sent to the caller's scene object and method as the
// phone's picker does. A desktop asks no photo permission (the chooser asks for each file).
// Saved videos go to the person's Videos folder.
//
//   engine::DesktopGallery::Install();
//   engine::PluginObject gallery(engine::DesktopGallery::kClassName);
//   gallery.Call("pickImage", {std::string("Picker"), std::string("OnPicked"), std::string("image/*")});
//
// Main thread (as every plug-in call); the answer comes on the main thread.
#pragma once

namespace quorin::engine {

class DesktopGallery {
 public:
  static constexpr const char* kClassName = "quorin.media.Gallery";
  static void Install();
  static void Uninstall();
  // Choosers opened since Install (portal or GTK).
  static int PicksOpened();
};

}  // namespace quorin::engine
