/*
 * Checks account input and keeps the remembered user name, password and token. The checks decode
 * the UTF-8 text into code points first, so their lengths and ranges count characters and not
 * bytes. The save functions write to the keyring and remove what older keys still hold in the
 * key-value store. The getters look at those older keys first, move a usable value through the
 * matching save function, and then fall back to the keyring. The cipher and Base64 helpers serve
 * both the reading of older encrypted values and the public credential functions.
 */
#include "account/login/AccountUtil.h"

#include <openssl/evp.h>
#include <unicode/uchar.h>

#include <memory>

#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/SecretStore.h"
#include "engine/text/Utf8.h"
#include "foundation/UtilTables.h"
#include "shell/GameController.h"

namespace quorin::Util {

namespace {

std::u32string CodePoints(const std::string& s) { return engine::Utf8::Decode(s); }

bool IsSpace(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }
bool IsAsciiAlnum(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
// A decimal digit of any script.
bool IsDecimalDigit(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER; }

// A word character: letters, non-spacing marks and decimal digits of any script, and connector
// punctuation such as "_".
bool IsWord(char32_t c) {
  constexpr uint32_t kWord = U_GC_L_MASK | U_GC_MN_MASK | U_GC_ND_MASK | U_GC_PC_MASK;
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & kWord) != 0;
}

// Gives at least one part, so callers may use the first and last part unchecked. A separator at an
// end or next to another one yields an empty part: "a..b" becomes "a", "" and "b", which is how
// the e-mail check finds misplaced dots.
std::vector<std::u32string> Split(const std::u32string& s, char32_t sep) {
  std::vector<std::u32string> parts(1);
  for (char32_t c : s) {
    if (c == sep)
      parts.emplace_back();
    else
      parts.back().push_back(c);
  }
  return parts;
}

std::string Base64(const std::string& bytes) {
  // Four characters for each started group of three bytes: 16 bytes give 4 * (18 / 3) = 24.
  // EVP_EncodeBlock also writes a NUL, which lands on the string's own terminator and is not part
  // of the count it returns.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return out;
}

std::optional<std::string> FromBase64(const std::string& text) {
  // Passing this check means at least four characters, which the look at the last two below relies
  // on.
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts three bytes for every four characters and turns padding into zero
  // bytes, so these are cut off here: "QUI=" reports 3 bytes, of which 2 are kept.
  size_t pad = text.back() == '=' ? (text[text.size() - 2] == '=' ? 2 : 1) : 0;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

// Runs both directions. `ok` tells a failure from an empty result, since a block holding nothing
// but padding decrypts to "" successfully.
std::string Cipher(const std::string& in, const std::string& key, bool encrypt, bool& ok) {
  ok = false;
  // EVP_CipherInit_ex gets a bare pointer and reads 16 bytes from it for AES-128, so a shorter key
  // would be read past its end.
  if (key.size() != 16) return "";
  auto iv = CredentialCipherIv();
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                                reinterpret_cast<const unsigned char*>(key.data()), iv.data(), encrypt ? 1 : 0) != 1)
    return "";
  // Encryption adds 1 to 16 bytes of padding, so one extra block is enough: 10 bytes become 16,
  // and 16 become 32.
  std::string out(in.size() + 16, '\0');
  int n = 0, tail = 0;
  if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                       reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size())) != 1)
    return "";
  // Encryption writes its padded last block here. Decryption checks the padding here, so input
  // that is not whole blocks fails at this step, and a wrong key usually does too.
  if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &tail) != 1) return "";
  out.resize(static_cast<size_t>(n + tail));
  ok = true;
  return out;
}

// The kinds of the two remembered values in the desktop keyring.
constexpr const char* kUsernameSecret = "username";
constexpr const char* kPasswordSecret = "password";
constexpr const char* kTokenSecret = "token";
constexpr const char* kNoToken = "Token";  // the store's "no token" value

// Says once a run that no keyring answers, so the password is not remembered.
void NoteNoKeyring() {
  static bool noted = false;
  if (noted) return;
  noted = true;
  engine::Log::Info("[Account] the password is not remembered: ", engine::SecretStore::LastError());
}

// The decrypted value under `encKey` (an earlier version's); nullopt when missing, empty or not
// decryptable.
std::optional<std::string> ReadEncrypted(const std::string& encKey) {
  auto& store = engine::KeyValueStore::Get();
  std::string stored = store.GetString(encKey, "");
  if (stored.empty()) return std::nullopt;
  auto bytes = FromBase64(stored);
  std::optional<std::string> plain = bytes ? AESDecrypt(*bytes, CredentialCipherKey()) : std::nullopt;
  if (!plain) {
    engine::Log::Warning("[Account] stored ", encKey, " does not decrypt; treated as absent");
    return std::nullopt;
  }
  // Zero bytes are dropped wherever they stand, so the result can be shorter than the decrypted
  // text, even empty.
  std::string value;
  for (char c : *plain)
    if (c != '\0') value.push_back(c);
  return value;
}

}  // namespace

