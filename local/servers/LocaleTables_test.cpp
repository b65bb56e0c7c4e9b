/*
 * Checks MergeLocaleTables on the tables built into the program and on small fragments written
 * here, one fault at a time.
 */
#include "local/servers/LocaleTables.h"

#include <gtest/gtest.h>

namespace quorin::local {
namespace {

// The tables built into the program are sound: every key has its English and Chinese text with
// the same slots, and no two files disagree.
TEST(LocaleTablesTest, TheShippedTablesAreComplete) {
  LocaleTables tables = MergeLocaleTables(LocaleFragments());
  EXPECT_EQ(tables.error, "");
  EXPECT_EQ(tables.texts["en"].size(), tables.texts["zh-cn"].size());
  EXPECT_EQ(tables.texts["zh-cn"]["OK"], "确定");
}

// The cases cover a wrong file shape, a wrong entry shape, a missing text, an empty text and
// unequal slots.
TEST(LocaleTablesTest, FaultsAreReportedAndSoundEntriesStillMerge) {
  struct Case {
    const char* text;
    const char* fault;
  } cases[] = {
      {R"(["a"])", "a.json: not a JSON object"},
      {R"({"A": "a"})", "\"A\" is not an object of texts"},
      {R"({"A": {"en": "a"}})", "\"A\" has no zh-cn text"},
      {R"({"A": {"en": "", "zh-cn": "甲"}})", "\"A\" has no en text"},
      {R"({"In {0}": {"en": "In {0}", "zh-cn": "在"}})", "has other slots in zh-cn"},
  };
  for (const auto& c : cases) {
    // b.json is sound and comes after the faulty file, so finding its "B" shows that the merge
    // went on.
    LocaleTables t = MergeLocaleTables({{"a.json", c.text}, {"b.json", R"({"B": {"en": "b", "zh-cn": "乙"}})"}});
    EXPECT_NE(t.error.find(c.fault), std::string::npos) << c.text << " -> " << t.error;
    EXPECT_EQ(t.texts["zh-cn"]["B"], "乙");
  }
  // The error names the later file first and then the one that gave the key before it.
  LocaleTables both = MergeLocaleTables({{"a.json", R"({"B": {"en": "b", "zh-cn": "乙"}})"},
                                         {"b.json", R"({"B": {"en": "b", "zh-cn": "丙"}})"}});
  EXPECT_NE(both.error.find("b.json: \"B\" differs from its text in a.json"), std::string::npos) << both.error;
  // A key repeated with equal texts is no fault.
  LocaleTables same = MergeLocaleTables({{"a.json", R"({"B": {"en": "b", "zh-cn": "乙"}})"},
                                         {"b.json", R"({"B": {"en": "b", "zh-cn": "乙"}})"}});
  EXPECT_EQ(same.error, "");
}

}  // namespace
}  // namespace quorin::local
