#include "net/http/CredentialFilter.h"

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
      if (CredentialFilter::IsSecretKey(key) && !it.value().is_null()) {
        it.value() = std::string(CredentialFilter::kMask);
        changed = true;
      } else if (CredentialFilter::IsProofCodeKey(key) && it.value().is_string()) {
        it.value() = std::string(CredentialFilter::kMask);
        changed = true;
      } else {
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
  return k == "sign" || k == "signature" || k == "pass";
}

bool CredentialFilter::IsProofCodeKey(std::string_view key) {
  std::string k = Normalise(key);
  return k.size() >= 4 && k.compare(k.size() - 4, 4, "code") == 0;
}

void CredentialFilter::ScrubJson(nlohmann::json& value) { Scrub(value); }
void CredentialFilter::ScrubJson(nlohmann::ordered_json& value) { Scrub(value); }

std::string CredentialFilter::MaskToken(std::string_view text, std::string_view token) {
  std::string out(text);
  if (token.empty()) return out;
  for (size_t at = out.find(token); at != std::string::npos; at = out.find(token, at + kMask.size()))
    out.replace(at, token.size(), kMask);
  return out;
}

std::string CredentialFilter::SafeUrl(std::string_view url, std::string_view token) {
  std::string out = MaskToken(url, token);
  size_t query = out.find('?');
  if (query == std::string::npos) return out;
  for (size_t at = query + 1; at < out.size();) {
    size_t end = out.find_first_of("&#", at);
    if (end == std::string::npos) end = out.size();
    size_t eq = out.find('=', at);
    std::string_view key = eq != std::string::npos && eq < end ? std::string_view(out).substr(at, eq - at) : "";
    if (!key.empty() && (key == "email" || IsSecretKey(key) || IsProofCodeKey(key))) {
      out.replace(eq + 1, end - eq - 1, kMask);
      end = eq + 1 + kMask.size();
    }
    if (end >= out.size() || out[end] == '#') break;
    at = end + 1;
  }
  return out;
}

std::string CredentialFilter::ScrubBody(std::string_view body, std::string_view token) {
  nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(body.begin(), body.end(), nullptr, false);
  if (parsed.is_discarded() || !(parsed.is_object() || parsed.is_array())) return MaskToken(body, token);
  // A body without secrets is kept byte for byte.
  if (!Scrub(parsed)) return MaskToken(body, token);
  return MaskToken(parsed.dump(), token);
}

}  // namespace quorin
