#include "engine/desktop/DesktopModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"

namespace quorin::engine {
namespace {

const AppConfig::Setting& ModuleSetting() {
  static const AppConfig::Setting s{DesktopModule::kSetting, "", 0,
                                    "path of the desktop module (web pages, GTK's chooser); empty: next to the app"};
  return s;
}

// What the app lends the module: the main loop's queue and the log.
class AppHost final : public desktop::Host {
 public:
  void Post(std::function<void()> fn) override { MainLoop::Post(std::move(fn)); }
  void Log(Level level, const std::string& line) override {
    engine::Log::Write(level == Level::Warning ? LogLevel::Warning : LogLevel::Info, line);
  }
};

struct State {
  desktop::Module* module = nullptr;
  std::string path, failure;
  std::vector<std::string> failedAt;  // the places of the last failed search
};

State& S() {
  static State s;
  return s;
}

}  // namespace

std::vector<std::string> DesktopModule::Candidates() {
  const std::string set = ModuleSetting().Get();
  if (!set.empty()) return {set};
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {desktop::kModuleFile};  // the loader's own search path
  const std::filesystem::path dir = exe.parent_path();
  return {(dir / desktop::kModuleFile).string(), (dir / ".." / "lib" / "quorin" / desktop::kModuleFile).lexically_normal().string()};
}

desktop::Module* DesktopModule::LoadFrom(const std::string& path, std::string* why) {
  // Never closed: GTK and WebKit cannot be unloaded from a process that used them.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* e = ::dlerror();
    *why = "the desktop module " + path + " cannot be loaded (" + (e ? e : "unknown error") + ")";
    return nullptr;
  }
  auto entry = reinterpret_cast<desktop::ModuleEntry>(::dlsym(handle, desktop::kEntryName));
  if (!entry) {
    *why = "the desktop module " + path + " has no entry point";
    return nullptr;
  }
  static AppHost host;
  desktop::Module* module = entry(desktop::kApiVersion, &host);
  if (!module) *why = "the desktop module " + path + " is of another version than the app";
  return module;
}

desktop::Module* DesktopModule::Load(std::string* why) {
  State& s = S();
  const std::vector<std::string> places = Candidates();
  // Once loaded it stays; a failed search is made again only where the places changed.
  if (!s.module && places != s.failedAt) {
    s.failure.clear();
    for (const std::string& place : places) {
      std::error_code ec;
      // A file that is not there is looked for further; one that is there and fails is the answer.
      if (place.find('/') != std::string::npos && !std::filesystem::exists(place, ec)) continue;
      s.module = LoadFrom(place, &s.failure);
      if (s.module) s.path = place;
      break;
    }
    if (!s.module && s.failure.empty()) {
      s.failure = "no desktop module at";
      for (const std::string& place : places) s.failure += " " + place;
    }
    if (s.module) Log::Info("[Desktop] the desktop module is loaded from ", s.path);
    else Log::Warning("[Desktop] ", s.failure);
    s.failedAt = s.module ? std::vector<std::string>{} : places;
  }
  if (!s.module && why) *why = s.failure;
  // Loaded once for the process (it cannot be unloaded): where the places asked for now do not
  // hold it, it is not the module asked for.
  if (s.module && std::find(places.begin(), places.end(), s.path) == places.end()) {
    std::string there;
    for (const std::string& place : places) {
      std::error_code ec;
      if (std::filesystem::exists(place, ec)) there = place;
    }
    std::string failure = there.empty() ? "no desktop module at" : "the desktop module " + s.path + " is loaded, not " + there;
    if (there.empty())
      for (const std::string& place : places) failure += " " + place;
    if (why) *why = failure;
    return nullptr;
  }
  return s.module;
}

bool DesktopModule::Loaded() { return S().module != nullptr; }

std::string DesktopModule::Path() { return S().path; }

}  // namespace quorin::engine
