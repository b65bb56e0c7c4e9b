/*
 * Pins down the observable behaviour of the device record and of the brand and model lookup
 * tables. The record tests drive time through the test loop or a replaced DeviceClock source, then
 * read values back through getters that also decide whether a value is still fresh. The upload
 * test installs its own DeviceLog callbacks, so the fixture has to clear them after each test. The
 * profile test fills both lookup tables and checks which one answers, including after a failed
 * parse.
 */
#include "devices/bridge/DeviceStatus.h"

#include <gtest/gtest.h>

#include "devices/bridge/DeviceLog.h"
#include "devices/bridge/DeviceProfiles.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

class DeviceStatusTest : public testing::EngineTest {
 protected:
  void TearDown() override {
    // Callbacks installed by a test may capture its locals by reference, and those are gone once
    // the body returns. Clearing them here also covers a test that stopped early on a failed
    // ASSERT.
    DeviceLog::Install({});
    testing::EngineTest::TearDown();
  }
};

TEST_F(DeviceStatusTest, LiveValuesAndPedalMetricsGoStaleAfterFiveSeconds) {
  DeviceStatus d;
  EXPECT_EQ(d.Power(), -1);
  EXPECT_EQ(d.LeftRightBalance(), 0u);
  loop().RunFor(1.0);
  d.SetPower(200);
  d.SetLeftRightBalance(178);
  // Angles arrive as one byte for a full turn and are read in whole degrees: 255 * 360 / 256 =
  // 358.6 is cut to 358, and 64 * 360 / 256 is exactly 90.
  d.SetAngle(DeviceStatus::RightStart, 255);
  d.SetAngle(DeviceStatus::LeftStart, 64);
  EXPECT_EQ(d.GetAngle(DeviceStatus::RightStart), 358u);
  EXPECT_EQ(d.GetAngle(DeviceStatus::LeftStart), 90u);
  int64_t t = DeviceClock::NowMs();
  // The age limit is inclusive: at 5000 ms the values still hold, at 5001 ms they are gone. The
  // source captures the local t by reference, so it must be reset before the test ends.
  DeviceClock::SetSource([&] { return t + 5000; });
  EXPECT_EQ(d.Power(), 200);
  EXPECT_EQ(d.LeftRightBalance(), 178u);
  DeviceClock::SetSource([&] { return t + 5001; });
  EXPECT_EQ(d.Power(), -1);
  EXPECT_EQ(d.LeftRightBalance(), 0u);  // follows the power's stamp
  EXPECT_EQ(d.GetAngle(DeviceStatus::LeftStart), 0u);
  DeviceClock::SetSource({});

  d.SetStrokeRate(24);
  // Stroke rate has a shorter life than power: it survives 2.9 s and reads 0 by 3.1 s.
  loop().RunFor(2.9);
  EXPECT_EQ(d.strokeRate(), 24);
  loop().RunFor(0.2);
  EXPECT_EQ(d.strokeRate(), 0);
}

TEST_F(DeviceStatusTest, IdentityTextsSerialAndBits) {
  DeviceStatus d;
  d.Name = "Bike";
  // The explicit length of 5 carries the embedded zero byte into the setter; a plain literal would
  // end at "Ta". The stored name has the byte removed.
  d.SetManufacturerNameString(std::string("Ta\0cx", 5));
  EXPECT_EQ(d.ManufacturerNameString(), "Tacx");
  d.SetSerialNumberString("AB");
  d.SetModelNumberString("7");
  // A numeric model is padded to three digits and followed by a "0" and the serial: "007" + "0" +
  // "AB". A model that is not a number, such as "X1", gives way to the device name.
  EXPECT_EQ(d.SN(), "0070AB");
  d.SetModelNumberString("X1");
  EXPECT_EQ(d.SN(), "BikeAB");
  d.SetModelId(23);
  d.SetSerialNumberString("5");
  EXPECT_EQ(d.SN(), "02305");
  EXPECT_TRUE(d.isVorna());
  // With vrel set the model prefix is dropped and the serial stands alone.
  d.vrel = true;
  EXPECT_EQ(d.SN(), "5");

  DeviceStatus t;
  EXPECT_FALSE(t.CheckInfoComplete());
  t.connectStatus = 1;
  t.supportFEC = t.supportPower = t.supportWahoo = true;
  // 71 is 64 + 4 + 2 + 1, so four bits are set. The values are pinned as a sum, so moving any one
  // of these bits fails here.
  EXPECT_EQ(t.GetSupportBits(), 71);
  t.rootAdress = 0x05;
  // The root address is returned with its top bit set: 0x05 | 0x80 = 0x85.
  EXPECT_EQ(t.RootAddress(), 0x85);
  t.Major = 1, t.Minor = 2, t.Revision = 5;
  // The revision takes two digits after the minor number, so 2 and 5 read "205" and not "25".
  EXPECT_EQ(t.spu_version(), "1.205");
}