bool IsEmailAvailalbe(const std::string& text) {
  std::u32string s = CodePoints(text);
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  s = s.substr(b, e - b);
  auto at = s.find(U'@');
  if (at == std::u32string::npos || s.find(U'@', at + 1) != std::u32string::npos) return false;
  auto local = Split(s.substr(0, at), U'.');
  if (local[0].empty()) return false;
  for (char32_t c : local[0])
    if (!(IsAsciiAlnum(c) || c == '_' || c == '-')) return false;
  for (size_t i = 1; i < local.size(); ++i) {
    if (local[i].empty()) return false;
    for (char32_t c : local[i])
      if (!IsWord(c)) return false;
  }
  auto domain = Split(s.substr(at + 1), U'.');
  if (domain.size() < 2) return false;
  for (auto& label : domain) {
    if (label.empty()) return false;
    for (char32_t c : label)
      if (!IsWord(c)) return false;
  }
  // The length of the last label counts code points: "com" passes, while "c" and "abcdef" fall
  // outside 2 to 5.
  return domain.back().size() >= 2 && domain.back().size() <= 5;
}

bool IsPasswordAvailable(const std::string& text) {
  std::u32string s = CodePoints(text);
  // The lower bound is 8 - 2 = 6, so a text accepted here can still be too short for
  // RegistAndResetPasswordAvailable.
  if (s.size() < BasicData::minPasswordLength - 2 || s.size() > BasicData::maxPasswordLength) return false;
  for (char32_t c : s)
    if (c == ' ' || c > 0x7F) return false;
  return true;
}

bool RegistAndResetPasswordAvailable(const std::string& text) {
  std::u32string s = CodePoints(text);
  if (s.size() < BasicData::minPasswordLength || s.size() > BasicData::maxPasswordLength) return false;
  // All three kinds must turn up. Whatever ASCII is neither letter, digit nor blank counts as
  // `other`, "_" included.
  bool letter = false, digit = false, other = false;
  for (char32_t c : s) {
    if (c > 0x7F || c == ' ') return false;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
      letter = true;
    else if (c >= '0' && c <= '9')
      digit = true;
    else
      other = true;
  }
  return letter && digit && other;
}

bool IsNameAvailable(const std::string& text) { return CodePoints(text).size() <= BasicData::maxNameLength; }

bool JudgeStringAvailable(const std::string& text, int min, int max) {
  int width = 0;
  // Everything above U+007F counts 2, not just CJK: "aé骑" has width 1 + 2 + 2 = 5.
  for (char32_t c : CodePoints(text)) width += c <= 0x7F ? 1 : 2;
  return width >= min && width <= max;
}

bool IsNicknameAvailable(const std::string& text, bool chinaServer) {
  auto cps = CodePoints(text);
  if (cps.empty()) return false;
  for (char32_t c : cps) {
    bool ok = IsAsciiAlnum(c) || c == '_' || (chinaServer && c >= 0x4E00 && c <= 0x9FA5);
    if (!ok) return false;
  }
  // The width limit belongs to the China rules alone; a Global nickname has no upper length here.
  return !chinaServer || JudgeStringAvailable(text, 1, 16);
}

bool IsNicknameAvailable(const std::string& text) {
  auto* gc = GameController::manager;
  return IsNicknameAvailable(text, !gc || gc->gameServerType == GameServerType::China);
}

bool IsInputHaveSpecialChar(const std::string& text) {
  for (char32_t c : CodePoints(text))
    if (!IsAsciiAlnum(c) && !(c >= 0x4E00 && c <= 0x9FA5)) return true;
  return false;
}

bool IsTelephone(const std::string& text, bool forLogin) {
  auto cps = CodePoints(text);
  // Starting from "not empty" makes an empty text fail without a separate case.
  bool digits = !cps.empty();
  for (char32_t c : cps)
    if (!IsDecimalDigit(c)) digits = false;
  if (!digits) {
    engine::Log::Warning("[Account] not a phone number: ", text);
    return false;
  }
  if (forLogin) return true;
  if (!selectPhoneInfo) return false;
  // The length comes from the list and not from the selection, so a dialling code listed with
  // several lengths accepts each of them.
  for (auto& p : phoneInfos)
    if (p.tac == selectPhoneInfo->tac && p.length == static_cast<int>(cps.size())) return true;
  return false;
}

std::string AESEncrypt(const std::string& plainText, const std::string& key) {
  // `ok` can be dropped because padding makes real cipher text at least one block long; an empty
  // result therefore means failure.
  bool ok = false;
  return Cipher(plainText, key, true, ok);
}

