// Calendar facts shared by the pages that take a rider's birthday.
#pragma once

namespace quorin {

// Days in `month` (1–12) of `year`, leap years included; 31 for a month out of range.
inline int DaysInMonth(int month, int year) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 31;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace quorin