TEST_F(DeviceStatusTest, SerialUploadNeedsPrivacyConsent) {
  bool consent = false;
  std::vector<std::string> posts;
  // Consent is captured by reference, so flipping the local later changes the answer without
  // installing the callbacks again.
  DeviceLog::Install({.privacyAgreed = [&] { return consent; },
                      .sendEvent = nullptr,
                      .postLog = [&](const std::string& path, const std::string& body) { posts.push_back(path + " " + body); }});
  DeviceStatus d;
  d.Name = "HR";
  d.UUID = "AA:01";
  d.SetSerialNumberString("S1");
  EXPECT_TRUE(posts.empty());
  EXPECT_EQ(d.SerialNumberString(), "S1");  // stored anyway
  consent = true;
  d.SetSerialNumberString("S2");
  ASSERT_EQ(posts.size(), 1u);
  // The body is compared as text, which fixes the member order as well as the values. The space
  // after the path comes from the lambda above.
  EXPECT_EQ(posts[0],
            "/quorin/Upload/SN {\"name\":\"HR\",\"uuid\":\"AA:01\",\"SN\":\"S2\",\"manufacturerID\":0,"
            "\"manufacturerName\":\"\",\"modelNo\":0}");
}

TEST_F(DeviceStatusTest, SteeringInputIsTakenOnce) {
  DeviceStatus d;
  d.swingDirection = 1;
  d.AddSwingAngel(3.5);
  // Reading the direction consumes it, so a second read gives 0. The later angle of -0.5, with no
  // new direction set, does not bring one back.
  EXPECT_EQ(d.GetSwingDirection(), 1);
  EXPECT_EQ(d.GetSwingDirection(), 0);
  d.AddSwingAngel(-0.5);
  EXPECT_EQ(d.GetSwingDirection(), 0);
}

TEST(DeviceProfilesTest, ParsesBothTablesAndPrefersTheManufacturerList) {
  DeviceProfiles p;
  auto list = nlohmann::json::parse(R"({"255":[{"modelID":7,"manufacturer":"Halvik","manufactureID":255,
      "series":"S","name":"Vorna 7"}],"12":[{"modelID":3,"manufacturer":"Other","manufactureID":12,"series":"","name":"X"}]})");
  auto spus = nlohmann::json::parse(R"({"255":{"manufacture_id":255,"spus":[{"spu_id":7,"brand_name":"HB",
      "manufacture_id":255,"spu_short_name":"v7","spu_name":"Vorna Seven"},{"spu_id":9,"brand_name":"HB",
      "manufacture_id":255,"spu_short_name":"v9","spu_name":"Vorna Nine"}]}})");
  ASSERT_TRUE(p.ParseManufactureList(list));
  ASSERT_TRUE(p.ParseSpuInfos(spus));
  // Model 7 of maker 255 is in both tables and the manufacturer list wins; model 9 is only in the
  // second table, which then supplies both name and brand. An unknown pair gives an empty text.
  EXPECT_EQ(p.GetDeviceTypeName(255, 7), "Vorna 7");
  EXPECT_EQ(p.GetBrandByModelNum(255, 7), "Halvik");
  EXPECT_EQ(p.GetDeviceTypeName(255, 9), "Vorna Nine");
  EXPECT_EQ(p.GetBrandByModelNum(255, 9), "HB");
  EXPECT_EQ(p.GetDeviceTypeName(1, 1), "");

  DeviceStatus d;
  // The length of 3 keeps a trailing zero byte in the name; the expected "OtherK1" shows it
  // removed and the brand put in front.
  d.Name = std::string("K1\0", 3);
  d.ManufactorId = 12;
  d.SetModelId(3);
  EXPECT_EQ(d.GetName(&p), "OtherK1");

  // a bad member name ends the parse with what was read before it
  auto bad = nlohmann::json::parse(R"({"12":[{"modelID":3,"name":"X"}],"x":[]})");
  // Object keys are visited in sorted order, so "12" is stored before "x" fails. Maker 255 is gone
  // from the replaced list, and its model 7 is now answered by the second table, which this parse
  // leaves alone.
  EXPECT_FALSE(p.ParseManufactureList(bad));
  EXPECT_EQ(p.GetDeviceTypeName(12, 3), "X");
  EXPECT_EQ(p.GetDeviceTypeName(255, 7), "Vorna Seven");
}

}  // namespace
}  // namespace quorin
