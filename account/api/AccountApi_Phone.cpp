// Registration by mobile number with its verification codes, and password recovery by e-mail
// or phone: requests of AccountApi that carry no token.
#include "account/api/AccountApi.h"

#include "account/api/AccountApiSupport.h"
#include "account/login/LoginData.h"
#include "engine/AppConfig.h"
#include "net/http/RequestSigning.h"
#include "net/http/RequestUrl.h"
#include "net/http/SmartHTTP.h"

namespace quorin {

using namespace account_api;
using json = nlohmann::json;

namespace {

const engine::AppConfig::Setting kRecoveryPrefix{"recovery_hash_prefix", "qrn#", engine::AppConfig::kSecret,
                                                 "text before the address in the recovery proof (shared with the API)"};
const engine::AppConfig::Setting kRecoverySuffix{"recovery_hash_suffix", "#rcv", engine::AppConfig::kSecret,
                                                 "text after the address in the recovery proof (shared with the API)"};

std::string Md5(const std::string& text) { return RequestSigning::Md5Sum(text); }
// Escapes a single value, never a whole query: the "&" and "=" between parameters have to stay
// raw, so callers wrap each value separately.
std::string Q(const std::string& text) { return RequestUrl::EscapeQueryValue(text); }

// The shape most of these requests share: overlay, then success() or, for a refusal, fail(code);
// a transport failure goes to the common handler.
void Post(std::string_view path, const nlohmann::ordered_json& body, AccountApi::Success success,
          AccountApi::Fail fail) {
  ShowOverlay();
  SmartHTTP::POST(
      Url(path), "", body.dump(),
      HideOverlayThen(success),
      [](int64_t code) { NetFailure(code); },
      [fail](int64_t code) {
        HideOverlay();
        if (fail) fail(static_cast<int>(code));
      });
}

// Takes a complete address, unlike Post, which adds the base itself, because the callers here have
// already joined the path and their query. A transport failure reaches neither callback.
void Get(const std::string& url, AccountApi::Success success, AccountApi::Fail fail) {
  ShowOverlay();
  SmartHTTP::GET(
      url, "",
      HideOverlayThen(success),
      [](int64_t code) { NetFailure(code); },
      [fail](int64_t code) {
        HideOverlay();
        if (fail) fail(static_cast<int>(code));
      });
}

}  // namespace

std::string AccountApi::RecoveryHash(const std::string& email) {
  return Md5(kRecoveryPrefix.Get() + email + kRecoverySuffix.Get());
}

void AccountApi::GetPhoneCode(LoginAlertType type, const std::string& tac, const std::string& mobile, Fail fail,
                              Success success) {
  // Every type other than Register takes the reset route, so a new alert type that needs
  // registration codes has to be added here.
  auto path = type == LoginAlertType::Register ? RequestUrl::sendRegisterPhoneCodeUrl : RequestUrl::sendResetPhoneCodeUrl;
  Post(path, nlohmann::ordered_json{{"tac", tac}, {"mobile", mobile}}, std::move(success), std::move(fail));
}

void AccountApi::CheckPhoneCode(int type, const std::string& tac, const std::string& mobile, const std::string& code,
                                Success success, Fail fail) {
  // This choice hangs on the number 2, while GetPhoneCode tests LoginAlertType. One registration
  // has to take the registration side in both calls, or its code would be checked at the reset
  // address.
  auto path = type == 2 ? RequestUrl::checkRegisterPhoneCodeUrl : RequestUrl::checkResetPhoneCodeUrl;
  Get(Url(path) + "?mobile=" + Q(mobile) + "&code=" + Q(code) + "&tac=" + Q(tac), std::move(success),
      std::move(fail));
}

void AccountApi::PhoneRegister(const std::string& tac, const std::string& mobile, const std::string& password,
                               const std::string& code, Success success, Fail fail) {
  // Only the password is digested; the other fields go as given. The verification code is sent
  // again here, so the caller has to keep it after CheckPhoneCode.
  Post(RequestUrl::registerByPhoneUrl,
       nlohmann::ordered_json{{"tac", tac}, {"mobile", mobile}, {"password", Md5(password)}, {"code", code}},
       std::move(success), std::move(fail));
}

void AccountApi::FindGetEmailCode(const std::string& email, Fail fail, Success success) {
  // Spelled out instead of going through Post because the transport handler differs: Post leaves
  // its caller uninformed of a transport failure, while here fail(code) follows NetFailure and a
  // waiting page can react.
  ShowOverlay();
  SmartHTTP::POST(
      Url(RequestUrl::mailResetCodeUrl), "", nlohmann::ordered_json{{"email", email}, {"hash", RecoveryHash(email)}}.dump(),
      HideOverlayThen(success),
      [fail](int64_t code) {
        NetFailure(code);
        if (fail) fail(static_cast<int>(code));
      },
      [fail](int64_t code) {
        HideOverlay();
        if (fail) fail(static_cast<int>(code));
      });
}

void AccountApi::EmailFindCheckCode(const std::string& email, const std::string& code, Success success,
                                    std::function<void()> fail) {
  // Every refusal gives the same toast, so the code number is dropped. Get has already hidden the
  // overlay by the time this handler runs. A transport failure goes to NetFailure alone, without
  // this toast or fail().
  Get(Url(RequestUrl::mailResetCodeCheckUrl) + "?email=" + Q(email) + "&code=" + Q(code), std::move(success),
      [fail](int) {
        ToastKey("CodeErrOrOutDate");
        if (fail) fail();
      });
}

void AccountApi::EmailReset(const std::string& email, const std::string& password, const std::string& code,
                            Success success, Fail fail) {
  // Like PhoneReset, this carries no token; the recovery code in the body accompanies the new
  // password, so the code from the checking step has to be handed in again.
  Post(RequestUrl::mailResetPasswordUrl,
       nlohmann::ordered_json{{"email", email}, {"password", Md5(password)}, {"code", code}}, std::move(success),
       std::move(fail));
}

void AccountApi::PhoneReset(const std::string& tac, const std::string& mobile, const std::string& password,
                            const std::string& code, Success success, Fail fail) {
  Post(RequestUrl::resetPasswordByPhoneUrl,
       nlohmann::ordered_json{{"tac", tac}, {"mobile", mobile}, {"password", Md5(password)}, {"code", code}},
       std::move(success), std::move(fail));
}

}  // namespace quorin
