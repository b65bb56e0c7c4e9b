/*
 * Takes the player from the login page to loaded assets in a fixed order: maintenance check,
 * package upgrade check, asset check and download, then the agreement page. Each check is a
 * coroutine that returns true to go on; false ends the chain, because the player is leaving, an
 * error is on screen or a package is being installed. The outcome field tells these steps whether
 * the gate is still running. Dialog clicks may arrive after the gate is gone, so they pass through
 * a shared alive flag, while the destructor stops the gate's routines and detaches it from the
 * asset manager.
 */
#include "net/gate/LoginGate.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/assets/Assets.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilTables.h"
#include "net/http/RequestUrl.h"
#include "net/http/ServerConfig.h"
#include "net/http/Telemetry.h"
#include "net/realtime/NetManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/assets/AddressableManager.h"
#include "foundation/JsonNumbers.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// Null while the root controller or its dialog is absent. The callers here then quit, since the
// player cannot be asked anything.
InfoConfirmAlert* Alert() { return GameController::manager ? GameController::manager->infoConfirmAlert : nullptr; }

// Fills the shared protocol record and returns true only for a 200 reply holding an object that
// could be read. The version is required, while a missing address becomes an empty string.
engine::Task<bool> DefaultPlatformConfig() {
  auto request = TaskableHTTP::Get(ServerConfig::HttpReqUrl() + std::string(RequestUrl::platformConfigUrl), "");
  TaskableAccessResult r = co_await request;
  if (r.code() != 200 || !r.serverData.is_object()) co_return false;
  try {
    const json& p = r.serverData.at("protocol");
    Util::protocolInfo.lastVersion = JsonGet<int>(p.at("last_version"));
    Util::protocolInfo.privacyUrl = p.value("privacy_url", "");
    Util::protocolInfo.serverUrl = p.value("server_url", "");
  } catch (const std::exception& e) {
    engine::Log::Warning("[Gate] platform configuration: ", e.what());
    co_return false;
  }
  co_return true;
}

}  // namespace

LoginGate::LoginGate(engine::GameObject* loginPage) : page_(loginPage), alive_(std::make_shared<bool>(true)) {
  updateAndMaintenanceAlert = UpdateAndMaintenanceAlert::Create(loginPage);
  downloadResUI = DownloadResUI::Create(loginPage);
  updateProtoUI = UpdateProtoUI::Create(loginPage);
  requestPlatformConfig = [] { return DefaultPlatformConfig(); };
}

LoginGate::~LoginGate() {
  *alive_ = false;
  // The alive flag is cleared first, so a guarded click still held by a dialog does nothing from
  // here on.
  for (auto& r : routines_) r.Stop();
  // The asset step's callbacks point at this gate.
  auto* am = AddressableManager::Instance();
  am->OnCheckCompleteUpdate = nullptr;
  am->OnCompleteDownload = nullptr;
  am->OnCheckCompleteNoUpdate = nullptr;
  am->OnUpdate = nullptr;
  am->OnFailed = nullptr;
}

// Wraps a callback so that it runs only while the gate lives. The weak pointer covers a destroyed
// gate and the flag covers one whose destructor has begun; an empty function is ignored as well.
std::function<void()> LoginGate::Guard(std::function<void()> fn) const {
  std::weak_ptr<bool> alive = alive_;
  return [alive, fn = std::move(fn)] {
    if (auto a = alive.lock(); a && *a && fn) fn();
  };
}

void LoginGate::Event(const std::string& page, const std::string& event, const std::string& body) {
  if (postEvent) postEvent(page, event, body);
  else Telemetry::SendEventToDataCollection(page, event, body);
}

void LoginGate::Quit() {
  // Set before the loop is asked to stop, because CheckUpgrade reads it to tell a player who gave
  // up from one who wants another try.
  outcome = Outcome::Quit;
  engine::MainLoop::Get().Quit(0);
}

