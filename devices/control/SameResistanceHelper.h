// SameResistanceHelper: learns the correction between the resistance the app asks of an FE-C
// trainer in same-resistance mode and the power the rider then produces. Ten steady samples in a
// row (cadences within 5 rpm, the same target power) give one measurement; a measurement more
// than 5 % away from 1 moves the ratio, which stays within [0.3, 2.5].
//
//   SameResistanceHelper h;
//   for (int i = 0; i < 10; ++i) h.ProcessOne(200, 160, 80, 80);
//   h.ratio;   // 1.25
//
// Main thread only (fed by the trainer control loop).
#pragma once

namespace quorin {

class SameResistanceHelper {
 public:
  static constexpr float kMinRatio = 0.3f, kMaxRatio = 2.5f;
  float ratio = 1;
  float currentRatio = 1;
  int count = 0;
  float totalPower = 0;
  float lastCurrentCadence = 0, lastTargetCadence = 0, lastTargetPower = 0;

  // Takes one sample of the control loop.
  void ProcessOne(float targetPower, float currentPower, float targetCadence, float currentCadence);
  // Clears the current run; the learnt ratio stays.
  void Reset();
  // True when the two values lie less than 5 apart.
  static bool WithInValidRange(float c, float l);
};

}  // namespace quorin
