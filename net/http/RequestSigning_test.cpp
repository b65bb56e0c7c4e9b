#include "net/http/RequestSigning.h"

#include <gtest/gtest.h>

#include "engine/AppConfig.h"

namespace quorin {
namespace {

class RequestSigningTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::AppConfig::ResetOverrides(); }
  void TearDown() override { engine::AppConfig::ResetOverrides(); }
};

TEST_F(RequestSigningTest, EscapeTable) {
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"a b!c/d:e@f-g.h_i\\j~k+l张三", "a+b%21c%2Fd%3Ae%40f-g.h_i\\j%7Ek%2Bl张三"},
      // Latin-1 letters stay; the multiplication sign, superscript two and a tab are escaped.
      {"é×²\t", "é%D7%B2%09"},
      {"2026-12-26 01:00:00", "2026-12-26+01%3A00%3A00"},
      {"", ""},
      // Bytes that are not UTF-8 are signed as they came, the space after them still escaped.
      {"a\xFF\xE9\xAA b", "a\xFF\xE9\xAA+b"},
  };
  for (const auto& c : cases) EXPECT_EQ(RequestSigning::Escape(c.in), c.out) << c.in;
}

TEST_F(RequestSigningTest, EmptyParametersSignTheKeyTwice) {
  EXPECT_EQ(RequestSigning::SortString({}), "tusbol@8462");
  EXPECT_EQ(RequestSigning::SigningString({}), "tusbol@8462tusbol@8462");
  EXPECT_EQ(RequestSigning::Sign({}), "df220af29c241554eff0f0c8676ea025");
}

TEST_F(RequestSigningTest, NamesSortByUtf16CodeUnits) {
  // Upper-case Z before lower-case a; an astral character (surrogate D83D) before U+FF21, which
  // byte order of UTF-8 would put the other way round.
  RequestSigning::Parameters p = {{"alpha", "2"}, {"Zeta", "1"}, {"\xEF\xBC\xA1", "x"}, {"\xF0\x9F\x98\x80", "y"}};
  EXPECT_EQ(RequestSigning::SortString(p), "tusbol@8462&Zeta=1&alpha=2&\xF0\x9F\x98\x80=y&\xEF\xBC\xA1=x");
  EXPECT_EQ(RequestSigning::Sign(p), "f1840f5ae3d5ac12df8ae4e76c653c2d");
}

TEST_F(RequestSigningTest, EmailRegisterBodyWorkedExample) {
  auto body = RequestSigning::EmailRegisterBody("rider@quorin.app", "Li Ming", "O'Neil/\xC3\x9C", "secret1",
                                                "2026-12-26 01:00:00");
  EXPECT_EQ(body.dump(),
            R"({"email":"rider@quorin.app","first_name":"Li Ming","last_name":"O'Neil/Ü",)"
            R"("password":"e52d98c459819a11775936d8dfbb7929","timestamp":"2026-12-26 01:00:00",)"
            R"("sign":"fac825e516ad12063237e9c3da55d4f9"})");
}

TEST_F(RequestSigningTest, KeyIsASetting) {
  engine::AppConfig::Set("api_sign_key", "other@0000");
  EXPECT_EQ(RequestSigning::SigningString({{"a", "b"}}), "other@0000other@0000&a=b");
  EXPECT_EQ(RequestSigning::Md5Sum(""), "d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
}  // namespace quorin
