/*
 * Takes one checker from the support marker through the timed key writes to the race check, then
 * shows that a trainer without the marker stays out. The test loop supplies the time, and the
 * static hooks supply the race flag and event id, so no real ride is needed.
 */
#include "devices/control/PowerChecker.h"

#include <gtest/gtest.h>

#include "devices/control/ControlTestSupport.h"
#include "devices/parsers/HexUtil.h"

namespace quorin {
namespace {

class PowerCheckerTest : public ControlTest {
 protected:
  // The hooks are static and outlive the test, and checkActive captures a local variable by
  // reference; left in place, it would dangle in the next test.
  void TearDown() override {
    PowerChecker::checkActive = nullptr;
    PowerChecker::currentEventId = nullptr;
    ControlTest::TearDown();
  }
};

TEST_F(PowerCheckerTest, KeysAreSentThriceAndRaceMismatchesCounted) {
  auto trainer = Place(BLEType::Fec, "T1");
  auto checker = std::make_shared<PowerChecker>();
  trainer->powerChecker = checker;
  std::vector<uint8_t> first = {0x40, 0x00, 0xFA, 0x00, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5};
  checker->CheckSupportPowerValidation("T1", 4, first);
  EXPECT_TRUE(checker->supportCheck);
  EXPECT_EQ(TrainerCommands::GetTamperCount(), 0);
  for (int c : checker->tamperData) EXPECT_TRUE(c >= 1 && c <= PowerChecker::kMaxCoefficient);
  std::string key = checker->SetKeyText();
  std::string keyHex = HexUtil::ByteArrayToString(std::vector<uint8_t>(key.begin(), key.end()));
  // The first write is due at 3 s, so nothing may be there at 2.9 s. Another 6.5 s gives 9.4 s,
  // just past the third write at 9 s.
  loop().RunFor(2.9);
  EXPECT_TRUE(Written("SendBikeComputerMsg", "T1").empty());
  loop().RunFor(6.5);
  EXPECT_EQ(Written("SendBikeComputerMsg", "T1"), std::vector<std::string>(3, keyHex));

  // Builds a check frame: 0x5A at index 4, then the value with its lowest byte first.
  auto frame = [](uint32_t v) {
    return std::vector<uint8_t>{0x40, 0x00, 0xFA, 0x00, 0x5A, static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  };
  const auto& c = checker->tamperData;
  // At most 9 x 62500 + 9 x 250 + 9 = 564759, which a float holds exactly, so the offsets of 1 and
  // 100 below are not blurred by rounding.
  auto expected = static_cast<uint32_t>(c[0] * 250 * 250 + c[1] * 250 + c[2]);
  bool race = false;
  PowerChecker::checkActive = [&] { return race; };
  PowerChecker::currentEventId = [] { return 42; };
  checker->CheckPowerValidation(4, frame(expected + 100), 250);  // not a race: not checked
  EXPECT_EQ(checker->tamperCount, 0);
  race = true;
  checker->CheckPowerValidation(4, frame(expected + 1), 250);  // within tolerance
  checker->CheckPowerValidation(4, {0x40, 0x00, 0x5A}, 250);    // too short: ignored
  EXPECT_EQ(checker->tamperCount, 0);
  checker->CheckPowerValidation(4, frame(expected + 100), 250);
  EXPECT_EQ(TrainerCommands::GetTamperCount(), 1);
  ASSERT_FALSE(events.empty());
  // rfind with position 0 is a prefix test. It relies on the ordered JSON body keeping eid as its
  // first field.
  EXPECT_EQ(events.back().rfind("device/tamper {\"eid\":42,\"targerData\":", 0), 0u) << events.back();
  TrainerCommands::ResetTamperCount();
  EXPECT_EQ(checker->tamperCount, 0);

  // A trainer without the marker does not take part.
  PowerChecker other;
  other.CheckSupportPowerValidation("T2", 4, {0x40, 0x00, 0xFA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  EXPECT_EQ(other.GetTamperCount(), -1);
}

}  // namespace
}  // namespace quorin
