#include "devices/control/SameResistanceHelper.h"

#include <algorithm>
#include <cmath>

namespace quorin {

bool SameResistanceHelper::WithInValidRange(float c, float l) { return std::fabs(c - l) < 5; }

void SameResistanceHelper::Reset() {
  count = 0;
  totalPower = 0;
  lastCurrentCadence = lastTargetCadence = lastTargetPower = 0;
  currentRatio = 1;
}

void SameResistanceHelper::ProcessOne(float targetPower, float currentPower, float targetCadence,
                                      float currentCadence) {
  int next = 1;
  if (count != 0) {
    bool steady = WithInValidRange(currentCadence, lastCurrentCadence) &&
                  WithInValidRange(targetCadence, lastTargetCadence) &&
                  std::fabs(targetPower - lastTargetPower) < 1e-4f;
    if (!steady) {
      Reset();
      return;
    }
    next = count + 1;
  }
  lastTargetCadence = targetCadence;
  lastTargetPower = targetPower;
  lastCurrentCadence = currentCadence;
  totalPower += currentPower;
  count = next;
  if (count < 10) return;
  // A rider who stopped pedalling (no power) or a step without target says nothing about the
  // trainer's resistance: such a run measures nothing instead of driving the ratio to a bound.
  if (currentPower > 0 && targetCadence > 0 && targetPower > 0) {
    currentRatio = currentCadence / targetCadence * targetPower / currentPower;
    if (std::fabs(currentRatio - 1) > 0.05f) ratio *= currentRatio;
    ratio = std::clamp(ratio, kMinRatio, kMaxRatio);
  }
  Reset();
}

}  // namespace quorin
