/*
 * Sends Sign in with Apple requests through a platform plugin and hands the checked credential to
 * LinkedSignIn. Request stores a purpose, a nonce and a state, and the answer comes back as text
 * to OnCredential or OnError through the receiver that Get sets up. Those three values tie an
 * answer to its request, and the purpose is cleared before an answer is acted on, so a repeated
 * one is refused. A failed quick request falls back to the sheet. A sign-in may lead on to
 * ChangePhone, which uses the credential kept in the manager.
 */
#include "account/pages/AppleLoginManager.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "account/api/AccountApiSupport.h"
#include "account/pages/AccountSecurityAlert.h"
#include "account/pages/LinkedSignIn.h"
#include "engine/Log.h"
#include "engine/RandomHex.h"
#include "engine/assets/ContentHash.h"
#include "engine/text/Texts.h"
#include "foundation/StringUtils.h"

namespace quorin {
namespace {

using namespace account_api;
using json = nlohmann::json;

// Asks the user to check the Apple account's sign-in state in the settings; shown when there is no
// service or the sheet fails. FailedText covers a missing random source and refused or incomplete
// credentials.
std::string CheckSettingsText() { return Tr("请在设置中检查苹果账号登录状态"); }
std::string FailedText() { return Tr("苹果登录失败"); }

// 32 random bytes as hex: the nonce and the state of one request.
std::string RandomHex() { return engine::RandomHex(32); }

// The member `key` of an answer when it is text, else "" (a number or an object is no value the
// service sends, and reads as missing).
std::string TextMember(const json& answer, const char* key) {
  // Parsing without exceptions turns bad text into a discarded value, which is no object, so a
  // broken answer reads as one with its members missing.
  if (!answer.is_object()) return "";
  auto it = answer.find(key);
  return it != answer.end() && it->is_string() ? it->get<std::string>() : "";
}

// Restores the padding that URL-safe Base64 often leaves out: six characters get "==", eight get
// nothing. It serves both the token as a whole and the payload inside it.
std::optional<std::string> FromBase64(std::string text) {
  while (text.size() % 4) text += '=';
  return StringUtils::FromBase64URLSafe(text);
}

// The "nonce" claim of an identity token (the middle of its three dot-separated parts).
std::string NonceOf(const std::string& token) {
  // For "h.p.s" the dots are at 1 and 3, so substr(2, 1) takes "p". Malformed tokens give "",
  // which cannot equal the hash OnCredential compares it with.
  auto first = token.find('.');
  auto second = first == std::string::npos ? first : token.find('.', first + 1);
  if (second == std::string::npos) return "";
  auto payload = FromBase64(token.substr(first + 1, second - first - 1));
  if (!payload) return "";
  json claims = json::parse(*payload, nullptr, false);
  if (!claims.is_object()) return "";
  auto it = claims.find("nonce");
  return it != claims.end() && it->is_string() ? it->get<std::string>() : "";
}

LinkedSignIn::Credentials Creds(const std::string& user, const std::string& token) {
  return {{"appleCode", user}, {"identityToken", token}};
}

}  // namespace

AppleLoginManager* AppleLoginManager::Get() {
  if (manager) return manager;
  auto go = engine::GameObject::Create("AppleLoginManager");
  // Answers are addressed to this object by name, so it has to outlive scene changes.
  go->DontDestroyOnLoad();
  manager = go->AddComponent<AppleLoginManager>();
  auto* receiver = go->AddComponent<engine::MessageReceiver>();
  // The handlers go through the static `manager` and not a captured pointer, so a message that
  // comes after OnDestroy is dropped. The object and message names must match the strings given to
  // the service here and in Request.
  receiver->On("OnAppleCredential", [](const std::string& t) {
    if (manager) manager->OnCredential(t);
  });
  receiver->On("OnAppleError", [](const std::string& t) {
    if (manager) manager->OnError(t);
  });
  receiver->On("OnAppleRevoked", [](const std::string& t) {
    if (manager) manager->OnRevoked(t);
  });
  manager->service_ = std::make_unique<engine::PluginObject>(kServiceClass);
  manager->service_->Call("registerRevokedHandler",
                          {std::string("AppleLoginManager"), std::string("OnAppleRevoked")});
  return manager;
}

bool AppleLoginManager::Available() { return engine::PluginRegistry::Has(kServiceClass); }

void AppleLoginManager::OnDestroy() {
  if (manager == this) manager = nullptr;
}

void AppleLoginManager::Request(Purpose purpose) {
  if (!service_ || !service_->Valid()) {
    engine::Log::Warning("[Apple] no Sign in with Apple on this platform");
    ToastText(CheckSettingsText());
    return;
  }
  nonce_ = RandomHex();
  state_ = RandomHex();
  if (nonce_.empty() || state_.empty()) {
    engine::Log::Error("[Apple] no random source for the sign-in nonce");
    ToastText(FailedText());
    return;
  }
  // Set before the service is called, so that an answer delivered during the call already finds
  // its purpose. The early returns above leave the earlier value in place.
  pending_ = purpose;
  // The service gets only the hash; the nonce itself stays here, and OnCredential hashes it again
  // to compare it with the token's claim.
  std::string nonceHash = engine::ContentHash::Of(engine::HashKind::Sha256, nonce_);
  std::string object = "AppleLoginManager", onCredential = "OnAppleCredential",
              onError = "OnAppleError";
  if (purpose == Purpose::QuickLogin || purpose == Purpose::QuickBind)
    service_->Call("quickLogin", {object, onCredential, onError, nonceHash, state_});
  else
    service_->Call("loginWithSheet", {object, onCredential, onError, std::string("fullName,email"),
                                      nonceHash, state_});
}

void AppleLoginManager::AttemptQuickLogin(bool checkProtocal) {
  // Kept for ChangePhone, which may run much later. The fallback to the sheet does not reset it,
  // so the choice made here still holds there.
  isCheckProtocal = checkProtocal;
  Request(Purpose::QuickLogin);
}

void AppleLoginManager::SignInByAppleId() { Request(Purpose::SheetLogin); }
void AppleLoginManager::BindApple() { Request(Purpose::QuickBind); }
void AppleLoginManager::BindByAppleId() { Request(Purpose::SheetBind); }

void AppleLoginManager::OnCredential(const std::string& text) {
  Purpose purpose = pending_;
  json c = json::parse(text, nullptr, false);
  std::string state = TextMember(c, "state");
  // An empty state is refused on its own, so an answer without that member can never count as a
  // match.
  if (purpose == Purpose::None || state.empty() || state != state_) {
    // Not the answer to the request under way (or to none): nothing is signed in with it.
    engine::Log::Warning("[Apple] credential refused: it answers no request of this app");
    if (purpose != Purpose::None) ToastText(FailedText());
    pending_ = Purpose::None;
    return;
  }
  pending_ = Purpose::None;
  std::string user = TextMember(c, "user");
  auto token = FromBase64(TextMember(c, "identityToken"));
  std::string nonceHash = engine::ContentHash::Of(engine::HashKind::Sha256, nonce_);
  // A token that is missing or cannot be decoded passes this test and is caught by the emptiness
  // check below, which logs a different reason.
  if (token && !token->empty() && NonceOf(*token) != nonceHash) {
    engine::Log::Warning("[Apple] credential refused: its token was not issued for this request");
    ToastText(FailedText());
    return;
  }
  appleCode = user;
  identityToken = token.value_or("");
  bool bind = purpose == Purpose::QuickBind || purpose == Purpose::SheetBind;
  if (appleCode.empty() || identityToken.empty()) {
    engine::Log::Warning("[Apple] credential without user id or identity token");
    ToastText(FailedText());
    return;
  }
  if (bind) {
    LinkedSignIn::Bind(LinkedKind::Apple, Creds(appleCode, identityToken));
  } else {
    LinkedSignIn::Connect(LinkedKind::Apple, Creds(appleCode, identityToken), nullptr, [] {
      if (manager) manager->ChangePhone();
    });
  }
}

void AppleLoginManager::OnError(const std::string& text) {
  Purpose purpose = pending_;
  json e = json::parse(text, nullptr, false);
  std::string state = TextMember(e, "state");
  // Unlike a refused credential, a stray error leaves `pending_` as it is, so the request under
  // way can still be answered.
  if (purpose == Purpose::None || state != state_) {
    engine::Log::Warning("[Apple] error answer to no request of this app dropped");
    return;
  }
  // Must precede the switch: the fallback calls Request, which sets `pending_` anew, and clearing
  // it afterwards would make the new answer look unasked for.
  pending_ = Purpose::None;
  // Used only for the log; a code that is absent or not an integer reads as 0.
  int code = e.is_object() && e.contains("code") && e["code"].is_number_integer()
                 ? e["code"].get<int>()
                 : 0;
  std::string reason = TextMember(e, "error");
  engine::Log::Warning("[Apple] authorisation error ", code, ": ", reason);
  // A quick request that fails is tried again with the sheet, under a fresh nonce and state. The
  // sheet purposes end in the toast, so there is no further retry.
  switch (purpose) {
    case Purpose::QuickLogin:
      SignInByAppleId();
      break;
    case Purpose::QuickBind:
      BindByAppleId();
      break;
    default:
      ToastText(CheckSettingsText());
      break;
  }
}

void AppleLoginManager::OnRevoked(const std::string&) {
  engine::Log::Info("[Apple] the Apple credential was revoked");
}

void AppleLoginManager::ChangePhone() {
  auto* alert = AccountSecurityAlert::Get();
  if (!alert) return;
  // Both actions hold their own copy, so a later credential that overwrites the members does not
  // change what an open dialog sends.
  auto creds = Creds(appleCode, identityToken);
  alert->OpenView(
      AccountSecurityAlertType::BindPhone,
      [creds](const AccountSecurityInfo& i) {
        LinkedSignIn::CheckPhoneCode(LinkedKind::Apple, i, creds);
      },
      [creds](const AccountSecurityInfo& i) {
        LinkedSignIn::GetPhoneCode(LinkedKind::Apple, i, creds);
      },
      isCheckProtocal, true);
}

// Needs no request to Apple and leaves the pending purpose and the kept credential untouched.
void AppleLoginManager::UnbindApple() { LinkedSignIn::Unbind(LinkedKind::Apple); }

void AppleLoginManager::LoginDataPoints(int location, int type) {
  LinkedSignIn::LoginDataPoints(location, type);
}

void AppleLoginManager::RegisterDataPoints(bool isAppleBind, bool isVisitor) {
  LinkedSignIn::RegisterDataPoints(LinkedKind::Apple, isAppleBind, isVisitor);
}

void AppleLoginManager::BindAppleDataPoints(int location) {
  LinkedSignIn::BindDataPoints(LinkedKind::Apple, location);
}

}  // namespace quorin