void LoginGate::Start() {
  std::weak_ptr<bool> alive = alive_;
  // The gate and flag are passed as parameters, not captured: a coroutine copies its parameters
  // into its own frame, whereas captures would die with the temporary lambda.
  routines_.push_back(engine::StartRoutine(
      [](LoginGate* self, std::weak_ptr<bool> alive) -> engine::Task<void> {
        if (alive.expired()) co_return;
        co_await self->CheckForMaintainAndResDownload();
      }(this, alive),
      page_->Handle()));
}

// Returns without waiting for the click, so callers must end their own chain. The detailed reason
// goes to the log and the player sees a general message.
void LoginGate::ShowServerError(const std::string& why) {
  engine::Log::Warning("[Gate] ", why);
  if (auto* a = Alert())
    a->ShowWithText("Tips", Tr("服务器错误"), Guard([this] { Quit(); }), {}, "YES", "NO", ConfirmAlertType::Single, 20, 160);
  else
    Quit();
}

std::string LoginGate::AssetFailureText() {
  // The texts are themselves downloaded assets, so a failed download can leave no dictionary; the
  // built-in English sentence covers that case.
  if (I18N::manager && I18N::manager->current_dict) return Tr("资源下载失败，请检查网络后，点击确定重试");
  return "Resource download failed: check your network, then click Retry";
}

engine::Task<void> LoginGate::CheckForMaintainAndResDownload() {
  engine::WaitUntil rootReady([] { return GameController::manager != nullptr; });
  co_await rootReady;
  // Comes before the checks because a maintenance notice may already need the catalogue, through
  // EnsureTexts.
  AddressableManager::ConfigureCatalog();
  if (!co_await CheckMaintenance()) co_return;
  if (!co_await CheckUpgrade()) co_return;
  co_await ProceedToAssets();
}

engine::Task<void> LoginGate::EnsureTexts() {
  auto* i18n = I18N::manager;
  if (!i18n || i18n->current_dict) co_return;
  // The language files come from the catalogue: make sure it knows them (a fresh install has
  // only the remote catalogue), then load them, waiting a bounded time.
  auto init = engine::Assets::InitializeAsync();
  co_await init;
  auto catalog = engine::Assets::Catalog();
  if (!catalog || !catalog->BundleOfAsset(I18N::kIndexAddress)) {
    auto update = engine::Assets::UpdateCatalogs();
    co_await update;
  }
  i18n->InitTranslation();
  // Unscaled time keeps the wait independent of the game's time scale. Starting at 12 with a wait
  // of 5 seconds, it ends at 17 at the latest.
  double deadline = engine::MainLoop::Get().UnscaledTime() + textWaitSeconds;
  engine::WaitUntil loaded([deadline] {
    return (I18N::manager && I18N::manager->current_dict) || engine::MainLoop::Get().UnscaledTime() >= deadline;
  });
  co_await loaded;
  // The wait ends on either loaded texts or the deadline, so the dictionary is tested again.
  // Missing texts are only logged and the caller carries on.
  if (!I18N::manager || !I18N::manager->current_dict) engine::Log::Warning("[Gate] language texts not ready; built-in words");
}

// Returns true when play may continue. During maintenance it shows the notice and quits; a failed
// request or unreadable notice shows the server error instead.
engine::Task<bool> LoginGate::CheckMaintenance() {
  TaskableAccessResult m;
  try {
    m = co_await resourceMan.RequestMaintainInfo();
  } catch (const std::exception& e) {
    ShowServerError(e.what());
    co_return false;
  }
  if (!ResourceManager::IsMaintenance(m)) co_return true;
  // This runs before the asset step, so the language files must be fetched here for the notice to
  // be translated.
  co_await EnsureTexts();
  std::string content;
  try {
    content = ResourceManager::MaintenanceContent(Tr("maintain"), m.serverData);
  } catch (const std::exception& e) {
    ShowServerError(std::string("maintenance reply: ") + e.what());
    co_return false;
  }
  updateAndMaintenanceAlert->SetContent(Tr("MAINTENANCE"), content, "", Tr("QUIT GAME"))
      ->HideConfirm()
      ->SetCloseOnClick(false);
  // The confirm button is hidden and a click does not close the dialog, which leaves the quit
  // button. The answer is not examined: the game quits whatever it was.
  co_await updateAndMaintenanceAlert->Show();
  Quit();
  co_return false;
}

