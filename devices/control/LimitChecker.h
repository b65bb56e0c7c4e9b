// LimitChecker: the ride's power limit by watts per kilogram. Rolling means over ten windows
// (10 s to 2400 s) are compared with the rider level's thresholds; a mean over its threshold
// limits the power for 30 s (renewed by every over sample), and 240 over samples within the last
// 300 lock the rider to the "fair" limits for 600 s. A lock is kept in the key-value store
// ("LockData" + user id) while it lasts, so it survives a restart of the app.
//
//   LimitChecker::SetWKGLimitData(bootConfig["wkgLimit"]);  // once, from the boot configuration
//   LimitChecker limits;                                      // one per ride
//   limits.CheckData();
//   int use = limits.PowerIn(power).Result();                 // once a second
//   int capped = limits.CapNow(reading);                      // any reading in between
//
// Main thread only.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devices/control/PowerStatus.h"
#include "shell/RideTypes.h"

namespace quorin {

class LimitChecker {
 public:
  static constexpr std::array<int, 10> STEP = {10, 20, 30, 60, 180, 300, 480, 600, 1200, 2400};
  static constexpr int kLimitSeconds = 30;
  static constexpr int kLockSeconds = 600;
  static constexpr int kLockWindow = 300;
  static constexpr int kLockOverCount = 240;

  // Thresholds shared by every ride: rider level → one entry per window, and the "fair" list.
  static inline std::map<std::string, std::vector<LimitValue>> limitValueDic;
  static inline std::vector<LimitValue> fairlimitValueList;
  // Loads the boot configuration's "wkgLimit" object: {"normal": [[15, 0.1], ...], "fair": [...]}.
  // Returns false (changing nothing) when it is not an object; malformed entries are skipped.
  static bool SetWKGLimitData(const nlohmann::json& json);

  // Where the checker reads the rider and writes its events (defaults: the shell's root object,
  // the engine key-value store, the device log).
  struct Hooks {
    std::function<float()> riderWeight;               // kg
    std::function<std::string()> riderAbility;        // level name, "" = "normal"
    std::function<std::string()> userId;
    std::function<bool()> isPowerLocked;              // a restored crashed ride was locked
    std::function<int()> matchType;
    std::function<std::string()> currentEventId;
    std::function<void()> storeManifest;              // the ride record's manifest, at once
    std::function<void(const std::string& name)> postEvent;  // category "LimitChecker"
  };
  static inline Hooks hooks;

  // --- per ride state ---
  std::array<std::deque<int>, 10> calculatePowerQueueList;
  std::array<int64_t, 10> stepTotalPower{};
  std::vector<LimitValue> userlimitValueList;
  int userPowerCount = 0;
  std::deque<bool> fiveMinutePowerQueue;
  int limitPowerTime = 0;
  bool isLimitStatus = false;
  int continuedLimitPowerTime = 0;
  int lockPowerTime = 0;
  bool isLockStatus = false;
  int lockNumbersCount = 0;
  bool isCheckedData = false, isInitPowerQueueData = false, isRecoverLockStatus = false;

  // Once per ride: restores a saved lock and picks the rider level's thresholds.
  void CheckData();
  // One sample, once a second.
  PowerStatus PowerIn(int power);
  // A reading between two samples, capped as the last sample was (unchanged when free).
  int CapNow(int power) const;

  bool IsCheat() const { return lockNumbersCount >= 1; }
  int LockTimes() const { return lockNumbersCount; }
  int RemainLockPowerTime() const { return lockPowerTime; }
  int ContinuedLimitTimes() const { return continuedLimitPowerTime; }
  bool LimitSelf() const { return limitPowerTime > 0; }
  bool LockSelf() const { return isLockStatus; }

  // Watts of a threshold for this rider (x (1 + range) when useRange); 0 for no entry.
  float GetPowerValue(const LimitValue* value, bool useRange) const;
  // True when one window's mean is at or over its threshold (the sample's window and below).
  bool CalculateAveragePower(const PowerStatus& status);
  // True when the sample alone reaches the step's threshold with range.
  bool CalculateOncePower(const PowerStatus& status) const;
  void ResetPowerQueueData();
  void checkLocalLockData();
  void UpdateLocalLockData();
  std::string GetCurrentEventId() const;
  std::string LockKey() const;

 private:
  static const LimitValue* Entry(const std::vector<LimitValue>& list, int i);
  void EndLimit();
  int CapIndex(const PowerStatus& s) const;
  void Post(const std::string& name) const;
  int limitCap_ = -1, lockCap_ = -1;  // watts of the last sample's caps (-1: none)
};

}  // namespace quorin
