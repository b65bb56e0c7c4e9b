// The arithmetic of the finish page: the energy conversions, the profile bounds with the FTP
// rules of the FTP test workouts, and the point selection, best-power bar, phase rings and
// pedal balance of the result charts. Pure functions of the ride samples.
//
//   float co2 = Util::GetCo2(12.5f);                       // grams saved by 12.5 W·h
//   float ftp = BasicData::GetFTPById(32438, stats, true);  // best 8 min x 0.9
//   auto idx = ResultChartMath::SelectSamples(3610, 10, 72, stats.keyPointIndexes);
//
// Any thread (no shared state).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ride/samples/RidingStatusData.h"

namespace quorin {

namespace Util {
// Grams of CO2 saved by `electricEnergy` watt-hours of generated energy.
float GetCo2(float electricEnergy);
// The tree-days text of `co2Reduction` grams: "1棵树{n}天" from 50 g on, else the too-little text.
std::string ConvertToTreeSequestration(float co2Reduction);
// `v` to the nearest integer, halves to the even neighbour.
long RoundHalfEven(double v);
}  // namespace Util

// The bounds of profile values and the FTP rules of the FTP test workouts.
class BasicData {
 public:
  static constexpr int maxHeight = 230, minHeight = 50;
  static constexpr float maxWeight = 200.9f, minWeight = 30.0f;
  static constexpr int minYear = 1910;
  static constexpr int minHeartRate = 65, maxHeartRate = 220, maxLTHR = 200;
  static constexpr int maxFTP = 800, minFTP = 30;
  static constexpr int maxSpinAbility = 180, minSpinAbility = 30;
  static constexpr int minPasswordLength = 8, maxPasswordLength = 16, maxNameLength = 20;

  // The FTP the test workout `workoutId` derives from the ride (`finished`: the workout's goal was
  // reached); 0 for other ids and unfinished tests.
  static float GetFTPById(int workoutId, const RidingStatusData& stats, bool finished);
  // The general rule: the best 8-minute average x 0.9 (truncated) when it reaches the rider's FTP
  // + 10; `offer(ftp)` runs then. Returns the derived FTP (0 without an 8-minute window).
  static int UpdateFTPWithNormalMode(const RidingStatusData& stats, float userFtp,
                                     const std::function<void(int)>& offer);
};

namespace ResultChartMath {
// Index of the first sample above 0 (the list length when none).
int FindStartIndex(const std::vector<float>& list);
// Drawing step for about `divisions` points: (count - start) / divisions, at least 1.
int CalculateInterval(int count, int start, int divisions = 50);
// The samples a time chart draws: every step-th from start, with every key point between two
// drawn samples drawn before the later one.
std::vector<int> SelectSamples(int count, int start, int step, const std::vector<int>& keyPoints);
// The best-power bar (0..1) from the four best texts' values (5 s, 1 min, 5 min, 20 min);
// `grey[i]` marks a mark without data.
float PowerSliderValue(const std::array<int, 4>& bests, std::array<bool, 4>* grey);

struct Ring {
  int start = 0;  // degrees
  int value = 1;  // arc, degrees
};
// Left and right power phase rings: mean start-peak and end-peak angles over the samples with a
// left start-peak angle (integer division); an arc is at least 1 degree.
std::pair<Ring, Ring> PhaseRings(const std::vector<PowerPhase>& phases);
// Mean of the counted pedal balance values (neither 0 nor 128, at most 227); 128 when none.
double MeanBalance(const std::vector<PowerData>& data);
// The right share in percent of a balance value (the right-pedal flag 128 removed), halves to
// even; 0 means unknown.
int RightShare(double balance);
// A balance chart value: the flag removed, outside 1..99 drawn as 0.
int BalancePoint(uint32_t balance);
// A smoothness chart value: outside 1..200 drawn as 0, else halved (integer division).
int SmoothnessPoint(uint32_t smoothness);
// "HH:MM:SS" of a number of seconds.
std::string ConvertSecondsToHMS(double seconds);
}  // namespace ResultChartMath

}  // namespace quorin