engine::Task<bool> LoginGate::CheckUpgrade() {
  TaskableAccessResult up = co_await resourceMan.RequestUpgradeInfo();
  engine::Log::Info("[Gate] upgrade code ", up.code());
  // Any other code counts as no upgrade on offer, so the player goes on to the assets.
  if (up.code() != 200) co_return true;

  std::string title, content, primary, secondary, md5;
  bool forced = false;
  try {
    downloadResUI->SetProgress(0);
    downloadResUI->SetText("");
    engine::Log::Info(up.serverData.dump());
    const json& d = up.serverData;
    // 0 makes the update optional; 1 or more makes it forced, which turns the second button into
    // an exit.
    forced = JsonGet<int>(d.at("is_force_update")) >= 1;
    const json& info = d.at("update_info");
    // A missing or non-text field throws, so an incomplete reply ends in the server error before
    // any update dialog appears.
    primary = info.at("android_url_primary").get<std::string>();
    secondary = info.at("android_url_secondary").get<std::string>();
    md5 = info.at("android_apk_md5").get<std::string>();
    title = d.at("title").get<std::string>();
    content = d.at("content").get<std::string>();
  } catch (const std::exception& e) {
    ShowServerError(std::string("upgrade reply: ") + e.what());
    co_return false;
  }

  AndroidApkDownloader downloader;
  // Asked before the dialog, but a failure is held back in size and raised only once the player
  // has chosen to update.
  int64_t size = co_await Precheck(downloader, primary, secondary);

  updateAndMaintenanceAlert->SetContent(title, content, Tr("立即更新"), forced ? Tr("退出") : Tr("暂不更新"))->SetCloseOnClick(false);
  auto answer = co_await updateAndMaintenanceAlert->Show();
  engine::Log::Info("[Gate] update dialog ", static_cast<int>(answer));
  // Anything but the confirm button is a refusal: it quits a forced update and skips an optional
  // one.
  if (answer != AsyncDialog::DialogResult::ConfirmClicked) {
    if (forced) {
      Quit();
      co_return false;
    }
    co_return true;  // optional update declined: on to the assets
  }
  updateAndMaintenanceAlert->HideConfirm()->HideCancel();

  // Each pass is one download attempt. A retry after a failed download keeps the size already
  // found, so the inner loop is skipped and the precheck is not repeated.
  while (outcome == Outcome::Running) {
    while (size < 1) {
      std::optional<bool> retry;
      if (auto* a = Alert())
      {
        auto ask = a->ShowWithTextAsync(Tr("提示"), Tr("查询Android更新包信息失败"), Tr("重试"), Tr("退出"));
        retry = co_await ask;
      }
      // An empty answer means no dialog could be shown, and it is treated like choosing to exit.
      if (!retry || !*retry) {
        Quit();
        co_return false;
      }
      size = co_await Precheck(downloader, primary, secondary);
    }
    bool installed = co_await DownloadAndInstallApkTask(downloader, md5);
    // A false result means either retry or quit, and only the outcome separates them.
    if (outcome == Outcome::Quit) co_return false;
    if (installed) {
      // Leaves the running state yet returns false to the caller, so the asset step does not start
      // underneath the installation.
      outcome = Outcome::Installing;
      updateAndMaintenanceAlert->gameObject()->SetActive(true);  // stays, without buttons
      co_return false;
    }
  }
  co_return false;
}

