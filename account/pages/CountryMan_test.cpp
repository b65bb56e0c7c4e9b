// The built-in country list: its order, the device region's entry, and a list resource that
// cannot be read.
#include "account/pages/CountryMan.h"

#include <gtest/gtest.h>

#include "shell/Resources.h"

namespace quorin {
namespace {

// The list object and the region hook are shared by the whole process, so each test starts from
// the built-in resource and TearDown restores hook, resource and list for whatever runs next.
class CountryManTest : public ::testing::Test {
 protected:
  void SetUp() override { Resources::SetText("countries", CountryMan::kBuiltInCountries); }
  void TearDown() override {
    CountryMan::regionName = nullptr;
    Resources::SetText("countries", CountryMan::kBuiltInCountries);
    CountryMan::Get().ParseCountries();
  }
};

TEST_F(CountryManTest, TheBuiltInListHasEveryCountryInNameOrderAndFindsTheRegion) {
  // The hook replaces the lookup through LC_ALL and LANG, so the result does not depend on the
  // machine running the test.
  CountryMan::regionName = [] { return std::string("United Kingdom"); };
  auto& man = CountryMan::Get();
  man.ParseCountries();
  ASSERT_EQ(man.countryList.size(), 249u);  // every ISO 3166-1 country
  EXPECT_EQ(man.countryList.front().shortName, "AF");
  EXPECT_EQ(man.countryList.front().fullName, "Afghanistan");
  EXPECT_EQ(man.countryList[1].fullName, "Åland Islands");  // in the order of its letters
  EXPECT_EQ(man.countryList.back().fullName, "Zimbabwe");
  ASSERT_TRUE(man.curCountryInfo.has_value());
  EXPECT_EQ(man.curCountryInfo->shortName, "GB");
  ASSERT_GE(man.curCountryIndex, 0);
  EXPECT_EQ(man.countryList[static_cast<size_t>(man.curCountryIndex)].fullName, "United Kingdom");
  bool china = false;
  for (const auto& c : man.countryList)
    china = china || (c.shortName == "CN" && c.fullName == "China");
  EXPECT_TRUE(china);
}

TEST_F(CountryManTest, AResourceInItsOwnOrderIsKeptAndAnUnreadableOneChangesNothing) {
  // A region found in neither list, so the current entry must come out empty.
  CountryMan::regionName = [] { return std::string("Atlantis"); };
  auto& man = CountryMan::Get();
  // Norway before Belgium is not alphabetical, which shows that the resource's order survives. The
  // 7 is no string, so "XX" is skipped.
  Resources::SetText("countries", R"({"NO":"Norway","BE":"Belgium","XX":7})");
  man.ParseCountries();
  ASSERT_EQ(man.countryList.size(), 2u);  // the entry without a name is left out
  EXPECT_EQ(man.countryList[0].shortName, "NO");
  EXPECT_EQ(man.countryList[1].fullName, "Belgium");
  EXPECT_FALSE(man.curCountryInfo.has_value());
  EXPECT_EQ(man.curCountryIndex, -1);
  Resources::SetText("countries", "[not an object");
  man.ParseCountries();
  // Still the two entries of the previous parse: the failed one neither empties the list nor falls
  // back to the built-in one.
  EXPECT_EQ(man.countryList.size(), 2u);
}

}  // namespace
}  // namespace quorin
