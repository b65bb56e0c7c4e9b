// Byte vectors below are laid out by hand from the profile definitions (flags word, then the
// fields the flags announce, little-endian), not produced by the parsers.
#include "devices/parsers/BleParsers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "devices/parsers/HexUtil.h"
#include "engine/Log.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

std::vector<uint8_t> H(const std::string& hex) {
  std::vector<uint8_t> b;
  EXPECT_TRUE(HexUtil::Decode(hex, b)) << hex;
  return b;
}

class ParsersTest : public testing::EngineTest {
 protected:
  DeviceStatus dev;
  ParseContext ctx;
};

TEST_F(ParsersTest, CyclingPowerReadsPowerCrankCadenceAndPedalMetrics) {
  // flags 0x0020 (crank data), power 250, crank count 10 at 1024/1024 s.
  ASSERT_TRUE(BleParsers::ParseCyclingPower(dev, H("2000FA000A000004")));
  EXPECT_EQ(dev.Power(), 250);
  EXPECT_EQ(dev.cadence(), 0);  // first crank sample after connect
  // two more revolutions one second later: 120 rpm.
  ASSERT_TRUE(BleParsers::ParseCyclingPower(dev, H("2000FA000C000008")));
  EXPECT_EQ(dev.cadence(), 120);
  // same event time: cadence kept, counters move on.
  ASSERT_TRUE(BleParsers::ParseCyclingPower(dev, H("2000FA000D000008")));
  EXPECT_EQ(dev.cadence(), 120);
  EXPECT_EQ(dev.cumCrank, 13);

  // flags 0x6001: balance 100 (half-percent), torque effectiveness 160/150, smoothness 60/70.
  DeviceStatus pm;
  ASSERT_TRUE(BleParsers::ParseCyclingPower(pm, H("0160C80064A0963C46")));
  EXPECT_EQ(pm.Power(), 200);
  EXPECT_EQ(pm.LeftRightBalance(), 178u);
  EXPECT_EQ(pm.LeftTorqueEffectiveness(), 80u);
  EXPECT_EQ(pm.RightTorqueEffectiveness(), 75u);
  EXPECT_EQ(pm.LeftPedalSmoothness(), 60u);
  EXPECT_EQ(pm.RightPedalSmoothness(), 70u);

  // The balance line reaches a capture (and is not built when nobody would get it).
  engine::Log::StartCapture();
  ASSERT_TRUE(BleParsers::ParseCyclingPower(pm, H("0160C80064A0963C46")));
  EXPECT_TRUE(engine::Log::CapturedContains("++++OnPower have left right = 178 raw 100"));
  engine::Log::StopCapture();

  // flags 0x0034: accumulated torque (2) and wheel data (6) come before the crank data.
  DeviceStatus w;
  w.lastCrankTime = 1024;
  w.cumCrank = 4;
  ASSERT_TRUE(BleParsers::ParseCyclingPower(w, H("3400" "9600" "1000" "01000000" "0004" "0500" "0008")));
  EXPECT_EQ(w.Power(), 150);
  EXPECT_EQ(w.cadence(), 60);
}

TEST_F(ParsersTest, CscGivesWheelRevolutionsPerSecondAndCadence) {
  // flags 0x03: wheel 100 revs at 1 s, crank 5 at 1 s.
  ASSERT_TRUE(BleParsers::ParseCsc(dev, H("03640000000004" "05000004")));
  EXPECT_EQ(dev.speed(), 0);
  EXPECT_EQ(dev.cadence(), 0);
  EXPECT_EQ(dev.speedCadenceBit, 3);
  ASSERT_TRUE(BleParsers::ParseCsc(dev, H("03660000000008" "06000008")));
  EXPECT_FLOAT_EQ(dev.speed(), 2.0f);
  EXPECT_EQ(dev.cadence(), 60);
  // wheel data only: cadence goes to 0; crank only: speed goes to 0.
  ASSERT_TRUE(BleParsers::ParseCsc(dev, H("0168000000000C")));
  EXPECT_EQ(dev.cadence(), 0);
  EXPECT_FLOAT_EQ(dev.speed(), 2.0f);
  ASSERT_TRUE(BleParsers::ParseCsc(dev, H("020700000C")));
  EXPECT_EQ(dev.speed(), 0);
  EXPECT_EQ(dev.cadence(), 60);
}