std::optional<std::string> AESDecrypt(const std::string& cipherText, const std::string& key) {
  bool ok = false;
  std::string out = Cipher(cipherText, key, false, ok);
  if (!ok) return std::nullopt;
  return out;
}

std::string EncryptCredential(const std::string& text) { return Base64(AESEncrypt(text, CredentialCipherKey())); }

std::optional<std::string> DecryptCredential(const std::string& base64) {
  auto bytes = FromBase64(base64);
  if (!bytes) return std::nullopt;
  return AESDecrypt(*bytes, CredentialCipherKey());
}

void SaveUsernameSettings(const std::string& name) {
  auto& store = engine::KeyValueStore::Get();
  // The old key has to go before a new name is kept, or the next GetUsernameFromSettings would
  // move the old name over it.
  if (store.HasKey("NEWusername")) store.ForgetKey("NEWusername");
  const auto kept = name.empty() ? engine::SecretStore::Clear(kUsernameSecret)
                                 : engine::SecretStore::Store(kUsernameSecret, name);
  if (kept != engine::SecretStore::Result::Ok && !name.empty()) NoteNoKeyring();
  // The name is no secret (the switch-account view shows it): it stays in the store too, so
  // that a start without the keyring still asks for the password of this account.
  if (name.empty())
    store.DeleteKey("QRNusername");
  else
    store.SetString("QRNusername", name);
}

std::string GetUsernameFromSettings() {
  auto& store = engine::KeyValueStore::Get();
  if (store.HasKey("NEWusername")) {
    // An earlier version's encrypted name: saved the new way once, and the old key goes.
    if (auto old = ReadEncrypted("NEWusername")) SaveUsernameSettings(*old);
    // SaveUsernameSettings already forgets this key, but it does not run when the value fails to
    // decrypt; without this line that value would be tried again on every read.
    store.ForgetKey("NEWusername");
  }
  std::string name;
  if (engine::SecretStore::Lookup(kUsernameSecret, name) == engine::SecretStore::Result::Ok) return name;
  return store.GetString("QRNusername", "");
}

bool SavePasswordSettings(const std::string& typed) {
  auto& store = engine::KeyValueStore::Get();
  // GetPasswordFromSettings prefers these keys to the keyring, so one left behind would replace
  // the password being saved now.
  for (const char* old : {"NEWpassword", "QRNpassword"})
    if (store.HasKey(old)) store.ForgetKey(old);
  const auto kept = typed.empty() ? engine::SecretStore::Clear(kPasswordSecret)
                                  : engine::SecretStore::Store(kPasswordSecret, typed);
  if (kept == engine::SecretStore::Result::Ok) return true;
  NoteNoKeyring();
  return false;
}

std::string GetPasswordFromSettings() {
  auto& store = engine::KeyValueStore::Get();
  if (store.HasKey("NEWpassword") || store.HasKey("QRNpassword")) {
    // An earlier version's password (encrypted, or plain before that): moved into the keyring
    // when one answers, and out of the store in any case. It serves this run either way.
    std::string old;
    if (auto v = ReadEncrypted("NEWpassword")) old = *v;
    else old = store.GetString("QRNpassword", "");
    // `old` is a copy because this call forgets both keys. An empty value must not be passed on,
    // as that would clear the password already in the keyring.
    if (!old.empty()) SavePasswordSettings(old);
    store.ForgetKey("NEWpassword");
    store.ForgetKey("QRNpassword");
    if (!old.empty()) return old;
  }
  std::string password;
  if (engine::SecretStore::Lookup(kPasswordSecret, password) == engine::SecretStore::Result::Ok) return password;
  return "";
}

bool CanRememberPassword() { return engine::SecretStore::Available(); }

bool SaveTokenSettings(const std::string& token) {
  // Written before the keyring is tried, so a token in the clear leaves the store whether or not
  // the keyring accepts it.
  engine::KeyValueStore::Get().SetString("Token", kNoToken);
  const auto kept = token.empty() ? engine::SecretStore::Clear(kTokenSecret) : engine::SecretStore::Store(kTokenSecret, token);
  // Clearing returns false even when it succeeds, unlike in SavePasswordSettings; true means that
  // a token is now kept.
  return kept == engine::SecretStore::Result::Ok && !token.empty();
}

std::string GetTokenFromSettings() {
  auto& store = engine::KeyValueStore::Get();
  if (std::string old = store.GetString("Token", kNoToken); !old.empty() && old != kNoToken) {
    SaveTokenSettings(old);
    // Returned even if the keyring refused it. The store then holds only the marker, so without a
    // keyring a second call gives "".
    return old;
  }
  std::string token;
  if (engine::SecretStore::Lookup(kTokenSecret, token) == engine::SecretStore::Result::Ok) return token;
  return "";
}

}  // namespace quorin::Util
