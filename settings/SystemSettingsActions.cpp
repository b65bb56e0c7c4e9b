// The settings page's buttons that act at once: export (with its 300 s wait), deletion, quit,
// leave the ride, back to login, outside platform, skin, clearing the downloaded maps.
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/assets/Assets.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/MaxConfirmAlert.h"
#include "foundation/UtilColor.h"
#include "foundation/WarningAlert.h"
#include "net/session/SessionRide.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/LoadingUI.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "shell/assets/AddressableManager.h"
#include "settings/SettingsDialogs.h"
#include "settings/SettingsHooks.h"
#include "settings/SystemSettingsUI.h"

namespace quorin {
namespace {

GameController* Root() { return GameController::manager; }

void Toast(const std::string& text) {
  if (auto* gc = Root(); gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text);
}

// Without a clock the time reads 0; CountdownNotFinish then sees no time passed and starts no
// wait.
int64_t Now() { return SettingsHooks::Get().nowMs ? SettingsHooks::Get().nowMs() : 0; }

// On the China server an empty address sends the next export through confirmEmail again.
void ForgetEmail() {
  if (auto* gc = Root()) gc->userInfo.emailAddr.clear();
}

bool Alive(const std::weak_ptr<engine::GameObject>& self) {
  auto s = self.lock();
  return s && !s->destroyed();
}

// Clears each known map's cached download, then forgets the downloaded labels that went.
engine::Task<void> ClearMaps() {
  auto* am = AddressableManager::Instance();
  if (!am) co_return;
  std::vector<std::string> failed;
  // Copied first, because the map table could change while the loop waits on a clear.
  std::vector<std::string> labels;
  for (const auto& [id, map] : am->mapInfoDic) labels.push_back(map.mapLabel);
  for (const auto& label : labels) {
    engine::Log::Info("清理本地缓存>>>>>>", label);
    auto op = engine::Assets::ClearDependencyCacheAsync(label);
    co_await op;
    if (!op.Succeeded()) {
      engine::Log::Error("缓存清理失败 ", op.Error());
      failed.push_back(label);
    }
    engine::Assets::Release(op);
  }
  // A map whose files are still there stays in the list of downloaded maps.
  std::vector<std::string> kept;
  for (const auto& label : AddressableManager::GetCachedMaps())
    if (!label.empty() && std::find(failed.begin(), failed.end(), label) != failed.end())
      kept.push_back(label);
  // The list is dropped whole and rebuilt: with A and B downloaded and B failed, B alone goes back
  // in, and no success toast shows.
  AddressableManager::RemoveCachedMaps();
  for (const auto& label : kept) AddressableManager::AddCachedMap(label);
  if (kept.empty())
    Toast(Tr("mapalreadyclean"));
  else
    engine::Log::Error("[Settings] downloaded maps not cleared: ", kept.size());
}

}  // namespace

// One key for each account, so that one rider's wait does not hold up another on the same device:
// id 42 gives "exportCountdown42".
std::string SystemSettingsUI::ExportCountdownKey() {
  auto* gc = Root();
  return "exportCountdown" + std::to_string(gc ? gc->userInfo.id : 0u);
}

// Adds to the listeners, so it must run once for a page. A button the page does not have is
// skipped.
void SystemSettingsUI::BindActions() {
  if (exportAccountBtn) exportAccountBtn->onClick.AddListener([this] { ExportAccountInfo(); });
  if (deleteAccountBtn) deleteAccountBtn->onClick.AddListener([this] { DeleteAccount(); });
  if (quitGameBtn) quitGameBtn->onClick.AddListener([this] { QuitGame(); });
  if (quitRidingBtn) quitRidingBtn->onClick.AddListener([this] { QuitRiding(); });
  if (backLoginBtn) backLoginBtn->onClick.AddListener([this] { BackLogin(); });
  if (connectStravaBtn)
    connectStravaBtn->onClick.AddListener([] {
      if (SettingsHooks::Get().showStravaConnect) SettingsHooks::Get().showStravaConnect();
    });
  if (changeSkinBtn) changeSkinBtn->onClick.AddListener([this] { ChangeSkin(); });
  if (deleteDownloadMapBtn)
    deleteDownloadMapBtn->onClick.AddListener([this] { DeleteDownloadMaps(); });
}

// --- export ---------------------------------------------------------------------------------

void SystemSettingsUI::OnChangExportBtnStatus(bool busy) {
  // A page without the button keeps its state untouched. Going busy sets no time text, which is
  // left to the countdown, so a request still running shows no seconds.
  if (!exportAccountBtn) return;
  isexportingInfo = busy;
  if (!busy) {
    if (exportTimeText) exportTimeText->SetText("");
    if (exportTitleText) exportTitleText->color = Util::GetColorFromString("#C1C4C9");
  } else if (exportTitleText) {
    exportTitleText->color = Util::GetColorFromString("#55616E");
  }
  exportAccountBtn->SetInteractable(!busy);
}

// Takes up a wait begun earlier, so that closing the page or the app does not cut it short.
void SystemSettingsUI::CountdownNotFinish() {
  if (!exportAccountBtn) return;
  std::string stored = engine::KeyValueStore::Get().GetString(ExportCountdownKey(), "--");
  if (stored == "--") return;
  int64_t sent = 0;
  // stoll throws when the text is no number or too large for it; the wait is then dropped and the
  // button stays usable.
  try {
    sent = std::stoll(stored);
  } catch (const std::exception&) {
    engine::Log::Warning("[Settings] stored export time unreadable");
    return;
  }
  int64_t now = Now();
  engine::Log::Info("----------sendTime------", sent);
  engine::Log::Info("----------curTime------", now);
  int64_t passed = now - sent;
  // A time in the future, as after the clock was set back, counts as no wait, like one of 300 s or
  // more. With 125500 ms passed, timePassed is 125 and the countdown starts at 175.
  if (passed < 1 || passed > 299999) return;
  timePassed = passed / 1000;
  OnChangExportBtnStatus(true);
  // False keeps the stored time; writing it anew would start the 300 s over on each opening.
  StartCountDown(false);
}

void SystemSettingsUI::StartCountDown(bool isFirst) {
  // Raising the generation ends an older countdown at its next tick, so two do not write the same
  // text.
  engine::StartDetached(
      ExportInfoCountDown(gameObject()->Handle(), isFirst, ++countdownGeneration_));
}

engine::Task<void> SystemSettingsUI::ExportInfoCountDown(std::weak_ptr<engine::GameObject> self,
                                                         bool isFirst, uint64_t generation) {
  if (!exportAccountBtn) co_return;
  // 300 for a fresh request, as timePassed goes back to 0 when a countdown ends.
  int64_t count = 300 - timePassed;
  // The send time is saved to the store at once, so the wait survives the end of the app.
  if (isFirst) {
    int64_t now = Now();
    engine::Log::Info("+++++++++++++++++sssssend+++++++", now);
    auto& store = engine::KeyValueStore::Get();
    store.SetString(ExportCountdownKey(), std::to_string(now));
    store.Save();
  }
  while (true) {
    if (exportTimeText) exportTimeText->SetText(std::to_string(count) + "s");
    co_await engine::WaitSeconds(1.0);
    // The page may be destroyed during the wait. Its handle is checked first, since the generation
    // is a member of the page and must not be read after that.
    if (!Alive(self) || generation != countdownGeneration_) co_return;
    --count;
    if (count <= 0) {
      timePassed = 0;
      OnChangExportBtnStatus(false);
      co_return;
    }
  }
}

void SystemSettingsUI::ExportAccountInfo() {
  auto* gc = Root();
  if (!gc || !gc->infoConfirmAlert) return;
  gc->infoConfirmAlert->ShowWithText(
      Tr("EXPORT ACCOUNT DATA"),
      Tr("Would you like an export of your account data sent to your email?"),
      [this] {
        auto* g = Root();
        if (!g) return;
        // Servers other than China's need no address here; on China's a missing one is first asked
        // for by confirmEmail, which is handed the request as its follow-up.
        if (g->gameServerType != GameServerType::China || !g->userInfo.emailAddr.empty()) {
          ExportRequest();
        } else if (confirmEmail) {
          confirmEmail->ShowAlert([this] { ExportRequest(); });
        }
      },
      [this] { duringExport = false; }, Tr("EXPORT"), Tr("CANCEL"),
      ConfirmAlertType::Double, 20, 160, engine::ui::TextAnchor::MiddleCenter);
}

void SystemSettingsUI::ExportRequest() {
  // Set before the request goes out, so that HandleEvent can free the button when the network
  // fails.
  duringExport = true;
  OnChangExportBtnStatus(true);
  auto& hooks = SettingsHooks::Get();
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  auto fail = [this, self] {
    // Touches only the root, so it runs even when the page is gone; the lines after the check use
    // the page.
    ForgetEmail();
    if (!Alive(self)) return;
    OnChangExportBtnStatus(false);
    duringExport = false;
  };
  if (!hooks.exportAccountInfo) {
    engine::Log::Warning("[Settings] no account service for the export");
    fail();
    return;
  }
  hooks.exportAccountInfo(fail, [this, self] {
    ForgetEmail();
    if (!Alive(self)) return;
    // The button stays busy after a success; the countdown frees it when the 300 s are over.
    StartCountDown(true);
    duringExport = false;
    Toast(Tr("Account information has been sent to your email."));
  });
}

void SystemSettingsUI::HandleEvent(LoginViewEvent e) {
  if (e != LoginViewEvent::NetError || !duringExport) return;
  ForgetEmail();
  OnChangExportBtnStatus(false);
  duringExport = false;
}

// --- deletion and leaving -------------------------------------------------------------------

void SystemSettingsUI::DeleteAccount() {
  auto* gc = Root();
  if (!gc || !gc->maxConfirmAlert) return;
  // Nothing is deleted here: NEXT only opens the checkEmail dialog. The pointer is copied so that
  // the callback does not need the page.
  CheckEmail* dialog = checkEmail;
  gc->maxConfirmAlert->ShowAlert(
      Tr("DELETE YOUR ACCOUNT"),
      Tr("When you decide to delete your account, the following info will be cleared and your authority will be withdrawn:"),
      {},
      [dialog] {
        if (dialog) dialog->ShowAlert(nullptr);
      },
      "YES", Tr("NEXT"), ConfirmAlertType::Single, 20, 210, false);
}

void SystemSettingsUI::QuitGame() {
  auto* gc = Root();
  if (gc) {
    gc->logined = false;
    if (gc->loadingUI) gc->loadingUI->ShowWithText("", 0);
  }
  if (SettingsHooks::Get().quitApp) SettingsHooks::Get().quitApp();
}

void SystemSettingsUI::QuitRiding() {
  // The home scene is the one place where leaving the ride means leaving the app.
  if (engine::SceneManager::ActiveScene().buildIndex() != SceneFlow::kHomeScene) {
    // Captures nothing of the page, so it can still run after the page is gone.
    auto quit = [] {
      if (SettingsHooks::Get().startToQuitGame) SettingsHooks::Get().startToQuitGame();
    };
    // The page goes with the ride: what it holds unsaved is asked about before the ride is left.
    auto* gc = Root();
    if (IsAnythingChanged() && gc && gc->infoConfirmAlert) {
      std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
      auto standing = [self] {
        auto s = self.lock();
        return s && !s->destroyed();
      };
      gc->infoConfirmAlert->ShowWithText(
          "Tips", Tr("Save Settings?"),
          [this, standing, quit] {
            // The ride is left only when the save succeeds; a failed one keeps the rider in it.
            // Cancel below leaves it in either case.
            if (standing()) SaveSettings(quit);
          },
          [this, standing, quit] {
            if (standing()) RecoveryData();
            quit();
          },
          Tr("VERIFY"), Tr("Cancel"));
      return;
    }
    quit();
    return;
  }
  // The countdown was started detached, so raising the generation is what ends it.
  ++countdownGeneration_;
  StopAllCoroutines();
  if (SettingsHooks::Get().quitApp) SettingsHooks::Get().quitApp();
}

void SystemSettingsUI::BackLogin() {
  auto& hooks = SettingsHooks::Get();
  if (hooks.clearImageCache) hooks.clearImageCache();
  if (hooks.clearActivities) hooks.clearActivities();
  if (auto* gc = Root()) gc->logined = false;
  if (hooks.disconnect) hooks.disconnect();
  engine::SceneManager::LoadSceneAsync(0);
}

void SystemSettingsUI::ChangeSkin() {
  engine::Log::Info("改变肤色");
  // The orbit stops first, or it could turn the camera again after the reset.
  if (SettingsHooks::Get().stopShowroomOrbit) SettingsHooks::Get().stopShowroomOrbit();
  if (auto* cam = engine::GameObject::FindObject("Camera_00"))
    cam->transform().SetRotation(engine::Quaternion::Identity());
  if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::Equip, true);
}

