/*
 * These tests install small tables as the text source and check lookup, slot filling, refilling
 * after a language change and the choice of the first language. Source and remembered texts belong
 * to the whole process, so the fixture clears both after each test. The language test also changes
 * the process environment and puts it back at its end.
 */
#include "engine/text/Texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace quorin {
namespace {

class TextsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // An empty source makes each key its own text again.
    engine::texts::SetSource(nullptr);
    engine::texts::ForgetFilled();
  }
  // std::less<> lets find take the string_view key without building a string. The lambda owns the
  // table, so it lives as long as the source does.
  void Speak(std::map<std::string, std::string, std::less<>> table) {
    engine::texts::SetSource([table = std::move(table)](std::string_view key) -> std::optional<std::string> {
      auto it = table.find(key);
      if (it == table.end()) return std::nullopt;
      return it->second;
    });
  }
};

TEST_F(TextsTest, SlotsAreFilledInOrderAndAKeyWithoutATextIsItself) {
  EXPECT_EQ(Tr("LOG IN"), "LOG IN");
  EXPECT_EQ(Tr("{0} of {1}", 3, std::string("12")), "3 of 12");
  Speak({{"{0} of {1}", "共{1}个，第{0}个"}, {"Begins in {0} min", "{0}分钟后开始"}});
  // The number in the braces picks the value, not the slot's position: the table's text names {1}
  // first and so shows 12 before 3.
  EXPECT_EQ(Tr("{0} of {1}", 3, "12"), "共12个，第3个");
  // A slot with no value stays as written; braces that are no slot are text.
  EXPECT_EQ(Tr("{0} of {1}", 3), "共{1}个，第3个");
  EXPECT_EQ(Tr("{x} {0}", -2), "{x} -2");
}

TEST_F(TextsTest, AFilledTextIsFilledAgainInTheNewLanguage) {
  Speak({{"Begins in {0} min", "Begins in {0} min"}});
  std::string shown = Tr("Begins in {0} min", 30);
  Speak({{"Begins in {0} min", "{0}分钟后开始"}});
  // "Begins in 30 min" leads back to its key and the value "30", which then fill the new table's
  // text. "Anna" never went through Tr, so there is nothing to refill.
  EXPECT_EQ(engine::texts::Refill(shown), "30分钟后开始");
  EXPECT_EQ(engine::texts::Refill("Anna"), std::nullopt);
}

TEST_F(TextsTest, TheFirstStartTakesTheDesktopsLanguageForMessages) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    const char* id;
  } cases[] = {
      {nullptr, nullptr, "zh_CN.UTF-8", "zh-cn"}, {nullptr, nullptr, "C.UTF-8", "en"},
      {nullptr, nullptr, "de_DE.UTF-8", "en"},    {nullptr, "zh_TW.UTF-8", "en_GB.UTF-8", "zh-cn"},
      {"en_US.UTF-8", "zh_CN.UTF-8", nullptr, "en"}, {nullptr, nullptr, nullptr, "en"},
  };
  // Variables that were unset get no entry here, which tells the last loop to unset them rather
  // than leave them empty.
  std::map<std::string, std::string> saved;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(name)) saved[name] = v;
  for (const auto& c : cases) {
    auto set = [](const char* name, const char* v) { v ? setenv(name, v, 1) : unsetenv(name); };
    set("LC_ALL", c.all);
    set("LC_MESSAGES", c.messages);
    set("LANG", c.lang);
    EXPECT_EQ(engine::texts::SystemLanguage(), c.id) << (c.lang ? c.lang : "-");
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    auto it = saved.find(name);
    it == saved.end() ? unsetenv(name) : setenv(name, it->second.c_str(), 1);
  }
}

}  // namespace
}  // namespace quorin
