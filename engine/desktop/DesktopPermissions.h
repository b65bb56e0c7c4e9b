// The phone's runtime permissions as a desktop has them: nothing is asked of the person, each
// permission is granted or denied by what the computer has, as the table in the .cpp says with
// its reason (location is no permission on Linux; the microphone is there when a capture
// device is). Pictures saved to an album go to the person's Pictures folder.
//
//   engine::DesktopPermissions::Install();
//   engine::PluginObject p(engine::DesktopPermissions::kClassName);
//   p.CallString("request", {std::string("android.permission.ACCESS_FINE_LOCATION")});   // "granted"
//
// Main thread (as every plug-in call).
#pragma once

#include <functional>
#include <string>

namespace quorin::engine {

class DesktopPermissions {
 public:
  static constexpr const char* kClassName = "quorin.platform.Permissions";
  static void Install();
  static void Uninstall();
  // Whether the computer has a sound capture device (default: asks SDL's audio); tests set it.
  static void SetCaptureProbe(std::function<bool()> probe);
  // "granted" or "denied" for `permission`, with the table's reason in `why`.
  static std::string Answer(const std::string& permission, std::string* why = nullptr);
};

}  // namespace quorin::engine
