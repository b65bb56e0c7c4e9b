#include "engine/plugins/sim/SimBluetooth.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/MainLoop.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/sim/SimProfiles.h"

namespace quorin::engine::sim {
namespace {

// Stands in for the device hub: records every callback by method name.
class Recorder : public MessageReceiver {
 public:
  std::vector<std::pair<std::string, std::string>> got;
  void Awake() override {
    for (const char* m : {"OnBleStatusEnable", "OnBleStatusDisable", "OnBleScanning", "OnBleScanOff", "OnBleDiscover",
                          "OnDeviceConnectionStatusStart", "OnDeviceConnectionStatusSuccess",
                          "OnDeviceConnectionStatusFail", "OnDeviceSupportFTMS", "OnDeviceSupportPower",
                          "OnDeviceSupportHeart", "OnDeviceSupportFTMSRower", "OnDeviceSupportCSC",
                          "OnDeviceSupportBattery", "OnDeviceInfoManu", "OnDeviceInfoMode", "OnDeviceInfoSn",
                          "OnFTMSIndoorBike", "OnFTMSRower", "OnPower", "OnCsc", "OnHeart", "OnFTMSControl", "OnFec",
                          "OnRowResistanceLevelData"}) {
      std::string name = m;
      On(name, [this, name](const std::string& t) { got.emplace_back(name, t); });
    }
  }
  std::vector<std::string> Texts(const std::string& method) const {
    std::vector<std::string> out;
    for (auto& [m, t] : got)
      if (m == method) out.push_back(t);
    return out;
  }
};

class SimBluetoothTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainLoop::Reset();
    auto script = SimBluetooth::DefaultScript();
    script.rider.steps = {{1e9, 200, 90, 36, 140, 24}};
    SimBluetooth::Install(script);
    auto go = GameObject::Create("__BLEBridge");
    rec = go->AddComponent<Recorder>();
    plugin = std::make_unique<PluginObject>(SimBluetooth::kClassName);
    plugin->Call("BLETBInit");
  }
  void TearDown() override {
    plugin.reset();
    MainLoop::Reset();
    SimBluetooth::Uninstall();
  }
  Recorder* rec = nullptr;
  std::unique_ptr<PluginObject> plugin;
  MainLoop& loop() { return MainLoop::Get(); }
};

TEST_F(SimBluetoothTest, ScanConnectAndNotifyInTheStandardProfiles) {
  ASSERT_TRUE(plugin->Valid());
  plugin->Call("StartScan", {int64_t{-1}});
  loop().RunFor(0.5);
  ASSERT_FALSE(rec->Texts("OnBleStatusEnable").empty());
  auto found = rec->Texts("OnBleDiscover");
  ASSERT_FALSE(found.empty());
  EXPECT_NE(found[0].find("5A:00:00:00:00:01,QUORIN SIM TRAINER,0,0,0,-60,16,1,10,5,89"), std::string::npos);

  plugin->Call("Connect", {std::string("5A:00:00:00:00:01")});
  plugin->Call("Connect", {std::string("5A:00:00:00:00:03")});
  loop().RunFor(1.0);
  EXPECT_TRUE(SimBluetooth::Instance()->IsConnected("5A:00:00:00:00:01"));
  EXPECT_EQ(rec->Texts("OnDeviceConnectionStatusSuccess").size(), 2u);
  EXPECT_EQ(rec->Texts("OnDeviceSupportFTMS"), std::vector<std::string>{"5A:00:00:00:00:01"});
  EXPECT_EQ(rec->Texts("OnDeviceInfoSn")[0], "5A:00:00:00:00:01,SIMT0001");
  // 36.00 km/h = 3600 = 0x0E10, 90 rpm = 180 half-rpm = 0xB4, 200 W = 0xC8; flags 0x0044.
  auto bike = rec->Texts("OnFTMSIndoorBike");
  ASSERT_FALSE(bike.empty());
  EXPECT_EQ(bike.back(), "5A:00:00:00:00:01,4400100EB400C800");
  // 140 bpm in one byte.
  EXPECT_EQ(rec->Texts("OnHeart").back(), "5A:00:00:00:00:03,008C");
  // a connected device no longer advertises.
  auto last = rec->Texts("OnBleDiscover").back();
  EXPECT_EQ(last.find("5A:00:00:00:00:01"), std::string::npos);
}

