#include "account/login/LoginPageCtrl.h"

#include "engine/ui/RectTransform.h"

#include <optional>

#include "account/api/AccountApi.h"
#include "account/login/LoginData.h"
#include "account/login/NodePing.h"
#include "account/pages/IndexLoginUI.h"
#include "account/pages/LoginAlertUI.h"
#include "account/pages/LoginInHomePagePanel.h"
#include "account/pages/LoginWidgets.h"
#include "account/pages/QuickLoginUI.h"
#include "account/pages/ServerListUI.h"
#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/Canvas.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "foundation/DialogKit.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilTables.h"
#include "net/api/BootConfigApi.h"
#include "net/gate/LoginGate.h"
#include "net/http/RequestUrl.h"
#include "net/http/ServerConfig.h"
#include "net/http/SmartHTTP.h"
#include "net/pictures/ServerImageHelper.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/ShellScenes.h"
#include "shell/update/UpdateProtoUI.h"

namespace quorin {

using LoginWidgets::At;

LoginPageCtrl* LoginPageCtrl::manager = nullptr;

namespace {

const engine::AppConfig::Setting kFilingUrl{"filing_url", "https://www.quorin.app/filing", 0,
                                            "public website-filing registry page opened by the login page"};

void SetActive(engine::GameObject* go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}

// GETs an API path; completes with the reply data, or nullopt on any failure.
engine::Task<std::optional<nlohmann::json>> Fetch(std::string_view path) {
  engine::Completion<std::optional<nlohmann::json>> done;
  SmartHTTP::GET(
      ServerConfig::HttpReqUrl() + std::string(path), "",
      [done](const nlohmann::json& data) { done.Set(data); },
      [done](int64_t code) {
        engine::Log::Warning("[Account] start-up request failed: ", code);
        done.Set(std::nullopt);
      });
  auto result = co_await done;
  co_return result;
}

}  // namespace

BootConfigApi& LoginPageCtrl::BootConfig() {
  // The session's record, so that what the boot configuration carries stays where the app
  // reads it; a stand-in only before the session exists.
  if (NetworkController::manager) return *NetworkController::manager;
  static BootConfigApi api;
  return api;
}

std::string LoginPageCtrl::FilingUrl() { return kFilingUrl.Get(); }

void LoginPageCtrl::RegisterLoginScene() {
  LoginInHomePagePanel::RegisterTemplate();
  SetLoginSceneContent([] { engine::GameObject::Create("LoginPageCtrl")->AddComponent<LoginPageCtrl>(); });
}

LoginPageCtrl::LoginPageCtrl() = default;
LoginPageCtrl::~LoginPageCtrl() = default;

void LoginPageCtrl::Awake() {
  manager = this;
  auto* canvasObj = gameObject();
  canvasObj->AddComponent<engine::ui::Canvas>();
  loadingImage = DialogKit::MakeImage(canvasObj, "loadingImage", {0, 0}, {1920, 1080}, {20 / 255.f, 22 / 255.f, 28 / 255.f, 1});
  content = LoginWidgets::MakePage(canvasObj, "content");
  canvasGroup = content->AddComponent<engine::ui::CanvasGroup>();
  canvasGroup->alpha = 0;
  canvasGroup->interactable = false;
  canvasGroup->blocksRaycasts = false;
  versionText = LoginWidgets::MakeText(content, "versionText");
  settingsBtn = LoginWidgets::MakeButton(content, "settingsBtn", "SETTINGS");
  switchAccountBtn = LoginWidgets::MakeButton(content, "switchAccountBtn", "SWITCH ACCOUNT");
  filingBtn = LoginWidgets::MakeButton(content, "filingBtn", "FILING");
  // The version at the bottom left, the page's own buttons along the bottom to its right, the
  // row no wider than the dialogs that open over it.
  At(versionText, {-290, -280}, 220);
  At(settingsBtn, {-95, -280});
  At(switchAccountBtn, {90, -280}, 190);
  At(filingBtn, {300, -280}, 180);
  settingsHelp = LoginWidgets::MakePage(content, "settingsHelp");
  settingsBackBtn = LoginWidgets::MakeButton(settingsHelp, "backBtn", "BACK", {0, -250});
  indexLoginUI = IndexLoginUI::Create(content);
  quickLoginUI = QuickLoginUI::Create(content);
  serverListUI = ServerListUI::Create(content);
  loginAlertUI = LoginAlertUI::Create(content);
}

void LoginPageCtrl::Start() {
  // The dialog starts hidden (which also clears the consents).
  SetActive(loginAlertUI->gameObject(), false);
  freshId_ = LoginData::AddUIFreshEvent([this] { FreshView(); });
  settingsBtn->onClick.AddListener([] { LoginData::ChangeSettingPanelStatus(true); });
  settingsBackBtn->onClick.AddListener([] { LoginData::ChangeSettingPanelStatus(false); });
  switchAccountBtn->onClick.AddListener([] {
    if (GameController::manager) GameController::manager->logined = false;
    LoginData::ChangeAlertPage(LoginAlertType::SwitchAccount);
  });
  Util::lastLogNid = engine::KeyValueStore::Get().GetInt("lastLogNid", 0);
  std::string version = GameController::appVersion;
  if (auto t = ServerConfig::CurrentServerType(); t && *t != ServerType::CN_FORMAL)
    version += " " + std::string(ServerConfig::ServerTypeName(*t));
  versionText->SetText(Tr("Quorin Version {0}", version));
  filingBtn->onClick.AddListener([] {
    if (UpdateProtoUI::openUrl)
      UpdateProtoUI::openUrl(FilingUrl());
    else
      engine::Log::Warning("[Account] no browser to open ", FilingUrl());
  });
  // The picture cached by an earlier run (no hash: only a local file is used).
  ServerImageHelper::Instance().UpdateSprite(ImageTarget::Of(loadingImage), "login", "", "", "NetImageCache");
  if (!NetworkController::manager) NetworkController::Create();
  FreshView();
  CheckForMaintainAndResDownload();
  if (GameController::manager) GameController::manager->bGuestLogined = false;
}

void LoginPageCtrl::OnDestroy() {
  LoginData::RemoveFreshEvent(freshId_);
  if (manager == this) manager = nullptr;
}

void LoginPageCtrl::FreshView() {
  auto& st = LoginData::status();
  SetActive(quickLoginUI->gameObject(), st.pageType == LoginPageType::QuickLogin);
  SetActive(indexLoginUI->gameObject(), st.pageType == LoginPageType::IndexLogin);
  SetActive(serverListUI->gameObject(), st.showServer);
  SetActive(settingsHelp, st.showSetting);
  SetActive(settingsBtn->gameObject(), st.alertType == LoginAlertType::None);
  SetActive(switchAccountBtn->gameObject(), st.alertType == LoginAlertType::None);
  SetActive(loginAlertUI->gameObject(), st.alertType != LoginAlertType::None);
}

void LoginPageCtrl::CheckForMaintainAndResDownload() {
  gate = std::make_unique<LoginGate>(gameObject());
  gate->requestPlatformConfig = []() -> engine::Task<bool> {
    engine::Completion<bool> done;
    AccountApi::RequestPlatformConfig([done] { done.Set(true); }, [done] { done.Set(false); });
    bool ok = co_await done;
    co_return ok;
  };
  gate->onAssetsReady = [this] {
    RequestConfig([this] {
      if (gate && gate->downloadResUI) gate->downloadResUI->gameObject()->SetActive(false);
    });
  };
  gate->Start();
}

void LoginPageCtrl::RequestConfig(std::function<void()> success) {
  engine::StartRoutine(ConfigRoutine(std::move(success)), gameObject()->Handle());
}

engine::Task<bool> LoginPageCtrl::AskRetry() {
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) co_return false;
  auto ask = gc->infoConfirmAlert->ShowWithTextAsync(
      "Tips", Tr("The network is abnormal. Please check the network and exit and try again."), Tr("重试"), Tr("退出"));
  std::optional<bool> answer = co_await ask;
  co_return answer.value_or(false);
}

