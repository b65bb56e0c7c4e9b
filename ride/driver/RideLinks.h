// The ride driver's links to its neighbours, as small interfaces the neighbours implement: the
// real-time session (server clock, publishing the rider's state), the ride record stream (start,
// one sample a second, laps, finish) and the devices (power, heart rate, cadence, pedal data).
//
//   struct MySession : IRideSession { ... };
//   manager->session = &mySession;          // before Init
//   manager->record = &myRecordStream;      // optional: no record hooks, no record entries
//   manager->devices = &myDevices;          // default: the Bluetooth hub (BLEBridge::manager)
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "devices/bridge/BLEBridge.h"
#include "devices/vrel/VrelManager.h"
#include "net/proto/RidingState.pb.h"

namespace quorin {

// The real-time session as the ride uses it (the session object implements it).
class IRideSession {
 public:
  virtual ~IRideSession() = default;
  // Server time now, ms (the estimate from the last clock sync).
  virtual int64_t GetServerTime() = 0;
  // Re-bases the server clock estimate on the local clock.
  virtual void AdjustLocalTime() = 0;
  // The local clock's elapsed time minus the estimate's since the last re-base, ms (signed).
  virtual int64_t GetServerTimeDiff(int64_t serverTime) = 0;
  // Sends the rider's state; nothing when not connected to a room. False when not sent.
  virtual bool PublishStatus(const proto::MsgRidingState& state) = 0;
  // Tells the room that the rider turned around (id, server ms, distance on the road).
  virtual void PublishTurnAround(uint32_t /*id*/, int64_t /*serverMs*/, float /*distance*/) {}
  // Closes the real-time channel at the end of the ride.
  virtual void DisConnect() {}
  // The room the rider is in (0 none).
  virtual uint32_t RoomId() const { return 0; }
};

// The app's session object (NetworkController::manager) as the ride's session.
class NetworkSessionLink : public IRideSession {
 public:
  int64_t GetServerTime() override;
  void AdjustLocalTime() override;
  int64_t GetServerTimeDiff(int64_t serverTime) override;
  bool PublishStatus(const proto::MsgRidingState& state) override;
  void PublishTurnAround(uint32_t id, int64_t serverMs, float distance) override;
  void DisConnect() override;
};

// One record entry of a second of riding (what the record stream writes).
struct RideRecordSample {
  int64_t time = 0;  // local ms
  float power = 0, speed = 0, cadence = 0, heartRate = 0, distance = 0, elevation = 0, slope = 0;
  float x = 0, z = 0;  // scene position of the bike
  int roadId = 0;
  bool direction = true;
  float currentDistance = 0;
  int ridingTime = 0;
  int electricEnergy = 0, electricEnergyStatus = 0;
  // The device status of the Power and FE-C slots (pedal balance, electric energy status for
  // the record entry); none when the slot is empty.
  std::shared_ptr<const DeviceStatus> dualPower, dualFec;
};

// Totals written with the lap end and the activity end.
struct RideRecordTotals {
  int64_t time = 0;
  int64_t lapTime = 0;  // ms, laps only
  float totalElevation = 0, totalDrop = 0, distance = 0, ridingTime = 0, calories = 0;
  float maxPower = 0, maxSpeed = 0, maxCadence = 0, maxHeart = 0;
  float avgPower = 0, avgSpeed = 0, avgCadence = 0, avgHeart = 0;
  int totalStrokes = 0;
};

// The ride record stream hooks (the record stream implements them).
class IRideRecord {
 public:
  virtual ~IRideRecord() = default;
  // Opens a new record or resumes an interrupted one at local time `nowMs`.
  virtual void StartRecord(int64_t nowMs) = 0;
  // Entries are written only while recording.
  virtual bool DuringRecording() const = 0;
  virtual void WriteSample(const RideRecordSample& sample) = 0;
  virtual void WriteLapStart(int64_t time) = 0;
  virtual void WriteLapEnd(const RideRecordTotals& lap) = 0;
  // Writes the activity end and closes the stream.
  virtual void Finish(const RideRecordTotals& ride) = 0;
  // Makes sure the file is closed (teardown).
  virtual void EnsureFileClosed() {}
};

// The devices as the ride reads them once a second.
class IRideDevices {
 public:
  virtual ~IRideDevices() = default;
  virtual int GetPower() = 0;
  virtual float GetSpeed() = 0;  // wheel revolutions per second
  virtual float GetCadence() = 0;
  virtual float GetHeartRate() = 0;
  virtual int DefaultPowerSlot() const = 0;  // BLEType of the power source
  virtual bool SpinningBikeReportsPower() const { return false; }
  virtual bool IsNetDevice() const { return false; }
  // The rider changes lanes by hand: a steering Merach S01 bike or a smart shifter is connected.
  virtual bool SteeringByHand() const { return IsIrakeS01() || HasSmartShifter(); }
  // The rower's stroke rate (per minute) and total strokes; false without a rower.
  virtual bool GetStrokes(float& /*rate*/, int& /*count*/) { return false; }
  virtual int GetElectricEnergy() const { return 0; }
  virtual int GetElectricEnergyStatus() const { return 0; }
  virtual BLEBridge::PowerData GetPowerData() const { return {}; }
  virtual BLEBridge::PowerPhase GetPowerPhase() const { return {}; }
  // Slot number + 1 of the default power device when it is known, else 0.
  virtual uint32_t GetDeviceType() const { return 0; }
  // A Merach S01 spinning bike's lean: its third-party type, the lean direction it reported
  // since the last call (0 none, 1 left, 2 right; reading clears it) and the lean angle; false
  // without such a bike.
  virtual bool GetSwing(int& /*thirdType*/, int& /*direction*/, double& /*angle*/) { return false; }
  // The FE-C trainer is the maker's eco model speaking the page protocol.
  virtual bool IsShowCyclingAnalysis() const { return false; }
  // What the bike's physics and lanes need of the devices: a Merach S01 spinning bike is
  // connected; a smart shifter is connected (its buttons change lanes); the FE-C trainer's
  // model id and wheel speed (m/s; 0 unknown).
  virtual bool IsIrakeS01() const { return false; }
  virtual bool HasSmartShifter() const { return false; }
  virtual int TrainerModelId() const { return 0; }
  virtual float TrainerWheelSpeed() const { return 0; }
  // The device in a slot; none when the slot is empty.
  virtual std::shared_ptr<const DeviceStatus> SlotDevice(BLEType /*slot*/) const { return nullptr; }
  // Ride hooks: set-up (clears the FTMS start mark), every frame (FTMS start once per trainer),
  // teardown (FTMS stop), and after each publishing tick the ride data for a console that shows
  // it (Merach S01: km/h, m, kcal, s).
  virtual void RideStarting() {}
  virtual void RideFrame() {}
  virtual void RideEnded() {}
  virtual void SendRideData(double /*speedKmh*/, double /*distanceM*/, double /*calories*/, double /*seconds*/) {}
  // After each recorded sample: the smart shifter's gear change, if any, into the ride record.
  virtual void WriteZoloGearData() {}
  // While a ride runs: where rower notifications move the rider's own boat (stroke rate, count
  // and animation); empty hooks detach the ride.
  virtual void SetRiderHooks(RiderRowerHooks /*hooks*/) {}
};

// The Bluetooth hub as the ride's devices (reads BLEBridge::manager; zeros without a hub).
class BridgeRideDevices : public IRideDevices {
 public:
  int GetPower() override;
  float GetSpeed() override;
  float GetCadence() override;
  float GetHeartRate() override;
  int DefaultPowerSlot() const override;
  bool SpinningBikeReportsPower() const override;
  bool IsNetDevice() const override;
  bool GetStrokes(float& rate, int& count) override;
  int GetElectricEnergy() const override;
  int GetElectricEnergyStatus() const override;
  BLEBridge::PowerData GetPowerData() const override;
  BLEBridge::PowerPhase GetPowerPhase() const override;
  uint32_t GetDeviceType() const override;
  bool GetSwing(int& thirdType, int& direction, double& angle) override;
  bool IsShowCyclingAnalysis() const override;
  bool IsIrakeS01() const override;
  bool HasSmartShifter() const override;
  int TrainerModelId() const override;
  float TrainerWheelSpeed() const override;
  std::shared_ptr<const DeviceStatus> SlotDevice(BLEType slot) const override;
  void RideStarting() override;
  void RideFrame() override;
  void RideEnded() override;
  void WriteZoloGearData() override;
  void SetRiderHooks(RiderRowerHooks hooks) override;
  void SendRideData(double speedKmh, double distanceM, double calories, double seconds) override;
};

}  // namespace quorin