// The counters a device sends grow with the rider: crank revolutions with the cadence (power
// meter and speed-cadence sensor), wheel revolutions with the speed, strokes and metres on the
// rower; a heart-rate strap beside them changes none of that.
TEST_F(SimBluetoothTest, CountersFollowTheRiderOnEachProfile) {
  for (const char* uuid : {"5A:00:00:00:00:02", "5A:00:00:00:00:03", "5A:00:00:00:00:04", "5A:00:00:00:00:05"})
    plugin->Call("Connect", {std::string(uuid)});
  loop().RunFor(1.0);
  ASSERT_EQ(rec->Texts("OnDeviceConnectionStatusSuccess").size(), 4u);
  const double from = loop().Time();
  loop().RunFor(20.0);
  const double seconds = loop().Time() - from;
  auto bytes = [](const std::string& text) {
    std::vector<uint8_t> b;
    for (size_t i = text.find(',') + 1; i + 1 < text.size(); i += 2) b.push_back(std::stoi(text.substr(i, 2), nullptr, 16));
    return b;
  };
  auto le = [](const std::vector<uint8_t>& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n; i-- > 0;) v = v << 8 | b[at + i];
    return static_cast<double>(v);
  };
  // 90 rpm, 36 km/h on a 2.05 m wheel, 24 strokes a minute, 200 W (4.15 m/s on the rower); the
  // counts lag their rate by up to one notification and the second before the window.
  auto near = [&](double got, double perSecond) {
    EXPECT_GE(got, perSecond * seconds - 1) << perSecond;
    EXPECT_LE(got, perSecond * (seconds + 1.5) + 1) << perSecond;
  };
  auto power = bytes(rec->Texts("OnPower").back());
  ASSERT_EQ(power.size(), 9u);
  near(le(power, 5, 2), 1.5);
  auto csc = bytes(rec->Texts("OnCsc").back());
  ASSERT_EQ(csc.size(), 11u);
  near(le(csc, 1, 4), 10.0 / 2.05);
  near(le(csc, 7, 2), 1.5);
  auto row = bytes(rec->Texts("OnFTMSRower").back());
  ASSERT_GE(row.size(), 8u);
  near(le(row, 3, 2), 0.4);
  near(le(row, 5, 3), std::cbrt(200 / 2.8));
  EXPECT_EQ(rec->Texts("OnHeart").back(), "5A:00:00:00:00:03,008C");
}

TEST_F(SimBluetoothTest, DroppedLinkFailsThenReconnectsByItself) {
  plugin->Call("Connect", {std::string("5A:00:00:00:00:02")});
  loop().RunFor(0.5);
  ASSERT_TRUE(SimBluetooth::Instance()->IsConnected("5A:00:00:00:00:02"));
  SimBluetooth::Instance()->DropLink("5A:00:00:00:00:02", 2.0);
  loop().RunFor(0.1);
  EXPECT_EQ(rec->Texts("OnDeviceConnectionStatusFail"), std::vector<std::string>{"5A:00:00:00:00:02"});
  size_t before = rec->Texts("OnPower").size();
  loop().RunFor(1.5);
  EXPECT_EQ(rec->Texts("OnPower").size(), before);  // silent while down
  loop().RunFor(1.0);
  EXPECT_TRUE(SimBluetooth::Instance()->IsConnected("5A:00:00:00:00:02"));
  EXPECT_EQ(rec->Texts("OnDeviceConnectionStatusSuccess").size(), 2u);
  // a device switched off fails each connect request.
  SimBluetooth::Instance()->SetPowered("5A:00:00:00:00:04", false);
  plugin->Call("Connect", {std::string("5A:00:00:00:00:04")});
  loop().RunFor(1.0);
  EXPECT_FALSE(SimBluetooth::Instance()->IsConnected("5A:00:00:00:00:04"));
  EXPECT_EQ(rec->Texts("OnDeviceConnectionStatusFail").back(), "5A:00:00:00:00:04");
}