TEST_F(ParsersTest, HeartRateInOneOrTwoBytes) {
  ASSERT_TRUE(BleParsers::ParseHeartRate(dev, H("0048")));
  EXPECT_EQ(dev.heart(), 72);
  ASSERT_TRUE(BleParsers::ParseHeartRate(dev, H("012C01")));
  EXPECT_EQ(dev.heart(), 300);
  // sensor contact and RR intervals after the value are ignored.
  ASSERT_TRUE(BleParsers::ParseHeartRate(dev, H("16500004")));
  EXPECT_EQ(dev.heart(), 80);
}

TEST_F(ParsersTest, FecPagesAndChecksum) {
  // page 0x10, speed 1000 mm/s; checksum 0x20 is the XOR of the 12 bytes before it.
  ASSERT_TRUE(BleParsers::ParseFec(dev, H("A4094E0510190000E803002420")));
  EXPECT_FLOAT_EQ(dev.wheelSpeed, 1.0f);
  // page 0x19, power 250 with trainer status bits in the high nibble.
  ASSERT_TRUE(BleParsers::ParseFec(dev, H("A4094E0519015A1027FA302079")));
  EXPECT_EQ(dev.Power(), 250);
  // power 0xFFF means invalid.
  ASSERT_TRUE(BleParsers::ParseFec(dev, H("A4094E0519015A1027FF3F2073")));
  EXPECT_EQ(dev.Power(), 0);
  // a bad checksum drops the page.
  EXPECT_FALSE(BleParsers::ParseFec(dev, H("A4094E0519015A1027FA302078")));
  EXPECT_EQ(dev.Power(), 0);
  // the same page on a device with its own power profile changes nothing.
  DeviceStatus pm;
  pm.supportPower = true;
  ASSERT_TRUE(BleParsers::ParseFec(pm, H("A4094E0519015A1027FA302079")));
  EXPECT_EQ(pm.Power(), -1);
}

TEST_F(ParsersTest, IndoorBikeKeepsHundredthKmhAndWalksOptionalFields) {
  // flags 0x0044: speed 2999 (29.99 km/h), cadence 180 half-rpm, power 250.
  ASSERT_TRUE(BleParsers::ParseIndoorBike(dev, H("4400B70BB400FA00"), ctx));
  EXPECT_FLOAT_EQ(dev.speed(), 29.99f);
  EXPECT_FLOAT_EQ(dev.wheelSpeed, 29.99f / 3.6f);
  EXPECT_EQ(dev.cadence(), 90);
  EXPECT_EQ(dev.Power(), 250);
  EXPECT_TRUE(dev.FTMS_SupportSpeedData);
  EXPECT_FALSE(dev.FTMS_FirstConnect);

  // flags 0x0372: avg speed, distance, resistance, power, energy, heart rate 150; the power
  // meter's own profile keeps power but the heart offset is still right.
  DeviceStatus t;
  t.supportPower = true;
  ASSERT_TRUE(BleParsers::ParseIndoorBike(t, H("7203" "050D" "000D" "102700" "0500" "2C01" "6400E80305" "96"), ctx));
  EXPECT_FLOAT_EQ(t.speed(), 33.33f);
  EXPECT_EQ(t.Power(), -1);
  EXPECT_EQ(t.heart(), 150);
  EXPECT_TRUE(t.FTMS_SupportHeartData);
}

TEST_F(ParsersTest, IndoorBikeFillsCadenceAndHeartSlotsOnFirstData) {
  std::vector<BLEType> copied;
  ctx.slotEmpty = [](BLEType) { return true; };
  ctx.copyToSlot = [&](BLEType t) { copied.push_back(t); };
  ASSERT_TRUE(BleParsers::ParseIndoorBike(dev, H("4402B70BB400FA008C"), ctx));
  EXPECT_EQ(copied, (std::vector<BLEType>{BLEType::Cadence, BLEType::Heart}));
  ASSERT_TRUE(BleParsers::ParseIndoorBike(dev, H("4402B70BB400FA008C"), ctx));
  EXPECT_EQ(copied.size(), 2u);  // only on the first data
}

class CountingCheck : public PowerIntegrityCheck {
 public:
  int support = 0, checks = 0;
  void CheckSupportPowerValidation(const std::string&, int, const std::vector<uint8_t>&) override { ++support; }
  void CheckPowerValidation(int, const std::vector<uint8_t>&, float) override { ++checks; }
};

TEST_F(ParsersTest, EachTrainerKeepsItsOwnPowerCheckPace) {
  DeviceStatus a, b;
  auto ca = std::make_shared<CountingCheck>(), cb = std::make_shared<CountingCheck>();
  a.powerChecker = ca;
  b.powerChecker = cb;
  auto payload = H("4000E803FA00");  // flags 0x0040: speed 10.00 km/h, power 250
  for (int i = 0; i < 62; ++i) {
    BleParsers::ParseIndoorBike(a, payload, ctx);
    BleParsers::ParseIndoorBike(b, payload, ctx);
  }
  EXPECT_EQ(ca->support, 1);
  EXPECT_EQ(cb->support, 1);
  // 61 notifications after the first make one check on each device, not one shared check.
  EXPECT_EQ(ca->checks, 1);
  EXPECT_EQ(cb->checks, 1);
}

