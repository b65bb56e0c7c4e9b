// Web addresses read as libcurl reads them: where a request for an address connects (scheme,
// host, port) and its query edited parameter by parameter, keys and values compared decoded.
//
//   auto where = WebAddress::OriginOf("https://user@API.example.test/x");  // https, api.example.test, 443
//   std::string safe = WebAddress::EditQuery(url, [](std::string_view key, std::string_view) {
//     return key == "email" ? WebAddress::QueryEdit::Mask : WebAddress::QueryEdit::Keep;
//   }).value_or("");
//
// Any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorin {

// Where a request connects: the scheme and host lower-cased (an IPv6 host in brackets) and the
// port, the scheme's own when the address names none.
struct WebOrigin {
  std::string scheme, host;
  int port = 0;
  bool operator==(const WebOrigin&) const = default;
};

class WebAddress {
 public:
  enum class QueryEdit { Keep, Mask, Drop };
  using QueryEditor = std::function<QueryEdit(std::string_view key, std::string_view value)>;

  // Where libcurl connects for `url` (an address without a scheme is taken as http, as libcurl
  // does); nothing when libcurl cannot read it.
  static std::optional<WebOrigin> OriginOf(std::string_view url);
  // True when libcurl reads a user name or password in the address ("https://user@host/").
  static bool HasUser(std::string_view url);
  // The address with each query parameter kept, its value replaced by "***" or dropped, as
  // `edit` says for its percent-decoded key and value ("+" read as a blank). The address comes
  // back as libcurl writes it when a parameter changed and as it was otherwise; `changed` (when
  // given) tells which. Nothing when libcurl cannot read the address.
  static std::optional<std::string> EditQuery(std::string_view url, const QueryEditor& edit, bool* changed = nullptr);
  // The percent-decoded text ("+" read as a blank).
  static std::string Decode(std::string_view text);
};

}  // namespace quorin