TEST_F(SimBluetoothTest, ControlPointAnswersAndTargetPowerDrivesTheTrainer) {
  plugin->Call("Connect", {std::string("5A:00:00:00:00:01")});
  loop().RunFor(0.5);
  plugin->Call("WriteCharacteristicFTMS", {std::string("5A:00:00:00:00:01"), std::string("00")});
  plugin->Call("WriteCharacteristicFTMS", {std::string("5A:00:00:00:00:01"), std::string("052c01")});  // 300 W
  plugin->Call("WriteCharacteristicFTMS", {std::string("5A:00:00:00:00:01"), std::string("7f")});
  loop().RunFor(0.5);
  EXPECT_EQ(rec->Texts("OnFTMSControl"),
            (std::vector<std::string>{"5A:00:00:00:00:01,800001", "5A:00:00:00:00:01,800501",
                                      "5A:00:00:00:00:01,807F02"}));
  EXPECT_EQ(SimBluetooth::Instance()->Writes().size(), 3u);
  EXPECT_EQ(rec->Texts("OnFTMSIndoorBike").back(), "5A:00:00:00:00:01,4400100EB4002C01");
}

TEST_F(SimBluetoothTest, ALongRideKeepsTheLatestWritesOnly) {
  // Writes to a device not connected are kept too; each carries its number as its bytes.
  const size_t total = 2 * SimBluetooth::kKeptWrites + 5;
  auto hex = [](size_t i) {
    char b[9];
    std::snprintf(b, sizeof b, "%08zx", i);
    return std::string(b);
  };
  for (size_t i = 0; i < total; ++i)
    plugin->Call("WriteCharacteristicFTMS", {std::string("5A:00:00:00:00:09"), hex(i)});
  const auto& writes = SimBluetooth::Instance()->Writes();
  ASSERT_GE(writes.size(), SimBluetooth::kKeptWrites);
  EXPECT_LE(writes.size(), 2 * SimBluetooth::kKeptWrites);
  // The kept ones are the latest, in order, none missing.
  for (size_t i = 0; i < writes.size(); ++i) EXPECT_EQ(writes[i].hex, hex(total - writes.size() + i)) << i;
}

// The rower reports its level range once connected (1 to 25 in steps of 1, each as two bytes,
// low byte first), keeps each level of the control point's level procedure and answers it; a
// rower without resistance control reports no range and refuses the procedure.
TEST_F(SimBluetoothTest, RowerReportsItsLevelRangeAndKeepsTheLevelItIsSent) {
  const std::string rower = "5A:00:00:00:00:04";
  plugin->Call("Connect", {rower});
  loop().RunFor(0.5);
  ASSERT_TRUE(SimBluetooth::Instance()->IsConnected(rower));
  EXPECT_EQ(rec->Texts("OnRowResistanceLevelData"), std::vector<std::string>{rower + ",010019000100"});
  EXPECT_EQ(SimBluetooth::Instance()->ResistanceLevel(rower), -1);
  plugin->Call("WriteCharacteristicFTMS", {rower, std::string("040d")});
  plugin->Call("WriteCharacteristicFTMS", {rower, std::string("04")});  // no level byte
  loop().RunFor(0.1);
  EXPECT_EQ(SimBluetooth::Instance()->ResistanceLevel(rower), 13);
  EXPECT_EQ(SimBluetooth::Instance()->ResistanceCommands(rower), 1);
  EXPECT_EQ(rec->Texts("OnFTMSControl"), (std::vector<std::string>{rower + ",800401", rower + ",800403"}));

  auto script = SimBluetooth::DefaultScript();
  script.devices[3].resistanceRange.reset();
  plugin.reset();
  SimBluetooth::Install(script);
  plugin = std::make_unique<PluginObject>(SimBluetooth::kClassName);
  plugin->Call("BLETBInit");
  rec->got.clear();
  plugin->Call("Connect", {rower});
  loop().RunFor(0.5);
  ASSERT_TRUE(SimBluetooth::Instance()->IsConnected(rower));
  EXPECT_TRUE(rec->Texts("OnRowResistanceLevelData").empty());
  plugin->Call("WriteCharacteristicFTMS", {rower, std::string("040d")});
  loop().RunFor(0.1);
  EXPECT_EQ(SimBluetooth::Instance()->ResistanceLevel(rower), -1);
  EXPECT_EQ(rec->Texts("OnFTMSControl"), std::vector<std::string>{rower + ",800402"});
}

