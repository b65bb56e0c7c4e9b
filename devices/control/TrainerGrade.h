// TrainerGrade: the grade the trainer gets, from the ride's scaled road slope, moved at most one
// percentage point per second of ride time (a last value above 15 % may jump). Both the control
// loop and the road-feel loop ask for it; the limit follows elapsed time, so two callers in the
// same second share one point instead of taking one each.
//
//   float grade = TrainerGrade::GetCurrentSlope();   // 0 without a ride or bike
//
// Main thread only.
#pragma once

namespace quorin {

class TrainerGrade {
 public:
  static constexpr float kPointsPerSecond = 1.0f;
  static constexpr float kFreeAbove = 15.0f;

  // The next grade in percent (BikeManager.GetCurrentSlope); stores it as the last one.
  static float GetCurrentSlope();
  // The step itself: from `last` towards `target` after `elapsedSeconds`.
  static float Step(float last, float target, double elapsedSeconds);
  // Forgets the last value (a new ride starts from 0).
  static void Reset();
  static float LastSlopeSended();
};

}  // namespace quorin
