// The account tab of the settings container: which sign-in identities the account has (mobile
// number, e-mail address, WeChat, Apple) and its real-name state, with the actions to bind or
// change them, set or change the password, delete the account, sign out, switch account and
// quit. The rows are rebuilt from the refreshed user record each time the tab shows and on
// UpdataAccountSecurityUI. As a settings tab it never has anything to save.
//
//   SettingsUI::accountTab = [](engine::GameObject* p) { return
//   AccountSecurityUI::Build(p)->gameObject(); }; AccountSecurityUI::MaskPhone("13800138000");   //
//   "138****8000"
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "shell/MessageHub.h"
#include "settings/SettingInterface.h"

namespace quorin {

class CheckEmail;

class AccountSecurityUI : public engine::Component, public SettingInterface {
 public:
  // Builds the tab (named "AccountTab") under `parent`.
  static AccountSecurityUI* Build(engine::GameObject* parent);

  engine::ui::Button *deleteAccountBtn = nullptr, *backLoginBtn = nullptr, *quitLoginBtn = nullptr,
                     *quitBtn = nullptr;
  CheckEmail* checkEmail = nullptr;
  engine::ui::Button* phoneBtn = nullptr;
  engine::ui::Text* phoneText = nullptr;
  engine::ui::Button* emailBtn = nullptr;
  engine::ui::Text* emailText = nullptr;
  engine::ui::Button* wechatBtn = nullptr;
  engine::ui::Text* wechatText = nullptr;
  engine::GameObject* appleGO = nullptr;
  engine::ui::Button* appleBtn = nullptr;
  engine::ui::Text* appleText = nullptr;
  engine::ui::Button* realNameVerificationBtn = nullptr;
  engine::ui::Text* realNameVerificationText = nullptr;
  engine::ui::Button* changePasswordBtn = nullptr;
  SubscriptionToken updataUI;

  // The WeChat and Apple binding of this platform (unset: the row logs and does nothing).
  struct Hooks {
    std::function<void()> bindWeChat, unbindWeChat, bindApple, unbindApple;
  };
  static inline Hooks hooks;

  // The first three characters, "****", then the characters from index 7 on; a number shorter
  // than 7 keeps at most half of it before the stars.
  static std::string MaskPhone(const std::string& mobile);
  // The first character, "****", then the text from one character before the at sign on; an
  // address without an at sign keeps only its first character, one starting with it none.
  static std::string MaskEmail(const std::string& email);
  // Sign-out: caches, the remembered account (name, token, nickname) and the consents
  // forgotten, the real-time link closed, back to the launcher.
  static void SignOut();

  // Refreshes the user record, then the row texts.
  void UpdateUI();
  // The row texts from the signed-in rider's record.
  void ShowRows();

  void SaveSettings(std::function<void()>) override {}
  bool IsAnythingChanged() override { return false; }
  bool IsCorrectInput() override { return true; }
  void RecoveryData() override {}

  void OnEnable() override;
  void OnDestroy() override;

 private:
  void RegisterButtons();
  void DeleteAccount();
  void SwitchAccount();
  void Quit();
  bool first_ = true;
};

}  // namespace quorin
