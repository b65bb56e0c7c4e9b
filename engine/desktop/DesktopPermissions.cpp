/*
 * Answers the app's permission questions from a fixed table and writes pictures it is given into
 * the Pictures folder. A plug-in call goes by its name either to the table lookup or to the file
 * writing, and results go back as text. The plug-in holds no state of its own: the one shared
 * value is the process-wide capture probe, which the microphone row calls whenever it is asked
 * about.
 */
#include "engine/desktop/DesktopPermissions.h"

#include <SDL.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/desktop/XdgUserDirs.h"
#include "engine/plugins/NativePlugin.h"

namespace quorin::engine {
namespace {

// Leaves SDL's audio as it found it: the subsystem is started only when it was not running and
// stopped again only in that case, so sound already playing goes on. SDL can return -1 for a list
// it cannot determine, which counts as no device.
bool HasCaptureDevice() {
  const bool was = SDL_WasInit(SDL_INIT_AUDIO) != 0;
  if (!was && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  const int devices = SDL_GetNumAudioDevices(1);
  if (!was) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return devices > 0;
}

// Returned by reference so that SetCaptureProbe can assign to it and the table's microphone row
// sees the change at its next call.
std::function<bool()>& CaptureProbe() {
  static std::function<bool()> probe = HasCaptureDevice;
  return probe;
}

// Every permission the app asks for, how a desktop answers it and why.
struct Row {
  const char* permission;
  bool (*granted)();
  const char* reason;
};
// Lambdas without captures turn into the plain function pointers that Row holds, so a row's test
// can reach only global state.
const Row kTable[] = {
    {"android.permission.ACCESS_FINE_LOCATION", [] { return true; },
     "Linux asks no location permission for a Bluetooth search or connection"},
    {"android.permission.ACCESS_COARSE_LOCATION", [] { return true; },
     "Linux asks no location permission for a Bluetooth search or connection"},
    {"android.permission.RECORD_AUDIO", [] { return CaptureProbe() && CaptureProbe()(); },
     "the microphone is there when the computer has a sound capture device"},
    {"android.permission.CAMERA", [] { return true; },
     "a photo to upload is chosen from the person's files in the desktop's file chooser"},
    {"android.permission.READ_EXTERNAL_STORAGE", [] { return true; },
     "pictures are read from the files the person chooses in the desktop's file chooser"},
    {"android.permission.WRITE_EXTERNAL_STORAGE", [] { return true; },
     "saved pictures go to the person's own Pictures folder"},
};

// A missing argument or one that is not a string reads as "", which Answer then denies and
// saveImage refuses.
std::string Text(const PluginArgs& args, size_t i) {
  if (i >= args.size()) return "";
  if (auto* s = std::get_if<std::string>(&args[i])) return *s;
  return "";
}

class PermissionsPlugin : public NativePlugin {
 public:
  std::string Invoke(const std::string& name, const PluginArgs& args) override {
    if (name == "check" || name == "request") return DesktopPermissions::Answer(Text(args, 0));
    if (name == "openAppSettings") {
      Log::Info("[Permissions] a desktop has no settings page for the app's permissions");
      return "";
    }
    if (name == "saveImage") {
      // saveImage(album, fileName, bytes) -> "true" / "false": Pictures/<album>/<file>.
      const std::string album = Text(args, 0), file = Text(args, 1), bytes = Text(args, 2);
      // Both names become parts of a path, so they are checked before any folder is made.
      if (!XdgUserDirs::PlainName(album) || !XdgUserDirs::PlainName(file) || bytes.empty()) return "false";
      std::error_code ec;
      auto folder = std::filesystem::path(XdgUserDirs::Pictures()) / album;
      // The error code is not looked at: without the folder the stream fails to open, and the
      // answer below is "false".
      std::filesystem::create_directories(folder, ec);
      std::ofstream out(XdgUserDirs::FreePath(folder.string(), file), std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      // Closing flushes the last buffered bytes, so a full disk may show only now; good() has to
      // be read after it.
      out.close();
      return out.good() ? "true" : "false";
    }
    Log::Warning("[Permissions] unknown method " + name);
    return "";
  }
};

}  // namespace

void DesktopPermissions::Install() {
  PluginRegistry::Register(kClassName, [](const PluginArgs&) { return std::make_unique<PermissionsPlugin>(); });
}

void DesktopPermissions::Uninstall() { PluginRegistry::Unregister(kClassName); }

// An empty function brings back the SDL check.
void DesktopPermissions::SetCaptureProbe(std::function<bool()> probe) { CaptureProbe() = probe ? std::move(probe) : HasCaptureDevice; }

// Names must match exactly, and the row's test runs anew at each call, with nothing cached here. A
// name outside the table is denied.
std::string DesktopPermissions::Answer(const std::string& permission, std::string* why) {
  for (const Row& row : kTable) {
    if (permission != row.permission) continue;
    if (why) *why = row.reason;
    return row.granted() ? "granted" : "denied";
  }
  if (why) *why = "not a permission of this app";
  Log::Warning("[Permissions] unknown permission asked");
  return "denied";
}

}  // namespace quorin::engine
