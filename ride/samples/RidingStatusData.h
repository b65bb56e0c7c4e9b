// The statistics of one ride: the once-a-second samples of the own bike and what is derived from
// them (moving time, maxima, normalised power, best average powers, elevation gain and descent,
// calories, generated energy, workout laps), the zone colours, the heart-rate alarm and the
// virtual power estimates.
//
//   RidingStatusData stats;
//   stats.ctx.user = rider;  stats.ctx.connectMode = ConnectMode::Bicycle;
//   stats.AddOne(power, speed, cadence, heart, distance, elevation, nowMs, false, rideSeconds);
//   float best5min = stats.GetAvgPowerByType(AvgPowerType::Min5);   // -1 until 300 samples
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "devices/bridge/BLEBridge.h"
#include "engine/Math.h"
#include "shell/RideTypes.h"
#include "shell/UserInfo.h"

namespace quorin {

class MBike;

enum class CalorieType : int { None = 0, Power = 1, Cadence = 2, Heart = 3 };
enum class AvgPowerType : int { Sec5 = 5, Min1 = 60, Min4 = 240, Min5 = 300, Min8 = 480, Min20 = 1200 };
// ElectricEnergyStatus (NUll 0, Unused 1, GenerateElectricity 2) comes from shell/RideTypes.h.

using PowerData = BLEBridge::PowerData;
using PowerPhase = BLEBridge::PowerPhase;

// One lap of a structured workout; distances, times, elevations and calories are cumulative
// since the ride start, taken when the lap ends.
struct LapData {
  float lapDistance = 0;
  float lapRidingTime = 0;
  int listCount = 0;
  int preListCount = 0;
  float calerie = 0;
  float lapElvation = 0;
  float lapDrop = 0;
  float lapMaxPower = 0, lapMaxSpeed = 0, lapMaxCadence = 0, lapMaxHeartRate = 0;
  int64_t netTime = 0;  // open: start stamp (ms); closed: duration (ms)
};

// The fair-play power limiter as the statistics use it (the device layer's checker fills it).
struct IPowerLimiter {
  virtual ~IPowerLimiter() = default;
  virtual void CheckData() = 0;            // once per ride
  virtual bool IsLockStatus() const = 0;
  virtual void PowerIn(int power) = 0;
  virtual bool IsLocked() const = 0;
  virtual bool IsLimited() const = 0;
  virtual float LockedPower() const = 0;
  virtual float LimitedPower() const = 0;
};

// What the record reads of the ride around it. The ride driver fills it; other users (a stored
// ride being rebuilt, a music free ride) fill what they need.
struct RidingStatusContext {
  ConnectMode connectMode = ConnectMode::Bicycle;
  MatchType matchType = MatchType::Relax;
  sync_messages::UserInfo user;           // weight, height, age, sex, FTP, wheel size, references
  int64_t startRidingTime = 0;            // server ms of the first movement, 0 before
  std::function<int64_t()> serverTimeMs;  // for GetTotalTime
  float lastRacingTime = 0;               // s, restored from an earlier part of the ride
  // Real-route rides: the ascent at the current point; an error text when it could not be read.
  std::function<std::optional<float>(std::string* error)> realRouteAscent;
  // Receives the text of a failed real-route ascent read (posted to the log server).
  std::function<void(const std::string& error)> reportElevationError;
  std::function<PowerPhase()> powerPhase;  // the device layer's current phase; none: all zero
  std::function<void()> clearStepStart;    // the workout's step-start flag, cleared by StartLap
  // Power limit rules.
  IPowerLimiter* limiter = nullptr;
  bool seriesEventIsNational = false;  // Competition
  bool eventIsNational = false;        // Match
  bool matchStarted = false;           // Match, DateRidingMatch
  std::function<float()> musicAvgHeartRate;  // the driver's ride mean heart rate (music classes)
  std::function<double()> heartRateTime;     // the own bike's heart-rate time, s
};

class RidingStatusData {
 public:
  static constexpr float kLapMaxStart = -2147483648.0f;

