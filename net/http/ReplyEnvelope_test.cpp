/*
 * Checks how reply texts are sorted into readable, code and success, one table row per kind of
 * reply, and that the payload and other members survive parsing.
 */
#include "net/http/ReplyEnvelope.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

TEST(ReplyEnvelopeTest, RoutingTable) {
  // Unreadable rows expect -1, the default that Parse leaves in code.
  struct Case {
    std::string_view text;
    bool readable;
    int64_t code;
    bool succeeded;
  } cases[] = {
      {R"({"code":200,"data":{"a":1}})", true, 200, true},
      {R"({"code":200,"data":null})", true, 200, true},
      {R"({"code":200})", true, 200, false},  // no data: a server-code failure with 200
      {R"({"code":599,"data":{}})", true, 599, false},
      {R"({"code":-3,"msg":"x"})", true, -3, false},
      {R"({"code":"200","data":1})", false, -1, false},
      {R"({"code":200.5,"data":1})", false, -1, false},
      {R"({"code":18446744073709551615,"data":1})", false, -1, false},
      {R"({"data":1})", false, -1, false},
      {R"([200])", false, -1, false},
      {"<html>502 Bad Gateway</html>", false, -1, false},
      {"", false, -1, false},
      {"{\"code\":200,\"data\":\"\xC3\"}", false, -1, false},  // not UTF-8
  };
  for (const auto& c : cases) {
    auto env = ReplyEnvelope::Parse(c.text);
    EXPECT_EQ(env.readable, c.readable) << c.text;
    EXPECT_EQ(env.code, c.code) << c.text;
    EXPECT_EQ(env.Succeeded(), c.succeeded) << c.text;
    // error must be empty exactly when the reply is readable, so the readable column serves for
    // both checks.
    EXPECT_EQ(env.error.empty(), c.readable) << c.text;
  }
  // A member named "error" in the reply stays in env.reply, apart from the parser's own error
  // field.
  auto env = ReplyEnvelope::Parse(R"({"code":200,"data":[1,2],"error":"x"})");
  EXPECT_EQ(env.data, nlohmann::json::parse("[1,2]"));
  EXPECT_EQ(env.reply["error"], "x");
}

}  // namespace
}  // namespace quorin
