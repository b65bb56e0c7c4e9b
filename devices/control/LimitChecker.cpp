/*
 * Watches a rider's power sample by sample and decides when it must be capped. Thresholds are
 * loaded with SetWKGLimitData, then CheckData picks the rider's list and restores a saved lock,
 * and PowerIn is fed each sample. PowerIn keeps a sliding mean per STEP window; a mean over its
 * threshold starts a temporary limit, and enough such samples within a longer window start a lock
 * with the stricter "fair" list deciding the cap. CapNow applies the caps left by the latest
 * sample, and the remaining lock time is written to the key-value store so that it survives a
 * restart.
 */
#include "devices/control/LimitChecker.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "devices/bridge/DeviceLog.h"
#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "shell/GameController.h"

namespace quorin {
namespace {

GameController* Root() { return GameController::manager; }

// An installed hook takes precedence over the game controller. With neither, the weight is 0,
// which makes every threshold 0 and so turns the checks off.
float Weight() {
  if (LimitChecker::hooks.riderWeight) return LimitChecker::hooks.riderWeight();
  return Root() ? Root()->userInfo.weight : 0.0f;
}
std::string Ability() {
  if (LimitChecker::hooks.riderAbility) return LimitChecker::hooks.riderAbility();
  return Root() ? Root()->userInfo.ability : "";
}
std::string UserId() {
  if (LimitChecker::hooks.userId) return LimitChecker::hooks.userId();
  return Root() ? std::to_string(Root()->userInfo.id) : "";
}
int Mode() {
  if (LimitChecker::hooks.matchType) return LimitChecker::hooks.matchType();
  return Root() ? static_cast<int>(Root()->CurMatchType()) : -1;
}

// A threshold is a pair of limit and range, such as [4.0, 0.1]; further elements are ignored.
std::optional<LimitValue> ReadValue(const nlohmann::json& e) {
  if (!e.is_array() || e.size() < 2 || !e[0].is_number() || !e[1].is_number()) return std::nullopt;
  return LimitValue{e[0].get<float>(), e[1].get<float>()};
}

}  // namespace

// Levels absent from the new data keep their old lists. A rider list already copied by CheckData
// does not follow a later load.
bool LimitChecker::SetWKGLimitData(const nlohmann::json& json) {
  if (!json.is_object()) {
    engine::Log::Warning("[LIMIT] wkgLimit is not an object; thresholds unchanged");
    return false;
  }
  for (auto it = json.begin(); it != json.end(); ++it) {
    std::vector<LimitValue> list;
    if (it.value().is_array()) {
      for (const auto& e : it.value()) {
        if (auto v = ReadValue(e)) list.push_back(*v);
        else engine::Log::Warning("[LIMIT] skipped a malformed threshold of ", it.key(), ": ", e.dump());
      }
    } else {
      engine::Log::Warning("[LIMIT] thresholds of ", it.key(), " are not a list");
    }
    // The copy has to be taken before the move on the next line empties the list.
    if (it.key() == "fair") fairlimitValueList = list;  // replaced, so a second load does not pile up
    limitValueDic[it.key()] = std::move(list);
  }
  return true;
}

// An index outside the list gives nullptr, which GetPowerValue turns into 0, meaning no threshold
// and no cap.
const LimitValue* LimitChecker::Entry(const std::vector<LimitValue>& list, int i) {
  return i >= 0 && static_cast<size_t>(i) < list.size() ? &list[i] : nullptr;
}

// The limit is per kilogram and the range is a tolerance on top. For 4.0, 0.1 and 70 kg the cap is
// 280 W, while a mean must reach 308 W to count as over.
float LimitChecker::GetPowerValue(const LimitValue* value, bool useRange) const {
  if (!value) return 0;
  float w = value->limit * Weight();
  return useRange ? w * (value->range + 1) : w;
}

std::string LimitChecker::LockKey() const { return "LockData" + UserId(); }

std::string LimitChecker::GetCurrentEventId() const {
  if (LimitChecker::hooks.currentEventId) return LimitChecker::hooks.currentEventId();
  if (!Root()) return "";
  const auto& s = Root()->rideSelections;
  switch (Root()->CurMatchType()) {
    case MatchType::FreeRide: return s.freeRide ? std::to_string(s.freeRide->sid) : "";
    case MatchType::Competition: return s.seriesEvent ? std::to_string(s.seriesEvent->eid) : "";
    case MatchType::Match: return s.event ? std::to_string(s.event->eid) : "";
    case MatchType::DateRidingMatch: return s.roomDetail ? std::to_string(s.roomDetail->eid) : "";
    default: return "";
  }
}

void LimitChecker::Post(const std::string& name) const {
  if (hooks.postEvent) hooks.postEvent(name);
  else DeviceLog::Event("LimitChecker", name, nlohmann::ordered_json::object());
}

void LimitChecker::checkLocalLockData() {
  bool locked = hooks.isPowerLocked ? hooks.isPowerLocked() : (Root() && Root()->isPowerLocked);
  if (locked) lockNumbersCount = 1;
  auto& store = engine::KeyValueStore::Get();
  std::string value = store.GetString(LockKey(), "not found");
  if (value == "not found") return;
  engine::Log::Info("limit check local lockData---->", value);
  // The saved form is "seconds;mode;event", and only the seconds are read back: "120;3;55" gives
  // 120. Without a ';' the whole value is taken as the number.
  std::string first = value.substr(0, value.find(';'));
  int seconds = 0;
  auto [p, ec] = std::from_chars(first.data(), first.data() + first.size(), seconds);
  if (ec != std::errc() || p != first.data() + first.size()) {
    engine::Log::Warning("[LIMIT] unreadable saved lock '", value, "' dropped");
    seconds = 0;
  }
  if (seconds < 1) {
    store.DeleteKey(LockKey());
    return;
  }
  isLockStatus = true;
  // A saved lock never outlasts a fresh one (a damaged or edited value cannot lock longer).
  lockPowerTime = std::min(seconds, kLockSeconds);
  // Lets UpdateLocalLockData delete the key when this lock runs out, even if lockNumbersCount is
  // still 0 in this session.
  isRecoverLockStatus = true;
}

void LimitChecker::CheckData() {
  // Runs once per checker, so the thresholds must be loaded before the first call; a later call
  // would not pick them up.
  if (isCheckedData) return;
  isCheckedData = true;
  checkLocalLockData();
  std::string level = Ability();
  if (level.empty()) level = "normal";
  auto it = limitValueDic.find(level);
  if (it != limitValueDic.end()) userlimitValueList = it->second;
}

void LimitChecker::ResetPowerQueueData() {
  // Queues and sums must be cleared together, since each sum is maintained as the total of its
  // queue.
  for (auto& q : calculatePowerQueueList) q.clear();
  stepTotalPower.fill(0);
}

// Every window takes every sample, and its sum is adjusted instead of recomputed. In a window of 3
// holding 200, 300 and 400, a new 500 drops the 200: the sum goes from 900 to 1200 and the mean is
// 400.
bool LimitChecker::CalculateAveragePower(const PowerStatus& s) {
  isInitPowerQueueData = true;
  for (size_t i = 0; i < STEP.size(); ++i) {
    auto& q = calculatePowerQueueList[i];
    if (q.size() >= static_cast<size_t>(STEP[i])) {
      stepTotalPower[i] -= q.front();
      q.pop_front();
    }
    q.push_back(s.power);
    stepTotalPower[i] += s.power;
  }
  for (int i = 0; i <= s.step; ++i) {
    const auto& q = calculatePowerQueueList[i];
    // A window is judged only when full, so a short burst at the start is not averaged over too
    // few samples.
    if (q.size() < static_cast<size_t>(STEP[i])) continue;
    float threshold = GetPowerValue(Entry(userlimitValueList, i), true);
    // A threshold of 0 (no entry, or no rider weight) checks nothing: every mean would pass it.
    if (threshold <= 0) continue;
    float mean = static_cast<float>(stepTotalPower[i]) / static_cast<float>(q.size());
    if (mean >= threshold) return true;
  }
  return false;
}

bool LimitChecker::CalculateOncePower(const PowerStatus& s) const {
  float threshold = GetPowerValue(Entry(userlimitValueList, s.step), true);
  return threshold > 0 && static_cast<float>(s.power) >= threshold;
}

int LimitChecker::CapIndex(const PowerStatus& s) const {
  // Until the count passes the last window, the cap comes from the entry before the current step;
  // after that, from the last one. The first step would give -1, hence the floor of 0.
  int k = s.index <= STEP.back() ? s.step - 1 : s.step;
  return std::max(0, k);
}

void LimitChecker::EndLimit() {
  isLimitStatus = false;
  limitPowerTime = 0;
  continuedLimitPowerTime = 0;
}

PowerStatus LimitChecker::PowerIn(int power) {
  PowerStatus s;
  s.power = power;
  s.index = ++userPowerCount;
  // The default holds once the count has passed every window; before that, the loop picks the
  // first window at least as long as the count.
  s.step = static_cast<int>(STEP.size()) - 1;
  for (size_t i = 0; i < STEP.size(); ++i)
    if (STEP[i] >= s.index) {
      s.step = static_cast<int>(i);
      break;
    }
  // Called in every state, also during a lock, so that the windows never miss a sample.
  bool over = CalculateAveragePower(s);

  if (isLimitStatus) {
    ++continuedLimitPowerTime;
    if (over) {
      // Each sample over the threshold restarts the full countdown; only samples that are not over
      // use it up.
      limitPowerTime = kLimitSeconds;
    } else if (--limitPowerTime <= 0) {
      EndLimit();
    }
  } else if (over) {
    isLimitStatus = true;
    limitPowerTime = kLimitSeconds;
  }
  limitCap_ = -1;
  if (limitPowerTime >= 1) {
    float cap = GetPowerValue(Entry(userlimitValueList, CapIndex(s)), false);
    if (cap > 0) {
      s.isLimited = true;
      // The cap is cut to whole watts. With a cap of 280, a sample of 350 reports 280 and one of
      // 250 stays 250.
      limitCap_ = static_cast<int>(cap);
      s.limitedPower = std::min(power, limitCap_);
    }
  }

  lockCap_ = -1;
  if (!isLockStatus) {
    if (fiveMinutePowerQueue.size() >= static_cast<size_t>(kLockWindow)) fiveMinutePowerQueue.pop_front();
    fiveMinutePowerQueue.push_back(over);
    // The samples over the threshold need not be consecutive; it is their number within the window
    // that counts.
    if (fiveMinutePowerQueue.size() >= static_cast<size_t>(kLockOverCount) &&
        std::count(fiveMinutePowerQueue.begin(), fiveMinutePowerQueue.end(), true) >= kLockOverCount) {
      isLockStatus = true;
      // This counts calls to PowerIn, not clock time, so it equals seconds only at one sample per
      // second. The sample that triggers the lock is not itself marked locked; the fair cap starts
      // with the next one.
      lockPowerTime = kLockSeconds;
      ++lockNumbersCount;
      if (hooks.storeManifest) hooks.storeManifest();
      Post("Lock num: " + std::to_string(lockNumbersCount));
    }
  } else {
    lockPowerTime = std::max(0, lockPowerTime - 1);
    float cap = GetPowerValue(Entry(fairlimitValueList, CapIndex(s)), false);
    if (cap > 0) {
      s.isLocked = true;
      lockCap_ = static_cast<int>(cap);
      s.lockedPower = std::min(power, lockCap_);
    }
    // The end of a lock wipes the history too. Old entries in fiveMinutePowerQueue could otherwise
    // lock the rider again at once, and old sums could restart the limit. userPowerCount runs on,
    // so the emptied windows simply wait until they are full again.
    if (lockPowerTime == 0) {
      isLockStatus = false;
      s.isLocked = false;
      s.lockedPower = 0;
      lockCap_ = -1;
      fiveMinutePowerQueue.clear();
      EndLimit();
      s.isLimited = false;
      s.limitedPower = 0;
      limitCap_ = -1;
      ResetPowerQueueData();
      Post("unlock");
    }
  }
  UpdateLocalLockData();
  return s;
}

// A lock outranks a limit, and the limit cap also needs LimitSelf(). No counter moves here, so it
// can be called between samples.
int LimitChecker::CapNow(int power) const {
  if (lockCap_ >= 0 && isLockStatus) return std::min(power, lockCap_);
  if (limitCap_ >= 0 && LimitSelf()) return std::min(power, limitCap_);
  return power;
}

void LimitChecker::UpdateLocalLockData() {
  auto& store = engine::KeyValueStore::Get();
  // While time remains the key is rewritten on each sample, so a restart resumes close to where
  // the lock stood. At 0 it is removed, but only if a lock was counted or restored.
  if (lockPowerTime != 0) {
    store.SetString(LockKey(), std::to_string(lockPowerTime) + ";" + std::to_string(Mode()) + ";" + GetCurrentEventId());
  } else if (lockNumbersCount > 0 || isRecoverLockStatus) {
    isRecoverLockStatus = false;
    if (store.HasKey(LockKey())) store.DeleteKey(LockKey());
  }
}

}  // namespace quorin
