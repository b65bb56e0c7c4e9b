// PowerStatus: the result of one power sample of the ride's limit checker; LimitValue: one
// threshold in watts per kilogram with its detection tolerance.
//
//   PowerStatus s = limits.PowerIn(310);
//   int use = s.isLocked ? s.lockedPower : s.isLimited ? s.limitedPower : s.power;
//
// Plain values; any thread.
#pragma once

namespace quorin {

struct LimitValue {
  float limit = 0;  // W/kg
  float range = 0;  // the detection threshold is limit x (1 + range)
};

struct PowerStatus {
  int power = 0;   // watts in
  int index = 0;   // sample number in this ride (1 for the first)
  int step = 0;    // index of the window in force
  int limitedPower = 0;
  int lockedPower = 0;
  bool isLimited = false;
  bool isLocked = false;
  // The power the ride should use.
  int Result() const { return isLocked ? lockedPower : isLimited ? limitedPower : power; }
};

}  // namespace quorin
