/*
 * Forwards permission questions, the settings page and gallery saving to one plugin class, and
 * turns its text or bool answers into the types callers use. Each call builds its own plugin
 * handle through Service(), so no state is kept here between calls.
 */
#include "services/PermissionsState.h"

#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/permission/SimPermissions.h"

namespace quorin {
namespace {
engine::PluginObject Service() { return engine::PluginObject(engine::SimPermissions::kClassName); }
}  // namespace

const char* PermissionStateName(PermissionState state) {
  switch (state) {
    case PermissionState::NotAllow: return "NotAllow";
    case PermissionState::Allow: return "Allow";
    case PermissionState::WaitAsk: return "WaitAsk";
    case PermissionState::UnnecessaryPlatform: return "UnnecessaryPlatform";
  }
  // Reached when an integer outside the enumerators was cast to the type: a state of 7 reads as
  // "NotAllow".
  return "NotAllow";
}

PermissionState PermissionsState::Request(const std::string& permission) {
  std::string answer = Service().CallString("request", {permission});
  if (answer == "granted") return PermissionState::Allow;
  if (answer == "should_ask") return PermissionState::WaitAsk;
  // Every other answer, an empty one included, counts as refused; UnnecessaryPlatform never comes
  // from here.
  return PermissionState::NotAllow;
}

bool PermissionsState::Check(const std::string& permission) {
  return Service().CallString("check", {permission}) == "granted";
}

void PermissionsState::OpenAppSettings() { Service().Call("openAppSettings"); }

bool PermissionsState::SaveToGallery(const std::string& album, const std::string& fileName, const std::string& bytes) {
  return Service().CallBool("saveImage", {album, fileName, bytes});
}

}  // namespace quorin
