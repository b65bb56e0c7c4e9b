// DeviceStatus: the record of one device kept in the hub's slots: identity, capabilities,
// connection state, the latest measured values with the time of each write, pedal metrics,
// rowing values and versions.
//
//   auto dev = std::make_shared<DeviceStatus>();
//   dev->SetPower(250);          // stamped now
//   dev->Power();                // 250 for 5000 ms, then -1
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorin {

class DeviceProfiles;

// Milliseconds of local time for the records' stamps. Defaults to the main loop's unscaled
// virtual clock (paced to the wall clock in the app); the session may install its own source.
class DeviceClock {
 public:
  static int64_t NowMs();
  static void SetSource(std::function<int64_t()> source);  // empty: back to the main loop
};

// The power-integrity check attached to a trainer's record (built with the power checks).
class PowerIntegrityCheck {
 public:
  virtual ~PowerIntegrityCheck() = default;
  // First indoor-bike notification after a connect: does the trainer append check data at
  // `index` of `payload`?
  virtual void CheckSupportPowerValidation(const std::string& uuid, int index,
                                           const std::vector<uint8_t>& payload) = 0;
  // A later notification: verify the appended data against `power`.
  virtual void CheckPowerValidation(int index, const std::vector<uint8_t>& payload, float power) = 0;
};

class DeviceStatus {
 public:
  static constexpr int64_t kStaleMs = 5000;
  static constexpr int64_t kStrokeRateValidMs = 3000;
  static constexpr int kVornaModelId = 23;

  // --- identity and capabilities ---
  std::string newVersion;
  int DeviceType = 0;
  int speedCadenceBit = 0;
  std::string Name;
  std::string UUID;
  int ManufactorId = 0;
  int DeviceNum = 0;
  int TransmissionType = 0;
  int hdVersion = 0;
  std::string softVersion;
  bool hasSoftVersion = false;  // false: "softVersion" is written as null in the device list
  bool isEcology = false;
  bool isNetDevice = false;
  int connectStatus = 0;
  int failReason = 0;
  bool supportWahoo = false;
  bool wahooSimModeSended = false;
  bool supportFTMSRower = false, supportFTMS = false, supportFEC = false, supportPower = false,
       supportCSC = false, supportHeart = false;
  bool supporZolo1 = false;
  bool supportFFF0 = false;
  bool FTMS_FirstConnect = true;
  bool FTMS_SupportSpeedData = false, FTMS_SupportCadenceData = false, FTMS_SupportHeartData = false;
  bool ftmsInitialed = false, sendedFTMSStart = false;
  bool supportRower = false;
  int refCount = 1;

  bool needToUpgrade() const { return !newVersion.empty(); }
  const std::string& uuid() const { return UUID; }
  int ModelId() const { return modelId_; }
  void SetModelId(int v) { modelId_ = v; }
  int DeducedManu() const { return ManufactorId; }
  bool isVorna() const { return modelId_ == kVornaModelId; }

  // Identity texts: NUL characters are removed before storing. Setting the serial first offers
  // it to the log server (only sent with the rider's privacy consent).
  const std::string& SerialNumberString() const { return serialNumber_; }
  void SetSerialNumberString(const std::string& v);
  const std::string& ManufacturerNameString() const { return manufacturerName_; }
  void SetManufacturerNameString(const std::string& v);
  const std::string& ModelNumberString() const { return modelNumber_; }
  void SetModelNumberString(const std::string& v);
  // Posts {"name","uuid","SN","manufacturerID","manufacturerName","modelNo"} to
  // "/quorin/Upload/SN"; returns whether it was sent (never without consent).
  bool UploadSn(const std::string& value) const;

  // --- stamped live values: -1 once older than 5000 ms (and before the first write) ---
  float Power() const { return Stamped(power_, 0); }
  void SetPower(float v) { power_ = v; timeStampArray[0] = DeviceClock::NowMs(); }
  float speed() const { return Stamped(speed_, 1); }
  void SetSpeed(float v) { speed_ = v; timeStampArray[1] = DeviceClock::NowMs(); }
  float cadence() const { return Stamped(cadence_, 2); }
  void SetCadence(float v) { cadence_ = v; timeStampArray[2] = DeviceClock::NowMs(); }
  float heart() const { return Stamped(heart_, 3); }
  void SetHeart(float v) { heart_ = v; timeStampArray[3] = DeviceClock::NowMs(); }
  std::array<int64_t, 4> timeStampArray{};
  float wheelSpeed = -1;  // metres per second

  // --- pedal metrics: 0 once the power stamp is older than 5000 ms ---
  uint32_t LeftRightBalance() const { return PedalFresh() ? leftRightBalance_ : 0; }
  void SetLeftRightBalance(uint32_t v) { leftRightBalance_ = v; }
  uint32_t LeftTorqueEffectiveness() const { return PedalFresh() ? leftTE_ : 0; }
  void SetLeftTorqueEffectiveness(uint32_t v) { leftTE_ = v; }
  uint32_t RightTorqueEffectiveness() const { return PedalFresh() ? rightTE_ : 0; }
  void SetRightTorqueEffectiveness(uint32_t v) { rightTE_ = v; }
  uint32_t LeftPedalSmoothness() const { return PedalFresh() ? leftPS_ : 0; }
  void SetLeftPedalSmoothness(uint32_t v) { leftPS_ = v; }
  uint32_t RightPedalSmoothness() const { return PedalFresh() ? rightPS_ : 0; }
  void SetRightPedalSmoothness(uint32_t v) { rightPS_ = v; }
  uint32_t Darg = 0;

  // Power-phase angles: setters take 1/256 turns and store whole degrees; getters follow the
  // power stamp like the pedal metrics.
  enum Angle { RightStart, RightEnd, RightStartPeak, RightEndPeak, LeftStart, LeftEnd, LeftStartPeak, LeftEndPeak };
  uint32_t GetAngle(Angle a) const { return PedalFresh() ? angles_[a] : 0; }
  void SetAngle(Angle a, uint32_t value256) { angles_[a] = static_cast<uint32_t>(value256 * (1.0 / 256) * 360); }
  uint32_t LeftTorque = 0, RightTorque = 0;

  // Energy of an energy-generating trainer and its status, each stamped; 0 when stale.
  int ElectricEnergy() const;
  void SetElectricEnergy(int v);
  int ElectricEnergyStatus() const;
  void SetElectricEnergyStatus(int v);
  std::array<int64_t, 2> timeStampArrayForElectric{};

  // Power-integrity check of this device (none until the power checks attach one) and the
  // device's own count of notifications since its last periodic check.
  std::shared_ptr<PowerIntegrityCheck> powerChecker;
  float powerCheckerTimer = 0;

  // --- steering input of consoles that report it ---
  double grade = 0;
  int swingDirection = 0;
  double swingAngel = 0;
  int deviceThirdType = 0;
  // The pending steering input, cleared once taken.
  int GetDeviceDirection();
  void AddSwingAngel(double angle) { firstSwingAngel_ = swingDirection != 0 ? angle : 0; }
  // 1 (right) / 2 (left) when the first swing angle lies beyond ±1 (then cleared), else 0.
  int GetSwingDirection();
  void resetThirdDeviceData() { grade = 0; swingDirection = 0; swingAngel = 0; }

  // --- rowing values ---
  float strokeRate() const;
  void SetStrokeRate(float v) { strokeRate_ = v; strokeRateStamp_ = DeviceClock::NowMs(); }
  int strokeCount = 0;
  float averageStrokeRate = 0, totalDistance = 0, instantaneousPace = 0, averagePace = 0,
        avgPower = 0, resistanceLevel = 0, totalEnergy = 0, energyPerHour = 0,
        energyPerMinute = 0, metabolicEquivalent = 0;
  int elapsedTime = -1;
  int remainingTime = 0;
  int64_t lastUpdateRemainingTime = 0;
  float endOfRowerAnim = 1;
  int lastCrankTime = 0, lastWheelEventTime = 0, cumCrank = 0;
  int64_t cumWheelRevolutions = 0;
  uint8_t c2StrokeState = 1;
  bool deviceSupportC2RowerProtocol = false;
  int elapsedTime32 = -1, elapsedTime36 = -1;
  bool deviceSupportResistanceLevel = false;
  int minResistanceLevel = -1, maxResistanceLevel = -1, minIncrement = -1;
  // False while the elapsed time is unknown; true once the rower's clock stood for > 3000 ms.
  bool skipUpdateStrokeData() const;
  void UpdateCenterOfRowerAnim() { endOfRowerAnim = 1; }

  // --- versions and page protocol identity ---
  int spuConfigCode = 0;
  int rootAdress = 0;
  int RootAddress() const { return rootAdress | 0x80; }
  bool nodeBoot = false;
  double npsVersion = 0;
  bool vrel = false;
  int privilegedStatus = 0;
  int Major = 0, Minor = 0, Revision = 0;
  // "Major.Minor" followed by Revision in two digits (1, 2, 5 → "1.205").
  std::string spu_version() const;

  // Bit 0 connected, 1 FE-C, 2 power, 3 CSC, 4 heart, 5 FFF0, 6 trainer extension, 7 FTMS
  // bike, 8 FTMS rower.
  int GetSupportBits() const;
  // All three identity texts present and some support bit set.
  bool CheckInfoComplete() const;
  bool ContainLightService() const { return true; }
  // The serial used with the servers (page-protocol serial, or model + "0" + serial, or
  // name + serial).
  std::string SN() const;
  // The profile brand followed by the cleaned name when the profiles know the model, else the
  // cleaned name.
  std::string GetName(const DeviceProfiles* profiles);
  // Unlinks the hub slot that holds this record and tells the search page to forget it.
  void UnlinkSelf();

 private:
  float Stamped(float v, int i) const {
    return DeviceClock::NowMs() - timeStampArray[i] <= kStaleMs ? v : -1;
  }
  bool PedalFresh() const { return DeviceClock::NowMs() - timeStampArray[0] <= kStaleMs; }

  int modelId_ = 0;
  std::string serialNumber_, manufacturerName_, modelNumber_;
  float power_ = -1, heart_ = -1, speed_ = -1, cadence_ = -1;
  uint32_t leftRightBalance_ = 0, leftTE_ = 0, rightTE_ = 0, leftPS_ = 0, rightPS_ = 0;
  std::array<uint32_t, 8> angles_{};
  int electricEnergy_ = 0, electricEnergyStatus_ = 0;
  double firstSwingAngel_ = 0;
  float strokeRate_ = 0;
  int64_t strokeRateStamp_ = INT64_MIN / 2;
  std::string displayName_;
};

}  // namespace quorin
