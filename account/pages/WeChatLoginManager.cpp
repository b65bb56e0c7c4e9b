/*
 * Runs the WeChat authorisation through the platform's activity and routes its answer. LoginWeChat
 * and BindWeChat note the purpose in member flags and call Open; the answer comes back later as a
 * message to OnWeChatLogin, which reads those flags to choose between signing in and binding. When
 * a sign-in's fail callback runs, ChangePhone carries the same code into the phone dialog. The
 * requests themselves are thin calls into LinkedSignIn with the WeChat kind.
 */
#include "account/pages/WeChatLoginManager.h"

#include <charconv>

#include "account/api/AccountApiSupport.h"
#include "account/pages/AccountSecurityAlert.h"
#include "account/pages/LinkedSignIn.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"

namespace quorin {
namespace {

using namespace account_api;

// The one place that names the credential's key, so the connect, phone-code and bind requests
// agree on it.
LinkedSignIn::Credentials Creds(const std::string& code) { return {{"wechatCode", code}}; }

}  // namespace

WeChatLoginManager* WeChatLoginManager::Get() {
  if (manager) return manager;
  auto go = engine::GameObject::Create("WeChatLoginManager");
  go->DontDestroyOnLoad();
  manager = go->AddComponent<WeChatLoginManager>();
  auto* receiver = go->AddComponent<engine::MessageReceiver>();
  // The handlers look the manager up when a message arrives instead of capturing it, so one that
  // comes after OnDestroy is dropped.
  receiver->On("OnWeChatLogin", [](const std::string& t) {
    if (manager) manager->OnWeChatLogin(t);
  });
  receiver->On("OnCheckWeChatInstalled", [](const std::string& t) {
    if (manager) manager->OnCheckWeChatInstalled(t);
  });
  manager->activity_ = std::make_unique<engine::PluginObject>(kActivityClass);
  return manager;
}

void WeChatLoginManager::OnDestroy() {
  // Only the registered instance clears the pointer; the next Get then makes a new object.
  if (manager == this) manager = nullptr;
}

void WeChatLoginManager::Open() {
  if (!activity_ || !activity_->Valid()) {
    ToastText(Tr("打开微信异常"));
    return;
  }
  // These strings name the object and the message for the answer, and must stay equal to the names
  // used in Get.
  activity_->Call("openWechatLogin",
                  {std::string("WeChatLoginManager"), std::string("OnWeChatLogin")});
}

void WeChatLoginManager::LoginWeChat(bool checkProtocal, bool wechatBind) {
  isCheckProtocal = checkProtocal;
  isWechatBind = wechatBind;
  Open();
}

void WeChatLoginManager::BindWeChat() {
  isStartBindWeChat = true;
  Open();
}

void WeChatLoginManager::OnWeChatLogin(const std::string& result) {
  // The bind mark is taken and cleared before parsing, so it serves one answer: a cancelled or
  // unreadable one does not turn the next sign-in into a bind.
  bool bind = isStartBindWeChat;
  isStartBindWeChat = false;
  size_t sep = result.find(';');
  // Without a ";" the position is npos and the head is the whole answer, so a bare "404" is read
  // as well as "0;abc", whose head is "0".
  std::string head = result.substr(0, sep);
  int value = 0;
  auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), value);
  // An answer that does not start with an integer is an error of the activity.
  if (head.empty() || ec != std::errc() || end != head.data() + head.size()) {
    engine::Log::Warning("[WeChat] unreadable authorisation answer");
    ToastText(Tr("打开微信异常"));
    return;
  }
  switch (value) {
    case 0:
      // Only the first ";" separates: "0;a;b" gives the code "a;b", and a bare "0" gives an empty
      // code.
      wechatCode = sep == std::string::npos ? "" : result.substr(sep + 1);
      if (bind) {
        BindWeChatRequest(wechatCode);
      } else {
        // Copied now because the callback runs later, when another LoginWeChat may have changed
        // the member.
        bool wechatBind = isWechatBind;
        WeChatLogin(wechatCode, nullptr, [wechatBind] {
          if (manager) manager->ChangePhone(wechatBind);
        });
      }
      break;
    case 404:
      ToastKey("You have not yet installed WeChat");
      break;
    case -2:
      ToastText(Tr("取消授权"));
      break;
    default:
      ToastText(Tr("打开微信异常"));
      break;
  }
}

void WeChatLoginManager::OnCheckWeChatInstalled(const std::string& result) {
  int value = 0;
  auto [end, ec] = std::from_chars(result.data(), result.data() + result.size(), value);
  // Only a leading 404 means not installed; an empty or unreadable answer counts as installed.
  installedWeChat = !(ec == std::errc() && value == 404);
}

void WeChatLoginManager::ChangePhone(bool isBind) {
  auto* alert = AccountSecurityAlert::Get();
  if (!alert) return;
  // The dialog's callbacks keep their own copy, so asking for the SMS code and checking it use the
  // same WeChat code even if a new answer overwrites the member.
  std::string code = wechatCode;
  alert->OpenView(
      AccountSecurityAlertType::BindPhone,
      [code](const AccountSecurityInfo& i) { CheckWeChatPhoneCode(i, code); },
      [code](const AccountSecurityInfo& i) { GetWeChatPhoneCode(i, code); }, isCheckProtocal,
      isBind);
}

void WeChatLoginManager::WeChatLogin(const std::string& code, std::function<void()> success,
                                     std::function<void()> fail) {
  LinkedSignIn::Connect(LinkedKind::WeChat, Creds(code), std::move(success), std::move(fail));
}

void WeChatLoginManager::GetWeChatPhoneCode(const AccountSecurityInfo& info, const std::string& code) {
  LinkedSignIn::GetPhoneCode(LinkedKind::WeChat, info, Creds(code));
}

void WeChatLoginManager::CheckWeChatPhoneCode(const AccountSecurityInfo& info, const std::string& code) {
  LinkedSignIn::CheckPhoneCode(LinkedKind::WeChat, info, Creds(code));
}

void WeChatLoginManager::BindWeChatRequest(const std::string& code) {
  LinkedSignIn::Bind(LinkedKind::WeChat, Creds(code));
}

void WeChatLoginManager::UnbindWeChat() { LinkedSignIn::Unbind(LinkedKind::WeChat); }

void WeChatLoginManager::LoginDataPoints(int location, int type) { LinkedSignIn::LoginDataPoints(location, type); }

void WeChatLoginManager::RegisterDataPoints(bool isWxBind, bool isVisitor) {
  LinkedSignIn::RegisterDataPoints(LinkedKind::WeChat, isWxBind, isVisitor);
}

void WeChatLoginManager::BindWeChatDataPoints(int location) { LinkedSignIn::BindDataPoints(LinkedKind::WeChat, location); }

}  // namespace quorin
