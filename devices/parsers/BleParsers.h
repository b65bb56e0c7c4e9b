// Decoders of Bluetooth notification payloads: the published profiles (Cycling Power, Cycling
// Speed and Cadence, Heart Rate, Fitness Machine indoor bike and rower, FE-C over Bluetooth)
// and other makers' consoles, each writing one DeviceStatus record.
//
//   std::vector<uint8_t> b;
//   HexUtil::Decode("0000FA00", b);
//   BleParsers::ParseCyclingPower(dev, b);   // dev.Power() == 250
//
// Every parser first checks that the payload holds every field its flags announce; a payload
// that is too short or malformed returns false and leaves the record untouched.
// Main thread only (records are main-thread state).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devices/DeviceTypes.h"
#include "devices/bridge/DeviceStatus.h"

namespace quorin {

// The rider's own bike while a ride runs (the rower values go there too).
struct RiderRowerHooks {
  std::function<bool()> hasBike;
  std::function<int()> strokeCount;
  std::function<void(float)> setStrokeRate;
  std::function<void(int)> setStrokeCount;
  // Advances the rower animation by `added` strokes.
  std::function<void(int added, float end, bool autoStopWhenOneRowEnd, bool notSmoothStrokeCount)>
      advanceAnimation;
};

// What a parser may ask of the hub besides the record.
struct ParseContext {
  ConnectMode mode = ConnectMode::Bicycle;
  std::function<bool(BLEType)> slotEmpty;   // is that slot free?
  std::function<void(BLEType)> copyToSlot;  // put the record into that slot too
  float powerCheckerInterval = 60;          // notifications between two power checks
  const RiderRowerHooks* rider = nullptr;   // absent outside a ride
};

class BleParsers {
 public:
  // Cycling Power Measurement (0x2A63) plus the torque-effectiveness (bit 13) and
  // pedal-smoothness (bit 14) extensions.
  static bool ParseCyclingPower(DeviceStatus& dev, const std::vector<uint8_t>& b);
  // CSC Measurement (0x2A5B): wheel revolutions per second and crank cadence.
  static bool ParseCsc(DeviceStatus& dev, const std::vector<uint8_t>& b);
  // Heart Rate Measurement (0x2A37).
  static bool ParseHeartRate(DeviceStatus& dev, const std::vector<uint8_t>& b);
  // One ANT+ FE-C message (sync 0xA4, length, id, channel, 8-byte page, checksum); messages
  // whose XOR checksum does not match are dropped.
  static bool ParseFec(DeviceStatus& dev, const std::vector<uint8_t>& b);
  // Fitness Machine Indoor Bike Data (0x2AD2); speed in km/h with its 0.01 resolution.
  static bool ParseIndoorBike(DeviceStatus& dev, const std::vector<uint8_t>& b, const ParseContext& ctx);
  // Fitness Machine Rower Data (0x2AD1).
  static bool ParseRower(DeviceStatus& dev, const std::vector<uint8_t>& b, const ParseContext& ctx);
  // Concept2 rowing status characteristics 0x0031, 0x0032 and 0x0036.
  static bool ParseC2Status31(DeviceStatus& dev, const std::vector<uint8_t>& b, const ParseContext& ctx);
  static bool ParseC2Status32(DeviceStatus& dev, const std::vector<uint8_t>& b, const ParseContext& ctx);
  static bool ParseC2Status36(DeviceStatus& dev, const std::vector<uint8_t>& b, const ParseContext& ctx);
  // Other makers' FFF1 rower frames (20 bytes or more).
  static bool ParseMokRower(DeviceStatus& dev, const std::vector<uint8_t>& b, const ParseContext& ctx);
  // Merach console data: the steering input.
  static bool ParseIrake(DeviceStatus& dev, const std::vector<uint8_t>& b);
  // The maker's dual-sided power meter text messages ("power" frames and "W815<n>").
  static bool ParseDualData(DeviceStatus& dev, const std::vector<uint8_t>& b);
  // The maker's bike-computer text messages ("W925<n>").
  static bool ParseBikeComputer(DeviceStatus& dev, const std::vector<uint8_t>& b);
  // Supported Resistance Level Range (0x2AD6).
  static bool ParseResistanceRange(DeviceStatus& dev, const std::vector<uint8_t>& b);
  // Fitness Machine Control Point indication: true for "Request Control succeeded" (80 00 01),
  // which also sets `ftmsInitialed`.
  static bool ParseFtmsControl(DeviceStatus& dev, const std::vector<uint8_t>& b);
  // Reply on the light / bike-computer characteristic: which command was accepted.
  enum class LightReply { None, FtpAccepted, LightModeAccepted };
  static LightReply ParseLightInfo(const std::vector<uint8_t>& b);

  // The crank cadence rule shared by the power and CSC parsers.
  static void ApplyCrank(DeviceStatus& dev, uint32_t cumCrank, uint32_t lastCrankTime);
  // Updates the rider's bike from a rower notification (stroke rate, count, animation).
  static void UpdateRiderRower(DeviceStatus& dev, float rate, int count, bool animate, const ParseContext& ctx);
};

}  // namespace quorin