TEST_F(SimBluetoothTest, TrainersFollowGradeErgAndResistanceCommands) {
  auto* w = SimBluetooth::Instance();
  const std::string t = "5A:00:00:00:00:01";
  plugin->Call("Connect", {t});
  loop().RunFor(0.5);
  int flat = w->OutputPower(t);
  // 36 km/h on the flat: rolling 85 x 9.81 x 0.004 x 10 + air 0.5 x 0.51 x 1000 = 288 W.
  plugin->Call("WriteCharacteristicFTMS", {t, std::string("110000000028" "33")});
  EXPECT_EQ(w->OutputPower(t), 288);
  plugin->Call("WriteCharacteristicFTMS", {t, std::string("1100009001" "2833")});  // 4 %
  EXPECT_FLOAT_EQ(w->Trainer(t).gradePercent, 4.0f);
  int climb = w->OutputPower(t);
  EXPECT_GT(climb, 288 + 300);  // 85 kg up 4 % at 10 m/s is another 333 W
  loop().RunFor(0.5);
  EXPECT_EQ(rec->Texts("OnFTMSIndoorBike").back(), t + "," + SimProfiles::Hex(SimProfiles::IndoorBikeData(36, 90, climb)));
  plugin->Call("WriteCharacteristicFTMS", {t, std::string("01")});  // reset: free again
  EXPECT_EQ(w->OutputPower(t), flat);
  EXPECT_EQ(w->Trainer(t).mode, SimTrainerMode::Free);
}

// The trainer's simulated power follows every change of grade and wind, each alone, back and
// forth, as the whole formula gives it.
TEST_F(SimBluetoothTest, SimulatedPowerFollowsEachChangeOfGradeAndWind) {
  auto* w = SimBluetooth::Instance();
  const std::string t = "5A:00:00:00:00:01";
  plugin->Call("Connect", {t});
  loop().RunFor(0.5);
  auto command = [](int gradeHundredths, int windHundredths) {
    const uint16_t g = static_cast<uint16_t>(static_cast<int16_t>(gradeHundredths));
    return SimProfiles::Hex({0x11, 0x00, 0x00, static_cast<uint8_t>(g & 0xFF), static_cast<uint8_t>(g >> 8), 0x28,
                             static_cast<uint8_t>(windHundredths)});
  };
  auto plain = [](double grade, double wind, double v) {
    const double theta = std::atan(grade / 100.0);
    const double force = SimBluetooth::kSystemMass * 9.81 * (0.004 * std::cos(theta) + std::sin(theta)) + 0.5 * wind * v * v;
    return static_cast<int>(std::lround(std::clamp(force * v, 0.0, 4000.0)));
  };
  const double v = 36 / 3.6;  // the script's first speed
  const std::pair<int, int> steps[] = {{400, 51}, {400, 30}, {0, 30}, {400, 51}, {-200, 51}, {-200, 0}, {-3000, 0}, {400, 51}};
  std::vector<int> seen;
  for (auto [grade, wind] : steps) {
    plugin->Call("WriteCharacteristicFTMS", {t, command(grade, wind)});
    const SimTrainerState st = w->Trainer(t);
    const int want = plain(st.gradePercent, st.windCoefficient, v);
    EXPECT_EQ(w->OutputPower(t), want) << grade << " " << wind;
    EXPECT_EQ(w->OutputPower(t), want) << grade << " " << wind << " asked again";
    seen.push_back(want);
  }
  EXPECT_EQ(seen.front(), seen.back());
  EXPECT_NE(seen[0], seen[1]);  // the wind alone moved it
  EXPECT_NE(seen[1], seen[2]);  // the grade alone moved it
  EXPECT_EQ(seen[6], 0);        // steep enough to roll on its own
}