// Returns the package size in bytes; anything below 1 means failure, and CheckUpgrade then offers
// a retry.
engine::Task<int64_t> LoginGate::Precheck(AndroidApkDownloader& downloader, std::string primary,
                                          std::string secondary) {
  Event("androidupdate", "precheck");
  std::vector<std::string> urls{primary, secondary};
  int64_t s = co_await downloader.PreCheckAndroid(std::move(urls));
  if (s < 1) {
    Event("androidupdate", "precheckfail");
  } else {
    // Whole mebibytes, with the fraction dropped: 157810688 bytes is 150.5 and is shown as 150.
    downloadResUI->SetApkSize(static_cast<int>(s / (1 << 20)));
    Event("androidupdate", "prechecksuccess");
  }
  co_return s;
}

// Returns true only when the package was handed over for installation. Otherwise it asks the
// player, and returns false both for a retry, leaving the outcome running, and for an exit, which
// quits.
engine::Task<bool> LoginGate::DownloadAndInstallApkTask(AndroidApkDownloader& downloader, std::string md5hash) {
  int64_t start = NetManager::GetTime();
  Event("androidupdate", "start", json{{"url", downloader.android_url}}.dump());
  DownloadResUI* panel = downloadResUI;
  downloader.SetProgressHandler([panel](float, float current, float total) {
    // Skips reports without a known total, which would divide by zero.
    if (total > 0) panel->UpdateProgress(current / total, total, true);
  });
  panel->SetApkDownloadingStatus();
  AndroidApkDownloader::DownloadResult result = co_await downloader.DownloadAndInstallApk(md5hash);
  downloader.SetProgressHandler(nullptr);
  engine::Log::Info("[Gate] package result ", AndroidApkDownloader::ResultName(result));
  int64_t elapsed = NetManager::GetTime() - start;
  if (result == AndroidApkDownloader::DownloadResult::Done) {
    Event("androidupdate", "finish", json{{"time", elapsed}}.dump());
    co_return true;
  }
  Event("androidupdate", "fail", json{{"time", elapsed}, {"reason", AndroidApkDownloader::ResultName(result)}}.dump());
  // The network message is the default; a failed checksum or a package that would not open
  // replaces it below.
  std::string content = Tr("下载失败，请检查网络后，点击确定重试");
  if (result == AndroidApkDownloader::DownloadResult::MD5CheckFail) content = Tr("MD5校验失败，请检查网络后,点击确定重试");
  if (result == AndroidApkDownloader::DownloadResult::OpenApkFail) content = Tr("打开apk文件失败，点击确定重试");
  std::optional<bool> retry;
  if (auto* a = Alert()) {
    auto ask = a->ShowWithTextAsync("Tips", content, Tr("重试"), Tr("退出"));
    retry = co_await ask;
  }
  if (!retry || !*retry) {
    Quit();
    co_return false;
  }
  co_return false;
}

engine::Task<void> LoginGate::ProceedToAssets() {
  updateAndMaintenanceAlert->Hide();
  co_await resourceMan.RequestInfo();
  AddressableManager::ConfigureCatalog();
  // Returns once the asset step has been started; the rest happens in AfterAssets, called from the
  // manager's callbacks.
  DownloadRes([this] { AfterAssets(); });
}

void LoginGate::DownloadRes(std::function<void()> success) {
  downloadResUI->SetText(Tr("资源检查中,请勿退出"));
  downloadResUI->SetProgress(0.44f);
  auto* am = AddressableManager::Instance();
  DownloadResUI* panel = downloadResUI;
  // The first callback only starts the download. A finished download and an already current set
  // both load the translations before calling success, because later steps show translated text.
  am->SetCallBack(
      [this, am](int64_t) {
        engine::Log::Info("需要更新");
        Event("resourceload", "getserverinfo");
        am->DownloadAsset();
      },
      [this, success] {
        engine::Log::Info("下载完成");
        Event("resourceload", "getserversuccess");
        resourceMan.LoadResForTranslate();
        if (success) success();
      },
      [this, success] {
        engine::Log::Info("不需要更新");
        resourceMan.LoadResForTranslate();
        if (success) success();
      },
      [panel](float percent, float total) { panel->UpdateProgress(percent, total, true); });
  am->SetFailedCallBack([this, am](const std::string& why) {
    engine::Log::Warning("[Gate] assets: ", why);
    auto* a = Alert();
    if (!a) {
      Quit();
      return;
    }
    // Retry starts the check again with the callbacks already registered. Both buttons are guarded
    // because the dialog can outlast the gate.
    a->ShowWithText("Tips", AssetFailureText(), Guard([am] { am->GetDownloadAssets(); }), Guard([this] { Quit(); }),
                    Tr("重试"), Tr("退出"));
  });
  am->GetDownloadAssets();
}