TEST_F(ParsersTest, RowerDataAndStalledClock) {
  // flags 0x082C: stroke rate 60 half-spm, count 42, distance 1000 m, pace 120 s, power 200,
  // elapsed 60 s.
  auto p = H("2C08" "3C" "2A00" "E80300" "7800" "C800" "3C00");
  ASSERT_TRUE(BleParsers::ParseRower(dev, p, ctx));
  EXPECT_FLOAT_EQ(dev.strokeRate(), 30.0f);
  EXPECT_EQ(dev.strokeCount, 42);
  EXPECT_EQ(dev.totalDistance, 1000);
  EXPECT_EQ(dev.instantaneousPace, 120);
  EXPECT_EQ(dev.Power(), 200);
  EXPECT_EQ(dev.elapsedTime, 60);
  // the same elapsed time more than 3 s later: the rower has stopped.
  loop().RunFor(3.5);
  ASSERT_TRUE(BleParsers::ParseRower(dev, p, ctx));
  EXPECT_EQ(dev.Power(), 0);
  EXPECT_EQ(dev.strokeRate(), 0);
  EXPECT_EQ(dev.instantaneousPace, 0);

  // More Data set: no stroke fields, the stroke rate is left alone.
  DeviceStatus m;
  m.SetStrokeRate(20);
  ASSERT_TRUE(BleParsers::ParseRower(m, H("21006400"), ctx));
  EXPECT_EQ(m.Power(), 100);
  EXPECT_FLOAT_EQ(m.strokeRate(), 20.0f);
}

TEST_F(ParsersTest, RowerUpdatesTheRidersBike) {
  float bikeRate = -1;
  int bikeCount = 40, animated = 0;
  RiderRowerHooks rider{[] { return true; }, [&] { return bikeCount; }, [&](float r) { bikeRate = r; },
                        [&](int c) { bikeCount = c; }, [&](int added, float, bool, bool) { animated += added; }};
  ctx.rider = &rider;
  ASSERT_TRUE(BleParsers::ParseRower(dev, H("0000" "3C" "2A00"), ctx));
  EXPECT_FLOAT_EQ(bikeRate, 30.0f);
  EXPECT_EQ(bikeCount, 42);
  EXPECT_EQ(animated, 2);
  // a zero rate reported with new strokes leaves the bike's rate alone.
  ASSERT_TRUE(BleParsers::ParseRower(dev, H("0000" "00" "2B00"), ctx));
  EXPECT_FLOAT_EQ(bikeRate, 30.0f);
  EXPECT_EQ(bikeCount, 43);
}

TEST_F(ParsersTest, OtherMakersRowersAndConcept2) {
  // 20-byte frame: stroke rate high byte at 2 = 0, low byte at 4 = 0x1E (byte 3 = 0x7F is not
  // part of it), speed BE16 at 6-7 = 1000 (10.00 km/h), strokes BE16 at 8-9 = 42, byte 15 unit
  // flag 0.
  ASSERT_TRUE(BleParsers::ParseMokRower(dev, H("0000007F1E0003E8002A000000000000" "00000000"), ctx));
  EXPECT_FLOAT_EQ(dev.strokeRate(), 30.0f);
  EXPECT_EQ(dev.strokeCount, 42);
  EXPECT_NEAR(dev.Power(), 60.0, 0.1);  // 2.8 x 2.78^3
  // bytes 2 and 4 = 01 and 02 give 0x0102 = 258.
  ASSERT_TRUE(BleParsers::ParseMokRower(dev, H("0000010002000000002B000000000000" "00000000"), ctx));
  EXPECT_FLOAT_EQ(dev.strokeRate(), 258.0f);
  EXPECT_FLOAT_EQ(dev.Power(), 0.0f);  // speed 0

  // Concept2 0x0032: elapsed 100, stroke rate 28, pace 0x00C8, average pace 0x00D2.
  DeviceStatus c2;
  ASSERT_TRUE(BleParsers::ParseC2Status32(c2, H("640000" "8813" "1C" "00" "C800" "D200"), ctx));
  EXPECT_TRUE(c2.deviceSupportC2RowerProtocol);
  EXPECT_FLOAT_EQ(c2.strokeRate(), 28.0f);
  EXPECT_EQ(c2.instantaneousPace, 200);
  EXPECT_EQ(c2.averagePace, 210);
  // 0x0036: stroke power 0x00FA, stroke count 0x0010.
  ASSERT_TRUE(BleParsers::ParseC2Status36(c2, H("650000" "FA00" "0A00" "1000"), ctx));
  EXPECT_EQ(c2.Power(), 250);
  EXPECT_EQ(c2.strokeCount, 16);
  // 0x0031: a drive-phase stroke state animates one stroke once.
  int strokes = 0;
  RiderRowerHooks rider{[] { return true; }, nullptr, nullptr, nullptr, [&](int a, float, bool, bool) { strokes += a; }};
  ctx.rider = &rider;
  auto drive = H("000000000000000000" "01" "02");
  ASSERT_TRUE(BleParsers::ParseC2Status31(c2, drive, ctx));
  ASSERT_TRUE(BleParsers::ParseC2Status31(c2, drive, ctx));
  EXPECT_EQ(strokes, 1);
}

