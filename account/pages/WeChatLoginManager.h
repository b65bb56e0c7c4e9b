// WeChat sign-in and binding: the app's activity runs the WeChat authorisation and answers with
// a one-time code, which goes only to the account service. A known WeChat account signs in at
// once; an unknown one is tied to a phone number through the phone dialog (SMS code), which
// registers it or binds it to that number's account. The same authorisation binds WeChat to a
// signed-in account. The codes are never logged.
//
//   WeChatLoginManager::Get()->LoginWeChat(false, false);
//   WeChatLoginManager::Get()->BindWeChat();
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "account/api/AccountApi.h"
#include "engine/GameObject.h"
#include "engine/plugins/NativePlugin.h"

namespace quorin {

class WeChatLoginManager : public engine::Component {
 public:
  static constexpr const char* kActivityClass = "com.halvik.quorinMatch.MainActivity";
  static inline WeChatLoginManager* manager = nullptr;
  // The manager, made on first use on an object kept across scenes (null without a loop).
  static WeChatLoginManager* Get();

  std::string wechatCode;
  bool isStartBindWeChat = false;
  bool isCheckProtocal = false;
  bool isWechatBind = false;
  bool installedWeChat = true;

  void LoginWeChat(bool checkProtocal, bool wechatBind);
  void BindWeChat();
  // The activity's answer: an integer result, ";", then the code.
  void OnWeChatLogin(const std::string& result);
  void OnCheckWeChatInstalled(const std::string& result);
  // Opens the phone dialog for a WeChat account the service does not know.
  void ChangePhone(bool isBind);

  // --- requests ---
  static void WeChatLogin(const std::string& code, std::function<void()> success,
                          std::function<void()> fail);
  static void GetWeChatPhoneCode(const AccountSecurityInfo& info, const std::string& code);
  static void CheckWeChatPhoneCode(const AccountSecurityInfo& info, const std::string& code);
  static void BindWeChatRequest(const std::string& code);
  static void UnbindWeChat();
  // Data-collection events "login" {location, type}, "register" {is_wx_bind, is_visitor} and
  // "wx"/"bind" {location}. Log-in location 1 login page, 2 account login view, 3 home-page
  // panel; type 1 password, 2 WeChat or Apple; bind location 1 at sign-in, 2 account page.
  static void LoginDataPoints(int location, int type);
  static void RegisterDataPoints(bool isWxBind, bool isVisitor);
  static void BindWeChatDataPoints(int location);

  void OnDestroy() override;

 private:
  void Open();
  std::unique_ptr<engine::PluginObject> activity_;
};

}  // namespace quorin
