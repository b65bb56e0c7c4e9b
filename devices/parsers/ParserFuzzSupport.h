// Shared by the parser fuzz targets: runs one parser on a fresh record and aborts when a
// rejected payload changed the record.
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
//     return quorin::FuzzParser(d, n, quorin::BleParsers::ParseRower);
//   }
//
// Fuzzing only.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "devices/parsers/BleParsers.h"
#include "engine/Log.h"

namespace quorin {

// Every field a parser may write, as one text.
inline std::string FuzzSnapshot(const DeviceStatus& d) {
  std::ostringstream s;
  s << d.Power() << ',' << d.speed() << ',' << d.cadence() << ',' << d.heart() << ',' << d.wheelSpeed << ','
    << d.LeftRightBalance() << ',' << d.LeftTorqueEffectiveness() << ',' << d.RightTorqueEffectiveness() << ','
    << d.LeftPedalSmoothness() << ',' << d.RightPedalSmoothness() << ',' << d.Darg << ',' << d.strokeRate()
    << ',' << d.strokeCount << ',' << d.averageStrokeRate << ',' << d.totalDistance << ','
    << d.instantaneousPace << ',' << d.averagePace << ',' << d.avgPower << ',' << d.resistanceLevel << ','
    << d.totalEnergy << ',' << d.energyPerHour << ',' << d.energyPerMinute << ',' << d.metabolicEquivalent
    << ',' << d.elapsedTime << ',' << d.remainingTime << ',' << d.lastCrankTime << ','
    << d.lastWheelEventTime << ',' << d.cumCrank << ',' << d.cumWheelRevolutions << ','
    << int(d.c2StrokeState) << ',' << d.deviceSupportC2RowerProtocol << ',' << d.elapsedTime32 << ','
    << d.elapsedTime36 << ',' << d.deviceSupportResistanceLevel << ',' << d.minResistanceLevel << ','
    << d.maxResistanceLevel << ',' << d.minIncrement << ',' << d.supportRower << ',' << d.FTMS_FirstConnect
    << ',' << d.FTMS_SupportSpeedData << ',' << d.FTMS_SupportCadenceData << ',' << d.FTMS_SupportHeartData
    << ',' << d.ftmsInitialed << ',' << d.swingDirection << ',' << d.deviceThirdType << ',' << d.supportFTMS
    << ',' << d.speedCadenceBit << ',' << d.powerCheckerTimer;
  return s.str();
}

template <typename Parse>
int FuzzParser(const uint8_t* data, size_t size, Parse parse) {
  static const bool quiet = (engine::Log::SetEcho(false), true);
  (void)quiet;
  // The first byte picks the record's capability flags, the rest is the payload.
  DeviceStatus dev;
  if (size > 0) {
    uint8_t caps = data[0];
    dev.supportCSC = caps & 1;
    dev.supportFEC = caps & 2;
    dev.supportPower = caps & 4;
    dev.supportHeart = caps & 8;
    dev.supportRower = caps & 16;
    ++data;
    --size;
  }
  ParseContext ctx;
  ctx.slotEmpty = [](BLEType) { return true; };
  ctx.copyToSlot = [](BLEType) {};
  std::vector<uint8_t> payload(data, data + size);
  std::string before = FuzzSnapshot(dev);
  bool accepted = parse(dev, payload, ctx);
  if (!accepted && FuzzSnapshot(dev) != before) std::abort();
  // A second notification on the same record exercises the paths that need earlier counters.
  parse(dev, payload, ctx);
  return 0;
}

}  // namespace quorin
