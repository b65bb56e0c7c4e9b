/*
 * Sends the account requests of both identity kinds through one set of functions, with the paths,
 * messages, log tags and event names looked up per kind. What follows a request happens in its
 * callbacks, which show a toast, tell the views and take the overlay down. CheckPhoneCode leads on
 * to Register, directly or through a confirm dialog. Nothing is stored between calls, so the phone
 * details and credentials are copied into the callbacks that need them later.
 */
#include "account/pages/LinkedSignIn.h"

#include "account/api/AccountApiSupport.h"
#include "engine/Log.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/http/RequestUrl.h"
#include "net/http/SmartHTTP.h"
#include "net/http/Telemetry.h"
#include "shell/GameController.h"

namespace quorin {
namespace {

using namespace account_api;
using json = nlohmann::json;

// Both tables below fill these fields by position. All are plain strings, so a swapped or
// misplaced entry would still compile and show the wrong message; a new field needs a value at the
// same place in both.
struct Texts {
  const char* path;
  const char* tag;
  const char* authFailure;
  const char* boundOther;
  const char* bound;
  const char* boundElsewhere;
  const char* bindFailed;
  const char* unbound;
  const char* unbindFailed;
  const char* registerKey;
  const char* bindEvent;
};

const Texts& Of(LinkedKind kind) {
  static const Texts wechat{
      "wechat",
      "[WeChat]",
      "WeChat authorization failure",
      "This phone number has binding other WeChat accounts, determine in tied to the current "
      "WeChat?",
      "WeChat bound to succeed",
      "Binding the WeChat has been other account, please first in other account to unbundling",
      "WeChat bound to fail",
      "WeChat unbundling",
      "WeChat unbundling failure",
      "is_wx_bind",
      "wx"};
  static const Texts apple{
      "apple",
      "[Apple]",
      "Apple authorization failure",
      "This phone number has binding other Apple accounts, determine in tied to the current Apple?",
      "Apple bound to succeed",
      "Binding the Apple has been other account, please first in other account to unbundling",
      "Apple bound to fail",
      "Apple unbundling",
      "Apple unbundling failure",
      "is_apple_bind",
      "apple"};
  return kind == LinkedKind::Apple ? apple : wechat;
}

std::string Path(LinkedKind kind, const std::string& tail) {
  return std::string("/api/account/v1/") + Of(kind).path + tail;
}

// Any other code passes without a message, so callers that want one for it must handle it
// themselves, as Connect does for 408.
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

// The phone number and code with the identity values, in the peer's order.
nlohmann::ordered_json PhoneBody(const AccountSecurityInfo& info,
                                 const LinkedSignIn::Credentials& creds, bool withCode) {
  // An ordered object keeps the insertion order, where plain json would sort the keys. For Apple
  // this gives tac, mobile, appleCode, identityToken and, if asked for, code.
  nlohmann::ordered_json body{{"tac", info.tac}, {"mobile", info.accout}};
  for (auto& [k, v] : creds.items()) body[k] = v;
  if (withCode) body["code"] = info.code;
  return body;
}

// Values are escaped but credential keys are not, so the keys must be plain URL-safe names. A
// string value is taken raw, because dump would wrap it in quotes and send those too.
std::string Query(const AccountSecurityInfo& info, const LinkedSignIn::Credentials& creds) {
  auto e = [](const std::string& v) { return RequestUrl::EscapeQueryValue(v); };
  std::string q = "?tac=" + e(info.tac) + "&mobile=" + e(info.accout);
  for (auto& [k, v] : creds.items())
    q += "&" + k + "=" + e(v.is_string() ? v.get<std::string>() : v.dump());
  return q + "&code=" + e(info.code);
}

}  // namespace

// Both callbacks end by hiding the overlay shown here. An exception from an unusable reply is
// caught and logged, so that the success path still gets there. A 404 is no error to the user: it
// gets no toast and only runs the fail callback, which may be null.
void LinkedSignIn::Connect(LinkedKind kind, const Credentials& creds, std::function<void()> success,
                           std::function<void()> fail) {
  ShowOverlay();
  SmartHTTP::POST(
      Url(Path(kind, "/connect")), "", creds.dump(),
      [kind, success](const json& data) {
        try {
          AccountApi::HandleSignIn(data, false, success);
        } catch (const std::exception& e) {
          engine::Log::Error(Of(kind).tag, " sign-in reply unusable: ", e.what());
        }
        HideOverlay();
      },
      [kind, fail](int64_t c) {
        if (c == 404) {
          if (fail) fail();
        } else if (c == 408) {
          ToastKey(Of(kind).authFailure);
        } else {
          CommonRefusal(c);
        }
        HideOverlay();
      });
}

void LinkedSignIn::GetPhoneCode(LinkedKind kind, const AccountSecurityInfo& info,
                                const Credentials& creds) {
  HideOverlay();
  SmartHTTP::POST(
      Url(Path(kind, "/mobile/code")), "", PhoneBody(info, creds, false).dump(),
      [](const json&) { HideOverlay(); },
      [](int64_t c) {
        CommonRefusal(c);
        Publish(LoginViewEvent::NetError);
        HideOverlay();
      });
}

void LinkedSignIn::CheckPhoneCode(LinkedKind kind, const AccountSecurityInfo& info,
                                  const Credentials& creds) {
  HideOverlay();
  SmartHTTP::GET(
      Url(Path(kind, "/mobile/code") + Query(info, creds)), "",
      [kind, info, creds](const json& data) {
        // Checking for an object first keeps value from throwing on another kind of reply, and a
        // missing key reads as false. With is_bound false and is_reg true, Register runs at once
        // with signUp false, so the number's existing account is used and no sign-up is announced.
        bool bound = data.is_object() && data.value("is_bound", false);
        bool registered = data.is_object() && data.value("is_reg", false);
        // A number already bound is registered only from the dialog's confirm callback, which can
        // run long after this reply is gone and therefore owns copies of everything.
        if (bound) {
          auto* gc = GameController::manager;
          if (gc && gc->infoConfirmAlert)
            gc->infoConfirmAlert->ShowWithText(
                "Tips", Text(Of(kind).boundOther),
                [kind, info, creds, registered] { Register(kind, info, creds, !registered); }, {},
                Text("Determine in tie"), Text("Think again"));
        } else {
          Register(kind, info, creds, !registered);
        }
        HideOverlay();
      },
      [](int64_t c) { NetFailure(c); },
      [](int64_t c) {
        CommonRefusal(c);
        HideOverlay();
      });
}

void LinkedSignIn::Register(LinkedKind kind, const AccountSecurityInfo& info,
                            const Credentials& creds, bool signUp) {
  HideOverlay();
  SmartHTTP::POST(
      Url(Path(kind, "/register")), "", PhoneBody(info, creds, true).dump(),
      [kind, signUp](const json& data) {
        // An unusable reply is treated as a network failure and returns early, so no toast,
        // security update or data point claims a success.
        try {
          AccountApi::HandleSignIn(data, false, nullptr);
        } catch (const std::exception& e) {
          engine::Log::Error(Of(kind).tag, " registration reply unusable: ", e.what());
          NetFailure(-1);
          HideOverlay();
          return;
        }
        // Said, and counted, only once the service has made the account.
        if (signUp) {
          RegisterDataPoints(kind, true, false);
          ToastKey("SIGN UP SUCCESSFUL");
        }
        PublishSecurity();
        BindDataPoints(kind, 1);
        HideOverlay();
      },
      [](int64_t c) {
        // CommonRefusal says nothing for codes outside these three, so the rest get a general
        // message here.
        if (c == 403 || c == 422 || c == 500)
          CommonRefusal(c);
        else
          ToastKey("Binding failure");
        HideOverlay();
      });
}

// Works on the signed-in account, hence the Token() in the request. A 409 means the identity
// belongs to another account and has its own text; other failures share one.
void LinkedSignIn::Bind(LinkedKind kind, const Credentials& creds) {
  SmartHTTP::POST(
      std::string(Url("/api/account/profile/bind/")) + Of(kind).path, Token(), creds.dump(),
      [kind](const json&) {
        ToastKey(Of(kind).bound);
        PublishSecurity();
        BindDataPoints(kind, 2);
        HideOverlay();
      },
      [kind](int64_t c) {
        ToastKey(c == 409 ? Of(kind).boundElsewhere : Of(kind).bindFailed);
        HideOverlay();
      });
}

// The body is an empty object: the token names the account and the path names the kind. Every
// failure code gives the same toast.
void LinkedSignIn::Unbind(LinkedKind kind) {
  HideOverlay();
  SmartHTTP::POST(
      std::string(Url("/api/account/profile/unbind/")) + Of(kind).path, Token(), "{}",
      [kind](const json&) {
        ToastKey(Of(kind).unbound);
        PublishSecurity();
        HideOverlay();
      },
      [kind](int64_t) {
        ToastKey(Of(kind).unbindFailed);
        HideOverlay();
      });
}

void LinkedSignIn::LoginDataPoints(int location, int type) {
  Telemetry::SendEventToDataCollection("login", "",
                                       json{{"location", location}, {"type", type}}.dump());
}

// The ordered object keeps the bind key first for both kinds; plain json would sort is_visitor
// ahead of is_wx_bind.
void LinkedSignIn::RegisterDataPoints(LinkedKind kind, bool bound, bool visitor) {
  Telemetry::SendEventToDataCollection(
      "register", "",
      nlohmann::ordered_json{{Of(kind).registerKey, bound}, {"is_visitor", visitor}}.dump());
}

void LinkedSignIn::BindDataPoints(LinkedKind kind, int location) {
  Telemetry::SendEventToDataCollection(Of(kind).bindEvent, "bind",
                                       json{{"location", location}}.dump());
}

}  // namespace quorin
