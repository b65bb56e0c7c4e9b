// The login page's pre-sign-in gate: maintenance notice, version check with forced or optional
// self-update, hot-update source, catalogue update and asset download, then (after the assets)
// the privacy-consent decision, the hand-over to the boot configuration and the removal of old
// update packages. The account pages run it; the later steps (boot configuration, node list,
// sign-in) are theirs and start from `onAssetsReady`.
//
//   LoginGate gate(loginPageObject);          // builds the dialog, download panel, consent page
//   gate.onAssetsReady = [] { network->RequestConfigMsg(...); };
//   gate.Start();                             // or run the steps one by one:
//   co_await gate.CheckMaintenance();  co_await gate.CheckUpgrade();  gate.DownloadRes(...);
//
// Outcomes: the app quits (maintenance, refused forced update, refused retry), the installer
// has the package (the gate stops), or the assets are ready (onAssetsReady runs once).
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "net/gate/ResourceManager.h"
#include "shell/update/AndroidApkDownloader.h"
#include "shell/update/DownloadResUI.h"
#include "shell/update/UpdateAndMaintenanceAlert.h"
#include "shell/update/UpdateProtoUI.h"

namespace quorin {

class LoginGate {
 public:
  enum class Outcome { Running, Quit, Installing, AssetsReady };
  enum class Step { Maintenance, Upgrade, Proceed };

  // Posts a data-collection event (page, event, body); default: Telemetry.
  static inline std::function<void(const std::string&, const std::string&, const std::string&)> postEvent;

  // The message of the dialog that offers a new try when the assets did not download: from the
  // language tables once they are loaded, the built-in English words before (the tables come
  // with the assets, so a first start that fails has none; the dialog's buttons and title have
  // built-in words of their own).
  static std::string AssetFailureText();

  explicit LoginGate(engine::GameObject* loginPage);
  ~LoginGate();

  ResourceManager resourceMan;
  UpdateAndMaintenanceAlert* updateAndMaintenanceAlert = nullptr;
  DownloadResUI* downloadResUI = nullptr;
  UpdateProtoUI* updateProtoUI = nullptr;
  Outcome outcome = Outcome::Running;
  // Seconds the maintenance notice waits for the language texts before using built-in words.
  double textWaitSeconds = 10;

  // The rest of the login sequence (boot configuration ...), run once the assets are ready.
  std::function<void()> onAssetsReady;
  // Fills Util::protocolInfo from the platform configuration; true on success. Default: GET
  // "/api/account/v1/config" and read its "protocol" member.
  std::function<engine::Task<bool>()> requestPlatformConfig;

  // Runs the whole gate as a routine on the login page's object.
  void Start();
  // The whole gate, awaitable.
  engine::Task<void> CheckForMaintainAndResDownload();

  // Step 1: the maintenance notice; false when the app quits.
  engine::Task<bool> CheckMaintenance();
  // Step 2: the version check and self-update; true when the gate goes on to the assets.
  engine::Task<bool> CheckUpgrade();
  // Step 3: hot-update source, then the asset step with AfterAssets as its success.
  engine::Task<void> ProceedToAssets();
  // The asset step: catalogue check and preload download with the panel; `success` once the
  // assets are ready. A failure offers a retry (or quitting).
  void DownloadRes(std::function<void()> success);
  // After the assets: panel done, consent decision, hide the dialog, onAssetsReady, old
  // packages deleted.
  void AfterAssets();
  // One package download attempt with progress, events and the retry dialog: true when the
  // installer has the package, false when the rider chose to retry.
  engine::Task<bool> DownloadAndInstallApkTask(AndroidApkDownloader& downloader, std::string md5hash);
  // Shows the consent page when the accepted version differs from the server's (or on a first
  // launch); the crash reporter starts only once consent is given. When the server's version
  // cannot be read, the page stays closed and the rider's privacy decision is left as it was.
  engine::Task<void> CheckShowUpdateProtoView();

 private:
  void Quit();
  void Event(const std::string& page, const std::string& event, const std::string& body = "");
  engine::Task<void> EnsureTexts();
  engine::Task<int64_t> Precheck(AndroidApkDownloader& downloader, std::string primary, std::string secondary);
  void Consented();
  // Starts the crash reporter once the boot configuration has said whether it runs.
  void StartReporterWhenKnown();
  void ShowServerError(const std::string& why);
  // `fn` wrapped so that it does nothing once this gate is gone.
  std::function<void()> Guard(std::function<void()> fn) const;
  engine::GameObject* page_;
  std::shared_ptr<bool> alive_;
  std::vector<engine::RoutineHandle> routines_;
  bool readyCalled_ = false;
};

}  // namespace quorin
