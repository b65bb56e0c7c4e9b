#include <gtest/gtest.h>

#include "account/login/AccountUtil.h"
#include "account/login/LoginData.h"
#include "engine/storage/KeyValueStore.h"
#include "foundation/StringExtension.h"
#include "foundation/UtilTables.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

class CredentialsTest : public quorin::testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    LoginData::Reset();
  }
  void TearDown() override {
    LoginData::Reset();
    DataDirTest::TearDown();
  }
  engine::KeyValueStore& store() { return engine::KeyValueStore::Get(); }
};

TEST_F(CredentialsTest, UserNameRoundTripsEncryptedAndEmptyTextIsOnePaddingBlock) {
  Util::SaveUsernameSettings("rider@example.test");
  std::string stored = store().GetString("NEWusername");
  EXPECT_EQ(stored.find("rider"), std::string::npos);
  EXPECT_EQ(Util::GetUsernameFromSettings(), "rider@example.test");
  Util::SaveUsernameSettings("");
  EXPECT_EQ(store().GetString("NEWusername").size(), 24u);
  EXPECT_EQ(Util::GetUsernameFromSettings(), "");
}

TEST_F(CredentialsTest, EarlierKeysAreMovedOrDeletedAndThePasswordIsNeverStored) {
  store().SetString("QRNusername", "13800138000");
  store().SetString("QRNpassword", "plainpass1");
  auto& st = LoginData::status();
  EXPECT_EQ(st.username(), "13800138000");
  EXPECT_EQ(st.md5pass(), StringExtension::ConvertToMD5("plainpass1"));
  EXPECT_FALSE(store().HasKey("QRNusername"));
  EXPECT_FALSE(store().HasKey("QRNpassword"));
  EXPECT_FALSE(store().HasKey("NEWpassword"));
  EXPECT_EQ(Util::GetUsernameFromSettings(), "13800138000");
  LoginData::UpdateUserNameAndPassword("a@b.test", "newpass12!");
  for (auto& key : store().Keys()) {
    EXPECT_EQ(store().GetString(key).find("newpass12!"), std::string::npos) << key;
    EXPECT_NE(store().GetString(key), StringExtension::ConvertToMD5("newpass12!")) << key;
  }
}

TEST_F(CredentialsTest, AValueThatDoesNotDecryptCountsAsAbsent) {
  for (std::string bad : {"not base64!", "QUJD", "AAAAAAAAAAAAAAAAAAAAAA=="}) {
    store().SetString("NEWusername", bad);
    store().SetString("QRNusername", "fallback");
    EXPECT_EQ(Util::GetUsernameFromSettings(), "fallback") << bad;
    store().DeleteKey("QRNusername");
    EXPECT_EQ(Util::GetUsernameFromSettings(), "") << bad;
  }
  store().SetString("NEWpassword", "garbage==");
  EXPECT_EQ(Util::TakeStoredPassword(), "");
  EXPECT_FALSE(store().HasKey("NEWpassword"));
}

TEST(AccountInputTest, ChecksFollowTheRules) {
  struct Case {
    bool (*check)(const std::string&);
    std::string text;
    bool ok;
  };
  auto reg = [](const std::string& t) { return Util::RegistAndResetPasswordAvailable(t); };
  auto pw = [](const std::string& t) { return Util::IsPasswordAvailable(t); };
  auto mail = [](const std::string& t) { return Util::IsEmailAvailalbe(t); };
  std::vector<Case> cases = {
      {pw, "abcdef", true},           {pw, "abcde", false},          {pw, std::string(17, 'a'), false},
      {pw, "abc def", false},         {pw, "abcdéf", false},         {reg, "abcd1234", false},
      {reg, "abcd123!", true},        {reg, "abcd123:", true},       {reg, "abc 123!x", false},
      {reg, "ab12!é34", false},       {reg, "ab1!xyz", false},       {mail, "  a.b@example.com  ", true},
      {mail, "a@example.c", false},   {mail, "a@example.abcdef", false}, {mail, "a+b@example.com", false},
      {mail, "a@例子.com", true},     {mail, "a@com", false},        {mail, "a@€.com", false},
      {mail, "a@b→c.com", false},     {mail, "a@b.c😀m", false},     {mail, "a@ÿé.com", true},
  };
  for (auto& c : cases) EXPECT_EQ(c.check(c.text), c.ok) << c.text;
}

