// The account family of the shared utilities: the checks of what a rider types on the account
// pages (they return true or false and show nothing), and the remembered user name and password,
// kept in the desktop keyring (engine::SecretStore). Without a keyring the password is not
// remembered and the user name is kept as plain text in the key-value store. The values an
// earlier version encrypted into the store (with the credential cipher, settings
// "credential_key" and "credential_iv") are read once, moved and deleted.
//
//   if (!Util::IsPasswordAvailable(pw)) toast->Show(I18N::GetText("accountorpwerror"));
//   Util::SaveUsernameSettings("rider@example.test");
//   std::string name = Util::GetUsernameFromSettings();
//
// Checks: any thread. Store functions: main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorin {

struct PhoneInfo {
  int length = 0;        // digits of a national number
  std::string country;   // name shown in lists
  std::string tac;       // dialling code, e.g. "+86"
};

// Bounds of the account inputs.
struct BasicData {
  static constexpr int minPasswordLength = 8;
  static constexpr int maxPasswordLength = 16;
  static constexpr int maxNameLength = 20;
  // Body data: height in cm, weight in kg, FTP in W, the spinning ability score, birth year.
  static constexpr int minHeight = 50, maxHeight = 230;
  static constexpr float minWeight = 30.0f, maxWeight = 200.9f;
  static constexpr int minFTP = 30, maxFTP = 800;
  static constexpr int minSpinAbility = 30, maxSpinAbility = 180;
  static constexpr int minYear = 1910;
};

namespace Util {

// The dialling codes offered by the platform configuration, and the rider's choice.
inline std::vector<PhoneInfo> phoneInfos;
inline std::optional<PhoneInfo> selectPhoneInfo;

// An e-mail address (blanks around it allowed).
bool IsEmailAvailalbe(const std::string& text);
// A sign-in password: 6..16 characters, ASCII, no blank.
bool IsPasswordAvailable(const std::string& text);
// A new password: 8..16 ASCII characters without blank, with a letter, a digit and another sign.
bool RegistAndResetPasswordAvailable(const std::string& text);
// At most 20 characters (an empty text passes).
bool IsNameAvailable(const std::string& text);
// Decimal digits (of any script) only; unless forLogin, also the length the selected dialling
// code expects.
bool IsTelephone(const std::string& text, bool forLogin);
// Width between min and max, counting 1 per character up to U+007F and 2 above.
bool JudgeStringAvailable(const std::string& text, int min, int max);
// A nickname: on the Global server letters A-Z/a-z, digits and "_" only; on the China server
// also the CJK characters U+4E00..U+9FA5, with a width of 1 to 16 (CJK counting 2). The first
// form asks the root which server is in use (China when there is no root).
bool IsNicknameAvailable(const std::string& text);
bool IsNicknameAvailable(const std::string& text, bool chinaServer);
// True when the text holds a character other than U+4E00..U+9FA5, A-Z, a-z and 0-9 (false for
// an empty text).
bool IsInputHaveSpecialChar(const std::string& text);

// AES-128-CBC with PKCS#7 padding under the credential key and IV.
std::string AESEncrypt(const std::string& plainText, const std::string& key);
// The plain bytes, or nullopt when the bytes do not decrypt under the key.
std::optional<std::string> AESDecrypt(const std::string& cipherText, const std::string& key);

// Base64 of `text` encrypted under the credential key and IV, as the account server reads
// encrypted identity fields.
std::string EncryptCredential(const std::string& text);
// The plain text of an EncryptCredential value, or nullopt when it does not decode or decrypt.
std::optional<std::string> DecryptCredential(const std::string& base64);

// Remembers the user name in the keyring and as plain "QRNusername" (a cipher whose key is
// inside the program would hide nothing; the name is no secret, and a start without the
// keyring asks for this account's password with it); "" forgets it.
void SaveUsernameSettings(const std::string& name);
// The remembered user name: the keyring's, else "QRNusername"; an earlier version's encrypted
// "NEWusername" is saved the new way once and deleted (one that does not decrypt counts as
// absent).
std::string GetUsernameFromSettings();
// Remembers the typed password in the keyring, "" forgets it; false when no keyring answers:
// the password is then remembered nowhere. An earlier version's stored password goes.
bool SavePasswordSettings(const std::string& typed);
// The remembered password, "" when none. A password an earlier version stored ("NEWpassword"
// encrypted, "QRNpassword" plain) is moved into the keyring when one answers, deleted from
// the store in any case, and returned.
std::string GetPasswordFromSettings();
// True when a keyring answers, so a typed password will be remembered.
bool CanRememberPassword();
// Remembers the server token of the last sign-in in the keyring, "" forgets it; false when no
// keyring answers: the token then lives in this run only. The store key "Token" holds "Token"
// (no token) either way, never a token in the clear.
bool SaveTokenSettings(const std::string& token);
// The remembered server token, "" when none. A token an earlier version kept in "Token" is
// moved into the keyring when one answers, taken off the store in any case, and returned.
std::string GetTokenFromSettings();

}  // namespace Util
}  // namespace quorin