TEST_F(SimBluetoothTest, ARiderWhoHoldsAPowerIsMeasuredAtItAndRollsAtTheSpeedItKeeps) {
  auto* w = SimBluetooth::Instance();
  const std::string t = "5A:00:00:00:00:01";
  plugin->Call("Connect", {t});
  loop().RunFor(0.5);
  plugin->Call("WriteCharacteristicFTMS", {t, std::string("110000000028" "33")});  // flat
  int scriptedPower = static_cast<int>(w->RiderNow().power);
  // The person raises the effort well past anything the scripted speed would take.
  w->AdjustRider(1300 - static_cast<float>(scriptedPower), 0, 0, 0);
  EXPECT_EQ(w->OutputPower(t), 1300);
  rec->got.clear();
  loop().RunFor(0.5);
  auto flat = rec->Texts("OnFTMSIndoorBike");
  ASSERT_FALSE(flat.empty());
  // 1300 W on the flat against 85 kg rolling and 0.51 kg/m of air is about 61 km/h.
  auto speedOf = [](const std::string& text) {
    auto bytes = text.substr(text.find(',') + 1);
    return std::stoi(bytes.substr(6, 2) + bytes.substr(4, 2), nullptr, 16) / 100.0;
  };
  double flatKmh = speedOf(flat.back());
  EXPECT_NEAR(flatKmh, 61, 1);
  plugin->Call("WriteCharacteristicFTMS", {t, std::string("1100009001" "2833")});  // 4 %
  rec->got.clear();
  loop().RunFor(0.5);
  auto climb = rec->Texts("OnFTMSIndoorBike");
  ASSERT_FALSE(climb.empty());
  EXPECT_EQ(w->OutputPower(t), 1300);
  EXPECT_LT(speedOf(climb.back()), flatKmh - 5);  // about 52 km/h up 4 %
}

// In ERG the trainer holds its target whatever effort the keys set, and the power meter on the
// same bike reads what the trainer holds; the cadence stays the rider's. Out of ERG both read
// the rider's own power again.
TEST_F(SimBluetoothTest, InErgTheTrainerAndThePowerMeterGiveTheTargetWhateverTheRiderPushes) {
  auto* w = SimBluetooth::Instance();
  const std::string t = "5A:00:00:00:00:01", pm = "5A:00:00:00:00:02";
  plugin->Call("Connect", {t});
  plugin->Call("Connect", {pm});
  loop().RunFor(0.5);
  auto meterReads = [&] {
    auto texts = rec->Texts("OnPower");
    if (texts.empty()) return -1;
    auto bytes = texts.back().substr(texts.back().find(',') + 1);
    return static_cast<int>(static_cast<int16_t>(std::stoi(bytes.substr(6, 2) + bytes.substr(4, 2), nullptr, 16)));
  };
  plugin->Call("WriteCharacteristicFTMS", {t, std::string("059600")});  // ERG 150 W
  struct Effort {
    float power, cadence;
  };
  for (Effort e : {Effort{0, 0}, Effort{300, 0}, Effort{-150, 10}, Effort{500, -20}}) {
    SCOPED_TRACE(e.power);
    SimRiderStep now = w->AdjustRider(e.power, e.cadence, 0, 0);
    rec->got.clear();
    loop().RunFor(0.5);
    EXPECT_EQ(w->OutputPower(t), 150);
    EXPECT_EQ(meterReads(), 150);
    EXPECT_EQ(rec->Texts("OnFTMSIndoorBike").back(),
              t + "," + SimProfiles::Hex(SimProfiles::IndoorBikeData(now.speedKmh, now.cadence, 150)));
  }
  plugin->Call("WriteCharacteristicFTMS", {t, std::string("01")});  // reset: free again
  rec->got.clear();
  loop().RunFor(0.5);
  const int own = static_cast<int>(std::lround(w->RiderNow().power));
  EXPECT_NE(own, 150);
  EXPECT_EQ(meterReads(), own);
  EXPECT_EQ(w->OutputPower(t), own);
}

