/*
 * Derives the finish page's figures from ride samples with functions that keep nothing between
 * calls. Some results chain: FindStartIndex gives the start for CalculateInterval, whose step goes
 * to SelectSamples, and MeanBalance feeds RightShare. Missing data comes back as a neutral value
 * such as 0, a one-degree arc or the balance 128, not as an error.
 */
#include "engine/text/Texts.h"
#include "results/finish/ResultMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorin {

namespace Util {

float GetCo2(float electricEnergy) { return electricEnergy * 0.997f; }

long RoundHalfEven(double v) { return std::lrint(v); }  // the default rounding mode: to nearest, ties to even

std::string ConvertToTreeSequestration(float co2Reduction) {
  if (co2Reduction >= 50) return Tr("1棵树{0}天", RoundHalfEven(co2Reduction / 50.0));
  return Tr("CO₂减排量不足50g，无法转换为固碳量");
}

}  // namespace Util

float BasicData::GetFTPById(int workoutId, const RidingStatusData& stats, bool finished) {
  auto best = [&stats](AvgPowerType t) { return stats.GetAvgPowerByType(t); };
  switch (workoutId) {
    case 32438:
      return finished ? best(AvgPowerType::Min8) * 0.9f : 0;
    case 35285:
      return finished ? best(AvgPowerType::Min20) * 0.95f : 0;
    // Two windows of 480 samples each, numbered over the samples above 0: 900..1379 and
    // 1680..2159. The result is 0.9 of the mean of both averages, so 200 W throughout gives 180. A
    // ride that ends inside a window is still divided by 480, which lowers the figure.
    case 36560: {
      if (!finished) return 0;
      double a = 0, b = 0;
      int n = 0;
      for (float p : stats.powerlst) {
        if (p <= 0) continue;
        if (++n > 2160) break;
        if (n >= 900 && n <= 1379) a += p;
        if (n >= 1680 && n <= 2159) b += p;
      }
      return static_cast<float>((b / 480 + a / 480) * 0.5 * 0.9);
    }
    case 46580:
      return std::max(0.0f, best(AvgPowerType::Min4));
    case 259168:
      return finished ? best(AvgPowerType::Min1) * 0.75f : 0;
    default:
      return 0;
  }
}

int BasicData::UpdateFTPWithNormalMode(const RidingStatusData& stats, float userFtp,
                                       const std::function<void(int)>& offer) {
  float a = stats.GetAvgPowerByType(AvgPowerType::Min8);
  int ftp = a > 0 ? static_cast<int>(a * 0.9) : 0;
  if (ftp > 0 && userFtp + 10 <= ftp && offer) offer(ftp);
  return ftp;
}

namespace ResultChartMath {

int FindStartIndex(const std::vector<float>& list) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] > 0) return static_cast<int>(i);
  return static_cast<int>(list.size());
}

// Integer division rounds the step down, so more than `divisions` points can come out: 90 samples
// at 50 give step 1 and 90 points. `divisions` must not be 0.
int CalculateInterval(int count, int start, int divisions) { return std::max(1, (count - start) / divisions); }

std::vector<int> SelectSamples(int count, int start, int step, const std::vector<int>& keyPoints) {
  std::vector<int> out;
  size_t k = 0;
  int p = 0;
  for (int i = start; i < count; i += std::max(1, step)) {
    // p is the key point read last, and k moves only past points already handled, so one at or
    // after i waits for a later step. With steps of 5 and keys 3, 7, 12: at 5 key 3 goes out and 7
    // waits, at 10 key 7 goes out. `keyPoints` must ascend.
    if (p < i) {
      while (k < keyPoints.size()) {
        p = keyPoints[k];
        if (p >= i) break;
        if (p >= 0 && p < count && (out.empty() || out.back() != p)) out.push_back(p);
        ++k;
      }
    }
    out.push_back(i);
  }
  return out;
}

float PowerSliderValue(const std::array<int, 4>& bests, std::array<bool, 4>* grey) {
  std::array<bool, 4> g{false, false, false, false};
  float v = 1;
  // From the longest window to the shortest: a later match overwrites v, so the shortest empty
  // window sets the bar.
  if (bests[3] == 0) g[3] = true, v = 0.649f;
  if (bests[2] == 0) g[2] = true, v = 0.35f;
  if (bests[1] == 0) g[1] = true, v = 0.038f;
  if (bests[0] == 0) g[0] = true, v = 0;
  if (grey) *grey = g;
  return v;
}

std::pair<Ring, Ring> PhaseRings(const std::vector<PowerPhase>& phases) {
  uint64_t ls = 0, le = 0, rs = 0, re = 0, n = 0;
  for (const auto& p : phases) {
    if (p.leftStartPeakAngle == 0) continue;
    ++n;
    ls += p.leftStartPeakAngle;
    le += p.leftEndPeakAngle;
    rs += p.rightStartPeakAngle;
    re += p.rightEndPeakAngle;
  }
  // Without counted samples the divisor is 1, which gives start 0 and the minimum arc.
  int64_t d = n == 0 ? 1 : static_cast<int64_t>(n);
  auto ring = [d](uint64_t s, uint64_t e) {
    int64_t start = static_cast<int64_t>(s) / d, end = static_cast<int64_t>(e) / d;
    return Ring{static_cast<int>(start), static_cast<int>(std::max<int64_t>(1, end - start))};
  };
  return {ring(ls, le), ring(rs, re)};
}

double MeanBalance(const std::vector<PowerData>& data) {
  double sum = 0;
  int n = 0;
  for (const auto& d : data) {
    uint32_t b = d.LeftRightBalance;
    // 227 is the flag 128 plus 99 percent, the largest share BalancePoint draws too.
    if (b == 0 || b == 128 || b > 227) continue;
    sum += b;
    ++n;
  }
  return n == 0 ? 128 : sum / n;
}

int RightShare(double balance) {
  if (balance >= 128) balance -= 128;
  return static_cast<int>(Util::RoundHalfEven(balance));
}

int BalancePoint(uint32_t balance) {
  int b = static_cast<int>(balance > 127 ? balance - 128 : balance);
  return b < 1 || b > 99 ? 0 : b;
}

int SmoothnessPoint(uint32_t smoothness) { return smoothness < 1 || smoothness > 200 ? 0 : static_cast<int>(smoothness) / 2; }

std::string ConvertSecondsToHMS(double seconds) {
  long s = static_cast<long>(std::max(0.0, seconds));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
  return buf;
}

}  // namespace ResultChartMath

}  // namespace quorin