TEST(AccountInputTest, NicknamesByServerAndSpecialCharacters) {
  struct Case {
    std::string text;
    bool china, ok;
  };
  for (auto& c : std::vector<Case>{
           {"骑手_12", true, true},                    // width 2+2+1+2 = 7
           {"骑手骑手骑手骑手骑", true, false},        // nine CJK characters: width 18
           {"骑手骑手骑手骑手", true, true},           // width 16
           {"ride r", true, false},                     // a blank
           {"Rider_1", false, true},
           {"骑手", false, false},                      // CJK on the Global server
           {"", false, false},
           {"", true, false},
           {"a-b", false, false},
       })
    EXPECT_EQ(Util::IsNicknameAvailable(c.text, c.china), c.ok) << c.text << " china " << c.china;
  for (auto& [text, special] : std::vector<std::pair<std::string, bool>>{
           {"", false}, {"Team骑手42", false}, {"Team 42", true}, {"team_a", true}, {"é", true}, {"〇", true}})
    EXPECT_EQ(Util::IsInputHaveSpecialChar(text), special) << text;
}

TEST(AccountInputTest, PhoneNeedsTheSelectedCodesLengthAndAnEmptyListHasNoSelection) {
  Util::phoneInfos = {{11, "China", "+86"}, {10, "US", "+1"}};
  Util::selectPhoneInfo = Util::phoneInfos[0];
  EXPECT_TRUE(Util::IsTelephone("13800138000", false));
  EXPECT_FALSE(Util::IsTelephone("1380013800", false));
  EXPECT_FALSE(Util::IsTelephone("+8613800138000", true));
  EXPECT_TRUE(Util::IsTelephone("12", true));
  // Digits of other scripts are digits; the length counts characters.
  EXPECT_TRUE(Util::IsTelephone("١٣٨٠٠١٣٨٠٠٠", false));  // eleven Arabic-Indic digits
  EXPECT_TRUE(Util::IsTelephone("１３８", true));          // full-width
  EXPECT_FALSE(Util::IsTelephone("13８a", true));
  EXPECT_FALSE(Util::IsTelephone("¹²", true));            // superscripts are not decimal digits
  Util::selectPhoneInfo.reset();
  EXPECT_FALSE(Util::IsTelephone("13800138000", false));
  Util::phoneInfos.clear();
}

}  // namespace
}  // namespace quorin

namespace quorin {
namespace {

TEST_F(CredentialsTest, NodeListSelectsRecommendedThenLastUsedThenFirstAndPingResultsApply) {
  struct Case {
    std::string recommend, last, picked;
  };
  for (const Case& c : {Case{"b", "c", "b"}, Case{"x", "c", "c"}, Case{"", "x", "a"}}) {
    SCOPED_TRACE(c.recommend + "/" + c.last);
    LoginData::Reset();
    engine::KeyValueStore::Get().SetString("lastLogServerName", c.last);
    nlohmann::json data = {{"nodes", {{{"name", "a"}, {"nid", 1}}, {{"name", "b"}, {"nid", 2}}, {{"name", "c"}, {"nid", 3}}}},
                           {"threshold", {80, 150}}};
    if (!c.recommend.empty()) data["recommend_node"] = c.recommend;
    LoginData::UpdateServerListRequest(data);
    ASSERT_TRUE(LoginData::SelectedServer());
    EXPECT_EQ(LoginData::SelectedServer()->name, c.picked);
  }
  EXPECT_EQ(Util::delayList, (std::vector<uint32_t>{80, 150}));
  LoginData::UpdateServerDelayStatus("b", 99999);
  LoginData::UpdateServerDelayStatus("c", 42);
  auto& l = LoginData::status().serverList;
  EXPECT_FALSE(l[1].enable);
  EXPECT_EQ(l[1].delay, 0);
  EXPECT_EQ(l[2].delay, 42);
  // An unreadable list empties it and keeps the earlier choice.
  LoginData::UpdateServerListRequest(nlohmann::json::parse(R"({"threshold":[1]})"));
  EXPECT_TRUE(l.empty());
  EXPECT_EQ(LoginData::SelectedServer()->name, "a");
}

}  // namespace
}  // namespace quorin