// What the keys set stays until the rider is reset: then the legs are those the script came
// with (its own offset kept), the power no longer held, on a trainer in simulation mode the
// scripted speed again.
TEST_F(SimBluetoothTest, AResetRiderIsTheInstalledScriptsWhateverTheKeysSet) {
  auto script = SimBluetooth::DefaultScript();
  script.rider.steps = {{1e9, 200, 90, 36, 140, 24}};
  script.rider.offset.heartRate = 5;  // a script of its own may start off its steps
  SimBluetooth::Install(script);
  plugin = std::make_unique<PluginObject>(SimBluetooth::kClassName);
  plugin->Call("BLETBInit");
  auto* w = SimBluetooth::Instance();
  const std::string t = "5A:00:00:00:00:01";
  plugin->Call("Connect", {t});
  loop().RunFor(0.5);
  plugin->Call("WriteCharacteristicFTMS", {t, std::string("1100009001" "2833")});  // 4 %
  const int climbing = w->OutputPower(t);
  SimRiderStep keyed = w->AdjustRider(1730, 10, 20, 2);
  EXPECT_EQ(keyed.power, 1930);
  EXPECT_TRUE(w->Rider().holdsPower);
  EXPECT_EQ(w->OutputPower(t), 1930);
  w->ResetRider();
  SimRiderStep fresh = w->RiderNow();
  EXPECT_EQ(fresh.power, 200);
  EXPECT_EQ(fresh.cadence, 90);
  EXPECT_EQ(fresh.heartRate, 145);
  EXPECT_EQ(fresh.strokeRate, 24);
  EXPECT_FALSE(w->Rider().holdsPower);
  EXPECT_EQ(w->OutputPower(t), climbing);  // the trainer's grade decides the power again
}

// A person at the keys takes the legs over: what the keys set holds through the script's later
// steps (the default rider's 220 W and 180 W) until the keys change it again.
TEST(SimRiderTest, WhatTheKeysSetHoldsUntilTheKeysChangeIt) {
  MainLoop::Reset();
  SimBluetooth::Install(SimBluetooth::DefaultScript());
  auto go = GameObject::Create("__BLEBridge");
  go->AddComponent<Recorder>();
  auto plugin = std::make_unique<PluginObject>(SimBluetooth::kClassName);
  auto* w = SimBluetooth::Instance();
  MainLoop::Get().RunFor(30);
  const SimRiderStep first = w->RiderNow();  // the script's first step: 150 W, 80 rpm
  SimRiderStep set = w->AdjustRider(150, 5, 10, 0);
  EXPECT_FLOAT_EQ(set.power, first.power + 150);
  for (double until : {70.0, 320.0}) {  // past the script's next two steps
    MainLoop::Get().RunFor(until - w->Time());
    SimRiderStep now = w->RiderNow();
    EXPECT_FLOAT_EQ(now.power, set.power) << "at " << until << " s";
    EXPECT_FLOAT_EQ(now.cadence, set.cadence);
    EXPECT_FLOAT_EQ(now.heartRate, set.heartRate);
  }
  // A key changes it from what it holds; the effort never goes below nothing.
  EXPECT_FLOAT_EQ(w->AdjustRider(-10, 0, 0, 0).power, set.power - 10);
  EXPECT_FLOAT_EQ(w->AdjustRider(-5000, 0, 0, 0).power, 0);
  EXPECT_FLOAT_EQ(w->AdjustRider(50, 0, 0, 0).power, 50);
  plugin.reset();
  MainLoop::Reset();
  SimBluetooth::Uninstall();
}

