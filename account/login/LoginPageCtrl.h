// The login scene's controller: builds the login page (background picture, choice page,
// quick-login page, login dialog, node list, settings help, version text, filing button) and
// runs the gate in its order: the
// pre-sign-in steps (maintenance, version, assets, language texts, consent), then the boot
// configuration and the node list (each offering a retry when it fails), the node ping, and the
// quick-login page when a login is remembered, else the choice page.
//
//   engine::GameObject::Create("LoginPageCtrl")->AddComponent<LoginPageCtrl>();   // scene 1
//   LoginPageCtrl::manager->FreshView();
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace quorin {

class BootConfigApi;
class IndexLoginUI;
class LoginAlertUI;
class LoginGate;
class QuickLoginUI;
class ServerListUI;

class LoginPageCtrl : public engine::Component {
 public:
  static LoginPageCtrl* manager;

  // The boot configuration of the run (the session's, applied by the gate's configuration step).
  static BootConfigApi& BootConfig();
  // Puts this controller into the login scene (after the shell's GameIniter).
  static void RegisterLoginScene();

  // The address the filing button opens (setting "filing_url").
  static std::string FilingUrl();

  engine::GameObject* content = nullptr;
  // The page's background: the cached picture at once, the boot configuration's "login" picture
  // once it is known.
  engine::ui::Image* loadingImage = nullptr;
  engine::ui::CanvasGroup* canvasGroup = nullptr;
  engine::ui::Button* filingBtn = nullptr;
  engine::ui::Text* versionText = nullptr;
  engine::ui::Button* settingsBtn = nullptr;
  engine::ui::Button* switchAccountBtn = nullptr;
  engine::GameObject* settingsHelp = nullptr;
  // Leaves the settings and help panel.
  engine::ui::Button* settingsBackBtn = nullptr;
  IndexLoginUI* indexLoginUI = nullptr;
  QuickLoginUI* quickLoginUI = nullptr;
  LoginAlertUI* loginAlertUI = nullptr;
  ServerListUI* serverListUI = nullptr;
  std::unique_ptr<LoginGate> gate;
  // True once the node list has arrived and the page content shows.
  bool contentShown = false;

  LoginPageCtrl();
  ~LoginPageCtrl() override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Shows the pages of the login state.
  void FreshView();
  // Starts the gate; returns at once.
  void CheckForMaintainAndResDownload();
  // Boot configuration, then the node list, ping and the first page; `success` at the end.
  void RequestConfig(std::function<void()> success);

 private:
  engine::Task<void> ConfigRoutine(std::function<void()> success);
  // True to try again, false when the rider quits.
  engine::Task<bool> AskRetry();
  int freshId_ = 0;
};

}  // namespace quorin
