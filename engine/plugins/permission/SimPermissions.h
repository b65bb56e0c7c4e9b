// The simulated runtime-permission service of the phone, with its camera and gallery services
// and the app's page in the system settings. A test or the runner scripts how the rider answers
// each system question; the plug-in records what was asked and saves pictures into a gallery
// folder under the persistent data folder ("Gallery/<album>/<file>").
//
//   engine::SimPermissions::Install();
//   engine::SimPermissions::SetAnswer("android.permission.RECORD_AUDIO", SimPermissions::Answer::Deny);
//   engine::PluginObject p(engine::SimPermissions::kClassName);
//   p.CallString("request", {std::string("android.permission.RECORD_AUDIO")});   // "should_ask"
//
// Script calls: any thread. The plug-in itself: main thread (as every plug-in call).
#pragma once

#include <string>

namespace quorin::engine {

class SimPermissions {
 public:
  static constexpr const char* kClassName = "quorin.platform.Permissions";
  // How the rider answers the system's question: grant, refuse (the system may ask again:
  // "should_ask"), or refuse for ever ("denied").
  enum class Answer { Allow, Deny, DenyForever };

  // Installs the plug-in class and resets the script: nothing granted, every question allowed.
  static void Install();
  static void Uninstall();
  // Keeps the grants in `file` from now on, as a phone keeps an app's permissions between its
  // starts: the grants stored there are read at once, and every change is written back ("" stops).
  static void RememberGrantsIn(const std::string& file);
  // Grants or withdraws `permission` as if from the system settings.
  static void SetGranted(const std::string& permission, bool granted);
  // How the next questions for `permission` are answered.
  static void SetAnswer(const std::string& permission, Answer answer);
  // Gallery saves fail from now on (or succeed again).
  static void SetSaveFails(bool fails);
  // System questions asked for `permission`.
  static int Questions(const std::string& permission);
  // Times the app's settings page was opened.
  static int SettingsOpened();
};

}  // namespace quorin::engine
