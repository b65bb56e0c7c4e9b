// The masking of the account tab's identity rows, also for stored values the usual rule does
// not fit (short numbers, addresses without or starting with the at sign), and the form rules
// and masked copies of the real-name verification.
#include "account/pages/AccountSecurityUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/pages/RealNameVerificationUI.h"

namespace quorin {
namespace {

// The short values sit around the two limits of the rule: eight characters are the first to show a
// tail, seven show none, five keep two in front, and one or none leave just the stars.
TEST(AccountSecurityMask, PhoneNumbersKeepTheirEndsOnly) {
  struct Case {
    const char *stored, *shown;
  };
  for (const Case& c :
       {Case{"13800138000", "138****8000"}, Case{"12345678", "123****8"},
        Case{"1234567", "123****"}, Case{"12345", "12****"}, Case{"1", "****"}, Case{"", "****"}}) {
    EXPECT_EQ(AccountSecurityUI::MaskPhone(c.stored), c.shown) << c.stored;
  }
}

TEST(AccountSecurityMask, AddressesKeepFirstLetterAndTheLetterBeforeTheAtSign) {
  struct Case {
    const char *stored, *shown;
  };
  for (const Case& c :
       {Case{"rider@quorin.test", "r****r@quorin.test"}, Case{"a@b.test", "a****a@b.test"},
        Case{"no-at-sign", "n****"}, Case{"@b.test", "****@b.test"}}) {
    EXPECT_EQ(AccountSecurityUI::MaskEmail(c.stored), c.shown) << c.stored;
  }
}

TEST(RealNameRules, NamesAndIdNumbers) {
  struct Case {
    std::string text;
    bool ok;
  };
  std::string longName;
  // The character takes three bytes in UTF-8, so substr(3) below removes exactly one. That tests
  // the upper limit in characters and not bytes: 36 pass and 37 fail.
  for (int i = 0; i < 37; ++i) longName += "张";
  for (const Case& c : std::vector<Case>{{"张三", true},
                                         {"张", false},
                                         {longName, false},
                                         {longName.substr(3), true},
                                         {"阿依·买买提", true},
                                         {"Ann Lee", false},
                                         {"张3", false},
                                         {"", false}})
    EXPECT_EQ(RealNameVerificationUI::IsNameValid(c.text), c.ok) << c.text;
  // The form is eighteen characters, with a capital X allowed only at the end; 16 and 19
  // characters fail. The two accepted numbers differ only in their last character, so these cases
  // pin the form and not a checksum.
  for (const Case& c : std::vector<Case>{{"11010519491231002X", true},
                                         {"110105194912310021", true},
                                         {"11010519491231002x", false},
                                         {"1101051949123100", false},
                                         {"1101051949123100211", false},
                                         {"11010519491231002A", false},
                                         {"X10105194912310021", false}})
    EXPECT_EQ(RealNameVerificationUI::IsIDValid(c.text), c.ok) << c.text;
}

// A name keeps its last character with one star for each hidden one, and a single character stays
// as it is. The number keeps two characters at each end around fourteen stars, so its length of
// eighteen is preserved. The birth date comes from the eight digits after the first six: 19491231
// becomes 1949-12-31.
TEST(RealNameRules, MaskedCopiesAndBirthDate) {
  EXPECT_EQ(RealNameVerificationUI::FormatName("张小三"), "**三");
  EXPECT_EQ(RealNameVerificationUI::FormatName("张"), "张");
  EXPECT_EQ(RealNameVerificationUI::FormatName(""), "");
  EXPECT_EQ(RealNameVerificationUI::FormatID("11010519491231002X"), "11**************2X");
  EXPECT_EQ(RealNameVerificationUI::GetBirthDate("11010519491231002X"), "1949-12-31");
}

}  // namespace
}  // namespace quorin
