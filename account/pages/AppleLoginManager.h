// Sign in with Apple: the platform's Apple sign-in service gives a credential (the Apple user id
// and an identity token), quietly when this app was authorised before, else through the sign-in
// sheet. A linked identity signs in at once; an unknown one is tied to a phone number through the
// phone dialog; the same credential binds Apple to a signed-in account.
//
// Every request to the service carries a fresh state and the SHA-256 of a fresh nonce: an answer
// whose state is not the pending request's, or whose identity token does not carry that nonce,
// is refused ("苹果登录失败") and sends nothing. The user id and token go only to the account
// service, never into a log line.
//
//   AppleLoginManager::Get()->AttemptQuickLogin(false);
//   AppleLoginManager::Get()->BindApple();
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/plugins/NativePlugin.h"

namespace quorin {

class AppleLoginManager : public engine::Component {
 public:
  static constexpr const char* kServiceClass = "com.halvik.quorinMatch.AppleSignIn";
  static inline AppleLoginManager* manager = nullptr;
  // The manager, made on first use on an object kept across scenes (null without a loop).
  static AppleLoginManager* Get();
  // Whether the platform offers Sign in with Apple (the login views show their Apple buttons
  // only then).
  static bool Available();

  std::string appleCode;
  std::string identityToken;
  bool isCheckProtocal = false;

  // Signs in: quietly with a stored credential, else through the sheet.
  void AttemptQuickLogin(bool checkProtocal);
  void SignInByAppleId();
  // Opens the phone dialog for the current Apple identity.
  void ChangePhone();
  // Binds an Apple identity to the signed-in account (quietly, else through the sheet).
  void BindApple();
  void BindByAppleId();
  static void UnbindApple();

  // Data-collection events "login" {location, type}, "register" {is_apple_bind, is_visitor},
  // "apple"/"bind" {location}.
  static void LoginDataPoints(int location, int type);
  static void RegisterDataPoints(bool isAppleBind, bool isVisitor);
  static void BindAppleDataPoints(int location);

  // The service's answers (JSON texts).
  void OnCredential(const std::string& text);
  void OnError(const std::string& text);
  void OnRevoked(const std::string& text);

  void OnDestroy() override;

 private:
  enum class Purpose { None, QuickLogin, SheetLogin, QuickBind, SheetBind };
  void Request(Purpose purpose);
  std::unique_ptr<engine::PluginObject> service_;
  Purpose pending_ = Purpose::None;
  std::string nonce_, state_;
};

}  // namespace quorin
