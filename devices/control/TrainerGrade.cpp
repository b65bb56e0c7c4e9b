/*
 * Limits how fast the grade may change, keeping the last grade and its time in one static state.
 */
#include "devices/control/TrainerGrade.h"

#include <algorithm>

#include "devices/control/TrainerRide.h"
#include "engine/MainLoop.h"

namespace quorin {
namespace {
struct State {
  float last = 0;
  double at = -1;  // unscaled time of the last call; -1: none yet
};
State& S() {
  static State s;
  return s;
}
}  // namespace

float TrainerGrade::Step(float last, float target, double elapsed) {
  // The test is on the old grade: 16 may drop straight to 3, but 15 reaches 20 through 16.
  if (last > kFreeAbove) return target;
  float allowed = kPointsPerSecond * static_cast<float>(std::clamp(elapsed, 0.0, 1.0));
  return std::clamp(target, last - allowed, last + allowed);
}

float TrainerGrade::GetCurrentSlope() {
  TrainerRide* ride = TrainerRide::Current();
  if (!ride || !ride->HasBike()) return 0;
  double now = engine::MainLoop::Get().UnscaledTime();
  // A first call counts as one full second, so a 5 % road starts at 1.
  double elapsed = S().at < 0 ? 1.0 : now - S().at;
  S().last = Step(S().last, ride->SlopeForCal(), elapsed);
  S().at = now;
  return S().last;
}

void TrainerGrade::Reset() { S() = State{}; }

float TrainerGrade::LastSlopeSended() { return S().last; }

}  // namespace quorin
