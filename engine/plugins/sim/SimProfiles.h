// Encoders of the standard Bluetooth profile payloads that the simulated devices send:
// Fitness Machine indoor bike and rower data, Cycling Power, Cycling Speed and Cadence, Heart
// Rate and ANT+ FE-C pages tunnelled over Bluetooth. Written from the profile definitions,
// independently of the app's parsers.
//
//   auto bytes = SimProfiles::IndoorBikeData(30.5f, 90.0f, 250);   // flags 0x0044
//   std::string hex = SimProfiles::Hex(bytes);                        // "4400EA0BB400FA00"
//
// Each list-returning encoder has a ...Payload twin that gives the same bytes in place.
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorin::engine::sim {

// The bytes of one notification, kept in place (no list on the heap for each).
struct SimPayload {
  uint8_t bytes[16] = {};
  size_t size = 0;
  void push_back(uint8_t b) { bytes[size++] = b; }
  std::vector<uint8_t> ToVector() const { return {bytes, bytes + size}; }
};

class SimProfiles {
 public:
  // Upper-case hex text, two digits per byte (the plug-in's callback form).
  static std::string Hex(const std::vector<uint8_t>& bytes);
  // The same digits appended to `out`.
  static void AppendHex(std::string& out, const std::vector<uint8_t>& bytes);
  static void AppendHex(std::string& out, const uint8_t* bytes, size_t size);
  // Indoor Bike Data: speed (0.01 km/h), cadence (0.5 rpm) and power; heart rate appended
  // when `heartRate` > 0.
  static std::vector<uint8_t> IndoorBikeData(float speedKmh, float cadenceRpm, int power, int heartRate = 0);
  static SimPayload IndoorBikePayload(float speedKmh, float cadenceRpm, int power, int heartRate = 0);
  // Rower Data: stroke rate (0.5 /min) and count, total distance, pace (s/500 m), power and
  // elapsed time.
  static std::vector<uint8_t> RowerData(float strokeRate, int strokeCount, int distanceM, int paceS, int power,
                                        int elapsedS);
  static SimPayload RowerPayload(float strokeRate, int strokeCount, int distanceM, int paceS, int power, int elapsedS);
  // Cycling Power Measurement with pedal balance (left share in half-percent) and crank data
  // (count, last event time in 1/1024 s).
  static std::vector<uint8_t> CyclingPower(int power, int leftBalanceHalfPercent, uint16_t crankCount,
                                           uint16_t crankTime);
  static SimPayload CyclingPowerPayload(int power, int leftBalanceHalfPercent, uint16_t crankCount, uint16_t crankTime);
  // CSC Measurement with wheel and crank data.
  static std::vector<uint8_t> Csc(uint32_t wheelRevs, uint16_t wheelTime, uint16_t crankCount, uint16_t crankTime);
  static SimPayload CscPayload(uint32_t wheelRevs, uint16_t wheelTime, uint16_t crankCount, uint16_t crankTime);
  // Heart Rate Measurement (8-bit value below 256, else 16-bit).
  static std::vector<uint8_t> HeartRate(int bpm);
  static SimPayload HeartRatePayload(int bpm);
  // One ANT broadcast message (sync, length 9, id 0x4E, channel, page, XOR checksum).
  static std::vector<uint8_t> FecMessage(const uint8_t page[8], uint8_t channel = 5);
  // FE-C page 0x10 (general FE data) with speed in mm/s.
  static std::vector<uint8_t> FecGeneralPage(uint16_t speedMmS, uint8_t elapsedQuarterSeconds);
  // FE-C page 0x19 (specific trainer data) with a 12-bit power and a cadence.
  static std::vector<uint8_t> FecTrainerPage(uint8_t eventCount, uint8_t cadence, uint16_t accumulatedPower, int power);
};

}  // namespace quorin::engine::sim
