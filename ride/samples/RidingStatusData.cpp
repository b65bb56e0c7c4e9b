/*
 * Collects the samples of one ride and keeps the derived figures up to date as each sample
 * arrives. AddOne is the entry point: it appends to the parallel lists first and then updates
 * moving time, maxima, normalised power, elevation, calories and best averages, some of which read
 * the lists or each other's results. Averages are computed on request from the lists. Laps are
 * slices of those lists plus running totals frozen by EndLap or RestoreEndLap, and the lap getters
 * subtract the previous lap's totals. The rest needs no samples: the power limit, the zone lookups
 * with their colours, the heart-rate alarm and the virtual power, which work from ctx, their
 * arguments and a few timers.
 */
#include "ride/samples/RidingStatusData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/Log.h"
#include "foundation/UtilColor.h"
#include "ride/bike/MBike.h"

namespace quorin {

namespace {
// Window lengths in samples, matching the values of AvgPowerType. A length missing here is never
// accumulated, so GetAVGPower answers -1 for it.
constexpr int kWindows[] = {5, 60, 240, 300, 480, 1200};

// Estimates power as CalculatePowerByCadence does and divides it by the 990 that
// SimpleInstantCalorie uses for measured power, so both sources count on one scale. Cadence 60
// gives 50.26 / 990, about 0.051 per sample; above 120 the result stops growing.
float CadenceCalorie(float cadence) {
  if (cadence < 40) return 0;
  return std::clamp(cadence, 40.0f, 120.0f) * 8 / 9.55f / 990;
}

// Two decimals, halves to the even neighbour.
float RoundTwoEven(float r) {
  // nearbyint follows the current rounding mode, which is half-to-even by default: 1.125 becomes
  // 112.5, then 112, and returns 1.12, while 1.375 returns 1.38.
  double scaled = static_cast<double>(r) * 100;
  return static_cast<float>(std::nearbyint(scaled) / 100);
}
}  // namespace

RidingStatusData::RidingStatusData() { EmptyData(); }

void RidingStatusData::EmptyData() {
  powerlst.clear();
  powerDataList.clear();
  speedlst.clear();
  cadencelst.clear();
  strokeCountlst.clear();
  strokeRatelst.clear();
  heartlst.clear();
  distancelst.clear();
  timelst.clear();
  keyPointIndexes.clear();
  coachTimelst.clear();
  // avgPowerLst has to be cleared together with NP4, because its size is the weight NP4 carries in
  // the running mean.
  powerlst_for_NP.clear();
  avgPowerLst.clear();
  list_for_Calorie.clear();
  maxSpeed = maxPower = maxCadence = maxStrokeRate = maxHeart = 0;
  NP4 = NP = avgNP = calorie = oldCalorie = 0;
  npCnt = timeForCalorie = zeroPowerCnt = lapCount = 0;
  totalElevation = 0;
  np_started = false;
  calorieSource = maxCalorieType = spinningBikeCalorieSource = CalorieType::None;
  firstCalElevation = true;
  latestElevation = -1;
  lapMaxPower = lapMaxSpeed = lapMaxCadence = lapMaxHeartRate = kLapMaxStart;
  // The head entries are indexes into powerlst, so these maps must go whenever that list is
  // emptied. CaculateAvgPower seeds them again on the next sample.
  avgPowerSumDict.clear();
  avgPowerDict.clear();
  avgPowerHeadDict.clear();
  lapDataDic.clear();
}

// Every list except keyPointIndexes gets one entry per call, so that one index means the same
// moment in all of them.
void RidingStatusData::AddOne(float power, float speed, float cadence, float heartRate, float acc_dis,
                              float curElevation, int64_t timestamp, bool keyPoint, int coachRidingTime,
                              float strokeRate, int strokeCount, const std::optional<PowerData>& powerData) {
  powerlst.push_back(power);
  speedlst.push_back(speed);
  cadencelst.push_back(cadence);
  strokeRatelst.push_back(strokeRate);
  strokeCountlst.push_back(static_cast<float>(strokeCount));
  heartlst.push_back(heartRate);
  distancelst.push_back(acc_dis);
  timelst.push_back(timestamp);
  coachTimelst.push_back(coachRidingTime);
  powerPhaseList.push_back(ctx.powerPhase ? ctx.powerPhase() : PowerPhase{});

  // An interval counts as moving time only when the samples at both of its ends have speed. The
  // first sample has no predecessor and stands for one second. Stamps 10000 and 11000, both
  // moving, add 1 s.
  size_t n = speedlst.size();
  if (n == 1) {
    if (speed > 0) ridingTime = 1;
  } else if (speedlst[n - 1] > 0 && speedlst[n - 2] > 0) {
    ridingTime += static_cast<float>(timelst[n - 1] - timelst[n - 2]) / 1000.0f;
  }
  if (keyPoint) keyPointIndexes.push_back(static_cast<int>(n - 1));

  lapMaxPower = std::max(lapMaxPower, power);
  lapMaxSpeed = std::max(lapMaxSpeed, speed);
  lapMaxCadence = std::max(lapMaxCadence, cadence);
  lapMaxHeartRate = std::max(lapMaxHeartRate, heartRate);
  maxPower = std::max(maxPower, power);
  maxSpeed = std::max(maxSpeed, speed);
  maxCadence = std::max(maxCadence, cadence);
  maxStrokeRate = std::max(maxStrokeRate, strokeRate);
  maxHeart = std::max(maxHeart, heartRate);

  // Normalised power has to be updated before the calories, because the spinning regression
  // averages NP. All of these steps also rely on powerlst already holding this sample.
  CalculateNP(power);
  CalculateElevation(curElevation);
  CalculateCalorie(power, cadence, heartRate);
  for (int w : kWindows) CaculateAvgPower(w, power);
  // A sample without device data still adds a default entry, which keeps this list as long as the
  // others.
  powerDataList.push_back(powerData ? *powerData : PowerData{});
}

// Skips the samples before the first one above 0.5 W; after that, zeros count too. From the 30th
// kept sample on, each call takes the mean of the last 30, raises it to the fourth power, and
// folds that into the running mean NP4, whose fourth root is NP. A steady 200 W therefore yields
// 200.
void RidingStatusData::CalculateNP(float power) {
  if (!np_started) {
    if (power <= 0.5f) return;
    np_started = true;
  }
  powerlst_for_NP.push_back(power);
  size_t n = powerlst_for_NP.size();
  if (n < 30) return;
  double sum = 0;
  for (size_t i = n - 30; i < n; ++i) sum += powerlst_for_NP[i];
  double mean = sum / 30;
  float x = static_cast<float>(mean * mean * mean * mean);
  // The size is read before the push, so m is the number of values already inside NP4. With m = 2,
  // NP4 = 10 and x = 16, the new mean is (16 + 20) / 3 = 12.
  float m = static_cast<float>(avgPowerLst.size());
  avgPowerLst.push_back(x);
  NP4 = (x + NP4 * m) / (m + 1);
  NP = std::pow(NP4, 0.25f);
}

// On FitRoute rides the total is replaced by the ascent the context reports, and a failed read
// keeps the last good total. Other rides compare the sample with a reference height.
void RidingStatusData::CalculateElevation(float e) {
  if (ctx.matchType == MatchType::FitRoute) {
    if (!ctx.realRouteAscent) return;
    std::string error;
    std::optional<float> ascent = ctx.realRouteAscent(&error);
    if (ascent) {
      totalElevation = *ascent;
    } else {
      engine::Log::Error("[RIDE] real-route ascent: " + error);
      if (ctx.reportElevationError) ctx.reportElevationError(error);
    }
    return;
  }
  // The first height only sets the reference; otherwise the altitude of the starting point would
  // count as a climb.
  if (firstCalElevation) {
    firstCalElevation = false;
    latestElevation = e;
    return;
  }
  // The reference moves only when a change exceeds 3.5, which keeps small wobbles out of the
  // totals. From 100, a sample at 103 changes nothing; one at 104 adds 3.5 and makes 104 the new
  // reference.
  if (std::fabs(e - latestElevation) > 3.5f) {
    if (e > latestElevation)
      totalElevation += 3.5f;
    else
      totalDrop += 3.5f;
    latestElevation = e;
  }
}

// Calories of one sample, taken as one second: 200 W gives 200 / 990, about 0.2. A source of None
// adds nothing.
float RidingStatusData::SimpleInstantCalorie(CalorieType source, float power, float cadence, float heartRate) const {
  switch (source) {
    case CalorieType::Power: return power / 990;
    case CalorieType::Cadence: return CadenceCalorie(cadence);
    case CalorieType::Heart: return GetCalorieByHeart(heartRate);
    default: return 0;
  }
}

// Outside spinning mode the total comes from a single source, the best seen so far, ranked power,
// heart rate, cadence. The numeric order of CalorieType does not follow that ranking.
void RidingStatusData::CalculateCalorie(float power, float cadence, float heartRate) {
  if (ctx.connectMode != ConnectMode::SpinningBike) {
    // Moving up to a better source restarts the count at zero, so amounts from different sources
    // are never mixed. The type never moves down again until EmptyData.
    if (power > 0 && maxCalorieType != CalorieType::Power) {
      maxCalorieType = CalorieType::Power;
      calorie = 0;
    } else if (heartRate > 0 && maxCalorieType != CalorieType::Power && maxCalorieType != CalorieType::Heart) {
      maxCalorieType = CalorieType::Heart;
      calorie = 0;
    } else if (cadence > 0 && maxCalorieType == CalorieType::None) {
      maxCalorieType = CalorieType::Cadence;
      calorie = 0;
    }
    // The best source present in this sample. If all inputs are zero, the previous value stays.
    if (power > 0)
      calorieSource = CalorieType::Power;
    else if (heartRate > 0)
      calorieSource = CalorieType::Heart;
    else if (cadence > 0)
      calorieSource = CalorieType::Cadence;
    // When the better source drops out, nothing is added. After power has been seen, a sample with
    // only heart rate 140 leaves the total alone and clears haveMaxCalorieInput, which
    // IsShowCalorieNumber reads.
    if (calorieSource != maxCalorieType) {
      haveMaxCalorieInput = false;
      return;
    }
    haveMaxCalorieInput = true;
    calorie += SimpleInstantCalorie(maxCalorieType, power, cadence, heartRate);
    return;
  }
  // Spinning bikes: the regression estimate with the simple count as its floor.
  zeroPowerCnt = power != 0 ? 0 : zeroPowerCnt + 1;
  calorie = CalculateSpinningRegression();
  // The source of the simple count is fixed by the first sample with any input and is kept until
  // EmptyData, even if a better one appears later.
  if (spinningBikeCalorieSource == CalorieType::None) {
    if (power > 0)
      spinningBikeCalorieSource = CalorieType::Power;
    else if (heartRate > 0)
      spinningBikeCalorieSource = CalorieType::Heart;
    else if (cadence > 0)
      spinningBikeCalorieSource = CalorieType::Cadence;
  }
  oldCalorie += SimpleInstantCalorie(spinningBikeCalorieSource, power, cadence, heartRate);
  // The floor also enters the regression's list, so later ten-entry means are drawn towards it.
  // Such a sample contributes two entries when the regression ran.
  if (calorie < oldCalorie) {
    calorie = oldCalorie;
    list_for_Calorie.push_back(oldCalorie);
  }
}

// Returns the mean of the last ten list entries, never below zero. Each call that passes the pause
// check adds one new estimate, built from the rider's data, the elapsed time and the mean NP.
float RidingStatusData::CalculateSpinningRegression() {
  // From the 15th zero-power sample in a row the total is frozen, and neither the time nor the NP
  // mean advances, so a long pause does not raise the estimate.
  if (zeroPowerCnt > 14) return calorie;
  ++npCnt;
  ++timeForCalorie;
  // Incremental mean: the step towards NP shrinks as npCnt grows, so no list of past values is
  // needed. npCnt is raised first and cannot be zero here.
  avgNP += (NP - avgNP) / static_cast<float>(npCnt);
  char buf[32];
  // Elapsed minutes, rounded to two decimals by way of text: 100 counted samples give 1.6667,
  // which is read back as 1.67.
  std::snprintf(buf, sizeof buf, "%.2f", timeForCalorie / 60.0);
  float t = std::strtof(buf, nullptr);
  const auto& u = ctx.user;
  bool man = u.sex == 1;
  float kA = man ? -67.723f : 337.09f, kF = man ? 0.46905f : -0.25735f, kW = man ? 1.3766f : -1.8031f,
        kH = man ? 1.0135f : 1.4282f, kT = man ? 13.808f : 8.9373f, kN = man ? 0.39661f : 0.78704f,
        kG = man ? 0.41591f : 1.4379f;
  float v = kA + kF * u.FTP + kW * u.weight - kH * static_cast<float>(u.height) + kT * t + kN * avgNP -
            kG * static_cast<float>(u.age);
  list_for_Calorie.push_back(v);
  // Until ten entries exist the result is 0, and the caller's simple count takes over as the
  // floor.
  if (list_for_Calorie.size() < 10) return 0;
  float sum = 0;
  for (size_t i = list_for_Calorie.size() - 10; i < list_for_Calorie.size(); ++i) sum += list_for_Calorie[i];
  return std::max(0.0f, sum / 10);
}

// The linear formula gives kJ per minute; dividing by 60 and 4.186 makes it kcal per second. A man
// of 70 kg aged 30 at heart rate 150 gets 59.5 / 60 / 4.186, about 0.237. At low rates the formula
// turns negative, hence the floor at zero.
float RidingStatusData::GetCalorieByHeart(float heart) const {
  const auto& u = ctx.user;
  bool man = u.sex == 1;
  float c0 = man ? -55.0969f : -20.4022f, cH = man ? 0.6309f : 0.4472f, cW = man ? 0.1988f : -0.1263f,
        cA = man ? 0.2017f : 0.074f;
  float v = (c0 + cH * heart + cW * u.weight + cA * static_cast<float>(u.age)) / 60 / 4.186f;
  return std::max(0.0f, v);
}

// Uses the counted calories when there are any. Otherwise it applies the formula of
// GetCalorieByHeart once to the mean heart rate and multiplies by the seconds of heart-rate time;
// without a heartRateTime callback that factor is 0, and so is the result.
float RidingStatusData::GetMusicTrainingCalorie() const {
  if (calorie != 0) return calorie;
  const auto& u = ctx.user;
  bool man = u.sex == 1;
  float c0 = man ? -55.0969f : -20.4022f, cH = man ? 0.6309f : 0.4472f, cW = man ? 0.1988f : -0.1263f,
        cA = man ? 0.2017f : 0.074f;
  float a = ctx.musicAvgHeartRate ? ctx.musicAvgHeartRate() : AvgHeartRate(false);
  float h = ctx.heartRateTime ? static_cast<float>(ctx.heartRateTime()) : 0;
  return std::max(0.0f, h * (c0 + cH * a + cW * u.weight + cA * static_cast<float>(u.age)) / 60 / 4.186f);
}

// Sliding sum over the last `time` samples, so each call costs the same whatever the window
// length. It must run exactly once per sample, after the push to powerlst. Starting the best value
// at -1 lets a full window of zeros still register as 0.
void RidingStatusData::CaculateAvgPower(int time, float power) {
  if (!avgPowerDict.count(time)) {
    avgPowerDict[time] = -1;
    avgPowerSumDict[time] = 0;
    avgPowerHeadDict[time] = -1;
  }
  int n = static_cast<int>(powerlst.size());
  float& sum = avgPowerSumDict[time];
  int& head = avgPowerHeadDict[time];
  sum += power;
  // head is the index of the oldest sample in the full window, or -1 while it is filling. With
  // time = 5, the fifth sample sets head to 0; the sixth subtracts powerlst[0] and moves head to
  // 1.
  if (head >= 0) sum -= powerlst[head];
  if (n < time) return;
  head = n - time;
  float mean = sum / static_cast<float>(time);
  if (mean > avgPowerDict[time]) avgPowerDict[time] = mean;
}

float RidingStatusData::GetAVGPower(int time) const {
  auto it = avgPowerDict.find(time);
  return it == avgPowerDict.end() ? -1 : it->second;
}

// Both counters are called each time; each one ignores every status but its own.
void RidingStatusData::CalculatecEnergy(int electricEnergy, ElectricEnergyStatus status, float currentPower) {
  CalculateUnUsedElectricEnergy(currentPower, status);
  CalculateElectricEnergy(electricEnergy, status);
}

void RidingStatusData::CalculateElectricEnergy(int electricEnergy, ElectricEnergyStatus status) {
  if (status != ElectricEnergyStatus::GenerateElectricity) return;
  // The input is a meter reading, and only steps of 1 to 10 count. The huge initial
  // preElectricEnergy makes the first reading a negative step, so it just sets the baseline; 64
  // bits keep that subtraction from overflowing. Readings 500, 503, 520 add 3, then nothing, yet
  // 520 becomes the new baseline.
  int64_t step = static_cast<int64_t>(electricEnergy) - preElectricEnergy;
  preElectricEnergy = electricEnergy;
  if (step >= 1 && step <= 10) totalElectricEnergy = std::max(0, totalElectricEnergy + static_cast<int>(step));
}

void RidingStatusData::CalculateUnUsedElectricEnergy(float currentPower, ElectricEnergyStatus status) {
  if (status != ElectricEnergyStatus::Unused) return;
  // Adds the power itself with no time factor, so the total depends on how often this is called.
  totalUnusedElectricEnergy = std::max(0.0f, totalUnusedElectricEnergy + currentPower);
}

// The next sample becomes the reference height again. totalDrop is left as it is.
void RidingStatusData::ClearElevation() {
  firstCalElevation = true;
  latestElevation = -1;
  totalElevation = 0;
}

// --- averages ---------------------------------------------------------------------------------

float RidingStatusData::AvgPower(bool isLapData) {
  // Finds the first sample above 0.5 W once and remembers it, so the idle time before the rider
  // starts does not lower the ride average. This caching is why the method is not const.
  if (!startCalPower) {
    for (size_t i = 0; i < powerlst.size(); ++i) {
      if (powerlst[i] > 0.5f) {
        startCalPower = true;
        startCalIndex = static_cast<int>(i);
        break;
      }
    }
    if (!startCalPower) return 0;
  }
  int from = startCalIndex, to = static_cast<int>(powerlst.size());
  // A lap covers the half-open range from preListCount to listCount. Both stay 0 until the lap is
  // closed, so an open lap averages to 0.
  if (isLapData) {
    const LapData* lap = CurrentLap();
    if (!lap) return 0;
    from = lap->preListCount;
    to = std::min(lap->listCount, to);
  }
  from = std::max(from, 0);
  if (to <= from) return 0;
  float sum = 0;
  bool any = false;
  for (int i = from; i < to; ++i) {
    sum += powerlst[i];
    any = any || powerlst[i] > 0;
  }
  return any ? sum / static_cast<float>(to - from) : sum;
}

float RidingStatusData::AvgCadence(bool isLapData) const {
  int from = 0, to = static_cast<int>(cadencelst.size());
  if (isLapData) {
    const LapData* lap = CurrentLap();
    if (!lap) return 0;
    from = std::max(0, lap->preListCount);
    to = std::min(lap->listCount, to);
  }
  if (to <= from) return 0;
  float sum = 0;
  for (int i = from; i < to; ++i) sum += cadencelst[i];
  return sum / static_cast<float>(to - from);
}

float RidingStatusData::AvgHeartRate(bool isLapData) const {
  int from = 0, to = static_cast<int>(heartlst.size());
  if (isLapData) {
    const LapData* lap = CurrentLap();
    if (!lap) return 0;
    from = std::max(0, lap->preListCount);
    to = std::min(lap->listCount, to);
  }
  if (to <= from) return 0;
  float sum = 0;
  bool any = false;
  for (int i = from; i < to; ++i) {
    sum += heartlst[i];
    any = any || heartlst[i] > 0;
  }
  return any ? sum / static_cast<float>(to - from) : sum;
}

// The ride average divides by moving time, so stops do not lower it. The lap average divides by
// the time between stamps, so stops inside the lap do.
float RidingStatusData::AvgSpeed(bool isLapData) const {
  if (!isLapData) {
    float d = AccumulateDistance();
    if (d <= 0 || ridingTime <= 0) return 0;
    return d / ridingTime;
  }
  const LapData* lap = CurrentLap();
  if (!lap) return 0;
  int n = static_cast<int>(distancelst.size());
  int pre = lap->preListCount, cnt = lap->listCount;
  // Both indexes must lie inside the lists. With pre = 60 and cnt = 120, the distance and time run
  // from sample 60 to sample 119.
  if (pre < 0 || pre >= n || cnt < 1 || cnt > n) return 0;
  float d = distancelst[cnt - 1] - distancelst[pre];
  float t = static_cast<float>(timelst[cnt - 1] - timelst[pre]) / 1000.0f;
  if (d <= 0 || t <= 0) return 0;
  return d / t;
}

float RidingStatusData::AvgStrokeRate() const {
  if (strokeRatelst.empty()) return 0;
  float sum = 0;
  for (float r : strokeRatelst) sum += r;
  return sum / static_cast<float>(strokeRatelst.size());
}

PowerPhase RidingStatusData::GetAvgPowerPhase() const {
  uint64_t s[8] = {};
  uint64_t count = 0;
  for (const PowerPhase& p : powerPhaseList) {
    // Samples without a left start-peak angle count as having no phase data; including their zeros
    // would drag every mean down.
    if (p.leftStartPeakAngle == 0) continue;
    ++count;
    s[0] += p.rightStartAngle;
    s[1] += p.rightEndAngle;
    s[2] += p.rightStartPeakAngle;
    s[3] += p.rightEndPeakAngle;
    s[4] += p.leftStartAngle;
    s[5] += p.leftEndAngle;
    s[6] += p.leftStartPeakAngle;
    s[7] += p.leftEndPeakAngle;
  }
  PowerPhase r;
  if (count == 0) return r;
  // Integer division drops the fraction: angles 10 and 11 average to 10.
  auto m = [&](int i) { return static_cast<uint32_t>(s[i] / count); };
  r.rightStartAngle = m(0);
  r.rightEndAngle = m(1);
  r.rightStartPeakAngle = m(2);
  r.rightEndPeakAngle = m(3);
  r.leftStartAngle = m(4);
  r.leftEndAngle = m(5);
  r.leftStartPeakAngle = m(6);
  r.leftEndPeakAngle = m(7);
  return r;
}

// On a bicycle the number is shown only while the latest sample carried the source being counted;
// other modes always show it.
bool RidingStatusData::IsShowCalorieNumber() const {
  if (ctx.connectMode != ConnectMode::Bicycle) return true;
  return maxCalorieType != CalorieType::None && haveMaxCalorieInput;
}

// --- laps -------------------------------------------------------------------------------------

const LapData* RidingStatusData::CurrentLap() const {
  // Laps are keyed from 1, so before the first StartLap the result is null. The pointer leads into
  // the map and is valid until EmptyData clears it.
  auto it = lapDataDic.find(lapCount);
  return it == lapDataDic.end() ? nullptr : &it->second;
}

const LapData* RidingStatusData::PreviousLap() const {
  auto it = lapDataDic.find(lapCount - 1);
  return it == lapDataDic.end() ? nullptr : &it->second;
}

// Opens a lap with netTime holding the start stamp. The lap maxima are not reset here but when a
// lap closes, so samples between two laps count towards the later one.
void RidingStatusData::StartLap(int64_t timeStamp) {
  if (ctx.clearStepStart) ctx.clearStepStart();
  ++lapCount;
  LapData lap;
  lap.netTime = timeStamp;
  lapDataDic[lapCount] = lap;
}

// Freezes the ride totals into the open lap. Call it once per lap: netTime turns from stamp into
// duration (1000 and 61000 give 60000), and a second call would take that duration for a stamp.
void RidingStatusData::EndLap(int64_t timeStamp) {
  auto it = lapDataDic.find(lapCount);
  if (it == lapDataDic.end()) return;
  LapData& lap = it->second;
  lap.listCount = static_cast<int>(powerlst.size());
  lap.lapDistance = AccumulateDistance();
  lap.netTime = timeStamp - lap.netTime;
  lap.lapElvation = totalElevation;
  lap.lapRidingTime = ridingTime;
  lap.lapDrop = totalDrop;
  lap.calerie = calorie;
  const LapData* prev = PreviousLap();
  lap.preListCount = prev ? prev->listCount : 0;
  lap.lapMaxPower = lapMaxPower;
  lap.lapMaxSpeed = lapMaxSpeed;
  lap.lapMaxCadence = lapMaxCadence;
  lap.lapMaxHeartRate = lapMaxHeartRate;
  // The very low start value lets the next sample set each maximum, even if it is 0.
  lapMaxPower = lapMaxSpeed = lapMaxCadence = lapMaxHeartRate = kLapMaxStart;
}

// Closes a lap from stored per-lap values. They are added to the previous lap's totals because the
// getters subtract those again: 1000 before plus a distance of 500 stores 1500, and
// LapAccumulateDistance returns 500. The lap's samples must already be in the lists, since
// listCount is taken from them.
void RidingStatusData::RestoreEndLap(int64_t timestamp, float distance, float elvation, float ridingTimeOfLap,
                                     float lapDrop, float calerie, float maxCadenceOfLap, float maxHeartRate,
                                     float maxPowerOfLap, float maxSpeedOfLap) {
  auto it = lapDataDic.find(lapCount);
  if (it == lapDataDic.end()) return;
  LapData& lap = it->second;
  const LapData* prev = PreviousLap();
  lap.listCount = static_cast<int>(powerlst.size());
  lap.netTime = timestamp - lap.netTime;
  lap.preListCount = prev ? prev->listCount : 0;
  lap.lapDistance = (prev ? prev->lapDistance : 0) + distance;
  lap.lapElvation = (prev ? prev->lapElvation : 0) + elvation;
  lap.lapRidingTime = (prev ? prev->lapRidingTime : 0) + ridingTimeOfLap;
  lap.lapDrop = (prev ? prev->lapDrop : 0) + lapDrop;
  lap.calerie = (prev ? prev->calerie : 0) + calerie;
  lap.lapMaxCadence = maxCadenceOfLap;
  lap.lapMaxHeartRate = maxHeartRate;
  lap.lapMaxPower = maxPowerOfLap;
  lap.lapMaxSpeed = maxSpeedOfLap;
  lapMaxPower = lapMaxSpeed = lapMaxCadence = lapMaxHeartRate = kLapMaxStart;
}

// The difference of two running totals is the lap's share, so the current lap has to be closed
// first.
float RidingStatusData::LapDrop() const {
  const LapData* lap = CurrentLap();
  const LapData* prev = PreviousLap();
  if (!lap) return 0;
  return prev ? lap->lapDrop - prev->lapDrop : lap->lapDrop;
}

int64_t RidingStatusData::LapTotalTime() const {
  const LapData* lap = CurrentLap();
  return lap ? lap->netTime : 0;
}

// Without a previous lap the live ride value is returned, since the first lap began with the ride.
// LapRidingTime and LapCalerie follow the same rule.
float RidingStatusData::LapAccumulateDistance() const {
  const LapData* lap = CurrentLap();
  const LapData* prev = PreviousLap();
  if (lap && prev) return lap->lapDistance - prev->lapDistance;
  return AccumulateDistance();
}

float RidingStatusData::LapRidingTime() const {
  const LapData* lap = CurrentLap();
  const LapData* prev = PreviousLap();
  if (lap && prev) return lap->lapRidingTime - prev->lapRidingTime;
  return ridingTime;
}

float RidingStatusData::LapCalerie() const {
  const LapData* lap = CurrentLap();
  const LapData* prev = PreviousLap();
  if (lap && prev) return lap->calerie - prev->calerie;
  return calorie;
}

float RidingStatusData::LapMaxSpeed() const {
  const LapData* lap = CurrentLap();
  return lap ? lap->lapMaxSpeed : 0;
}
float RidingStatusData::LapMaxCadence() const {
  const LapData* lap = CurrentLap();
  return lap ? lap->lapMaxCadence : 0;
}
float RidingStatusData::LapMaxPower() const {
  const LapData* lap = CurrentLap();
  return lap ? lap->lapMaxPower : 0;
}
float RidingStatusData::LapMaxHeartRate() const {
  const LapData* lap = CurrentLap();
  return lap ? lap->lapMaxHeartRate : 0;
}

float RidingStatusData::GetTotalTime() const {
  if (ctx.startRidingTime == 0) return 0;
  // Without a clock the elapsed part is zero and only lastRacingTime remains. The stamps are
  // subtracted as integers, because a float cannot hold a millisecond stamp exactly.
  int64_t now = ctx.serverTimeMs ? ctx.serverTimeMs() : ctx.startRidingTime;
  return static_cast<float>(now - ctx.startRidingTime) / 1000.0f + ctx.lastRacingTime;
}

// Passes the power through unchanged unless the ride has started, its mode is subject to limits
// and a limiter is set. In Relax mode the limiter must also report lock status.
float RidingStatusData::CheckPowerLimit(float power) {
  if (ctx.startRidingTime <= 0) return power;
  MatchType m = ctx.matchType;
  bool applies = m == MatchType::Relax || m == MatchType::FreeRide ||
                 (m == MatchType::Competition && !ctx.seriesEventIsNational) ||
                 (m == MatchType::Match && ctx.matchStarted && !ctx.eventIsNational) ||
                 (m == MatchType::DateRidingMatch && ctx.matchStarted);
  if (!applies || !ctx.limiter) return power;
  IPowerLimiter& l = *ctx.limiter;
  if (!limitDataChecked_) {
    limitDataChecked_ = true;
    l.CheckData();
  }
  if (m == MatchType::Relax && !l.IsLockStatus()) return power;
  l.PowerIn(static_cast<int>(power));
  // Locked is asked before limited, so the locked power wins when both hold.
  if (l.IsLocked()) return l.LockedPower();
  if (l.IsLimited()) return l.LimitedPower();
  return power;
}

// --- zones ------------------------------------------------------------------------------------

const std::vector<std::string>& RidingStatusData::heartMHRColorStr() {
  // One colour per zone, indexed by the result of HeartRateZone: six for the maximum reference and
  // seven for the threshold one below.
  static const std::vector<std::string> t = {"#CCCCCCFF", "#999999FF", "#3EBFFFFF",
                                             "#86E638FF", "#FFCD00FF", "#F84E3DFF"};
  return t;
}
const std::vector<std::string>& RidingStatusData::heartLTHRColorStr() {
  static const std::vector<std::string> t = {"#999999FF", "#3EBFFFFF", "#86E638FF", "#FFCD00FF",
                                             "#FF8A1AFF", "#F84E3DFF", "#BA2FCAFF"};
  return t;
}
std::vector<std::string>& RidingStatusData::FtpBikeColorStr() {
  // Handed out as a mutable reference, so entries can change at run time; Pick therefore compares
  // the text and not just the address.
  static std::vector<std::string> t = {"#999999FF", "#3EBFFFFF", "#86E638FF", "#FFCD00FF",
                                       "#FF8A1AFF", "#F84E3DFF", "#BA2FCAFF"};
  return t;
}
std::vector<std::string>& RidingStatusData::FtpSpinColorStr() {
  static std::vector<std::string> t = {"#999999FF", "#3EBFFFFF", "#3E78FFFF", "#86E638FF", "#2FC22AFF",
                                       "#FFCD00FF", "#FF8A1AFF", "#F84E3DFF", "#BA2FCAFF"};
  return t;
}

int RidingStatusData::FtpZone(float r, ConnectMode mode) {
  // Rounding comes first, so the limits apply to the two-decimal ratio. On a bicycle 1.054 becomes
  // 1.05, which is not above 1.05, and lands in zone 3; 1.06 lands in zone 4.
  r = RoundTwoEven(r);
  if (mode == ConnectMode::Bicycle) {
    static const float limits[] = {1.5f, 1.2f, 1.05f, 0.9f, 0.75f, 0.55f};
    for (int i = 0; i < 6; ++i)
      if (r > limits[i]) return 6 - i;
    return 0;
  }
  static const float limits[] = {1.05f, 0.98f, 0.9f, 0.83f, 0.75f, 0.65f, 0.55f, 0.44f};
  for (int i = 0; i < 8; ++i)
    if (r > limits[i]) return 8 - i;
  return 0;
}

// Each limit belongs to the zone below it, and the ratio is not rounded: 0.9 of the maximum is
// zone 4, anything above it zone 5.
int RidingStatusData::HeartRateZone(float r, bool lthr) {
  if (lthr) {
    static const float limits[] = {0.82f, 0.89f, 0.94f, 1.0f, 1.03f, 1.06f};
    for (int i = 0; i < 6; ++i)
      if (r <= limits[i]) return i;
    return 6;
  }
  static const float limits[] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
  for (int i = 0; i < 5; ++i)
    if (r <= limits[i]) return i;
  return 5;
}

namespace {
engine::Color Pick(const std::vector<std::string>& table, int zone) {
  // The table must not be empty, or the upper bound would fall below the lower one.
  zone = std::clamp(zone, 0, static_cast<int>(table.size()) - 1);
  const std::string& text = table[zone];
  // The panels ask for zone colours several times a frame; a colour text always reads as the
  // same colour, so the last few are kept (unreadable ones are not, and log each time).
  // Each is first looked for by the table's string it was last read from (the questions come
  // from the same few slots), its text compared once, before the texts are compared in turn.
  struct Seen {
    std::string text;
    engine::Color color;
    const std::string* from = nullptr;
  };
  // One cache per thread, so no lock is needed.
  thread_local std::array<Seen, 4> seen;
  thread_local size_t next = 0;
  for (const Seen& s : seen)
    if (s.from == &text) {
      if (!s.text.empty() && s.text == text) return s.color;
      // The slot's string was changed since it was read, so the address proves nothing and the
      // search goes on by text.
      break;
    }
  for (Seen& s : seen)
    if (!s.text.empty() && s.text == text) {
      s.from = &text;
      return s.color;
    }
  std::optional<engine::Color> c = Util::TryGetColorFromString(text);
  if (!c) return Util::GetColorFromString(text);
  // Slots are overwritten in turn, so a fifth colour replaces the one stored first.
  seen[next++ % seen.size()] = {text, *c, &text};
  return *c;
}
bool IsLthr(const sync_messages::UserInfo& u) { return u.mhrMode != sync_messages::HeartRateType::MaxHeartRate; }
}  // namespace

engine::Color RidingStatusData::GetFTPColor(float r, ConnectMode mode) {
  // Zone and colour table must be chosen by the same mode: the bicycle has zones 0 to 6, the other
  // table 0 to 8.
  int z = FtpZone(r, mode);
  return Pick(mode == ConnectMode::Bicycle ? FtpBikeColorStr() : FtpSpinColorStr(), z);
}
engine::Color RidingStatusData::GetOBFTPColor(float r) { return Pick(FtpBikeColorStr(), FtpZone(r, ConnectMode::Bicycle)); }
engine::Color RidingStatusData::GetHeartRateColor(const sync_messages::UserInfo& signedIn, float r) {
  return GetOBHeartRateColor(signedIn, r);
}
engine::Color RidingStatusData::GetOBHeartRateColor(const sync_messages::UserInfo& info, float r) {
  bool lthr = IsLthr(info);
  return Pick(lthr ? heartLTHRColorStr() : heartMHRColorStr(), HeartRateZone(r, lthr));
}

// --- alarm and virtual power ------------------------------------------------------------------

int RidingStatusData::CheckHeartRate(const MBike& player, bool checkCadence, float dt) {
  return CheckHeartRate(player.HeartRate(), player.Cadence(), checkCadence, dt);
}

int RidingStatusData::CheckHeartRate(float h, float cadence, bool checkCadence, float dt) {
  // While the rider is not pedalling, all three timers hold their values.
  if (checkCadence && cadence <= 0) return 0;
  float ref = static_cast<float>(ctx.user.GetHeartRate());
  // The danger and safe timers add up over separate spells and are cleared only together, further
  // down. With a reference of 180, danger runs above 180 and safe below 162.
  if (h > ref) heartRateDangerTimer += dt;
  if (h < 0.9f * ref) heartRateSafeTimer += dt;
  int result;
  // This timer needs an unbroken stay strictly between 80 % and 100 % of the reference; leaving
  // the band clears it. After reporting 2 it starts over, so the report repeats every 30 s.
  if (h > 0.8f * ref && h < ref) {
    heartRateMaxTimer += dt;
    if (heartRateMaxTimer >= 30) {
      heartRateMaxTimer = 0;
      result = 2;
    } else {
      result = heartRateDangerTimer >= 10 ? 1 : 0;
    }
  } else {
    heartRateMaxTimer = 0;
    result = heartRateDangerTimer >= 10 ? 1 : 0;
  }
  // Overrides any result chosen above. While the rate stays below 90 %, 3 is returned again each
  // time more than 3 s have added up.
  if (heartRateSafeTimer > 3) {
    heartRateDangerTimer = 0;
    heartRateSafeTimer = 0;
    result = 3;
  }
  return result;
}

float RidingStatusData::CalculatePowerBySpeed(float value) const {
  // BWD / 1000 times revolutions per second gives m/s, and 3.6 makes it km/h. BWD 2100 at 4
  // revolutions gives 30.24, and the polynomial about 183.6 W. Results under 5 become 0, so the
  // constant term does not show as power at standstill.
  float v = static_cast<float>(ctx.user.BWD) / 1000.0f * value * 3.6f;
  float p = 2.81125f * v + 0.10452f * v * v + 0.00009f * v * v * v + 0.52773f;
  return p < 5 ? 0 : p;
}

float RidingStatusData::CalculatePowerByCadence(float cadence) {
  // Cadence 40 already yields about 33.5 W, so the estimate jumps there from 0; from 120 upwards
  // it stays near 100.5 W.
  if (cadence < 40) return 0;
  return std::clamp(cadence, 40.0f, 120.0f) * 8 / 9.55f;
}

}  // namespace quorin
