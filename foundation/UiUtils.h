// Small UI text helpers: two-digit numbers and durations written with the unit characters
// 天 (day), 时 (hour), 分 (minute) and 秒 (second).
//
//   UiUtils::Two(7);                       // "07"
//   UiUtils::parseTimeSeconds(3725, 1);    // "01时02分"
//
// Any thread.
#pragma once

#include <string>

namespace quorin {

class UiUtils {
 public:
  // The number, with "0" in front when it is 9 or less.
  static std::string Two(int n);
  // A duration: below a minute "SS秒"; below an hour "MM分SS秒"; below a day "HH时MM分" (type
  // not 0) or "H时M分S秒" unpadded (type 0); from a day on "D天HH时MM分" (type not 0) or
  // "D天H时M分S秒" unpadded (type 0).
  static std::string parseTimeSeconds(int t, int type);
};

}  // namespace quorin
