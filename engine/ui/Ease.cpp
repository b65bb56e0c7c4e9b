/*
 * Turns linear progress into eased progress with one formula per curve. Evaluate clamps the input
 * and settles both ends, then Eval works out the inside in double before the result is narrowed to
 * float. The in-out forms squeeze an in curve into the first half and an out curve into the
 * second.
 */
#include "engine/ui/Ease.h"

#include <algorithm>
#include <cmath>

namespace quorin::engine::ui {
namespace {
constexpr double kPi = 3.14159265358979323846;
// Sets how far the back curves overshoot: InBack dips to about -0.1 near t = 0.42.
constexpr double kBack = 1.70158;

double OutBounce(double t) {
  const double n1 = 7.5625, d1 = 2.75;
  if (t < 1 / d1) return n1 * t * t;
  if (t < 2 / d1) {
    t -= 1.5 / d1;
    return n1 * t * t + 0.75;
  }
  if (t < 2.5 / d1) {
    t -= 2.25 / d1;
    return n1 * t * t + 0.9375;
  }
  t -= 2.625 / d1;
  return n1 * t * t + 0.984375;
}

double InOutPow(double t, double p) {
  // The factor makes both halves meet at 0.5. With p = 2, t = 0.25 gives 0.125 and t = 0.75 gives
  // 0.875.
  return t < 0.5 ? std::pow(2, p - 1) * std::pow(t, p) : 1 - std::pow(-2 * t + 2, p) / 2;
}

double Eval(Ease e, double t) {
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return InOutPow(t, 2);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3);
    case Ease::InOutCubic: return InOutPow(t, 3);
    case Ease::InQuart: return std::pow(t, 4);
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4);
    case Ease::InOutQuart: return InOutPow(t, 4);
    case Ease::InQuint: return std::pow(t, 5);
    case Ease::OutQuint: return 1 - std::pow(1 - t, 5);
    case Ease::InOutQuint: return InOutPow(t, 5);
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    // The formula alone would give 2 to the power -10 at 0, about 0.001, so the end is pinned.
    case Ease::InExpo: return t <= 0 ? 0 : std::pow(2, 10 * t - 10);
    case Ease::OutExpo: return t >= 1 ? 1 : 1 - std::pow(2, -10 * t);
    case Ease::InOutExpo:
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
    case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: return 1 + (kBack + 1) * std::pow(t - 1, 3) + kBack * std::pow(t - 1, 2);
    case Ease::InOutBack: {
      // Each half is scaled to half height; the larger constant keeps the dip at about 0.1 all the
      // same.
      const double c2 = kBack * 1.525;
      return t < 0.5 ? (std::pow(2 * t, 2) * ((c2 + 1) * 2 * t - c2)) / 2
                     : (std::pow(2 * t - 2, 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    }
    case Ease::InElastic: {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      const double c4 = 2 * kPi / 3;
      // One sine wave spans 0.3 of the progress while the power of two makes it swell towards the
      // end.
      return -std::pow(2, 10 * t - 10) * std::sin((t * 10 - 10.75) * c4);
    }
    case Ease::OutElastic: {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      const double c4 = 2 * kPi / 3;
      return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * c4) + 1;
    }
    case Ease::InOutElastic: {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      const double c5 = 2 * kPi / 4.5;
      return t < 0.5 ? -(std::pow(2, 20 * t - 10) * std::sin((20 * t - 11.125) * c5)) / 2
                     : (std::pow(2, -20 * t + 10) * std::sin((20 * t - 11.125) * c5)) / 2 + 1;
    }
    // The out curve turned round in both time and value.
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  // Reached only by a value outside the enum, which then eases linearly.
  return t;
}
}  // namespace

float Evaluate(Ease ease, float t) {
  double c = std::clamp(static_cast<double>(t), 0.0, 1.0);
  // Both ends are returned as exact values, so rounding in a formula cannot leave an animation
  // just short of its target.
  if (c <= 0) return 0;
  if (c >= 1) return 1;
  return static_cast<float>(Eval(ease, c));
}

}  // namespace quorin::engine::ui