TEST_F(ParsersTest, ConsoleAndControlPointMessages) {
  ASSERT_TRUE(BleParsers::ParseIrake(dev, H("000000000002")));
  EXPECT_EQ(dev.GetDeviceDirection(), 2);
  EXPECT_EQ(dev.GetDeviceDirection(), 0);
  EXPECT_TRUE(dev.supportFTMS);
  EXPECT_EQ(dev.deviceThirdType, 1);

  std::string w925 = "W925:37";
  ASSERT_TRUE(BleParsers::ParseBikeComputer(dev, std::vector<uint8_t>(w925.begin(), w925.end())));
  EXPECT_EQ(dev.Darg, 37u);
  std::string bad = "W925:x";
  EXPECT_FALSE(BleParsers::ParseBikeComputer(dev, std::vector<uint8_t>(bad.begin(), bad.end())));
  EXPECT_EQ(dev.Darg, 37u);

  ASSERT_TRUE(BleParsers::ParseResistanceRange(dev, H("0A00C8000A00")));
  EXPECT_EQ(dev.minResistanceLevel, 10);
  EXPECT_EQ(dev.maxResistanceLevel, 200);
  EXPECT_EQ(dev.minIncrement, 10);

  EXPECT_FALSE(BleParsers::ParseFtmsControl(dev, H("800003")));
  EXPECT_FALSE(dev.ftmsInitialed);
  EXPECT_TRUE(BleParsers::ParseFtmsControl(dev, H("800001")));
  EXPECT_TRUE(dev.ftmsInitialed);
  EXPECT_EQ(BleParsers::ParseLightInfo(H("010300")), BleParsers::LightReply::FtpAccepted);
  EXPECT_EQ(BleParsers::ParseLightInfo(H("010201")), BleParsers::LightReply::None);
}

TEST_F(ParsersTest, ShortPayloadsChangeNothing) {
  struct Case {
    const char* name;
    const char* hex;
    bool (*parse)(DeviceStatus&, const std::vector<uint8_t>&, const ParseContext&);
  };
  const Case cases[] = {
      {"power crank missing", "2000FA00", [](auto& d, auto& b, auto&) { return BleParsers::ParseCyclingPower(d, b); }},
      {"power smoothness cut", "0040C8003C", [](auto& d, auto& b, auto&) { return BleParsers::ParseCyclingPower(d, b); }},
      {"csc wheel cut", "0364000000", [](auto& d, auto& b, auto&) { return BleParsers::ParseCsc(d, b); }},
      {"heart wide cut", "012C", [](auto& d, auto& b, auto&) { return BleParsers::ParseHeartRate(d, b); }},
      {"fec checksum missing", "A4094E0519015A1027FA3020", [](auto& d, auto& b, auto&) { return BleParsers::ParseFec(d, b); }},
      {"bike heart missing", "4402B70BB400FA00", BleParsers::ParseIndoorBike},
      {"bike speed only flags", "00", BleParsers::ParseIndoorBike},
      {"rower elapsed cut", "2C083C2A00E8030078", BleParsers::ParseRower},
      {"mok 19 bytes", "0000001E000003E8002A0000000000000000", BleParsers::ParseMokRower},
      {"c2 status 10 bytes", "00000000000000000001", BleParsers::ParseC2Status31},
  };
  for (const auto& c : cases) {
    DeviceStatus d;
    EXPECT_FALSE(c.parse(d, H(c.hex), ctx)) << c.name;
    EXPECT_EQ(d.Power(), -1) << c.name;
    EXPECT_EQ(d.speed(), -1) << c.name;
    EXPECT_EQ(d.cadence(), -1) << c.name;
    EXPECT_EQ(d.heart(), -1) << c.name;
    EXPECT_TRUE(d.FTMS_FirstConnect) << c.name;
    EXPECT_FALSE(d.supportRower || d.deviceSupportC2RowerProtocol) << c.name;
    EXPECT_EQ(d.cumCrank, 0) << c.name;
  }
}