engine::Task<void> LoginPageCtrl::ConfigRoutine(std::function<void()> success) {
  // Boot configuration; a failure offers a retry instead of leaving the page hidden.
  for (;;) {
    auto fetch = Fetch(RequestUrl::msgConfigUrl);
    std::optional<nlohmann::json> boot = co_await fetch;
    if (boot && boot->is_object()) {
      BootConfig().ApplyBootConfig(*boot);
      break;
    }
    auto retry = AskRetry();
    if (!(co_await retry)) {
      engine::MainLoop::Get().Quit(0);
      co_return;
    }
  }
  auto* gc = GameController::manager;
  if (gc && gc->loadingImageDic.count("login")) {
    const auto& pic = gc->loadingImageDic.at("login");
    ServerImageHelper::Instance().UpdateSprite(ImageTarget::Of(loadingImage), pic.imageName, pic.url, pic.hash,
                                               "NetImageCache");
  } else if (gc) {
    engine::Log::Error("没有riding loading");
  }
  // Node list, with the same retry.
  for (;;) {
    auto fetch = Fetch(RequestUrl::getServerUrl);
    std::optional<nlohmann::json> nodes = co_await fetch;
    if (nodes && nodes->is_object() && nodes->contains("nodes")) {
      LoginData::UpdateServerListRequest(*nodes);
      break;
    }
    auto retry = AskRetry();
    if (!(co_await retry)) {
      engine::MainLoop::Get().Quit(0);
      co_return;
    }
  }
  NodePing::PingAllIp(gameObject());
  if (AccountApi::Remembered()) {
    // A remembered login with nothing left to sign in with (no keyring kept its token or its
    // password) is not shown as signed in: the account form asks for the password, the
    // account filled in.
    const bool again = LoginData::status().CanSignInAgain() || (gc && gc->logined && !gc->bGuestLogined);
    LoginData::ChangeLoginPage(again ? LoginPageType::QuickLogin : LoginPageType::IndexLogin);
    if (!again) LoginData::ChangeAlertPage(LoginAlertType::AccountLogin);
    LoginData::ChangeProtocalStatus(true);
    LoginData::ChangeAdultStatus(true);
    if (gc) {
      LoginEventMsg m;
      m.event = LoginViewEvent::AgreeProtoState;
      gc->tinyMsgHub.Publish(m);
      m.event = LoginViewEvent::AgreeAdultState;
      gc->tinyMsgHub.Publish(m);
    }
  } else {
    LoginData::ChangeLoginPage(LoginPageType::IndexLogin);
  }
  canvasGroup->alpha = 1;
  canvasGroup->interactable = true;
  canvasGroup->blocksRaycasts = true;
  contentShown = true;
  if (success) success();
}

}  // namespace quorin