// --- clearing the downloaded maps -----------------------------------------------------------

void SystemSettingsUI::DeleteDownloadMaps() {
  auto* am = AddressableManager::Instance();
  auto* gc = Root();
  if (!am) return;
  engine::Log::Info("清理本地缓存", am->mapInfoDic.size());
  std::vector<std::string> labels;
  for (const auto& l : AddressableManager::GetCachedMaps())
    if (!l.empty()) labels.push_back(l);
  if (labels.empty()) {
    Toast(Tr("mapalreadyclean"));
    return;
  }
  int64_t sum = 0;
  for (const auto& label : labels)
    for (const auto& [id, map] : am->mapInfoDic)
      if (map.mapLabel == label) {
        engine::Log::Info("清理本地缓存>>>>>>", label, " ", map.size);
        sum += map.size;
      }
  char mb[32];
  // The sum is cut to whole units of 1024, divided again and raised by 1: 10485760 gives "11.00",
  // and a sum of 0 still shows "1.00".
  std::snprintf(mb, sizeof mb, "%.2f",
                static_cast<double>(static_cast<float>(sum / 1024) / 1024.0f + 1.0f));
  std::string content = Tr("cleancacheTip");
  if (auto at = content.find("{0}"); at != std::string::npos) content.replace(at, 3, mb);
  if (!gc || !gc->infoConfirmAlert) return;
  // ClearMaps runs detached and holds nothing of the page, so the clearing goes on when the page
  // is closed.
  gc->infoConfirmAlert->ShowWithText(
      Tr("reminder"), content, [] { engine::StartDetached(ClearMaps()); },
      [] { engine::Log::Error("取消 清除所有资源"); }, Tr("cleancache"),
      Tr("Cancel"));
}

}  // namespace quorin
