#include "foundation/WebAddress.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "foundation/UtilHooks.h"
#include "foundation/UtilFiles.h"

namespace quorin {
namespace {

// Where libcurl itself connects for `url`: the names the table uses resolve to 127.0.0.2 at the
// port we expect, and the socket libcurl opens is refused after its address is read. A name or
// port other than ours reaches no entry and so no socket: the test then sees no connection.
struct Connection {
  std::string ip;
  int port = 0;
};

curl_socket_t Refuse(void* user, curlsocktype, curl_sockaddr* address) {
  auto* seen = static_cast<Connection*>(user);
  char text[INET6_ADDRSTRLEN] = {};
  if (address->family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&address->addr);
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    seen->port = ntohs(in->sin_port);
  } else if (address->family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address->addr);
    inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    seen->port = ntohs(in6->sin6_port);
  }
  seen->ip = text;
  return CURL_SOCKET_BAD;
}

Connection CurlConnects(const std::string& url, const std::optional<WebOrigin>& expected) {
  Connection seen;
  CURL* e = curl_easy_init();
  curl_slist* resolve = nullptr;
  if (expected && expected->host.front() != '[')
    resolve = curl_slist_append(resolve, (expected->host + ":" + std::to_string(expected->port) + ":127.0.0.2").c_str());
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_RESOLVE, resolve);
  curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, Refuse);
  curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, &seen);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 3L);
  curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
  curl_easy_perform(e);
  curl_easy_cleanup(e);
  curl_slist_free_all(resolve);
  return seen;
}

// Every address of the table is read as libcurl reads it, and the download token goes only
// where libcurl would connect to the API's own scheme, host and port.
TEST(WebAddressTest, TheTokensHostIsWhereLibcurlConnects) {
  Util::SetRequestIdentity({{}, {}, [] { return std::string("https://api.example.test"); }});
  struct Case {
    const char* url;
    const char* host;  // nullptr: libcurl refuses the address
    int port;
    bool api;
  } cases[] = {
      {"https://api.example.test/files/a.fit", "api.example.test", 443, true},
      {"HTTPS://API.Example.TEST:443/x", "api.example.test", 443, true},
      {"https://api.example.test:8443/x", "api.example.test", 8443, false},
      {"http://api.example.test/x", "api.example.test", 80, false},
      {"https://api.example.test@evil.example.test/x", "evil.example.test", 443, false},
      {"https://evil.example.test@api.example.test/x", "api.example.test", 443, true},
      {"https://api.example.test:443@evil.example.test/x", "evil.example.test", 443, false},
      {"https://u:p%40api.example.test@evil.example.test/", "evil.example.test", 443, false},
      {"https://api.example.test#@evil.example.test/", "api.example.test", 443, true},
      {"https://api.example.test?@evil.example.test/", "api.example.test", 443, true},
      {"https://evil.example.test\\@api.example.test/", "api.example.test", 443, true},  // libcurl: a user name
      {"https://%61pi.example.test/x", "api.example.test", 443, true},
      {"https://api.example.test%2eevil.example.test/x", "api.example.test.evil.example.test", 443, false},
      {"https://[::1]/x", "[::1]", 443, false},
      {"https://[::1]:8080/x", "[::1]", 8080, false},
      {"https://[::1/x", nullptr, 0, false},
      {"api.example.test/x", "api.example.test", 80, false},
      {"https://api.example.test:99999/x", nullptr, 0, false},
      {"ftp://api.example.test/x", "api.example.test", 21, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto origin = WebAddress::OriginOf(c.url);
    ASSERT_EQ(origin.has_value(), c.host != nullptr);
    EXPECT_EQ(Util::IsApiHost(c.url), c.api);
    if (!origin) continue;
    EXPECT_EQ(origin->host, c.host);
    EXPECT_EQ(origin->port, c.port);
    if (origin->scheme != "http" && origin->scheme != "https") continue;  // libcurl's requests refuse it
    const Connection seen = CurlConnects(c.url, origin);
    EXPECT_EQ(seen.ip, origin->host.front() == '[' ? origin->host.substr(1, origin->host.size() - 2) : "127.0.0.2");
    EXPECT_EQ(seen.port, origin->port);
  }
  Util::SetRequestIdentity({});
}

TEST(WebAddressTest, QueryParametersAreEditedByTheirDecodedKeys) {
  auto maskEmail = [](std::string_view key, std::string_view) {
    return key == "email" ? WebAddress::QueryEdit::Mask : WebAddress::QueryEdit::Keep;
  };
  struct Case {
    const char* url;
    const char* want;
  } cases[] = {
      {"https://h.test/a?email=r%40x.test&n=1", "https://h.test/a?email=***&n=1"},
      {"https://h.test/a?%65mail=r%40x.test", "https://h.test/a?%65mail=***"},
      {"https://h.test/a?n=1&e%6Dail=x#top", "https://h.test/a?n=1&e%6dail=***#top"},
      {"https://h.test/a?emails=x&mail=y", "https://h.test/a?emails=x&mail=y"},
      {"https://h.test/a", "https://h.test/a"},
  };
  for (const auto& c : cases) {
    bool changed = true;
    EXPECT_EQ(WebAddress::EditQuery(c.url, maskEmail, &changed).value_or("?"), c.want) << c.url;
    EXPECT_EQ(changed, std::string_view(c.url) != c.want) << c.url;
  }
  auto dropToken = [](std::string_view key, std::string_view value) {
    return key == "tk" || value == "s e" ? WebAddress::QueryEdit::Drop : WebAddress::QueryEdit::Keep;
  };
  EXPECT_EQ(WebAddress::EditQuery("https://h.test/?a=1&t%6B=abc&b=s+e&c=3", dropToken).value_or("?"),
            "https://h.test/?a=1&c=3");
  EXPECT_EQ(WebAddress::EditQuery("https://h.test/p?tk=abc", dropToken).value_or("?"), "https://h.test/p");
  EXPECT_FALSE(WebAddress::EditQuery("https://[::1/x?email=a", maskEmail));
  EXPECT_EQ(WebAddress::Decode("a%20b+c%zz"), "a b c%zz");
}

}  // namespace
}  // namespace quorin