// Every pair of characters, bytes above 127 too, decodes as the plain digit rule reads it:
// a byte for two hex digits of either case, a refusal that leaves the output alone otherwise.
TEST(HexUtilTest, DecodeReadsEveryCharacterPairAsThePlainDigitRule) {
  auto digit = [](unsigned char c) {
    const std::string_view lower = "0123456789abcdef", upper = "0123456789ABCDEF";
    size_t at = lower.find(static_cast<char>(c));
    if (at == std::string_view::npos) at = upper.find(static_cast<char>(c));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
  };
  int taken = 0;
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      const char pair[] = {static_cast<char>(a), static_cast<char>(b), 'f', '0'};
      std::vector<uint8_t> out{7, 7};
      const bool ok = HexUtil::Decode(std::string_view(pair, 4), out);
      const int hi = digit(static_cast<unsigned char>(a)), lo = digit(static_cast<unsigned char>(b));
      ASSERT_EQ(ok, hi >= 0 && lo >= 0) << a << " " << b;
      if (ok) {
        ASSERT_EQ(out, (std::vector<uint8_t>{static_cast<uint8_t>(hi * 16 + lo), 0xF0})) << a << " " << b;
        ++taken;
      } else {
        ASSERT_EQ(out, (std::vector<uint8_t>{7, 7})) << a << " " << b;
      }
    }
  EXPECT_EQ(taken, 22 * 22);
  std::vector<uint8_t> out{1};
  EXPECT_FALSE(HexUtil::Decode("abc", out));
  EXPECT_TRUE(HexUtil::Decode("", out));
  EXPECT_TRUE(out.empty());
  // Texts of every length about the short ones read on the stack, into a list that held more
  // before: the list becomes exactly the bytes, or stays as it was when the last, the first or
  // a middle digit is no digit.
  for (size_t bytes : {1u, 2u, 31u, 63u, 64u, 65u, 66u, 150u}) {
    std::string hex;
    std::vector<uint8_t> want;
    for (size_t i = 0; i < bytes; ++i) {
      const auto v = static_cast<uint8_t>(i * 37 + 11);
      want.push_back(v);
      hex += "0123456789aBcDeF"[v >> 4];
      hex += "0123456789AbCdEf"[v & 15];
    }
    const std::vector<uint8_t> before(200, 9);
    std::vector<uint8_t> into = before;
    ASSERT_TRUE(HexUtil::Decode(hex, into)) << bytes;
    EXPECT_EQ(into, want) << bytes;
    for (size_t bad : {hex.size() - 1, size_t{0}, hex.size() / 2}) {
      std::string broken = hex;
      broken[bad] = 'g';
      into = before;
      EXPECT_FALSE(HexUtil::Decode(broken, into)) << bytes << " " << bad;
      EXPECT_EQ(into, before) << bytes << " " << bad;
    }
  }
}

TEST(HexUtilTest, Helpers) {
  EXPECT_EQ(HexUtil::ByteArrayToString({0x0A, 0xFF}), "0aff");
  EXPECT_NE((*HexUtil::StringToByteArrayFastest("0a"))[0], 10);
  EXPECT_EQ((*HexUtil::StringToByteArray("0a"))[0], 10);
  EXPECT_FALSE(HexUtil::StringToByteArrayFastest("ABC"));
  EXPECT_EQ(HexUtil::StringToByteArray("ABC")->size(), 1u);
  std::vector<uint8_t> out{1};
  EXPECT_FALSE(HexUtil::Decode("0G", out));
  EXPECT_EQ(out.size(), 1u);
  EXPECT_EQ(HexUtil::HexString2BinString("5A"), "01011010");
  EXPECT_EQ(HexUtil::HexStringToNegative("FF"), -1);
  EXPECT_EQ(HexUtil::HexStringToNegative("80"), -128);
  EXPECT_EQ(HexUtil::HexStringToNegative("7F"), 0);
  auto split = HexUtil::SplitData("AA:BB,01,02");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->first, "AA:BB");
  EXPECT_EQ(split->second, "01,02");
  EXPECT_FALSE(HexUtil::SplitData("nocomma"));
}

}  // namespace
}  // namespace quorin
