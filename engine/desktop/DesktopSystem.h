// The system services of a desktop behind the phone's system plug-in: web addresses open with
// the desktop's handler (the portal's OpenURI, else the link opener, xdg-open), and only http and
// https ones (any other scheme is refused and logged); one the desktop has no program for is
// sent back to the caller's scene object and method when the call names them; a local folder
// opens in the file manager; a shared file is saved in the person's own folder for its kind
// (pictures in XDG Pictures, videos in Videos, anything else in Documents) and offered to open
// there; a shared or copied text goes on the desktop's clipboard. A desktop has no phone apps:
// none is installed and none is launched.
//
//   engine::DesktopSystem::Install();
//   engine::PluginObject sys(engine::DesktopSystem::kClassName);
//   sys.Call("openUrl", {std::string("https://quorin.test/agreement"), std::string("Links"), std::string("OnNotOpened")});
//
// Main thread (as every plug-in call).
#pragma once

#include <string>

namespace quorin::engine {

class DesktopSystem {
 public:
  static constexpr const char* kClassName = "quorin.platform.System";
  static void Install();
  static void Uninstall();
  // Whether `url` is an address the desktop may open: http or https with a host.
  static bool WebAddress(const std::string& url);
  // Where a shared file named `file` is saved: the person's folder for its kind.
  static std::string FolderFor(const std::string& file);
};

}  // namespace quorin::engine