  RidingStatusData();

  RidingStatusContext ctx;

  // --- samples (parallel lists) ---
  std::vector<float> powerlst;
  std::vector<PowerData> powerDataList;
  std::vector<float> speedlst, cadencelst, strokeCountlst, strokeRatelst, heartlst, distancelst;
  std::vector<int64_t> timelst;
  std::vector<int> keyPointIndexes;
  std::vector<int> coachTimelst;
  float maxSpeed = 0, maxPower = 0, maxCadence = 0, maxStrokeRate = 0, maxHeart = 0;
  float ridingTime = 0;
  bool firstCalElevation = true;
  float latestElevation = -1;
  float totalElevation = 0;
  float totalDrop = 0;
  std::map<int, float> avgPowerSumDict, avgPowerDict;
  std::map<int, int> avgPowerHeadDict;
  std::vector<float> powerlst_for_NP;
  std::vector<float> list_for_Calorie;
  int timeForCalorie = 0;
  int zeroPowerCnt = 0;
  int npCnt = 0;
  float avgNP = 0;
  std::vector<float> avgPowerLst;
  float NP4 = 0;
  float NP = 0;
  bool np_started = false;
  std::vector<PowerPhase> powerPhaseList;
  int lapCount = 0;
  std::map<int, LapData> lapDataDic;
  float lapMaxPower = kLapMaxStart, lapMaxSpeed = kLapMaxStart, lapMaxCadence = kLapMaxStart,
        lapMaxHeartRate = kLapMaxStart;
  int totalElectricEnergy = 0;
  float totalUnusedElectricEnergy = 0;
  int preElectricEnergy = 2147483647;
  bool startCalPower = false;
  int startCalIndex = -1;
  CalorieType calorieSource = CalorieType::None;
  CalorieType maxCalorieType = CalorieType::None;
  float calorie = 0;
  CalorieType spinningBikeCalorieSource = CalorieType::None;
  float oldCalorie = 0;
  bool haveMaxCalorieInput = false;
  // Heart-rate alarm timers, s.
  float heartRateDangerTimer = 0, heartRateSafeTimer = 0, heartRateMaxTimer = 0;

  // --- read-only list views ---
  const std::vector<float>& Powerlst() const { return powerlst; }
  const std::vector<PowerData>& PowerDataList() const { return powerDataList; }
  const std::vector<float>& SpeedList() const { return speedlst; }
  const std::vector<float>& CadenceList() const { return cadencelst; }
  const std::vector<float>& StrokeCountlst() const { return strokeCountlst; }
  const std::vector<float>& StrokeRatelst() const { return strokeRatelst; }
  const std::vector<float>& HeartList() const { return heartlst; }
  const std::vector<float>& DistanceList() const { return distancelst; }
  const std::vector<int64_t>& TimeList() const { return timelst; }
  const std::vector<int>& KeyPointIndexesList() const { return keyPointIndexes; }
  const std::vector<int>& CoachTimeList() const { return coachTimelst; }
  int TotalElectricEnergy() const { return totalElectricEnergy < 0 ? 0 : totalElectricEnergy; }
  float TotalUnusedElectricEnergy() const { return totalUnusedElectricEnergy < 0 ? 0 : totalUnusedElectricEnergy; }

  // Starts the statistics again; moving time, descent, phases, the power-average start, energy
  // and alarm timers stay.
  void EmptyData();
  // Appends one sample (one second of riding).
  void AddOne(float power, float speed, float cadence, float heartRate, float acc_dis, float curElevation,
              int64_t timestamp, bool keyPoint, int coachRidingTime, float strokeRate = 0, int strokeCount = 0,
              const std::optional<PowerData>& powerData = std::nullopt);

