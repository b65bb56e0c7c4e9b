/*
 * Plays the phone's system services from one process-wide script guarded by a mutex. Tests set the
 * installed packages and the share answer, plug-in calls read those and append what they were
 * asked to open or share, and the getters return copies of the lists. Install resets the script
 * before it registers the class, while Uninstall keeps what was recorded.
 */
#include "engine/plugins/system/SimSystem.h"

#include <algorithm>
#include <mutex>

#include "engine/Clipboard.h"
#include "engine/Log.h"
#include "engine/plugins/NativePlugin.h"

namespace quorin::engine {
namespace {

struct Script {
  std::mutex mu;
  std::vector<std::string> installed, opened;
  std::vector<std::pair<std::string, std::string>> shared;
  std::string shareAnswer;
};

// A JSON text of `v` (quotes and backslashes escaped, control characters dropped).
std::string Quoted(const std::string& v) {
  std::string out = "\"";
  for (char c : v) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  }
  return out + "\"";
}

// Builds the answer by hand; Quoted keeps a quote in the target from ending the JSON text early,
// so a"b is written as "a\"b".
std::string ShareAnswer(const std::string& result, const std::string& target) {
  return "{\"result\":" + Quoted(result) + ",\"target\":" + Quoted(target) + "}";
}

Script& S() {
  static Script s;
  return s;
}

std::string Text(const PluginArgs& args, size_t i) {
  if (i >= args.size()) return "";
  if (auto* s = std::get_if<std::string>(&args[i])) return *s;
  return "";
}

class SystemPlugin : public NativePlugin {
 public:
  // The script's lock is held for the whole call, so a test thread sees a call's record either
  // complete or not at all.
  std::string Invoke(const std::string& name, const PluginArgs& args) override {
    auto& s = S();
    std::lock_guard lock(s.mu);
    if (name == "getLaunchIntent") {
      // The package's launch activity, or "" when it is not installed.
      const std::string package = Text(args, 0);
      bool has = std::find(s.installed.begin(), s.installed.end(), package) != s.installed.end();
      return has ? package + "/.MainActivity" : "";
    }
    if (name == "startActivity") {
      std::string intent = Text(args, 0);
      // Reverses the form made by getLaunchIntent: "a.b/.MainActivity" is recorded as "app:a.b".
      // Without a slash, find gives npos and the whole text is kept.
      s.opened.push_back("app:" + intent.substr(0, intent.find('/')));
      return "";
    }
    if (name == "openUrl") {
      s.opened.push_back("url:" + Text(args, 0));
      return "";
    }
    if (name == "openFolder") {
      s.opened.push_back("url:file://" + Text(args, 0));
      return "";
    }
    if (name == "installedPackages") {
      std::string list;
      // The separator goes before each package but the first, so the list has no trailing line end
      // and is "" when nothing is installed.
      for (const auto& p : s.installed) list += (list.empty() ? "" : "\n") + p;
      return list;
    }
    if (name == "shareFile") {
      s.shared.emplace_back(Text(args, 0), Text(args, 1));
      // The scripted answer is returned at once, whichever file was shared; shareText returns ""
      // instead.
      return s.shareAnswer;
    }
    if (name == "shareText") {
      s.shared.emplace_back(Text(args, 0), "TEXT");
      return "";
    }
    if (name == "copyText") {
      Clipboard::SetText(Text(args, 0));
      return "";
    }
    Log::Warning("[System] unknown method " + name);
    return "";
  }
};

}  // namespace

void SimSystem::Install() {
  {
    // The inner block frees the lock before the class is registered, so the registry is never
    // entered with the script locked.
    std::lock_guard lock(S().mu);
    S().installed.clear();
    S().opened.clear();
    S().shared.clear();
    S().shareAnswer = ShareAnswer("shared", "System");
  }
  PluginRegistry::Register(kClassName, [](const PluginArgs&) { return std::make_unique<SystemPlugin>(); });
}

void SimSystem::Uninstall() { PluginRegistry::Unregister(kClassName); }

void SimSystem::SetInstalled(const std::vector<std::string>& packages) {
  std::lock_guard lock(S().mu);
  S().installed = packages;
}

std::vector<std::string> SimSystem::Opened() {
  std::lock_guard lock(S().mu);
  return S().opened;
}

void SimSystem::SetShareAnswer(const std::string& result, const std::string& target) {
  std::lock_guard lock(S().mu);
  S().shareAnswer = ShareAnswer(result, target);
}

std::vector<std::pair<std::string, std::string>> SimSystem::Shared() {
  std::lock_guard lock(S().mu);
  return S().shared;
}

}  // namespace quorin::engine
