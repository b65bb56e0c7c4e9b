// The simulated system services of the phone: the package manager (installed apps and their
// launch activities), the browser and link handler, the share sheet and the clipboard. A test or
// the runner says which apps are installed; the plug-in records everything it was asked to open
// or share.
//
//   engine::SimSystem::Install();
//   engine::SimSystem::SetInstalled({"com.tencent.mm"});
//   engine::PluginObject sys(engine::SimSystem::kClassName);
//   sys.Call("openUrl", {std::string("https://quorin.test/")});
//   engine::SimSystem::Opened();   // {"url:https://quorin.test/"}
//   engine::SimSystem::SetShareAnswer("cancelled", "");   // the rider closes the share sheet
//
// Script calls: any thread. The plug-in itself: main thread (as every plug-in call).
#pragma once

#include <string>
#include <vector>

namespace quorin::engine {

class SimSystem {
 public:
  static constexpr const char* kClassName = "quorin.platform.System";
  // Installs the plug-in class and resets the script: nothing installed, nothing opened.
  static void Install();
  static void Uninstall();
  // The packages installed on the device.
  static void SetInstalled(const std::vector<std::string>& packages);
  // What was brought to the front, in order: "app:<package>", "url:<address>" (a folder
  // opened: "url:file://<path>").
  static std::vector<std::string> Opened();
  // Files handed to the share sheet, in order (path, then its title; a shared text: the text,
  // then "TEXT").
  static std::vector<std::pair<std::string, std::string>> Shared();
  // What the share sheet answers a shared file with, as the text the call returns: a JSON
  // object {"result": "shared" or "cancelled", "target": the app chosen}. Default: shared to
  // "System" (reset by Install).
  static void SetShareAnswer(const std::string& result, const std::string& target);
};

}  // namespace quorin::engine
