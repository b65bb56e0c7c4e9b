// The settings pages' links to the parts above the shell (device bridge, account requests, the
// ride, telemetry, the outside browser). The app's composition installs them; an unset hook is
// skipped (a missing device reads as none, a missing request fails at once).
//
//   SettingsHooks::Get().roadDevice = [] { return CurrentTrainer(); };
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quorin {

class SystemSettingsUI;

// The trainer in the settings' device slot (FE-C in bicycle mode, the spinning bike in spinning
// mode; none when rowing or when the slot is empty).
struct SettingsRoadDevice {
  std::string uuid;
  bool connected = false;  // connectStatus 1
  bool vrel = false;       // speaks the maker's page protocol
};

struct SettingsHooks {
  static SettingsHooks& Get();

  std::function<std::optional<SettingsRoadDevice>()> roadDevice;
  // Asks the trainer for its road-feel state (not awaited).
  std::function<void(const std::string& uuid)> queryRoadTurn;
  // Sends the road-feel switch; `done(received)` once the trainer answered or 2 s passed.
  std::function<void(const std::string& uuid, bool on, std::function<void(bool received)> done)>
      sendRoadTurn;
  // The rider's machine is a rower.
  std::function<bool()> isRowing;
  // A competition ride with a fitted route (the graphics row hides).
  std::function<bool()> competitionFit;
  // The in-ride power chart switch (none outside a ride).
  std::function<std::optional<bool>()> getShowChart;
  std::function<void(bool)> setShowChart;
  // The click report of the settings container (page name, button name).
  std::function<void(const std::string& page, const std::string& button)> clickReport;
  // The data-collection event of a save (page, event, body); without it the root's hook.
  std::function<void(const std::string&, const std::string&, const std::string&)> dataCollection;
  // The account rules of an e-mail address and of a password.
  std::function<bool(const std::string&)> isEmailValid, isPasswordValid;
  // Opens an address in the system browser.
  std::function<void(const std::string& url)> openUrl;
  // Terms of service and privacy addresses of the platform configuration.
  std::function<std::string()> termsUrl, privacyUrl;

  // Account requests: the export (fail, success), the e-mail look-up, the password check and
  // the erase.
  std::function<void(std::function<void()> fail, std::function<void()> success)> exportAccountInfo;
  std::function<void(std::function<void()> done)> checkAccountHaveEmail;
  std::function<void(const std::string& password, std::function<void()> success,
                     std::function<void(int)> fail)>
      passwordCheck;
  std::function<void(std::function<void()> success, std::function<void()> fail)> deleteAccount;
  // The riding profile (the outside-platform button shows again when `done` runs).
  std::function<void(std::function<void()> done)> getUserProfile;
  // Opens the outside platform's binding page.
  std::function<void()> showStravaConnect;
  // Local time in ms since 1970 (the export wait).
  std::function<int64_t()> nowMs;

  // Leaving: the ride's own quit question, the app's end, and the sign-out steps.
  std::function<void()> startToQuitGame;
  std::function<void()> quitApp;
  std::function<void()> clearImageCache;
  std::function<void()> clearActivities;
  std::function<void()> disconnect;
  // Forgets the remembered account (name, token, nickname) after the erase; the consents stay.
  std::function<void()> forgetAccount;
  // The home showroom camera stops orbiting.
  std::function<void()> stopShowroomOrbit;
  // In a ride (its driver exists) / closes the in-ride settings panel.
  std::function<bool()> inRide;
  // The ride's result page shows.
  std::function<bool()> rideResultShown;
  // Adds the ride's own parts to a settings page made for a ride (the in-ride panel's), once
  // when the page is made.
  std::function<void(SystemSettingsUI&)> rideSettingsPageBuilt;
  // Closes the login page's settings panel.
  std::function<void()> closeLoginSettingPanel;
};

}  // namespace quorin
