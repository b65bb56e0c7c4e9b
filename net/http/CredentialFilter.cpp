/*
 * Masks credentials in JSON values, bodies, plain text and addresses. Two key tests decide which
 * members or query parameters are hidden, and both work on a normalised name, so JSON and URLs
 * follow the same key rules. Token masking is a separate text search, which also catches the token
 * under harmless keys and outside JSON.
 */
#include "net/http/CredentialFilter.h"

#include "foundation/WebAddress.h"

namespace quorin {

namespace {

std::string Normalise(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  for (char c : key) {
    if (c == '_' || c == '-') continue;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

// Masks the secret members; returns true when it masked any.
template <typename Json>
bool Scrub(Json& value) {
  bool changed = false;
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      const std::string& key = it.key();
      // A secret key hides its whole value, even an object or array; null stays null.
      if (CredentialFilter::IsSecretKey(key) && !it.value().is_null()) {
        it.value() = std::string(CredentialFilter::kMask);
        changed = true;
      } else if (CredentialFilter::IsProofCodeKey(key) && it.value().is_string()) {
        it.value() = std::string(CredentialFilter::kMask);
        changed = true;
      } else {
        // Scrub stands first in the || because short-circuiting after one hit would leave later
        // siblings unmasked.
        changed = Scrub(it.value()) || changed;
      }
    }
  } else if (value.is_array()) {
    for (auto& item : value) changed = Scrub(item) || changed;
  }
  return changed;
}

}  // namespace

bool CredentialFilter::IsSecretKey(std::string_view key) {
  std::string k = Normalise(key);
  for (std::string_view part : {"password", "passwd", "pwd", "token", "secret", "captcha", "credential",
                                "authorization"})
    if (k.find(part) != std::string::npos) return true;
  // These names must match whole: a substring test would also hit "design" or "passenger".
  return k == "sign" || k == "signature" || k == "pass";
}

bool CredentialFilter::IsProofCodeKey(std::string_view key) {
  std::string k = Normalise(key);
  // The size check keeps size() - 4 from wrapping. "sms_code" becomes "smscode", compared from
  // index 3.
  return k.size() >= 4 && k.compare(k.size() - 4, 4, "code") == 0;
}

void CredentialFilter::ScrubJson(nlohmann::json& value) { Scrub(value); }
void CredentialFilter::ScrubJson(nlohmann::ordered_json& value) { Scrub(value); }

std::string CredentialFilter::MaskToken(std::string_view text, std::string_view token) {
  std::string out(text);
  // An empty token matches at every position, so the loop below would insert masks without end.
  if (token.empty()) return out;
  // The search resumes behind the mask, so a token such as "*" is not found again inside it.
  for (size_t at = out.find(token); at != std::string::npos; at = out.find(token, at + kMask.size()))
    out.replace(at, token.size(), kMask);
  return out;
}

std::string CredentialFilter::SafeUrl(std::string_view url, std::string_view token) {
  std::string out = MaskToken(url, token);
  auto safe = WebAddress::EditQuery(out, [](std::string_view key, std::string_view) {
    const bool secret = Normalise(key) == "email" || IsSecretKey(key) || IsProofCodeKey(key);
    return secret ? WebAddress::QueryEdit::Mask : WebAddress::QueryEdit::Keep;
  });
  if (safe) return *safe;
  // An address libcurl cannot read keeps nothing of its query.
  const size_t query = out.find('?');
  return query == std::string::npos ? out : out.substr(0, query + 1) + std::string(kMask);
}

std::string CredentialFilter::ScrubBody(std::string_view body, std::string_view token) {
  // With exceptions off, text that is not JSON comes back as discarded; ordered_json keeps the
  // members in their order.
  nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(body.begin(), body.end(), nullptr, false);
  if (parsed.is_discarded() || !(parsed.is_object() || parsed.is_array())) return MaskToken(body, token);
  // A body without secrets is kept byte for byte.
  if (!Scrub(parsed)) return MaskToken(body, token);
  return MaskToken(parsed.dump(), token);
}

}  // namespace quorin
