// Texts of the finish page: fixed-decimal numbers, the result time and the ride's name.
//
//   ResultText::Format(12.345, 2);     // "12.35"
//   ResultText::Time(75.5);            // "1:15.50"
//
// Main thread only (the ride's name reads the root state).
#pragma once

#include <string>

#include "shell/RideTypes.h"

namespace quorin::ResultText {

// `v` with `decimals` digits after the point ("0", "0.0", "0.00" formats).
std::string Format(double v, int decimals);
// A result time, "m:s:c"; "--" at 0 or below.
std::string Time(double seconds);
// `value` / `by` with `decimals` digits, or "--" when `by` is 0 or below (no FTP, no weight).
std::string Ratio(double value, double by, int decimals);
// The name of the current ride.
std::string GameName(MatchType type);

}  // namespace quorin::ResultText