  // Last distance / stroke-count sample, 0 without samples.
  float AccumulateDistance() const { return distancelst.empty() ? 0 : distancelst.back(); }
  float GetStrokeCount() const { return strokeCountlst.empty() ? 0 : strokeCountlst.back(); }
  float GetCalorie() const { return calorie; }
  // Ride (false) or current-lap (true) averages; units of the samples (speed m/s).
  float AvgPower(bool isLapData);
  float AvgCadence(bool isLapData) const;
  float AvgHeartRate(bool isLapData) const;
  float AvgSpeed(bool isLapData) const;
  float AvgStrokeRate() const;
  // Mean of each angle over the samples with a left start-peak angle; all zero without.
  PowerPhase GetAvgPowerPhase() const;
  float GetAvgPowerByType(AvgPowerType type) const { return GetAVGPower(static_cast<int>(type)); }
  // Best mean power over `time` consecutive samples; -1 until the window was first full.
  float GetAVGPower(int time) const;
  bool IsShowCalorieNumber() const;
  float GetMusicTrainingCalorie() const;
  // kcal of one second at heart rate `heart` for the rider of `ctx`.
  float GetCalorieByHeart(float heart) const;
  void CalculatecEnergy(int electricEnergy, ElectricEnergyStatus status, float currentPower);
  void CalculateElectricEnergy(int electricEnergy, ElectricEnergyStatus status);
  void CalculateUnUsedElectricEnergy(float currentPower, ElectricEnergyStatus status);
  void ClearElevation();

  // --- laps ---
  void StartLap(int64_t timeStamp);
  void EndLap(int64_t timeStamp);
  void RestoreEndLap(int64_t timestamp, float distance, float elvation, float ridingTime, float lapDrop,
                     float calerie, float maxCadence, float maxHeartRate, float maxPower, float maxSpeed);
  float LapDrop() const;
  int64_t LapTotalTime() const;
  float LapAccumulateDistance() const;
  float LapRidingTime() const;
  float LapCalerie() const;
  float LapMaxSpeed() const;
  float LapMaxCadence() const;
  float LapMaxPower() const;
  float LapMaxHeartRate() const;

  // Seconds since the race start (plus the restored racing time); 0 before the start.
  float GetTotalTime() const;
  // The power after the fair-play limit of the mode.
  float CheckPowerLimit(float power);

  // --- zones, alarm, virtual power ---
  static const std::vector<std::string>& heartMHRColorStr();
  static const std::vector<std::string>& heartLTHRColorStr();
  static std::vector<std::string>& FtpBikeColorStr();
  static std::vector<std::string>& FtpSpinColorStr();
  // Zone index of a power ratio on the given machine (bicycle table or spinning/rower table).
  static int FtpZone(float r, ConnectMode mode);
  // Zone index of a heart-rate ratio (threshold reference when `lthr`, else maximum).
  static int HeartRateZone(float r, bool lthr);
  static engine::Color GetFTPColor(float r, ConnectMode mode);
  static engine::Color GetOBFTPColor(float r);
  static engine::Color GetHeartRateColor(const sync_messages::UserInfo& signedIn, float r);
  static engine::Color GetOBHeartRateColor(const sync_messages::UserInfo& info, float r);
  // One frame (dt s) of the heart-rate alarm: 0 nothing, 1 above the reference 10 s in total,
  // 2 near the reference 30 s in a row, 3 back below 90 % (the warning ends).
  int CheckHeartRate(const MBike& player, bool checkCadence, float dt);
  int CheckHeartRate(float heartRate, float cadence, bool checkCadence, float dt);
  // Virtual power (W) from wheel revolutions per second with the rider's wheel size.
  float CalculatePowerBySpeed(float value) const;
  static float CalculatePowerByCadence(float cadence);

 private:
  void CalculateNP(float power);
  void CalculateElevation(float e);
  void CalculateCalorie(float power, float cadence, float heartRate);
  float CalculateSpinningRegression();
  float SimpleInstantCalorie(CalorieType source, float power, float cadence, float heartRate) const;
  void CaculateAvgPower(int time, float power);
  const LapData* CurrentLap() const;
  const LapData* PreviousLap() const;
  bool limitDataChecked_ = false;
};

}  // namespace quorin
