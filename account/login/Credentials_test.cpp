/*
 * Exercises the account input checks, the storage of remembered credentials and the choice of a
 * server node. The storage tests run in two settings: one fixture has no keyring, and the one
 * derived from it starts a private bus with a keyring daemon on it. Resetting LoginData stands for
 * a new start of the program, after which its values have to come from storage again. The tests
 * look at the keyring, the key-value store and the raw files of the data folder separately, so a
 * value left in the wrong place shows up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "account/login/AccountUtil.h"
#include "account/login/LoginData.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/SecretStore.h"
#include "foundation/StringExtension.h"
#include "foundation/UtilTables.h"
#include "testing/KeyringDaemon.h"
#include "testing/PrivateBus.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

// LoginData is reached through static functions, so it is reset on both sides of a test to keep
// one test's account out of the next. The resets run while the base fixture is set up: after its
// SetUp and before its TearDown.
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

// The files of the data folder that hold `secret` in any form a reader could turn back into it:
// plain, Base64, or encrypted under the credential cipher (raw or Base64).
std::vector<std::string> FilesHolding(const std::string& folder, const std::string& secret) {
  // The search reads files from disk, so values set in the store are written out first.
  engine::KeyValueStore::Get().Save();
  const std::string aes = Util::AESEncrypt(secret, Util::CredentialCipherKey());
  // The last form is the start of the encrypted Base64 text. Its 16 characters cover the first 12
  // cipher bytes, so a match does not depend on how the stored text ends.
  const std::string forms[] = {secret, Util::EncryptCredential(secret), aes,
                               Util::EncryptCredential(secret).substr(0, 16)};
  std::string base64;
  {
    // Base64 of the plain text, as a store of "encoded" values would keep it.
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Packs three bytes into 24 bits and cuts them into four 6-bit indexes: "Man" is 0x4D616E,
    // which gives 19, 22, 5 and 46, so "TWFu". Bytes missing at the end stay zero in `v` and
    // appear as "=".
    for (size_t i = 0; i < secret.size(); i += 3) {
      // The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended over the other
      // bits where char is signed.
      uint32_t v = static_cast<uint8_t>(secret[i]) << 16;
      if (i + 1 < secret.size()) v |= static_cast<uint8_t>(secret[i + 1]) << 8;
      if (i + 2 < secret.size()) v |= static_cast<uint8_t>(secret[i + 2]);
      base64 += k[v >> 18 & 63];
      base64 += k[v >> 12 & 63];
      base64 += i + 1 < secret.size() ? k[v >> 6 & 63] : '=';
      base64 += i + 2 < secret.size() ? k[v & 63] : '=';
    }
  }
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep this line from being parsed as a
    // function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The last group changes when more text follows the secret, so it is left out: 10 bytes encode
    // to 16 characters, and the first 12 are searched. A secret must be longer than three bytes,
    // because an empty search text is found in every file.
    bool holds = bytes.find(base64.substr(0, base64.size() - 4)) != std::string::npos;
    for (const auto& form : forms) holds = holds || bytes.find(form) != std::string::npos;
    if (holds) found.push_back(entry.path().string());
  }
  return found;
}

class KeyringCredentialsTest : public CredentialsTest {
 protected:
  void SetUp() override {
    std::string why;
    // The bus comes first because the daemon needs its address, and both run before the base SetUp
    // resets LoginData, so the test body meets a keyring from its first access.
    ASSERT_TRUE(bus.Start(&why)) << why;
    ASSERT_TRUE(keyring.Start(bus.Address(), &why)) << why;
    CredentialsTest::SetUp();
  }
  // Asks SecretStore directly, past the moving of older values that the Util getters do. Any
  // result but Ok reads as "(none)", so a missing entry and a silent keyring look the same here.
  std::string InKeyring(const std::string& kind) {
    std::string value;
    return engine::SecretStore::Lookup(kind, value) == engine::SecretStore::Result::Ok ? value : "(none)";
  }
  // Members are destroyed in reverse order, so the keyring daemon goes before the bus it was
  // started on.
  testing::PrivateBus bus;
  testing::KeyringDaemon keyring;
};

// With the desktop keyring the password and user name live there, no file of the data folder
// holds the password, and the next start signs in with it; the name stays readable in the store
// for a start without the keyring.
TEST_F(KeyringCredentialsTest, ThePasswordIsInTheKeyringAndInNoFile) {
  LoginData::UpdateUserNameAndPassword("rider@example.test", "pa55word!x");
  EXPECT_TRUE(LoginData::status().passwordRemembered());
  EXPECT_TRUE(Util::CanRememberPassword());
  EXPECT_EQ(InKeyring("password"), "pa55word!x");
  EXPECT_EQ(InKeyring("username"), "rider@example.test");
  for (const char* key : {"NEWpassword", "QRNpassword", "NEWusername"})
    EXPECT_FALSE(store().HasKey(key)) << key;
  EXPECT_EQ(store().GetString("QRNusername"), "rider@example.test");
  // Comparing with an empty list, rather than checking a flag, makes a failure print the paths of
  // the files that hold the secret.
  EXPECT_EQ(FilesHolding(data().Path(), "pa55word!x"), std::vector<std::string>{});
  // LoginData hands out the MD5 of the password, so the hash must not reach a file either.
  EXPECT_EQ(FilesHolding(data().Path(), StringExtension::ConvertToMD5("pa55word!x")), std::vector<std::string>{});

  LoginData::Reset();  // the next start
  EXPECT_EQ(LoginData::status().username(), "rider@example.test");
  // No file holds the password at this point, so a matching hash after the reset means it was read
  // back from the keyring.
  EXPECT_EQ(LoginData::status().md5pass(), StringExtension::ConvertToMD5("pa55word!x"));
  // Signing out forgets the password; the name stays.
  LoginData::UpdateUserNameAndPassword("rider@example.test", "");
  EXPECT_EQ(InKeyring("password"), "(none)");
  LoginData::Reset();
  EXPECT_TRUE(LoginData::status().md5pass().empty());
  EXPECT_EQ(LoginData::status().username(), "rider@example.test");
}

// Values an earlier version stored (encrypted, or plain before that) move into the keyring on
// the first start and are gone from the store; the next start reads the keyring alone.
TEST_F(KeyringCredentialsTest, EarlierStoredValuesMoveIntoTheKeyringOnce) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> keys;
  } cases[] = {
      {"encrypted", {{"NEWusername", Util::EncryptCredential("13800138000")}, {"NEWpassword", Util::EncryptCredential("oldpass12!")}}},
      {"plain", {{"QRNusername", "13800138000"}, {"QRNpassword", "oldpass12!"}}},
  };
  // Each round writes the old keys, resets LoginData so that reading it triggers the move, and
  // then resets again with the old keys gone, which leaves the keyring as the source of the
  // password.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [key, value] : c.keys) store().SetString(key, value);
    LoginData::Reset();
    EXPECT_EQ(LoginData::status().username(), "13800138000");
    EXPECT_EQ(LoginData::status().md5pass(), StringExtension::ConvertToMD5("oldpass12!"));
    for (const char* key : {"NEWpassword", "QRNpassword", "NEWusername"})
      EXPECT_FALSE(store().HasKey(key)) << key;
    EXPECT_EQ(InKeyring("password"), "oldpass12!");
    EXPECT_EQ(FilesHolding(data().Path(), "oldpass12!"), std::vector<std::string>{});
    LoginData::Reset();
    EXPECT_EQ(LoginData::status().md5pass(), StringExtension::ConvertToMD5("oldpass12!"));
    EXPECT_EQ(LoginData::status().username(), "13800138000");
    // Both rounds use the same name and password; without this wipe the second could pass on what
    // the first left in the keyring.
    LoginData::UpdateUserNameAndPassword("", "");
  }
}

// Without a keyring (the test's session bus has none) the password is remembered nowhere; an
// earlier stored one serves this run and goes; the user name stays readable in the store.
TEST_F(CredentialsTest, WithoutAKeyringThePasswordIsNotRemembered) {
  store().SetString("NEWusername", Util::EncryptCredential("13800138000"));
  store().SetString("NEWpassword", Util::EncryptCredential("oldpass12!"));
  auto& st = LoginData::status();
  EXPECT_EQ(st.username(), "13800138000");
  // The old password is still handed out although nothing could take it over, and the checks below
  // show that its key is gone all the same.
  EXPECT_EQ(st.md5pass(), StringExtension::ConvertToMD5("oldpass12!"));
  EXPECT_FALSE(st.passwordRemembered());
  EXPECT_FALSE(Util::CanRememberPassword());
  EXPECT_FALSE(store().HasKey("NEWpassword"));
  EXPECT_FALSE(store().HasKey("NEWusername"));
  EXPECT_EQ(store().GetString("QRNusername"), "13800138000");
  LoginData::UpdateUserNameAndPassword("a@b.test", "newpass12!");
  EXPECT_FALSE(LoginData::status().passwordRemembered());
  // Asks the getter itself, which finds neither an old key nor a keyring, so the result does not
  // rest on what LoginData holds in memory.
  EXPECT_EQ(Util::GetPasswordFromSettings(), "");
  EXPECT_EQ(FilesHolding(data().Path(), "newpass12!"), std::vector<std::string>{});
  EXPECT_EQ(FilesHolding(data().Path(), "oldpass12!"), std::vector<std::string>{});
  LoginData::Reset();
  EXPECT_EQ(LoginData::status().username(), "a@b.test");
  EXPECT_TRUE(LoginData::status().md5pass().empty());
}

TEST_F(CredentialsTest, AValueThatDoesNotDecryptCountsAsAbsent) {
  // The values fail at different depths: the first has 11 characters, not a multiple of four; the
  // second decodes to three bytes, less than a cipher block; the third is left to the decryption.
  for (std::string bad : {"not base64!", "QUJD", "AAAAAAAAAAAAAAAAAAAAAA=="}) {
    store().SetString("NEWusername", bad);
    store().SetString("QRNusername", "fallback");
    EXPECT_EQ(Util::GetUsernameFromSettings(), "fallback") << bad;
    EXPECT_FALSE(store().HasKey("NEWusername")) << bad;
    // Without the plain name there is nothing to fall back on, so the same bad value now has to
    // give "". It is set again because the first read deleted it.
    store().DeleteKey("QRNusername");
    store().SetString("NEWusername", bad);
    EXPECT_EQ(Util::GetUsernameFromSettings(), "") << bad;
  }
  // Nine characters, so this already fails the Base64 length check.
  store().SetString("NEWpassword", "garbage==");
  EXPECT_EQ(Util::GetPasswordFromSettings(), "");
  EXPECT_FALSE(store().HasKey("NEWpassword"));
}

TEST(AccountInputTest, ChecksFollowTheRules) {
  struct Case {
    bool (*check)(const std::string&);
    std::string text;
    bool ok;
  };
  // Lambdas without captures convert to the plain function pointer that Case holds.
  auto reg = [](const std::string& t) { return Util::RegistAndResetPasswordAvailable(t); };
  auto pw = [](const std::string& t) { return Util::IsPasswordAvailable(t); };
  auto mail = [](const std::string& t) { return Util::IsEmailAvailalbe(t); };
  // Several cases sit right at a limit: 6 characters pass for signing in and 5 do not, 17 is one
  // over the maximum, and "ab1!xyz" has all three kinds but only 7 characters. In the domains,
  // "例子" and "ÿé" are letters, while the euro sign, the arrow and the emoji are symbols and fail.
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
  // "_" is special here although a nickname may hold it, and "〇" is U+3007, below the accepted
  // range that begins at U+4E00.
  for (auto& [text, special] : std::vector<std::pair<std::string, bool>>{
           {"", false}, {"Team骑手42", false}, {"Team 42", true}, {"team_a", true}, {"é", true}, {"〇", true}})
    EXPECT_EQ(Util::IsInputHaveSpecialChar(text), special) << text;
}

TEST(AccountInputTest, PhoneNeedsTheSelectedCodesLengthAndAnEmptyListHasNoSelection) {
  // The list and the selection are globals shared by the whole program, so the test empties both
  // again before it ends.
  Util::phoneInfos = {{11, "China", "+86"}, {10, "US", "+1"}};
  Util::selectPhoneInfo = Util::phoneInfos[0];
  EXPECT_TRUE(Util::IsTelephone("13800138000", false));
  // Ten digits would fit the "+1" entry, but the entry must also carry the selected dialling code.
  EXPECT_FALSE(Util::IsTelephone("1380013800", false));
  // "+" is not a digit, so a number typed with its dialling code fails even for signing in, where
  // no length is checked.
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
  // In turn: "b" is recommended and beats the last used "c"; the recommended "x" is not in the
  // list, so "c" is taken; nothing is recommended and "x" is unknown, so the first node is picked.
  for (const Case& c : {Case{"b", "c", "b"}, Case{"x", "c", "c"}, Case{"", "x", "a"}}) {
    SCOPED_TRACE(c.recommend + "/" + c.last);
    LoginData::Reset();
    engine::KeyValueStore::Get().SetString("lastLogServerName", c.last);
    nlohmann::json data = {{"nodes", {{{"name", "a"}, {"nid", 1}}, {{"name", "b"}, {"nid", 2}}, {{"name", "c"}, {"nid", 3}}}},
                           {"threshold", {80, 150}}};
    // An empty recommendation leaves the key out altogether, so that case also covers data without
    // "recommend_node".
    if (!c.recommend.empty()) data["recommend_node"] = c.recommend;
    LoginData::UpdateServerListRequest(data);
    ASSERT_TRUE(LoginData::SelectedServer());
    EXPECT_EQ(LoginData::SelectedServer()->name, c.picked);
  }
  EXPECT_EQ(Util::delayList, (std::vector<uint32_t>{80, 150}));
  // The two results are told apart below: 99999 disables node "b" and leaves its delay at 0, while
  // 42 is stored for "c" as it is.
  LoginData::UpdateServerDelayStatus("b", 99999);
  LoginData::UpdateServerDelayStatus("c", 42);
  // A reference, not a copy, so the check after the next update sees the emptied list.
  auto& l = LoginData::status().serverList;
  EXPECT_FALSE(l[1].enable);
  EXPECT_EQ(l[1].delay, 0);
  EXPECT_EQ(l[2].delay, 42);
  // An unreadable list empties it and keeps the earlier choice.
  LoginData::UpdateServerListRequest(nlohmann::json::parse(R"({"threshold":[1]})"));
  EXPECT_TRUE(l.empty());
  // "a" is the pick of the last round in the loop above; it outlives the list it came from.
  EXPECT_EQ(LoginData::SelectedServer()->name, "a");
}

}  // namespace
}  // namespace quorin