TEST(SimProfilesTest, FecMessagesCarryTheirChecksum) {
  // page 0x19 with 250 W: XOR of A4 09 4E 05 19 01 5A 10 27 FA 00 20.
  auto m = SimProfiles::FecTrainerPage(1, 0x5A, 0x2710, 250);
  EXPECT_EQ(SimProfiles::Hex(m), "A4094E0519015A1027FA0020" "49");
  EXPECT_EQ(SimProfiles::Hex(SimProfiles::RowerData(24, 42, 1000, 120, 200, 60)), "2C0830" "2A00" "E80300" "7800" "C800" "3C00");
}

// Every pair of characters reads as the number parse of the pair reads it.
TEST(SimControlPointTest, BytesReadAsTheNumberParseReadsThem) {
  int digits = 0;
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      const char two[2] = {static_cast<char>(a), static_cast<char>(b)};
      std::optional<uint8_t> plain;
      try {
        plain = static_cast<uint8_t>(std::stoi(std::string(two, 2), nullptr, 16));
      } catch (...) {
      }
      ASSERT_EQ(ControlPointByte(std::string_view(two, 2)), plain) << a << " " << b;
      digits += std::isxdigit(a) && std::isxdigit(b);
    }
  EXPECT_EQ(digits, 22 * 22);
}

// The hex digits are written in place after whatever the text holds: random byte runs of every
// length up to 40 behind random prefixes, against digits printed one byte at a time.
TEST(SimProfilesTest, HexAppendsTwoUpperCaseDigitsPerByteAfterTheText) {
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 400; ++round) {
    std::vector<uint8_t> bytes(next() % 41);
    for (auto& b : bytes) b = static_cast<uint8_t>(next() >> 24);
    std::string prefix(next() % 40, 'x');
    std::string plain = prefix;
    for (uint8_t b : bytes) {
      char two[3];
      std::snprintf(two, sizeof two, "%02X", b);
      plain += two;
    }
    std::string out = prefix;
    SimProfiles::AppendHex(out, bytes);
    ASSERT_EQ(out, plain) << "round " << round;
    ASSERT_EQ(SimProfiles::Hex(bytes), plain.substr(prefix.size()));
  }
}

// Each payload has the profile's length and field order for a table of figures, large and
// negative ones clamped as the profiles say.
TEST(SimProfilesTest, PayloadsHaveTheProfilesFieldsInOrder) {
  struct Case {
    std::vector<uint8_t> got;
    const char* hex;
  };
  const Case cases[] = {
      {SimProfiles::IndoorBikeData(30.5f, 90, 250), "4400EA0BB400FA00"},
      {SimProfiles::IndoorBikeData(30.5f, 90, 250, 140), "4402EA0BB400FA008C"},
      {SimProfiles::IndoorBikeData(-1, 1e6f, -40000), "4400" "0000" "FFFF" "0080"},
      {SimProfiles::CyclingPower(250, 100, 0x1234, 0xABCD), "2100" "FA00" "64" "3412" "CDAB"},
      {SimProfiles::CyclingPower(-5, 300, 0, 0), "2100" "FBFF" "C8" "0000" "0000"},
      {SimProfiles::Csc(0x01020304, 0x1111, 0x2222, 0x3333), "03" "0403" "0201" "1111" "2222" "3333"},
      {SimProfiles::HeartRate(145), "0091"},
      {SimProfiles::HeartRate(300), "012C01"},
      {SimProfiles::RowerData(24, 42, 0x123456, 120, 200, 60), "2C0830" "2A00" "563412" "7800" "C800" "3C00"},
  };
  for (const auto& c : cases) EXPECT_EQ(SimProfiles::Hex(c.got), c.hex);
}

}  // namespace
}  // namespace quorin::engine::sim
