// A value that reads as its zero value once its validity time has passed since the last write
// (a sensor reading that goes stale).
//
//   ValueWithTimer<float> strokeRate(0.0f, 3000);
//   strokeRate.Set(24);            // reads 24 for 3 s, then 0
//   float v = strokeRate.Get();
//
// The owner's thread only. Time is the local clock (RideClock::Now, ms).
#pragma once

#include <cstdint>

#include "ride/bike/RideContext.h"

namespace quorin {

template <typename T>
class ValueWithTimer {
 public:
  ValueWithTimer(T zero, int64_t validTime) : _value(zero), _zero(zero), validTime(validTime) {}
  // The value while it is valid, else the zero value (a holder never written reads zero).
  T Get() const {
    if (validateTimer == 0) return _zero;
    return RideClock::Now() - validateTimer <= validTime ? _value : _zero;
  }
  // Stores the value and stamps the time.
  void Set(T v) {
    _value = v;
    validateTimer = RideClock::Now();
  }

  T _value;
  T _zero;
  int64_t validTime;
  int64_t validateTimer = 0;  // local ms of the last write
};

}  // namespace quorin
