// The account side of the HTTP API: password and token sign-in, registration by e-mail or by
// mobile number with its verification codes, password recovery, the account-security methods
// (password change and check, phone and e-mail binding), account export and erasure, the
// profile (read, completion, update, nickname check, height-change count), real-name
// verification, the platform configuration of the login gate (agreement version, guest mode,
// dialling codes), and the sign-in handling that makes a reply the signed-in rider. Passwords
// travel as the server expects them: the MD5 digest of the typed text, never the text.
//
//   AccountApi::Login(false, [](int code) { ShowRefusal(code); }, [] { Welcome(); });
//   AccountApi::EmailRegister("a@b.test", "Ann", "Lee", "pa55word!", [] { ... }, [](int code, const std::string& why) { ... });
//   AccountApi::ChangePassword("old-pa55!", "new-pa55!", [] { Saved(); }, [] { Refused(); });
//
// Main thread only; every callback runs on the main thread in a later frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Task.h"
#include "shell/MessageHub.h"
#include "shell/UserInfo.h"

namespace quorin {

enum class LoginAlertType : int;

// The account-security page must redraw (a binding, the password or the real name changed).
struct UpdataAccountSecurityUI : HubMessage {};

// What the account-security pages hand in: dialling code, phone number or e-mail address
// ("accout"), verification code and the passwords.
struct AccountSecurityInfo {
  std::string tac, accout, code, newPassword, oldPassword;
};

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

  // --- registration by mobile number and recovery (no token) ---
  // Sends a verification code to the phone: for registration, else for a password reset.
  static void GetPhoneCode(LoginAlertType type, const std::string& tac, const std::string& mobile, Fail fail,
                           Success success);
  // Checks a phone code: type 2 for registration, else for a reset.
  static void CheckPhoneCode(int type, const std::string& tac, const std::string& mobile, const std::string& code,
                             Success success, Fail fail);
  static void PhoneRegister(const std::string& tac, const std::string& mobile, const std::string& password,
                            const std::string& code, Success success, Fail fail);
  // Sends a recovery code to the address (with its recovery proof). A transport failure runs
  // the common handler and then fail(code).
  static void FindGetEmailCode(const std::string& email, Fail fail, Success success);
  // Checks a recovery code; a refusal shows "CodeErrOrOutDate" and calls fail().
  static void EmailFindCheckCode(const std::string& email, const std::string& code, Success success,
                                 std::function<void()> fail);
  static void EmailReset(const std::string& email, const std::string& password, const std::string& code,
                         Success success, Fail fail);
  static void PhoneReset(const std::string& tac, const std::string& mobile, const std::string& password,
                         const std::string& code, Success success, Fail fail);
  // The recovery proof of an address: MD5 of the prefix, the address and the suffix (settings
  // "recovery_hash_prefix" and "recovery_hash_suffix").
  static std::string RecoveryHash(const std::string& email);

  // --- account security (token) ---
  // Sets (old empty) or changes the password; old equal to new sends nothing.
  static void ChangePassword(const std::string& oldPassword, const std::string& newPassword, Success succ,
                             std::function<void()> fail);
  static void GetPhoneNumberCode(const AccountSecurityInfo& info);
  static void BindPhoneNumber(const AccountSecurityInfo& info);
  static void GetEmailCode(const AccountSecurityInfo& info);
  static void BindEmail(const AccountSecurityInfo& info);

  // --- account data (token) ---
  static void PasswordCheck(const std::string& password, Success success, Fail fail);
  static void DeleteAccount(Success success, std::function<void()> fail);
  // Asks for the account export (on the China server to the rider's e-mail address).
  static void ExportAccountInfo(std::function<void()> fail, Success success);
  // Reads the rider's e-mail address into the user record; 421 (none) empties it.
  static void CheckAccountHaveEmail(Success callback);

  // --- profile (token) ---
  // Reads the profile; expired equipment is named in a dialog and taken off. `fail` (when
  // given) runs after a failed transfer, a refusal or an unreadable profile.
  static void GetUserInfo(Success success, Fail fail = {});
  // Sends the new rider's profile (JSON text) and takes the completed record.
  static void CompleteUserInfo(std::string body, Success success);
  static void CheckNickname(const std::string& nickname, Success success, Fail fail);
  // Sends changed attributes (JSON text); the reply's values are merged key by key, a missing
  // or unreadable key keeping the rider's current value.
  static void SendAttrInfo(std::string body, Success success, Fail fail);
  // Reads how many height changes this year still allows into the root's heightCount.
  static engine::Task<void> RequestCheckHeightCount();
  // Real-name verification with the shown and the encrypted name and identity number.
  static engine::Task<void> GetRealNameInfo(std::string formatName, std::string formatID, std::string encryptName,
                                            std::string encryptID, std::string birth);
  // The attribute change of a profile-update reply, each missing or unreadable key taken from
  // `current`.
  static sync_messages::UserAttrChange MergeAttrReply(const nlohmann::json& data,
                                                      const sync_messages::UserInfo& current);
  // Signs out after the real-name check was refused: caches, remembered login and consents
  // cleared, the real-time link closed, back to the first scene.
  static void SignOut();
  // Forgets the remembered account: login mark, token ("Token"), the remembered name and
  // password, nickname, id and avatar. The consents are not touched.
  static void ForgetAccountKeys();

  // Neighbours outside this library; unset hooks are skipped.
  struct Hooks {
    // Applies a profile change to the running ride; false when no ride runs.
    std::function<bool(const sync_messages::UserAttrChange&)> applyAttrToRide;
    // Shows (true) or hides the real-name verification page.
    std::function<void(bool)> showRealNamePage;
    // Closes the account-security dialog.
    std::function<void()> closeAccountSecurityDialog;
    // Forgets the cached activities of the signed-out rider.
    std::function<void()> clearActivities;
    // Turns the guest of this run into the account just signed in (true: after a registration).
    std::function<void(bool registered)> afterGuestToAccount;
  };
  static inline Hooks hooks;
};

}  // namespace quorin
