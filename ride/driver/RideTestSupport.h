// Doubles of the ride driver's neighbours for tests: a session that records the states it is
// given (server clock = local clock + 5 s), a record stream that counts its entries, devices with
// settable readings; and the steady speed of a bike at a power and grade. A double that goes
// before the driver using it (a test's local double, the driver left in the scene until the
// scene is reset) lets go of the driver first, so the driver's teardown never calls into it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/driver/RideLinks.h"

namespace quorin::ridetest {

inline constexpr int64_t kLocalEpoch = 1'766'000'000'000;

// Clears the current driver's link `field` when it points at `self`.
template <typename Link>
void LetGoOfDriver(Link* BikeManager::*field, const Link* self) {
  if (BikeManager* bm = BikeManager::manager; bm && bm->*field == self) bm->*field = nullptr;
}

struct FakeSession : IRideSession {
  ~FakeSession() override { LetGoOfDriver<IRideSession>(&BikeManager::session, this); }
  std::vector<proto::MsgRidingState> published;
  int adjusts = 0;
  int64_t diff = 0;
  int64_t offset = 5000;
  bool connected = true, disconnected = false;
  int64_t GetServerTime() override { return RideClock::Now() + offset; }
  void AdjustLocalTime() override { ++adjusts; }
  int64_t GetServerTimeDiff(int64_t) override { return diff; }
  bool PublishStatus(const proto::MsgRidingState& s) override {
    if (!connected) return false;
    published.push_back(s);
    return true;
  }
  void DisConnect() override { disconnected = true; }
  int turns = 0;
  void PublishTurnAround(uint32_t, int64_t, float) override { ++turns; }
};

struct FakeRecord : IRideRecord {
  ~FakeRecord() override { LetGoOfDriver<IRideRecord>(&BikeManager::record, this); }
  int starts = 0;
  int64_t startedAt = 0;  // the ride clock at the last start
  bool recording = true, closed = false;
  std::vector<RideRecordSample> samples;
  std::vector<RideRecordTotals> laps;
  std::vector<int64_t> lapStarts;
  std::optional<RideRecordTotals> finish;
  void StartRecord(int64_t t) override {
    ++starts;
    startedAt = t;
  }
  bool DuringRecording() const override { return recording; }
  void WriteSample(const RideRecordSample& s) override { samples.push_back(s); }
  void WriteLapStart(int64_t t) override { lapStarts.push_back(t); }
  void WriteLapEnd(const RideRecordTotals& l) override { laps.push_back(l); }
  void Finish(const RideRecordTotals& r) override {
    finish = r;
    recording = false;
  }
  void EnsureFileClosed() override { closed = true; }
};

struct FakeDevices : IRideDevices {
  ~FakeDevices() override { LetGoOfDriver<IRideDevices>(&BikeManager::devices, this); }
  int power = 0;
  float heart = 0, cadence = 0, speed = 0;
  int slot = 0;  // BLEType::Fec
  int GetPower() override { return power; }
  float GetSpeed() override { return speed; }
  float GetCadence() override { return cadence; }
  float GetHeartRate() override { return heart; }
  int DefaultPowerSlot() const override { return slot; }
  float strokeRate = 0;
  int strokeCount = -1;  // -1: no rower
  bool GetStrokes(float& rate, int& count) override {
    if (strokeCount < 0) return false;
    rate = strokeRate;
    count = strokeCount;
    return true;
  }
  int starts = 0, frames = 0, ends = 0;
  struct Console { double speedKmh, distance, calories, seconds; };
  std::vector<Console> console;
  void RideStarting() override { ++starts; }
  void RideFrame() override { ++frames; }
  void RideEnded() override { ++ends; }
  void SendRideData(double v, double d, double c, double s) override { console.push_back({v, d, c, s}); }
  // A Merach S01's lean (nullopt: no such bike) and the eco trainer.
  std::optional<int> swingDirection;
  int thirdType = 1;
  double swingAngle = 0;
  bool ecoTrainer = false;
  bool GetSwing(int& type, int& direction, double& angle) override {
    if (!swingDirection) return false;
    type = thirdType;
    direction = *swingDirection;
    angle = swingAngle;
    swingDirection = 0;  // reading clears the reported lean
    return true;
  }
  bool IsShowCyclingAnalysis() const override { return ecoTrainer; }
  bool s01 = false, shifter = false;
  int modelId = 0;
  float wheelSpeed = 0;
  bool IsIrakeS01() const override { return s01; }
  bool HasSmartShifter() const override { return shifter; }
  int TrainerModelId() const override { return modelId; }
  float TrainerWheelSpeed() const override { return wheelSpeed; }
  std::map<int, std::shared_ptr<DeviceStatus>> slots;  // devices by slot
  std::shared_ptr<const DeviceStatus> SlotDevice(BLEType slot) const override {
    auto it = slots.find(ToInt(slot));
    return it == slots.end() ? nullptr : it->second;
  }
  int gearWrites = 0;  // asked to write the smart shifter's gear change
  void WriteZoloGearData() override { ++gearWrites; }
};

}  // namespace quorin::ridetest

namespace quorin::bikephysics {
// The speed at which the power balances rolling, grade and air resistance.
inline float SteadySpeed(const MBike& b, float power, float slope) {
  float m = b.Muser + b.Mbicyle;
  float lo = 0.1f, hi = 30;
  for (int i = 0; i < 60; ++i) {
    float v = (lo + hi) / 2;
    float f = power / v - b.AdditionResist * (m * 0.004f * 9.81f + m * slope * 9.81f / 100 +
                                              b.fdrafting * v * b.Dair * b.Sfrontal() * 0.5f * b.CAir * 0.88f * v);
    (f > 0 ? lo : hi) = v;
  }
  return lo;
}
}  // namespace quorin::bikephysics
