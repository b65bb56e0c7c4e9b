// The account side of the HTTP API: password and token sign-in, e-mail registration with its
// address check, the platform configuration of the login gate (agreement version, guest mode,
// dialling codes), and the sign-in handling that makes a reply the signed-in rider. Passwords
// travel as the server expects them: the MD5 digest of the typed text, never the text.
//
//   AccountApi::Login(false, [](int code) { ShowRefusal(code); }, [] { Welcome(); });
//   AccountApi::EmailRegister("a@b.test", "Ann", "Lee", "pa55word!", [] { ... }, [](int code, const std::string& why) { ... });
//
// Main thread only; every callback runs on the main thread in a later frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace quorin {

class AccountApi {
 public:
  using Success = std::function<void()>;
  using Fail = std::function<void(int code)>;
  // A refusal with the server's own words ("" when the reply carries none).
  using Refusal = std::function<void(int code, const std::string& reason)>;

  // Signs in with the saved token ("Token" key, when it holds one) or with the user name and this
  // run's password digest. A signed-in rider who is no guest is not signed in again. Success
  // ends on the quick-login page, or in the home scene with isAutoLogin. A refusal forgets the
  // saved token and calls fail(code); a transport failure goes to the common network handler.
  static void Login(bool isAutoLogin, Fail fail, Success success);
  // Makes a sign-in reply the signed-in rider and writes the remembered keys.
  static void HandleSignIn(const nlohmann::json& data, bool isAutoLogin, Success success);
  // Whether the address may register (404: not accepted, 409: registered already).
  static void CheckEmail(const std::string& email, Success success, Fail fail);
  // Registers by e-mail (signed request).
  static void EmailRegister(const std::string& email, const std::string& firstName, const std::string& lastName,
                            const std::string& password, Success success, Refusal fail);
  // Reads the platform configuration into Util::protocolInfo, the guest fields of the root and
  // Util::phoneInfos; `failed` on any failure.
  static void RequestPlatformConfig(Success callback, Success failed);
  // Applies a platform configuration reply (exposed for the gate's own request).
  static void ApplyPlatformConfig(const nlohmann::json& data);
  // Signs in as the guest of the platform configuration (no request).
  static void GuestLogin();
  // Forgets the remembered login: "QRNlogin" deleted, no saved token, consents cleared, the
  // choice page with the account login form.
  static void ForgetRememberedAccount();
  // True while a login is remembered ("QRNlogin" holds something other than "--").
  static bool Remembered();

  // The error text of a refusal reply ("error", "msg" or "message"), "" when none.
  static std::string ReasonOf(const nlohmann::json& reply);
};

}  // namespace quorin
