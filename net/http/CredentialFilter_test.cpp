/*
 * Checks the filter through tables of input and expected output, covering bodies, plain text and
 * addresses. The body table passes an empty token, so its results come from the key rules alone;
 * the token test then uses a harmless key and plain text, so its results come from the text search
 * alone. The address table passes a token and exercises both.
 */
#include "net/http/CredentialFilter.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

TEST(CredentialFilterTest, MasksSecretsInBodies) {
  // The cases cover secrets at the top level, inside nested objects and in objects within arrays,
  // with keys in snake case, camel case and mixed case. The last two are not JSON and must come
  // back unchanged.
  struct Case {
    std::string_view body, out;
  } cases[] = {
      {R"({"account":"rider@x.y","password":"5f4dcc3b5aa765d61d8327deb882cf99"})",
       R"({"account":"rider@x.y","password":"***"})"},
      {R"({"mobile":"138","code":"123456","new_passwd":"x"})", R"({"mobile":"138","code":"***","new_passwd":"***"})"},
      {R"({"identity_token":"t","authorization_code":"c","sms_code":"1","verifyCode":"2"})",
       R"({"identity_token":"***","authorization_code":"***","sms_code":"***","verifyCode":"***"})"},
      {R"({"user":{"Pwd":"a","list":[{"accessToken":"b"}]},"sign":"abc"})",
       R"({"user":{"Pwd":"***","list":[{"accessToken":"***"}]},"sign":"***"})"},
      // Result codes are numbers and stay; ordinary members stay; member order is kept.
      {R"({"z":1,"code":200,"a":"b"})", R"({"z":1,"code":200,"a":"b"})"},
      {"-", "-"},
      {"Last Transmission Fail", "Last Transmission Fail"},
  };
  for (const auto& c : cases) EXPECT_EQ(CredentialFilter::ScrubBody(c.body, ""), c.out) << c.body;
}

TEST(CredentialFilterTest, MasksTheTokenAnywhere) {
  // "note" is no secret key, so the body is not re-serialised; both occurrences are replaced in
  // the original text.
  EXPECT_EQ(CredentialFilter::ScrubBody(R"({"note":"tok-123 again tok-123"})", "tok-123"),
            R"({"note":"*** again ***"})");
  EXPECT_EQ(CredentialFilter::ScrubBody("raw tok-123", "tok-123"), "raw ***");
  EXPECT_EQ(CredentialFilter::MaskToken("https://h/x?t=tok-123", "tok-123"), "https://h/x?t=***");
  // An empty token must leave the text alone and return at all.
  EXPECT_EQ(CredentialFilter::MaskToken("abc", ""), "abc");
}

TEST(CredentialFilterTest, SafeUrlMasksTheAddressOfAnExport) {
  struct Case {
    const char* url;
    const char* safe;
  };
  // "myemail" stays because "email" must match the whole key, an empty "email" value is masked
  // too, and "email=" in a path without "?" is no parameter. In the second case "t" is a harmless
  // key, so only the token search masks its value.
  for (const Case& c : {Case{"https://h/export?email=a%40b.test", "https://h/export?email=***"},
                        Case{"https://h/x?t=tok-1&email=a@b.test&n=2", "https://h/x?t=***&email=***&n=2"},
                        Case{"https://h/x?myemail=k&email=", "https://h/x?myemail=k&email=***"},
                        Case{"https://h/email=a@b.test", "https://h/email=a@b.test"},
                        // A masked address comes back as libcurl writes it (escapes in lower case).
                        Case{"https://h/check?tac=%2B86&mobile=1&wechatCode=w1&code=123456",
                             "https://h/check?tac=%2b86&mobile=1&wechatCode=***&code=***"},
                        Case{"https://h/check?identityToken=x.y.z&page=2", "https://h/check?identityToken=***&page=2"},
                        // Keys are compared decoded, whatever their case.
                        Case{"https://h/export?%65mail=a%40b.test&p%61ssword=x", "https://h/export?%65mail=***&p%61ssword=***"},
                        Case{"https://h/export?EMail=a%40b.test#f", "https://h/export?EMail=***#f"},
                        // An address libcurl cannot read keeps nothing of its query.
                        Case{"https://[h/export?n=1&email=a", "https://[h/export?***"}}) {
    EXPECT_EQ(CredentialFilter::SafeUrl(c.url, "tok-1"), c.safe) << c.url;
  }
}

}  // namespace
}  // namespace quorin