void LoginGate::AfterAssets() {
  // A repeated success callback must not open a second agreement check or report readiness twice.
  if (readyCalled_) return;
  readyCalled_ = true;
  outcome = Outcome::AssetsReady;
  downloadResUI->SetText("");
  downloadResUI->SetProgress(1);
  std::weak_ptr<bool> alive = alive_;
  routines_.push_back(engine::StartRoutine(
      [](LoginGate* self, std::weak_ptr<bool> alive) -> engine::Task<void> {
        if (alive.expired()) co_return;
        co_await self->CheckShowUpdateProtoView();
      }(this, alive),
      page_->Handle()));
  updateAndMaintenanceAlert->Hide();
  // The agreement check runs in its own routine, so this call does not wait for the player's
  // decision.
  if (onAssetsReady) onAssetsReady();
  AndroidApkDownloader::ClearOldApk();
}

void LoginGate::Consented() {
  auto* root = GameController::manager;
  if (!root) return;
  // Recorded before the reporter is scheduled, so consent is in place whenever the wait below
  // ends.
  root->privacyAgreed = true;
  StartReporterWhenKnown();
}

void LoginGate::StartReporterWhenKnown() {
  auto* root = GameController::manager;
  if (!root) return;
  // The crash reporter starts only after consent, once the boot configuration has said whether.
  engine::StartRoutine(
      []() -> engine::Task<void> {
        // A negative value means the setting has not arrived. The wait has no time limit and
        // belongs to the root object, so destroying the gate does not stop it.
        engine::WaitUntil known([] { return GameController::manager && GameController::manager->initAPM >= 0; });
        co_await known;
        GameController::manager->CheckInitAPM();
      }(),
      root->gameObject()->Handle());
}

engine::Task<void> LoginGate::CheckShowUpdateProtoView() {
  // Set before the page can be shown, so an agreement has its handler ready.
  updateProtoUI->onAgreed = Guard([this] { Consented(); });
  int stored = engine::KeyValueStore::Get().GetInt("lastProtoVersion", 0);
  // Version 0 stands for not loaded yet; only then is the server asked.
  bool known = Util::protocolInfo.lastVersion != 0;
  if (!known) known = co_await requestPlatformConfig();
  bool first = UpdateProtoUI::FirstLaunch();
  if (!known) {
    // Without the server's version nothing is decided: the consent page stays closed and the
    // rider's privacy decision stays as it was. An agreement to an earlier version is not an
    // agreement to the current one, so it grants nothing here.
    updateProtoUI->Hide();
    if (GameController::manager && GameController::manager->privacyAgreed) StartReporterWhenKnown();
    co_return;
  }
  engine::Log::Info("本地版本号 ：", stored, "  服务器版本号 :", Util::protocolInfo.lastVersion, " first：", first);
  // Stored 3 against server 3 on a later launch counts as consent without a page. Stored 3 against
  // server 4, or a first launch, shows the page, and consent then waits for its callback.
  if (stored == Util::protocolInfo.lastVersion && !first) {
    updateProtoUI->Hide();
    Consented();
  } else {
    updateProtoUI->ShowPage();
  }
}

}  // namespace quorin
