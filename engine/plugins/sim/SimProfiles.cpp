#include "engine/plugins/sim/SimProfiles.h"

#include <algorithm>
#include <cmath>

namespace quorin::engine::sim {
namespace {
template <typename Bytes>
void Put16(Bytes& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
template <typename Bytes>
void Put24(Bytes& b, uint32_t v) {
  Put16(b, v);
  b.push_back((v >> 16) & 0xFF);
}
uint32_t Clamp16(double v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 65535L)); }
}  // namespace

void SimProfiles::AppendHex(std::string& out, const std::vector<uint8_t>& bytes) {
  AppendHex(out, bytes.data(), bytes.size());
}

void SimProfiles::AppendHex(std::string& out, const uint8_t* bytes, size_t size) {
  static constexpr char d[] = "0123456789ABCDEF";
  // Sized once and written in place: the notifications' texts are made many times a second.
  const size_t at = out.size();
  out.resize(at + 2 * size);
  char* p = out.data() + at;
  for (size_t i = 0; i < size; ++i) {
    *p++ = d[bytes[i] >> 4];
    *p++ = d[bytes[i] & 15];
  }
}

std::string SimProfiles::Hex(const std::vector<uint8_t>& bytes) {
  std::string s;
  AppendHex(s, bytes);
  return s;
}

std::vector<uint8_t> SimProfiles::IndoorBikeData(float speedKmh, float cadenceRpm, int power, int heartRate) {
  return IndoorBikePayload(speedKmh, cadenceRpm, power, heartRate).ToVector();
}

SimPayload SimProfiles::IndoorBikePayload(float speedKmh, float cadenceRpm, int power, int heartRate) {
  // Flags: bit 0 clear (instantaneous speed present), bit 2 cadence, bit 6 power, bit 9 heart.
  uint16_t flags = 0x0044 | (heartRate > 0 ? 0x0200 : 0);
  SimPayload b;
  Put16(b, flags);
  Put16(b, Clamp16(speedKmh * 100.0));
  Put16(b, Clamp16(cadenceRpm * 2.0));
  Put16(b, static_cast<uint16_t>(static_cast<int16_t>(std::clamp(power, -32768, 32767))));
  if (heartRate > 0) b.push_back(static_cast<uint8_t>(std::clamp(heartRate, 0, 255)));
  return b;
}

std::vector<uint8_t> SimProfiles::RowerData(float strokeRate, int strokeCount, int distanceM, int paceS, int power,
                                            int elapsedS) {
  return RowerPayload(strokeRate, strokeCount, distanceM, paceS, power, elapsedS).ToVector();
}

SimPayload SimProfiles::RowerPayload(float strokeRate, int strokeCount, int distanceM, int paceS, int power,
                                     int elapsedS) {
  // Flags: bit 0 clear (stroke rate and count present), bit 2 total distance, bit 3
  // instantaneous pace, bit 5 instantaneous power, bit 11 elapsed time.
  SimPayload b;
  Put16(b, 0x082C);
  b.push_back(static_cast<uint8_t>(std::clamp<long>(std::lround(strokeRate * 2.0), 0, 255)));
  Put16(b, static_cast<uint32_t>(strokeCount) & 0xFFFF);
  Put24(b, static_cast<uint32_t>(std::max(distanceM, 0)) & 0xFFFFFF);
  Put16(b, static_cast<uint32_t>(std::clamp(paceS, 0, 65535)));
  Put16(b, static_cast<uint16_t>(static_cast<int16_t>(std::clamp(power, -32768, 32767))));
  Put16(b, static_cast<uint32_t>(std::clamp(elapsedS, 0, 65535)));
  return b;
}

std::vector<uint8_t> SimProfiles::CyclingPower(int power, int leftBalanceHalfPercent, uint16_t crankCount,
                                               uint16_t crankTime) {
  return CyclingPowerPayload(power, leftBalanceHalfPercent, crankCount, crankTime).ToVector();
}

SimPayload SimProfiles::CyclingPowerPayload(int power, int leftBalanceHalfPercent, uint16_t crankCount,
                                            uint16_t crankTime) {
  // Flags: bit 0 pedal power balance present, bit 5 crank revolution data present.
  SimPayload b;
  Put16(b, 0x0021);
  Put16(b, static_cast<uint16_t>(static_cast<int16_t>(std::clamp(power, -32768, 32767))));
  b.push_back(static_cast<uint8_t>(std::clamp(leftBalanceHalfPercent, 0, 200)));
  Put16(b, crankCount);
  Put16(b, crankTime);
  return b;
}

std::vector<uint8_t> SimProfiles::Csc(uint32_t wheelRevs, uint16_t wheelTime, uint16_t crankCount, uint16_t crankTime) {
  return CscPayload(wheelRevs, wheelTime, crankCount, crankTime).ToVector();
}

SimPayload SimProfiles::CscPayload(uint32_t wheelRevs, uint16_t wheelTime, uint16_t crankCount, uint16_t crankTime) {
  SimPayload b;
  b.push_back(0x03);
  Put16(b, wheelRevs & 0xFFFF);
  Put16(b, wheelRevs >> 16);
  Put16(b, wheelTime);
  Put16(b, crankCount);
  Put16(b, crankTime);
  return b;
}

std::vector<uint8_t> SimProfiles::HeartRate(int bpm) { return HeartRatePayload(bpm).ToVector(); }

SimPayload SimProfiles::HeartRatePayload(int bpm) {
  bpm = std::clamp(bpm, 0, 65535);
  SimPayload b;
  if (bpm < 256) {
    b.push_back(0x00);
    b.push_back(static_cast<uint8_t>(bpm));
    return b;
  }
  b.push_back(0x01);
  Put16(b, static_cast<uint32_t>(bpm));
  return b;
}

std::vector<uint8_t> SimProfiles::FecMessage(const uint8_t page[8], uint8_t channel) {
  std::vector<uint8_t> b(13);
  b[0] = 0xA4;
  b[1] = 0x09;
  b[2] = 0x4E;
  b[3] = channel;
  for (int i = 0; i < 8; ++i) b[4 + i] = page[i];
  uint8_t sum = 0;
  for (int i = 0; i < 12; ++i) sum ^= b[i];
  b[12] = sum;
  return b;
}

std::vector<uint8_t> SimProfiles::FecGeneralPage(uint16_t speedMmS, uint8_t elapsedQuarterSeconds) {
  // Page 0x10: equipment type 25 (trainer), elapsed time, distance, speed, heart rate 0xFF
  // (invalid), capabilities.
  const uint8_t page[8] = {0x10, 25, elapsedQuarterSeconds, 0, static_cast<uint8_t>(speedMmS & 0xFF),
                           static_cast<uint8_t>(speedMmS >> 8), 0xFF, 0x24};
  return FecMessage(page);
}

std::vector<uint8_t> SimProfiles::FecTrainerPage(uint8_t eventCount, uint8_t cadence, uint16_t accumulatedPower,
                                                 int power) {
  // Page 0x19: event count, cadence, accumulated power, 12-bit power with the trainer status
  // in the upper nibble of byte 6, flags.
  uint16_t p = static_cast<uint16_t>(std::clamp(power, 0, 4094));
  const uint8_t page[8] = {0x19, eventCount, cadence, static_cast<uint8_t>(accumulatedPower & 0xFF),
                           static_cast<uint8_t>(accumulatedPower >> 8), static_cast<uint8_t>(p & 0xFF),
                           static_cast<uint8_t>(((p >> 8) & 0x0F) | 0x00), 0x20};
  return FecMessage(page);
}

}  // namespace quorin::engine::sim
