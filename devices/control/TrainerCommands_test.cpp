/*
 * Pins the exact bytes of the trainer commands, then drives the senders through a simulated hub
 * and compares the hex text that reaches it. The builder tests need no device. The fixture tests
 * register or connect a device, set its support flags, call a sender, and read the recorded writes
 * back by hub call and device id. Timed routines advance only when the test runs the loop, so the
 * seconds given to the loop are part of each expectation.
 */
#include "devices/control/TrainerCommands.h"

#include <gtest/gtest.h>

#include "devices/control/ControlTestSupport.h"
#include "devices/control/PowerChecker.h"
#include "devices/parsers/HexUtil.h"
#include "engine/Log.h"

namespace quorin {
namespace {

// Gives the same hex form the senders hand to the hub, so expected bytes and recorded writes
// compare as plain strings.
std::string H(const Bytes& b) { return HexUtil::ByteArrayToString(b); }

TEST(TrainerCommandBytes, EveryFamilyEncodesItsFields) {
  struct Case {
    const char* what;
    Bytes got;
    const char* hex;
  };
  // Multi-byte fields are little-endian: 300 W is 0x012c, sent as 2c 01. A slope of -3.5 % is
  // -350, or 0xfea2. In float, 6 x 0.7 falls just under 4.2, yet the row demands 420 (a4 01); its
  // wind byte is 0.6 x 51 = 30.6, cut to 0x1e. FE-C power counts quarter watts, so 250 W is 1000
  // (e8 03), and cadence 0 goes out as ff. Track grade is offset by 200 %: 5 % gives 20500, or 14
  // 50. The extension's grade maps -1..1 onto 16 bits, so 0.05 gives 1.05 x 32768 = 34406 (66 86).
  const Case cases[] = {
      {"ftms 5 W", TrainerCommands::FtmsTargetPower(5), "050500"},
      {"ftms 300 W", TrainerCommands::FtmsTargetPower(300), "052c01"},
      {"ftms 4096 W", TrainerCommands::FtmsTargetPower(4096), "050010"},
      {"ftms negative W", TrainerCommands::FtmsTargetPower(-5), "050000"},
      {"ftms start", TrainerCommands::FtmsStart(), "07"},
      {"ftms stop", TrainerCommands::FtmsStop(), "0801"},
      {"ftms sim -3.5 %", TrainerCommands::FtmsSimulation(-3.5f, 1.0f), "110000a2fe2833"},
      {"ftms sim 6 x 0.7 %, drafting 0.6", TrainerCommands::FtmsSimulation(6.0f * 0.7f, 0.6f), "110000a401281e"},
      {"ftms rower level", TrainerCommands::FtmsResistanceLevel(12), "040c"},
      {"ftms rower level above a byte held at 255", TrainerCommands::FtmsResistanceLevel(0x10A), "04ff"},
      {"ftms rower level below zero held at 0", TrainerCommands::FtmsResistanceLevel(-3), "0400"},
      {"fec target 250 W", TrainerCommands::FecTargetPower(250, 0), "a4094f0531ffffffffffe803c2"},
      {"fec target 250 W 90 rpm", TrainerCommands::FecTargetPower(250, 90), "a4094f05315affffffffe80367"},
      {"fec track 0 %", TrainerCommands::FecTrackResistance(0), "a4094f0533ffffffff204e50ea"},
      {"fec track 5 %", TrainerCommands::FecTrackResistance(5), "a4094f0533ffffffff145050c0"},
      {"fec basic 0.5", TrainerCommands::FecBasicResistance(0.5f), "a4094f0530ffffffffffff64b3"},
      {"fec wind", TrainerCommands::FecWindResistance(), "a4094f0532ffffffffffffff2a"},
      {"wahoo sim mode", TrainerCommands::WahooSimMode(), "43701728005802"},
      {"wahoo grade 5 %", TrainerCommands::WahooGrade(0.05f), "466686"},
      {"wahoo grade 0", TrainerCommands::WahooGrade(0), "460080"},
      {"wahoo grade clamps", TrainerCommands::WahooGrade(-2), "460000"},
      {"wahoo erg negative", TrainerCommands::WahooTargetPower(-20), "420000"},
      {"wahoo erg 200", TrainerCommands::WahooTargetPower(200), "42c800"},
      {"merach keep-alive", TrainerCommands::IrakeHeartPacket(), "aa01000155"},
      {"light mode", TrainerCommands::LightMode(), "400204"},
      {"device ftp", TrainerCommands::DeviceFtp(250.7f), "4003fa00"},
  };
  // Whole messages: the FE-C rows end with their checksum, the XOR of bytes 0-11 worked out by
  // hand (a4 ^ 09 ^ 4f ^ 05 = e7, then the page's bytes).
  for (const auto& c : cases) EXPECT_EQ(H(c.got), c.hex) << c.what;
  EXPECT_EQ(TrainerCommands::computeChecksum({1, 2, 3}, 1, 0), 0);
  // The range is cut at the end of the data: from offset 2 only the byte 3 remains, so the XOR is
  // 3 although nine bytes were asked for.
  EXPECT_EQ(TrainerCommands::computeChecksum({1, 2, 3}, 2, 9), 3);  // never reads past the end
}

TEST(TrainerCommandBytes, MerachRideDataPacket) {
  Bytes b = TrainerCommands::IrakeDataPacket(25.5, 1234.5, 88.5, 600.4);
  ASSERT_EQ(b.size(), 19u);
  // The checksum byte is spliced in from the packet itself, so this line proves only the other
  // bytes; the loop at the end proves the checksum. Speed travels in hundredths: 25.5 km/h is
  // 2550, or f6 09.
  EXPECT_EQ(H(b), std::string("aa110103f6090fd30400001259001e5802") + H({b[17]}) + "55");
  EXPECT_EQ(b[4], 0xf6);
  EXPECT_EQ(b[5], 0x09);
  EXPECT_EQ(b[7] | (b[8] << 8), 1235);  // half away from zero
  EXPECT_EQ(b[12], 89);
  EXPECT_EQ(b[15] | (b[16] << 8), 600);
  uint8_t x = 0;
  // This XOR skips the leading aa and stops before the checksum and the closing 55, unlike FE-C
  // messages, whose checksum starts at byte 0.
  for (int i = 1; i <= 16; ++i) x ^= b[i];
  EXPECT_EQ(b[17], x);
}

TEST(SameResistanceHelperTest, LearnsFromSteadyRunsOnly) {
  SameResistanceHelper h;
  float cadences[] = {78, 81, 79, 82, 80, 78, 81, 79, 82, 80};
  // Neighbouring cadences differ by at most 3 rpm, so all ten samples count as one steady run. The
  // tenth sets the ratio to 200 / 160 = 1.25 and returns the count to 0.
  for (float c : cadences) h.ProcessOne(200, 160, 80, c);
  EXPECT_FLOAT_EQ(h.ratio, 1.25f);
  EXPECT_EQ(h.count, 0);

  // 5 rpm away from the previous sample: the run starts over.
  SameResistanceHelper r;
  for (int i = 0; i < 5; ++i) r.ProcessOne(200, 160, 80, 80);
  r.ProcessOne(200, 160, 80, 85);
  EXPECT_EQ(r.count, 0);
  // Had the five samples before the jump still counted, these nine would complete a run of ten and
  // move the ratio to 1.25.
  for (int i = 0; i < 9; ++i) r.ProcessOne(200, 160, 80, 80);
  EXPECT_FLOAT_EQ(r.ratio, 1.0f);

  // A quotient within 5 % of 1 leaves the ratio alone.
  SameResistanceHelper q;
  // 208 / 200 = 1.04, inside the 5 % band.
  for (int i = 0; i < 10; ++i) q.ProcessOne(208, 200, 80, 80);
  EXPECT_FLOAT_EQ(q.ratio, 1.0f);

  // A rider who stopped pedalling at the tenth sample must not drive the ratio to its bound.
  SameResistanceHelper z;
  // Dividing by a measured power of 0 would give infinity. The run must still end with its count
  // cleared, but without learning anything.
  for (int i = 0; i < 10; ++i) z.ProcessOne(200, 0, 80, 80);
  EXPECT_FLOAT_EQ(z.ratio, 1.0f);
  EXPECT_EQ(z.count, 0);

  SameResistanceHelper big;
  // Each run sees a quotient of 4; the ratio must stop at its upper bound however often that
  // repeats.
  for (int run = 0; run < 3; ++run)
    for (int i = 0; i < 10; ++i) big.ProcessOne(400, 100, 80, 80);
  EXPECT_FLOAT_EQ(big.ratio, SameResistanceHelper::kMaxRatio);
}

class TrainerCommandsTest : public ControlTest {};

// The slope's line is made only for a log someone reads; the write goes out either way.
TEST_F(TrainerCommandsTest, SlopeLineReachesAReadLogAndTheWriteGoesOutEitherWay) {
  auto ftms = Place(BLEType::Fec, "FTMS-1");
  ftms->supportFTMS = true;
  // With capture off during the first call, its payload must be missing from the log, while the
  // list of writes still has to contain it.
  engine::Log::StopCapture();
  TrainerCommands::SendSlope("FTMS-1", -3.5f, 1);
  engine::Log::StartCapture();
  TrainerCommands::SendSlope("FTMS-1", 6.0f * 0.7f, 0.6f);
  EXPECT_TRUE(engine::Log::CapturedContains("SendSlope++++++    110000a401281e        +++++++++++"));
  EXPECT_FALSE(engine::Log::CapturedContains("110000a2fe2833"));  // logged before the capture began
  engine::Log::StopCapture();
  EXPECT_EQ(Written("WriteCharacteristicFTMS", "FTMS-1"), (std::vector<std::string>{"110000a2fe2833", "110000a401281e"}));
}

TEST_F(TrainerCommandsTest, SendersChooseTheCommandSetPerDevice) {
  auto ftms = Place(BLEType::Fec, "FTMS-1");
  ftms->supportFTMS = true;
  // The slots are chosen to show that the support flags decide the command set: the FTMS device
  // sits in the Fec slot and the FE-C device in the spinning-bike slot.
  auto fec = Place(BLEType::SpinningBike, "FEC-1");
  fec->supportFEC = true;
  fec->wheelSpeed = 0;
  TrainerCommands::SendTargetPower("FTMS-1", 200, 90);
  TrainerCommands::SendSlope("FTMS-1", -3.5f, 1);
  TrainerCommands::SendTargetPower("FEC-1", 250, 0);
  TrainerCommands::SendSlope("FEC-1", 0, 1);
  TrainerCommands::SendTargetPower("NOBODY", 250, 0);
  TrainerCommands::SendSlope("NOBODY", 2, 1);
  TrainerCommands::SendSameResistent("NOBODY", 200, 80, 80, 5);
  EXPECT_EQ(Written("WriteCharacteristicFTMS", "FTMS-1"), (std::vector<std::string>{"05c800", "110000a2fe2833"}));
  EXPECT_EQ(Written("WriteCharaterictis", "FEC-1"),
            (std::vector<std::string>{"a4094f0531ffffffffffe803c2", H(TrainerCommands::FecTrackResistance(0))}));
  EXPECT_EQ(sim().Writes().size(), 4u);  // nothing for the unknown device

  // Same resistance: FTMS-only devices get the cadence-scaled target power ...
  TrainerCommands::SendSameResistent("FTMS-1", 200, 0, 90, 5);
  // With a target cadence of 0, 90 rpm raises 200 W to 300 W, while 8 rpm leaves the target
  // unscaled at 200 W.
  TrainerCommands::SendSameResistent("FTMS-1", 200, 0, 8, 5);
  auto w = Written("WriteCharacteristicFTMS", "FTMS-1");
  EXPECT_EQ(w[2], H(TrainerCommands::FtmsTargetPower(300)));
  EXPECT_EQ(w[3], H(TrainerCommands::FtmsTargetPower(200)));
  // ... FE-C devices page 48: a standing wheel while pedalling is full resistance.
  ride.power = 150;
  TrainerCommands::SendSameResistent("FEC-1", 200, 80, 80, 0);
  EXPECT_EQ(Written("WriteCharaterictis", "FEC-1").back(), H(TrainerCommands::FecBasicResistance(1.0f)));
  // 0 / 0 is NaN, and comparisons with NaN are false, so a plain range clamp would let it through;
  // the result has to be an explicit 0.
  EXPECT_FLOAT_EQ(TrainerCommands::GetResistentScaleForSameResistentMode(0, 80, 0, 0), 0.0f);  // 0 / 0
  // 80 rpm at 200 W on a wheel of 8 m/s: (80/80*200*30/3.14) / (8/2.1*60) / 50 = 0.1672
  EXPECT_NEAR(TrainerCommands::GetResistentScaleForSameResistentMode(200, 80, 80, 8), 0.1672f, 1e-3);

  // No slot holds "W", yet the write is expected: this sender does not drop an unknown device as
  // the FTMS and FE-C senders do.
  TrainerCommands::WahooSetSameResistent("W", 200, 0, 90);
  EXPECT_EQ(Written("WriteCharaterictisWahoo", "W").back(), H(TrainerCommands::WahooTargetPower(300)));
  TrainerCommands::SendWindResistanceFec("FEC-1");
  EXPECT_EQ(sim().Writes().back().extra, "6e40fec3-b5a3-f393-e0a9-e50e24dcca9e");
  TrainerCommands::BLETBSendRowerResistanceLevel("FTMS-1", 7);
  EXPECT_EQ(Written("WriteCharacteristicFTMSWithRetry", "FTMS-1").back(), "0407");
}

TEST_F(TrainerCommandsTest, FtmsStartOncePerRideOnlyAfterControlWasGranted) {
  auto t = Connect(BLEType::Fec, kTrainer);
  ASSERT_TRUE(t && t->supportFTMS);
  // 3 s after the FTMS report the app asked for control; the simulated trainer granted it.
  EXPECT_EQ(Written("WriteCharacteristicFTMSWithRetry", kTrainer), (std::vector<std::string>{"00"}));
  EXPECT_TRUE(t->ftmsInitialed);
  // Leaves the control request made while connecting out of the comparison below.
  size_t mark = WriteMark();
  TrainerCommands::ResetStartStopStatusOfFtms();
  // Five calls may produce a single 07: start is remembered as sent until the status is reset,
  // whereas each stop call below writes again.
  for (int i = 0; i < 5; ++i) TrainerCommands::SendFTMSStartIfNotSended();
  TrainerCommands::SendFTMSStopIfNotSended();
  TrainerCommands::SendFTMSStopIfNotSended();  // written when the scene ends, start or not
  EXPECT_EQ(Written("WriteCharacteristicFTMSWithRetry", kTrainer, mark),
            (std::vector<std::string>{"07", "0801", "0801"}));
  t->ftmsInitialed = false;
  mark = WriteMark();
  TrainerCommands::SendFTMSStartIfNotSended();
  // Stop otherwise writes on every call, so an unchanged mark shows that it depends on control
  // having been granted.
  TrainerCommands::SendFTMSStopIfNotSended();
  EXPECT_EQ(WriteMark(), mark);
}

TEST_F(TrainerCommandsTest, MerachKeepAliveAndBikeComputerRoutines) {
  auto console = Place(BLEType::Fec, "MERACH");
  TrainerCommands::StartIrakeHeart("MERACH");
  TrainerCommands::StartIrakeHeart("MERACH");  // one pending at a time
  loop().RunFor(29.0);
  EXPECT_TRUE(Written("SendIrakeHeartPacket", "MERACH").empty());
  // Total time is now 30.5 s, just past the 30 s delay. A single packet also proves that the
  // second start call did not queue another.
  loop().RunFor(1.5);
  EXPECT_EQ(Written("SendIrakeHeartPacket", "MERACH"), (std::vector<std::string>{"aa01000155"}));
  EXPECT_FALSE(TrainerCommands::IrakeHeartPending());

  TrainerCommands::riderFtp = [] { return 250.0f; };
  TrainerCommands::SetDeviceLightModeFiveTimes();
  loop().RunFor(6.0);
  EXPECT_EQ(Written("SendBikeComputerMsg", "MERACH"), std::vector<std::string>(5, "400204"));
  // The device accepted the light mode: the FTP routine starts; an accepted FTP stops it.
  BLEBridge::hooks.onLightReply(*console, BleParsers::LightReply::LightModeAccepted);
  // Long enough for two FTP writes. The count below also spans the 5 s after acceptance, so a
  // routine that kept running would push it past two.
  loop().RunFor(1.5);
  EXPECT_TRUE(TrainerCommands::FtpRoutineRunning());
  BLEBridge::hooks.onLightReply(*console, BleParsers::LightReply::FtpAccepted);
  loop().RunFor(5.0);
  auto w = Written("SendBikeComputerMsg", "MERACH");
  EXPECT_EQ(std::count(w.begin(), w.end(), "4003fa00"), 2);
  console->vrel = true;  // page-protocol devices get their FTP another way
  size_t mark = WriteMark();
  TrainerCommands::SetDeviceFTP();
  EXPECT_EQ(WriteMark(), mark);
  // riderFtp is static and outlives this test, so it is cleared to keep the 250 W rider out of
  // later ones.
  TrainerCommands::riderFtp = nullptr;

  // -1 stands apart from 0, which would be a real count with no events.
  EXPECT_EQ(TrainerCommands::GetTamperCount(), -1);  // no support announced
}

}  // namespace
}  // namespace quorin
