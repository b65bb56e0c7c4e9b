/*
 * Produces the signature of a parameter set: SortString orders and joins the parameters,
 * SigningString puts the key in front, and Md5Sum hashes the result. Both ends must build the same
 * bytes, so any change to order, escaping or separators changes the signature. The key is read
 * from the settings on every call, so a changed setting counts from the next signature on.
 */
#include "net/http/RequestSigning.h"

#include <openssl/evp.h>

#include <algorithm>
#include <vector>

#include "engine/text/Utf8.h"
#include "net/http/HttpSettings.h"

namespace quorin {

namespace {

// Letters and decimal digits up to U+00FF (ASCII, and the Latin-1 letters).
bool IsLatin1LetterOrDigit(long cp) {
  if ((cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z')) return true;
  // The feminine ordinal, the micro sign and the masculine ordinal are letters that lie outside
  // the main Latin-1 letter range.
  if (cp == 0xAA || cp == 0xB5 || cp == 0xBA) return true;
  // D7 and F7 are the multiplication and division signs, which sit among the letters.
  return cp >= 0xC0 && cp <= 0xFF && cp != 0xD7 && cp != 0xF7;
}

}  // namespace

std::string RequestSigning::API_SIGN_KEY() { return HttpSettings::ApiSignKey(); }

std::string RequestSigning::Escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // Next() moves i past the character, so at keeps its start and the original bytes can be
    // copied unchanged.
    size_t at = i;
    long cp = engine::Utf8::Next(text, i);
    if (cp < 0 || cp > 0xFF) {
      out.append(text.substr(at, i - at));
    } else if (cp == ' ') {
      out += '+';
    } else if (IsLatin1LetterOrDigit(cp) || cp == '-' || cp == '.' || cp == '_' || cp == '\\') {
      out.append(text.substr(at, i - at));
    } else {
      out += '%';
      // The character number is written, not its UTF-8 bytes: superscript two is B2 and gives %B2,
      // not %C2%B2.
      out += kHex[(cp >> 4) & 15];
      out += kHex[cp & 15];
    }
  }
  return out;
}

std::string RequestSigning::SortString(const Parameters& parameters) {
  // The map orders names by UTF-8 bytes, which differs from UTF-16 order for characters beyond
  // U+FFFF, hence the second sort. The pointers refer into parameters, so values are not copied.
  std::vector<std::pair<std::u16string, const std::pair<const std::string, std::string>*>> names;
  names.reserve(parameters.size());
  for (const auto& p : parameters) names.emplace_back(engine::Utf8::ToUtf16(p.first), &p);
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out = API_SIGN_KEY();
  for (const auto& [units, p] : names) {
    out += '&';
    // Names go in unescaped; only values are escaped.
    out += p->first;
    out += '=';
    out += Escape(p->second);
  }
  return out;
}

std::string RequestSigning::SigningString(const Parameters& parameters) {
  return API_SIGN_KEY() + SortString(parameters);
}

std::string RequestSigning::Sign(const Parameters& parameters) { return Md5Sum(SigningString(parameters)); }

std::string RequestSigning::Md5Sum(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // An empty text is returned when the digest fails, so callers get no exception.
  if (EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr) != 1) return "";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

nlohmann::ordered_json RequestSigning::EmailRegisterBody(const std::string& email, const std::string& firstName,
                                                         const std::string& lastName, const std::string& password,
                                                         const std::string& timestamp) {
  // The map holds the password's MD5, so the signature covers the hash that is sent and not the
  // password itself. "sign" is absent from the map, as it cannot cover itself.
  Parameters p = {{"email", email},
                  {"first_name", firstName},
                  {"last_name", lastName},
                  {"password", Md5Sum(password)},
                  {"timestamp", timestamp}};
  nlohmann::ordered_json body;
  // The body carries the values unescaped; escaping applies to the signing string only.
  body["email"] = email;
  body["first_name"] = firstName;
  body["last_name"] = lastName;
  body["password"] = p["password"];
  body["timestamp"] = timestamp;
  body["sign"] = Sign(p);
  return body;
}

}  // namespace quorin
