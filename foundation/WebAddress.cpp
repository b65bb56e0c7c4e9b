#include "foundation/WebAddress.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace quorin {
namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// The flags libcurl's own requests read an address with.
constexpr unsigned kReadFlags = CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME;

UrlHandle Read(std::string_view url) {
  UrlHandle u(curl_url());
  if (!u) return nullptr;
  if (curl_url_set(u.get(), CURLUPART_URL, std::string(url).c_str(), kReadFlags) != CURLUE_OK) return nullptr;
  return u;
}

// One part of the address; nothing when it has none.
std::optional<std::string> Part(CURLU* u, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(u, part, &text, flags) != CURLUE_OK || !text) return std::nullopt;
  std::string out(text);
  curl_free(text);
  return out;
}

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::optional<WebOrigin> WebAddress::OriginOf(std::string_view url) {
  UrlHandle u = Read(url);
  if (!u) return std::nullopt;
  auto scheme = Part(u.get(), CURLUPART_SCHEME);
  auto host = Part(u.get(), CURLUPART_HOST, CURLU_URLDECODE);
  auto port = Part(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || host->empty() || !port) return std::nullopt;
  WebOrigin o;
  o.scheme = Lower(*scheme);
  o.host = Lower(*host);
  o.port = 0;
  for (char c : *port) {
    if (c < '0' || c > '9' || o.port > 65535) return std::nullopt;
    o.port = o.port * 10 + (c - '0');
  }
  return o;
}

bool WebAddress::HasUser(std::string_view url) {
  UrlHandle u = Read(url);
  return u && (Part(u.get(), CURLUPART_USER) || Part(u.get(), CURLUPART_PASSWORD));
}

std::string WebAddress::Decode(std::string_view text) {
  std::string plus(text);
  std::replace(plus.begin(), plus.end(), '+', ' ');
  int length = 0;
  char* decoded = curl_easy_unescape(nullptr, plus.data(), static_cast<int>(plus.size()), &length);
  if (!decoded) return plus;
  std::string out(decoded, static_cast<size_t>(length));
  curl_free(decoded);
  return out;
}

std::optional<std::string> WebAddress::EditQuery(std::string_view url, const QueryEditor& edit, bool* changed) {
  if (changed) *changed = false;
  UrlHandle u = Read(url);
  if (!u) return std::nullopt;
  auto query = Part(u.get(), CURLUPART_QUERY);
  if (!query) return std::string(url);
  std::string kept;
  bool edited = false;
  for (size_t at = 0; at <= query->size();) {
    size_t end = query->find('&', at);
    if (end == std::string::npos) end = query->size();
    const std::string_view param = std::string_view(*query).substr(at, end - at);
    at = end + 1;
    if (param.empty()) continue;
    const size_t eq = param.find('=');
    const std::string key = Decode(param.substr(0, eq));
    const std::string value = eq == std::string_view::npos ? "" : Decode(param.substr(eq + 1));
    const QueryEdit what = edit ? edit(key, value) : QueryEdit::Keep;
    if (what == QueryEdit::Drop) {
      edited = true;
      continue;
    }
    if (!kept.empty()) kept += '&';
    if (what == QueryEdit::Mask && eq != std::string_view::npos) {
      kept += std::string(param.substr(0, eq)) + "=***";
      edited = true;
    } else {
      kept += param;
    }
  }
  if (!edited) return std::string(url);
  if (curl_url_set(u.get(), CURLUPART_QUERY, kept.empty() ? nullptr : kept.c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto out = Part(u.get(), CURLUPART_URL);
  if (out && changed) *changed = true;
  return out;
}

}  // namespace quorin
