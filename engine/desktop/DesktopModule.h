// The desktop module's loader: finds the shared object that holds the desktop's GTK parts
// (gtk/ModuleApi.h), loads it once into the process and hands out its Module. It is looked for
// at the path of the setting "desktop_module" when that is set, else next to the executable
// (the build tree, and an app installed as one folder), then in ../lib/quorin beside it (an
// installed app). Nothing of GTK or WebKit is mapped before the first Load.
//
//   std::string why;
//   if (desktop::Module* gtk = engine::DesktopModule::Load(&why)) gtk->Start(&why);
//   else Log::Warning("no desktop module: ", why);
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/desktop/gtk/ModuleApi.h"

namespace quorin::engine {

class DesktopModule {
 public:
  static constexpr const char* kSetting = "desktop_module";
  // The module (loaded once found; it stays for the process), or nullptr with the reason in
  // `why` (looked for again only where the places changed since). Once loaded, places that do
  // not hold it (a setting changed since) give nullptr: it is not the module asked for.
  static desktop::Module* Load(std::string* why);
  // The module in the file at `path` (no search, nothing kept), or nullptr with the reason.
  static desktop::Module* LoadFrom(const std::string& path, std::string* why);
  // Whether the module is loaded in this process.
  static bool Loaded();
  // The file it was loaded from ("" when it is not).
  static std::string Path();
  // The files it is looked for at, in order.
  static std::vector<std::string> Candidates();
};

}  // namespace quorin::engine
