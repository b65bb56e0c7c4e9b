// Rider search: full-width and case folding, pinyin initials through ICU (cached per name), the
// number order, and the merged name-and-number search.
#include <gtest/gtest.h>

#include "spectator/SearchHelper.h"

namespace quorin {
namespace {

std::vector<ObserverNearByData> People() {
  return {{"张三", "123", 1}, {"Anna", "312", 2}, {"李四", "12", 3}, {"Bob12", "", 4}, {"ann-marie", "A7b", 5}};
}

template <typename T>
std::vector<uint32_t> Ids(const std::vector<const T*>& v) {
  std::vector<uint32_t> out;
  for (auto* p : v) out.push_back(p->uid);
  return out;
}

TEST(SearchHelperTest, NormalisesWidthAndCase) {
  EXPECT_EQ(SearchHelper::NormalizeInput("ａｂｃ１２"), "ABC12");
  EXPECT_EQ(SearchHelper::NormalizeInput("Ann!"), "ANN!");
  EXPECT_EQ(SearchHelper::NormalizeInput("张三"), "张三");
}

TEST(SearchHelperTest, PinyinInitialsThroughTheTransliterator) {
  SearchHelper helper(MakeIcuPinyinConverter());
  EXPECT_EQ(helper.GetPinyinInitials("张三"), "ZS");
  EXPECT_EQ(helper.GetPinyinInitials("李四"), "LS");
  EXPECT_EQ(helper.GetPinyinInitials("张三"), "ZS");
  EXPECT_EQ(helper.ConverterCalls(), 2u);  // the second look-up came from the cache
  auto people = People();
  EXPECT_EQ(Ids(helper.SearchByName(people, "zs")), std::vector<uint32_t>{1});
  EXPECT_EQ(Ids(helper.SearchByName(people, "张")), std::vector<uint32_t>{1});
}

TEST(SearchHelperTest, NamesNumbersAndBoth) {
  SearchHelper helper(MakeIcuPinyinConverter());
  auto people = People();
  EXPECT_EQ(Ids(helper.SearchByName(people, "ANN")), (std::vector<uint32_t>{2, 5}));
  EXPECT_EQ(Ids(helper.SearchByName(people, "ａｎｎ")), (std::vector<uint32_t>{2, 5}));
  // Earliest place of the query first, then the shorter number.
  EXPECT_EQ(Ids(helper.SearchByNumber(people, "12")), (std::vector<uint32_t>{3, 1, 2}));
  EXPECT_EQ(Ids(helper.SearchByNumber(people, "１２")), (std::vector<uint32_t>{3, 1, 2}));
  // Numbers are not folded: the lower-case "b" of A7b cannot be found.
  EXPECT_EQ(Ids(helper.SearchByNumber(people, "7b")), std::vector<uint32_t>{});
  EXPECT_EQ(Ids(helper.SearchByNumber(people, "A7")), std::vector<uint32_t>{5});
  // Name matches first, then numbered riders not yet found; a rider without number only by
  // name.
  EXPECT_EQ(Ids(helper.SearchByNameAndNumber(people, "12")), (std::vector<uint32_t>{4, 3, 1, 2}));
  EXPECT_EQ(Ids(helper.SearchByNameAndNumber(people, "a")), (std::vector<uint32_t>{2, 5}));
  // An empty query matches everyone; by number they come by the length of their number.
  EXPECT_EQ(helper.SearchByName(people, "").size(), people.size());
  EXPECT_EQ(Ids(helper.SearchByNumber(people, "")), (std::vector<uint32_t>{4, 3, 1, 2, 5}));
  // The live-list riders are searched the same way, by their card numbers.
  std::vector<ObserverNearByDataFromHTTP> live(2);
  live[0].id = 7;
  live[0].username = "王五";
  live[0].cardNumber = "77";
  live[1].id = 8;
  live[1].username = "Zed";
  live[1].cardNumber = "7";
  auto byName = helper.SearchByName(live, "ww");
  ASSERT_EQ(byName.size(), 1u);
  EXPECT_EQ(byName[0]->id, 7u);
  auto byNumber = helper.SearchByNumber(live, "7");
  ASSERT_EQ(byNumber.size(), 2u);
  EXPECT_EQ(byNumber[0]->id, 8u);
}

}  // namespace
}  // namespace quorin
