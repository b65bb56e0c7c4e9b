/*
 * Decodes the raw payloads of bike, rower, power, cadence and heart-rate devices into a
 * DeviceStatus. The parsers driven by flags first add up the size of the announced fields and
 * return false, with nothing written, when the payload is shorter; only then do they read values
 * at a moving offset. Running counters become rates by comparison with the previous values kept in
 * DeviceStatus, so a first message only sets the baseline. Its support flags decide which source
 * wins when a device reports one value in several ways, and rowing data also goes on to the rider
 * through the hooks in ParseContext.
 */
#include "devices/parsers/BleParsers.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "devices/parsers/HexUtil.h"
#include "engine/Log.h"
#include "engine/LogWanted.h"

namespace quorin {
namespace {
bool Bit(uint32_t flags, int n) { return (flags >> n) & 1u; }

// Integer following the first five characters of a text message; false when there is none.
bool NumberAfterPrefix(std::string_view text, uint32_t& out) {
  // Five characters or fewer leave no room for a number. "W925:120\r\n" gives 120 once the line
  // end is trimmed.
  if (text.size() <= 5) return false;
  std::string_view rest = text.substr(5);
  while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n' || rest.back() == ' ' || rest.back() == '\0'))
    rest.remove_suffix(1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (rest.empty()) return false;
  uint32_t v = 0;
  auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
  // The whole remainder has to be digits: "12a", a sign, or a value too large for 32 bits is
  // refused, and out is left unchanged.
  if (ec != std::errc() || p != rest.data() + rest.size()) return false;
  out = v;
  return true;
}
}  // namespace

// Takes the cumulative revolutions c and the event time t in 1/1024 s. Two revolutions over 1536
// ticks give 2 * 60 * 1024 / 1536 = 80 rpm. A stored time of 0 means there is no baseline yet.
// When the time or the count has not grown, as after a 16-bit wrap, the cadence keeps its value
// and only the baseline moves.
void BleParsers::ApplyCrank(DeviceStatus& dev, uint32_t c, uint32_t t) {
  if (dev.lastCrankTime == 0) {
    dev.SetCadence(0);
  } else if (static_cast<int>(t) > dev.lastCrankTime && static_cast<int>(c) > dev.cumCrank) {
    double rpm = static_cast<double>(c - dev.cumCrank) * 60.0 * 1024.0 / (t - dev.lastCrankTime);
    dev.SetCadence(static_cast<float>(std::trunc(rpm)));
  }
  dev.lastCrankTime = static_cast<int>(t);
  dev.cumCrank = static_cast<int>(c);
}

bool BleParsers::ParseCyclingPower(DeviceStatus& dev, const std::vector<uint8_t>& b) {
  if (b.size() < 4) return false;
  uint32_t f = LE16(b, 0);
  // Sizes of the optional fields of bits 0..11 (bits 1 and 3 carry no data).
  static constexpr int kSize[12] = {1, 0, 2, 0, 6, 4, 4, 4, 3, 2, 2, 2};
  // Starts behind the flags and the power value, two bytes each. After the loop it marks the end
  // of the fields of bits 0..11, where the pair of bit 13 begins. Flags 0x0021 give 4 + 1 + 4 = 9.
  size_t ext = 4;
  for (int i = 0; i < 12; ++i)
    if (Bit(f, i)) ext += kSize[i];
  size_t need = ext + (Bit(f, 13) ? 2 : 0) + (Bit(f, 14) ? 2 : 0);
  if (b.size() < need) return false;

  dev.SetPower(static_cast<float>(LE16(b, 2)));
  if (Bit(f, 5)) {
    // The crank data lies behind whichever of the balance, torque and wheel fields are present;
    // with flags 0x0021 it starts at 5.
    size_t o = 4 + (Bit(f, 0) ? 1 : 0) + (Bit(f, 2) ? 2 : 0) + (Bit(f, 4) ? 6 : 0);
    ApplyCrank(dev, LE16(b, o), LE16(b, o + 2));
  }
  if (Bit(f, 0)) {
    dev.SetLeftRightBalance(228 - (b[4] >> 1));
    if (engine::LogWanted(engine::LogLevel::Warning))
      engine::Log::Warning("++++OnPower have left right = ", dev.LeftRightBalance(), " raw ", int(b[4]));
  }
  if (Bit(f, 13)) {
    dev.SetLeftTorqueEffectiveness(b[ext] >> 1);
    dev.SetRightTorqueEffectiveness(b[ext + 1] >> 1);
    // Moves past the effectiveness pair, so the smoothness pair is found whether or not bit 13 was
    // set.
    ext += 2;
  }
  if (Bit(f, 14)) {
    dev.SetLeftPedalSmoothness(b[ext]);
    dev.SetRightPedalSmoothness(b[ext + 1]);
  }
  return true;
}

bool BleParsers::ParseCsc(DeviceStatus& dev, const std::vector<uint8_t>& b) {
  if (b.empty()) return false;
  uint8_t f = b[0];
  // One flags byte, then six bytes of wheel data (32-bit count, 16-bit time) and four of crank
  // data, each only if its bit is set.
  size_t need = 1 + (Bit(f, 0) ? 6 : 0) + (Bit(f, 1) ? 4 : 0);
  if (b.size() < need) return false;
  dev.speedCadenceBit = f & 3;
  if (Bit(f, 1)) {
    // The crank data comes after the wheel data when both are sent: 1 + 6 = 7.
    size_t o = Bit(f, 0) ? 7 : 1;
    ApplyCrank(dev, LE16(b, o), LE16(b, o + 2));
  } else {
    dev.SetCadence(0);
  }
  if (!Bit(f, 0)) {
    dev.SetSpeed(0);
    return true;
  }
  // A 64-bit value holds the full unsigned 32-bit wheel count without turning negative.
  int64_t r = LE32(b, 1);
  int w = static_cast<int>(LE16(b, 5));
  if (dev.lastWheelEventTime == 0) {
    dev.SetSpeed(0);
  } else if (w > dev.lastWheelEventTime && r > dev.cumWheelRevolutions) {
    // The result is wheel revolutions per second, with no circumference applied here: 3
    // revolutions over 1024 ticks give 3.0.
    dev.SetSpeed(static_cast<float>(r - dev.cumWheelRevolutions) * 1024.0f /
                 static_cast<float>(w - dev.lastWheelEventTime));
  }
  dev.lastWheelEventTime = w;
  dev.cumWheelRevolutions = r;
  return true;
}

bool BleParsers::ParseHeartRate(DeviceStatus& dev, const std::vector<uint8_t>& b) {
  if (b.size() < 2) return false;
  bool wide = b[0] & 1;
  // Bit 0 of the flags selects a 16-bit heart rate, which needs a third byte.
  if (wide && b.size() < 3) return false;
  dev.SetHeart(static_cast<float>(wide ? LE16(b, 1) : b[1]));
  return true;
}

bool BleParsers::ParseFec(DeviceStatus& dev, const std::vector<uint8_t>& b) {
  if (b.size() <= 3 || b[0] != 0xA4) return false;
  size_t len = b[1];
  // A message is sync byte, length, id, len content bytes and checksum, hence len + 4. A length of
  // at least 9 also keeps the reads up to b[10] below inside the content.
  if (len < 9 || b.size() < len + 4) return false;
  uint8_t sum = 0;
  // The checksum is the XOR of every byte before it, the sync byte included.
  for (size_t i = 0; i < len + 3; ++i) sum ^= b[i];
  if (sum != b[len + 3]) {
    engine::Log::Warning("[DEVICE] FE-C message with a bad checksum dropped: ", dev.UUID);
    return false;
  }
  switch (b[4]) {
    case 0x10:
      // The raw value counts thousandths of a metre per second, so 5000 becomes 5 m/s.
      dev.wheelSpeed = static_cast<float>(LE16(b, 8) * 0.001);
      return true;
    case 0x19: {
      // A device flagged with supportPower gets no power from this page, so the two sources do not
      // overwrite each other.
      if (dev.supportPower) return true;
      // Twelve bits: the low byte, then the lower half of the next byte. 0x2C and 0x01 give 300.
      // All bits set, 4095, marks an invalid reading and is stored as 0.
      uint32_t p = b[9] | ((b[10] & 0x0F) << 8);
      dev.SetPower(p == 4095 ? 0.0f : static_cast<float>(p));
      return true;
    }
    default:
      return true;
  }
}

bool BleParsers::ParseIndoorBike(DeviceStatus& dev, const std::vector<uint8_t>& b, const ParseContext& ctx) {
  if (b.size() < 2) return false;
  uint32_t f = LE16(b, 0);
  static constexpr int kSize[13] = {2, 2, 2, 2, 3, 2, 2, 2, 5, 1, 1, 2, 2};
  size_t need = 2;
  // Bit 0 works the other way round: the speed is present when it is clear. Flags 0x0044 announce
  // speed, cadence and power, so need is 2 + 2 + 2 + 2 = 8.
  for (int i = 0; i < 13; ++i)
    if (i == 0 ? !Bit(f, 0) : Bit(f, i)) need += kSize[i];
  if (b.size() < need) {
    engine::Log::Error("OnFTMSIndoorBike error ll[1]: ", HexUtil::ToUpperHex(b));
    return false;
  }
  // The offset has to pass every field that is present, even one whose value is ignored, or all
  // later fields would be read from the wrong place.
  size_t o = 2;
  if (!Bit(f, 0)) {
    if (!dev.supportCSC) {
      // The speed comes in hundredths of km/h: 2500 is 25 km/h, and wheelSpeed gets about 6.94
      // m/s.
      float kmh = static_cast<float>(LE16(b, o)) / 100.0f;
      dev.SetSpeed(kmh);
      if (!dev.supportFEC) dev.wheelSpeed = kmh / 3.6f;
      dev.FTMS_SupportSpeedData = true;
    }
    o = 4;
  }
  if (Bit(f, 1)) o += 2;
  if (Bit(f, 2)) {
    if (!dev.supportCSC) {
      // Cadence is sent in half-rpm steps, and the integer division drops the odd half: 181 gives
      // 90.
      dev.SetCadence(static_cast<float>(LE16(b, o) / 2));
      dev.FTMS_SupportCadenceData = true;
      // Only the first message may claim the Cadence slot, and only an empty one, so a sensor
      // already there keeps its place.
      if (dev.FTMS_FirstConnect && ctx.mode == ConnectMode::Bicycle && ctx.slotEmpty &&
          ctx.slotEmpty(BLEType::Cadence) && ctx.copyToSlot)
        ctx.copyToSlot(BLEType::Cadence);
    }
    o += 2;
  }
  if (Bit(f, 3)) o += 2;
  if (Bit(f, 4)) o += 3;
  if (Bit(f, 5)) o += 2;
  if (Bit(f, 6)) {
    if (!dev.supportFEC && !dev.supportPower) dev.SetPower(static_cast<float>(LE16(b, o)));
    o += 2;
  }
  if (Bit(f, 7)) o += 2;
  if (Bit(f, 8)) o += 5;
  if (Bit(f, 9)) {
    if (!dev.supportHeart) {
      dev.SetHeart(b[o]);
      dev.FTMS_SupportHeartData = true;
      // The same claim for the heart slot, but in any connect mode.
      if (dev.FTMS_FirstConnect && ctx.slotEmpty && ctx.slotEmpty(BLEType::Heart) && ctx.copyToSlot)
        ctx.copyToSlot(BLEType::Heart);
    }
    o += 1;
  }
  if (Bit(f, 10)) o += 1;
  if (Bit(f, 11)) o += 2;
  if (Bit(f, 12)) o += 2;
  if (dev.FTMS_FirstConnect) {
    if (dev.powerChecker) dev.powerChecker->CheckSupportPowerValidation(dev.UUID, static_cast<int>(o), b);
  } else {
    dev.powerCheckerTimer += 1;
    // The counter has to exceed the interval: with an interval of 10 the check runs on every 11th
    // message.
    if (dev.powerCheckerTimer > ctx.powerCheckerInterval) {
      dev.powerCheckerTimer = 0;
      if (dev.powerChecker) dev.powerChecker->CheckPowerValidation(static_cast<int>(o), b, dev.Power());
    }
  }
  // Cleared last, because the slot claims and the choice of power check above still read it.
  dev.FTMS_FirstConnect = false;
  return true;
}

void BleParsers::UpdateRiderRower(DeviceStatus& dev, float rate, int count, bool animate, const ParseContext& ctx) {
  const RiderRowerHooks* r = ctx.rider;
  if (!r || !r->hasBike || !r->hasBike()) return;
  // Taken before setStrokeCount below, which would otherwise make the difference 0.
  int added = count - (r->strokeCount ? r->strokeCount() : 0);
  // A rate of 0 is passed on only when no new stroke was counted, so a rider whose count still
  // rises is not stopped.
  if ((rate != 0 || added < 1) && r->setStrokeRate) r->setStrokeRate(rate);
  if (r->setStrokeCount) r->setStrokeCount(count);
  // Devices with the C2 protocol move the animation from ParseC2Status31, so advancing it here as
  // well would count strokes twice.
  if (animate && !dev.deviceSupportC2RowerProtocol && r->advanceAnimation)
    r->advanceAnimation(added, dev.endOfRowerAnim, false, false);
}

bool BleParsers::ParseRower(DeviceStatus& dev, const std::vector<uint8_t>& b, const ParseContext& ctx) {
  if (b.size() < 2) return false;
  uint32_t f = LE16(b, 0);
  static constexpr int kSize[13] = {3, 1, 3, 2, 2, 2, 2, 2, 5, 1, 1, 2, 2};
  size_t need = 2;
  for (int i = 0; i < 13; ++i)
    if (i == 0 ? !Bit(f, 0) : Bit(f, i)) need += kSize[i];
  if (b.size() < need) return false;

  dev.supportRower = true;
  size_t o = 2;
  uint32_t r = 0, n = 0;
  if (!Bit(f, 0)) {
    r = b[2];
    n = LE16(b, 3);
    dev.strokeCount = static_cast<int>(n);
    o = 5;
  }
  if (Bit(f, 1)) dev.averageStrokeRate = b[o++];
  if (Bit(f, 2)) { dev.totalDistance = static_cast<float>(LE24(b, o)); o += 3; }
  // Pace and power wait in locals until skipUpdateStrokeData has been asked, since a skip stores
  // zeros instead.
  uint32_t pace = 0, power = 0;
  if (Bit(f, 3)) { pace = LE16(b, o); o += 2; }
  if (Bit(f, 4)) { dev.averagePace = static_cast<float>(LE16(b, o)); o += 2; }
  if (Bit(f, 5)) { power = LE16(b, o); o += 2; }
  if (Bit(f, 6)) { dev.avgPower = static_cast<float>(LE16(b, o)); o += 2; }
  if (Bit(f, 7)) { dev.resistanceLevel = static_cast<float>(LE16(b, o)); o += 2; }
  if (Bit(f, 8)) {
    dev.totalEnergy = static_cast<float>(LE16(b, o));
    dev.energyPerHour = static_cast<float>(LE16(b, o + 2));
    dev.energyPerMinute = b[o + 4];
    o += 5;
  }
  if (Bit(f, 9)) o += 1;
  if (Bit(f, 10)) dev.metabolicEquivalent = b[o++];
  if (Bit(f, 11)) {
    int e = static_cast<int>(LE16(b, o));
    // The time stamp moves only when the elapsed time changes; a repeated value leaves it alone.
    if (e != dev.elapsedTime) dev.lastUpdateRemainingTime = DeviceClock::NowMs();
    dev.elapsedTime = e;
    o += 2;
  }
  if (Bit(f, 12)) dev.remainingTime = static_cast<int>(LE16(b, o));
  if (dev.skipUpdateStrokeData()) {
    dev.instantaneousPace = 0;
    dev.SetPower(0);
    dev.SetStrokeRate(0);
    return true;
  }
  if (Bit(f, 3)) dev.instantaneousPace = static_cast<float>(pace);
  if (Bit(f, 5)) dev.SetPower(static_cast<float>(power));
  // Without stroke data r and n are still 0, and going on would set the rider's rate and stroke
  // count to 0.
  if (Bit(f, 0)) return true;
  // The rate is sent in half strokes per minute: 49 gives 24.5.
  dev.SetStrokeRate(r * 0.5f);
  UpdateRiderRower(dev, r * 0.5f, static_cast<int>(n), true, ctx);
  return true;
}

bool BleParsers::ParseC2Status31(DeviceStatus& dev, const std::vector<uint8_t>& b, const ParseContext& ctx) {
  if (b.size() < 11) return false;
  dev.deviceSupportC2RowerProtocol = true;
  uint8_t s = b[10];
  // Only a change of state counts, so a state repeated over several messages advances the
  // animation once.
  if (s == dev.c2StrokeState) return true;
  if (s == 2 && ctx.rider && ctx.rider->hasBike && ctx.rider->hasBike() && ctx.rider->advanceAnimation)
    ctx.rider->advanceAnimation(1, dev.endOfRowerAnim, true, true);
  dev.c2StrokeState = s;
  return true;
}

bool BleParsers::ParseC2Status32(DeviceStatus& dev, const std::vector<uint8_t>& b, const ParseContext& ctx) {
  if (b.size() < 11) return false;
  dev.deviceSupportC2RowerProtocol = true;
  // Once a rower message has set supportRower, that source wins and the values here are left
  // alone.
  if (dev.supportRower) return true;
  int e = static_cast<int>(LE24(b, 0));
  // An unchanged elapsed time marks a repeated message. This parser and ParseC2Status36 keep
  // separate times, so neither hides the other's data.
  if (e == dev.elapsedTime32) return true;
  dev.elapsedTime32 = e;
  dev.SetStrokeRate(b[5]);
  if (ctx.rider && ctx.rider->hasBike && ctx.rider->hasBike() && ctx.rider->setStrokeRate)
    ctx.rider->setStrokeRate(b[5]);
  dev.instantaneousPace = static_cast<float>(LE16(b, 7));
  dev.averagePace = static_cast<float>(LE16(b, 9));
  return true;
}

bool BleParsers::ParseC2Status36(DeviceStatus& dev, const std::vector<uint8_t>& b, const ParseContext& ctx) {
  if (b.size() < 9) return false;
  dev.deviceSupportC2RowerProtocol = true;
  if (dev.supportRower) return true;
  int e = static_cast<int>(LE24(b, 0));
  if (e == dev.elapsedTime36) return true;
  dev.elapsedTime36 = e;
  dev.SetPower(static_cast<float>(LE16(b, 3)));
  dev.strokeCount = static_cast<int>(LE16(b, 7));
  if (ctx.rider && ctx.rider->hasBike && ctx.rider->hasBike() && ctx.rider->setStrokeCount)
    ctx.rider->setStrokeCount(dev.strokeCount);
  return true;
}

bool BleParsers::ParseMokRower(DeviceStatus& dev, const std::vector<uint8_t>& b, const ParseContext& ctx) {
  if (b.size() < 20) return false;
  dev.supportRower = true;
  // This device sends its 16-bit values high byte first, unlike the other parsers here.
  int n = static_cast<int>(BE16(b, 8));
  dev.strokeCount = n;
  float v = static_cast<float>(BE16(b, 6)) * 0.01f;
  if (b[15] == 1) v *= 2.54f;
  // Power is 2.8 divided by the cube of the seconds per metre. At v = 7.2 that is 3.6 / 7.2 = 0.5,
  // and 2.8 / 0.125 = 22.4 W. The test for v <= 0 avoids a division by zero.
  double power = v <= 0 ? 0.0 : 2.8 / std::pow(3.6 / static_cast<double>(v), 3.0);
  dev.SetPower(static_cast<float>(power));
  // These rowers put the stroke rate's high byte at 2 and its low byte at 4.
  float rate = static_cast<float>((b[2] << 8) | b[4]);
  dev.SetStrokeRate(rate);
  UpdateRiderRower(dev, rate, n, true, ctx);
  return true;
}

bool BleParsers::ParseIrake(DeviceStatus& dev, const std::vector<uint8_t>& b) {
  if (b.size() < 6) return false;
  dev.swingDirection = b[5];
  dev.grade = 0;
  dev.deviceThirdType = 1;
  dev.supportFTMS = true;
  dev.swingAngel = 0;
  dev.AddSwingAngel(0);
  return true;
}

bool BleParsers::ParseDualData(DeviceStatus& dev, const std::vector<uint8_t>& b) {
  std::string text(b.begin(), b.end());
  engine::Log::Warning("+++++++++++++ ll[1] = ", text);
  // This message mixes text and binary: the word only identifies it, and the values are raw bytes
  // at fixed places up to index 14, hence the length check.
  if (text.find("power") != std::string::npos) {
    if (b.size() < 15) return false;
    dev.SetLeftRightBalance(b[9]);
    dev.SetLeftPedalSmoothness(b[11]);
    dev.SetLeftTorqueEffectiveness(b[12]);
    dev.SetRightTorqueEffectiveness(b[13]);
    dev.SetRightPedalSmoothness(b[14]);
    return true;
  }
  if (text.find("W815") != std::string::npos) {
    uint32_t v;
    if (!NumberAfterPrefix(text, v)) return false;
    dev.Darg = v;
    return true;
  }
  return false;
}

bool BleParsers::ParseBikeComputer(DeviceStatus& dev, const std::vector<uint8_t>& b) {
  std::string text(b.begin(), b.end());
  if (text.find("W925") == std::string::npos) return false;
  uint32_t v;
  // v has no value until this succeeds, so Darg is written only afterwards.
  if (!NumberAfterPrefix(text, v)) return false;
  dev.Darg = v;
  return true;
}

bool BleParsers::ParseResistanceRange(DeviceStatus& dev, const std::vector<uint8_t>& b) {
  if (b.size() < 6) return false;
  dev.deviceSupportResistanceLevel = true;
  dev.minResistanceLevel = static_cast<int>(LE16(b, 0));
  dev.maxResistanceLevel = static_cast<int>(LE16(b, 2));
  dev.minIncrement = static_cast<int>(LE16(b, 4));
  return true;
}

bool BleParsers::ParseFtmsControl(DeviceStatus& dev, const std::vector<uint8_t>& b) {
  // The three bytes are the response code, the request-control command it answers and the result
  // for success; any other reply leaves ftmsInitialed as it was.
  if (b.size() < 3 || b[0] != 0x80 || b[1] != 0x00 || b[2] != 0x01) return false;
  dev.ftmsInitialed = true;
  return true;
}

BleParsers::LightReply BleParsers::ParseLightInfo(const std::vector<uint8_t>& b) {
  // A non-zero third byte gives None whatever the command; with zero, the second byte tells which
  // command was accepted.
  if (b.size() < 3 || b[2] != 0) return LightReply::None;
  if (b[1] == 3) return LightReply::FtpAccepted;
  if (b[1] == 2) return LightReply::LightModeAccepted;
  return LightReply::None;
}

}  // namespace quorin
