#include "account/pages/WeChatLoginManager.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "account/api/AccountApiSupport.h"
#include "account/pages/AccountSecurityAlert.h"
#include "engine/Log.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/http/RequestUrl.h"
#include "net/http/SmartHTTP.h"
#include "shell/GameController.h"

namespace quorin {
namespace {

using namespace account_api;
using json = nlohmann::json;

void CommonRefusal(int64_t code) {
  switch (code) {
    case 403:
      ToastKey("unauth request");
      break;
    case 422:
      ToastKey("wrong input");
      break;
    case 500:
      ToastKey("Internal Service call error");
      break;
    default:
      break;
  }
}

std::string Query(const AccountSecurityInfo& info, const std::string& wechat) {
  auto e = [](const std::string& v) { return RequestUrl::EscapeQueryValue(v); };
  return "?tac=" + e(info.tac) + "&mobile=" + e(info.accout) + "&wechatCode=" + e(wechat) +
         "&code=" + e(info.code);
}

}  // namespace

WeChatLoginManager* WeChatLoginManager::Get() {
  if (manager) return manager;
  auto go = engine::GameObject::Create("WeChatLoginManager");
  go->DontDestroyOnLoad();
  manager = go->AddComponent<WeChatLoginManager>();
  auto* receiver = go->AddComponent<engine::MessageReceiver>();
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
  if (manager == this) manager = nullptr;
}

void WeChatLoginManager::Open() {
  if (!activity_ || !activity_->Valid()) {
    ToastText("打开微信异常");
    return;
  }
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
  bool bind = isStartBindWeChat;
  isStartBindWeChat = false;
  size_t sep = result.find(';');
  std::string head = result.substr(0, sep);
  int value = 0;
  auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), value);
  // An answer that does not start with an integer is an error of the activity.
  if (head.empty() || ec != std::errc() || end != head.data() + head.size()) {
    engine::Log::Warning("[WeChat] unreadable authorisation answer");
    ToastText("打开微信异常");
    return;
  }
  switch (value) {
    case 0:
      wechatCode = sep == std::string::npos ? "" : result.substr(sep + 1);
      if (bind) {
        BindWeChatRequest(wechatCode);
      } else {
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
      ToastText("取消授权");
      break;
    default:
      ToastText("打开微信异常");
      break;
  }
}

void WeChatLoginManager::OnCheckWeChatInstalled(const std::string& result) {
  int value = 0;
  auto [end, ec] = std::from_chars(result.data(), result.data() + result.size(), value);
  installedWeChat = !(ec == std::errc() && value == 404);
}

void WeChatLoginManager::ChangePhone(bool isBind) {
  auto* alert = AccountSecurityAlert::Get();
  if (!alert) return;
  std::string code = wechatCode;
  alert->OpenView(
      AccountSecurityAlertType::BindPhone,
      [code](const AccountSecurityInfo& i) { CheckWeChatPhoneCode(i, code); },
      [code](const AccountSecurityInfo& i) { GetWeChatPhoneCode(i, code); }, isCheckProtocal,
      isBind);
}

void WeChatLoginManager::WeChatLogin(const std::string& code, std::function<void()> success,
                                     std::function<void()> fail) {
  ShowOverlay();
  auto refused = [fail](int64_t c) {
    if (c == 404) {
      if (fail) fail();
    } else if (c == 408) {
      ToastKey("WeChat authorization failure");
    } else {
      CommonRefusal(c);
    }
    HideOverlay();
  };
  SmartHTTP::POST(
      Url("/api/account/v1/wechat/connect"), "", json{{"wechatCode", code}}.dump(),
      [success](const json& data) {
        try {
          AccountApi::HandleSignIn(data, false, success);
        } catch (const std::exception& e) {
          engine::Log::Error("[WeChat] sign-in reply unusable: ", e.what());
        }
        HideOverlay();
      },
      refused);
}

void WeChatLoginManager::GetWeChatPhoneCode(const AccountSecurityInfo& info,
                                            const std::string& code) {
  HideOverlay();
  SmartHTTP::POST(
      Url("/api/account/v1/wechat/mobile/code"), "",
      nlohmann::ordered_json{{"tac", info.tac}, {"mobile", info.accout}, {"wechatCode", code}}
          .dump(),
      [](const json&) { HideOverlay(); },
      [](int64_t c) {
        CommonRefusal(c);
        Publish(LoginViewEvent::NetError);
        HideOverlay();
      });
}

void WeChatLoginManager::CheckWeChatPhoneCode(const AccountSecurityInfo& info,
                                              const std::string& code) {
  HideOverlay();
  SmartHTTP::GET(
      Url("/api/account/v1/wechat/mobile/code" + Query(info, code)), "",
      [info, code](const json& data) {
        bool bound = data.is_object() && data.value("is_bound", false);
        bool registered = data.is_object() && data.value("is_reg", false);
        if (bound) {
          auto* gc = GameController::manager;
          if (gc && gc->infoConfirmAlert)
            gc->infoConfirmAlert->ShowWithText(
                "Tips",
                Text("This phone number has binding other WeChat accounts, determine in tied to "
                     "the current WeChat?"),
                [info, code, registered] { RegisterWeChat(info, code, !registered); }, {},
                Text("Determine in tie"), Text("Think again"));
        } else {
          RegisterWeChat(info, code, !registered);
        }
        HideOverlay();
      },
      [](int64_t c) { NetFailure(c); },
      [](int64_t c) {
        CommonRefusal(c);
        HideOverlay();
      });
}

void WeChatLoginManager::RegisterWeChat(const AccountSecurityInfo& info, const std::string& code,
                                        bool signUp) {
  HideOverlay();
  SmartHTTP::POST(
      Url("/api/account/v1/wechat/register"), "",
      nlohmann::ordered_json{
          {"tac", info.tac}, {"mobile", info.accout}, {"wechatCode", code}, {"code", info.code}}
          .dump(),
      [signUp](const json& data) {
        try {
          AccountApi::HandleSignIn(data, false, nullptr);
        } catch (const std::exception& e) {
          engine::Log::Error("[WeChat] registration reply unusable: ", e.what());
          NetFailure(-1);
          HideOverlay();
          return;
        }
        // Said only once the service has made the account.
        if (signUp) ToastKey("SIGN UP SUCCESSFUL");
        PublishSecurity();
        HideOverlay();
      },
      [](int64_t c) {
        if (c == 403 || c == 422 || c == 500)
          CommonRefusal(c);
        else
          ToastKey("Binding failure");
        HideOverlay();
      });
}

void WeChatLoginManager::BindWeChatRequest(const std::string& code) {
  SmartHTTP::POST(
      Url("/api/account/profile/bind/wechat"), Token(), json{{"wechatCode", code}}.dump(),
      [](const json&) {
        ToastKey("WeChat bound to succeed");
        PublishSecurity();
        HideOverlay();
      },
      [](int64_t c) {
        ToastKey(c == 409 ? "Binding the WeChat has been other account, please first in other "
                            "account to unbundling"
                          : "WeChat bound to fail");
        HideOverlay();
      });
}

void WeChatLoginManager::UnbindWeChat() {
  SmartHTTP::POST(
      Url("/api/account/profile/unbind/wechat"), Token(), "{}",
      [](const json&) {
        ToastKey("WeChat unbundling");
        PublishSecurity();
        HideOverlay();
      },
      [](int64_t) {
        ToastKey("WeChat unbundling failure");
        HideOverlay();
      });
}

}  // namespace quorin
