/*
 * Answers permission checks and requests, settings visits and picture saves from one script state
 * under a mutex. A request looks at the grants first and then at the scripted answer, and a new
 * grant is written to the kept file when one is named. The script calls change the same state, so
 * the next plug-in call sees their effect. Install clears it all, so RememberGrantsIn has to come
 * after it.
 */
#include "engine/plugins/permission/SimPermissions.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "engine/Log.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/storage/Paths.h"

namespace quorin::engine {
namespace {

struct Script {
  std::mutex mu;
  std::set<std::string> granted;
  std::map<std::string, SimPermissions::Answer> answers;
  std::map<std::string, int> questions;
  int settingsOpened = 0;
  bool saveFails = false;
  std::string grantsFile;  // where the grants are kept ("" nowhere)
};

// Writes the grants to the kept file, one permission a line (the caller holds the lock).
void KeepGrants(const Script& s) {
  if (s.grantsFile.empty()) return;
  // The whole file is written anew, so a withdrawn permission disappears from it too.
  std::ofstream out(s.grantsFile, std::ios::trunc);
  for (const std::string& p : s.granted) out << p << '\n';
  if (!out.good()) Log::Warning("[Permissions] the grants could not be kept in ", s.grantsFile);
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

// A file or album name that stays inside the gallery folder.
bool SafeName(const std::string& name) {
  // Refuses the folder itself, its parent and names holding a separator or a zero character: ".."
  // and "a/b" fail, "a..b" passes.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

class PermissionsPlugin : public NativePlugin {
 public:
  std::string Invoke(const std::string& name, const PluginArgs& args) override {
    auto& s = S();
    // Held for the whole call, file work included, so KeepGrants must not lock again.
    std::lock_guard lock(s.mu);
    if (name == "check") return s.granted.count(Text(args, 0)) ? "granted" : "denied";
    if (name == "request") {
      const std::string permission = Text(args, 0);
      // A permission already held raises no question and is not counted as one.
      if (s.granted.count(permission)) return "granted";
      ++s.questions[permission];
      auto it = s.answers.find(permission);
      auto answer = it == s.answers.end() ? SimPermissions::Answer::Allow : it->second;
      if (answer == SimPermissions::Answer::Allow) {
        s.granted.insert(permission);
        KeepGrants(s);
        return "granted";
      }
      // Neither refusal is stored, so the next request counts as a new question and reads the
      // scripted answer again.
      return answer == SimPermissions::Answer::Deny ? "should_ask" : "denied";
    }
    if (name == "openAppSettings") {
      ++s.settingsOpened;
      return "";
    }
    if (name == "saveImage") {
      // saveImage(album, fileName, bytes) -> "true" / "false"
      const std::string album = Text(args, 0), file = Text(args, 1), bytes = Text(args, 2);
      if (s.saveFails || !SafeName(album) || !SafeName(file) || bytes.empty()) return "false";
      // With an error code the folder calls report instead of throwing; a folder that could not be
      // made shows as a failed stream below.
      std::error_code ec;
      auto folder = std::filesystem::path(Paths::PersistentDataPath()) / "Gallery" / album;
      std::filesystem::create_directories(folder, ec);
      // An album file is never overwritten: a taken name gets " (n)" before its extension.
      std::filesystem::path target = folder / file;
      // The number goes onto the original name each time, so a taken "ride.png" leads to "ride
      // (1).png" and then "ride (2).png".
      for (int n = 1; std::filesystem::exists(target, ec); ++n)
        target = folder / (std::filesystem::path(file).stem().string() + " (" + std::to_string(n) + ")" +
                           std::filesystem::path(file).extension().string());
      std::ofstream out(target, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      return out.good() ? "true" : "false";
    }
    Log::Warning("[Permissions] unknown method " + name);
    return "";
  }
};

}  // namespace

void SimPermissions::Install() {
  {
    auto& s = S();
    std::lock_guard lock(s.mu);
    s.granted.clear();
    s.answers.clear();
    s.questions.clear();
    s.settingsOpened = 0;
    s.saveFails = false;
    // Forgets only the file's name; the file keeps its grants for a later RememberGrantsIn.
    s.grantsFile.clear();
  }
  PluginRegistry::Register(kClassName, [](const PluginArgs&) { return std::make_unique<PermissionsPlugin>(); });
}

void SimPermissions::Uninstall() { PluginRegistry::Unregister(kClassName); }

void SimPermissions::RememberGrantsIn(const std::string& file) {
  auto& s = S();
  std::lock_guard lock(s.mu);
  s.grantsFile = file;
  if (file.empty()) return;
  std::ifstream in(file);
  // The stored grants join those already held, and the file is not rewritten until the next
  // change. A file that does not exist yet adds nothing.
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) s.granted.insert(line);
}

void SimPermissions::SetGranted(const std::string& permission, bool granted) {
  auto& s = S();
  std::lock_guard lock(s.mu);
  if (granted) s.granted.insert(permission);
  else s.granted.erase(permission);
  KeepGrants(s);
}

void SimPermissions::SetAnswer(const std::string& permission, Answer answer) {
  std::lock_guard lock(S().mu);
  // Stays in force for later requests until it is set again or Install clears it.
  S().answers[permission] = answer;
}

void SimPermissions::SetSaveFails(bool fails) {
  std::lock_guard lock(S().mu);
  S().saveFails = fails;
}

int SimPermissions::Questions(const std::string& permission) {
  std::lock_guard lock(S().mu);
  auto it = S().questions.find(permission);
  return it == S().questions.end() ? 0 : it->second;
}

int SimPermissions::SettingsOpened() {
  std::lock_guard lock(S().mu);
  return S().settingsOpened;
}

}  // namespace quorin::engine
