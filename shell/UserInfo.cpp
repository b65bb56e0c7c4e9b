/*
 * Reads a birthday from dash-separated text and writes it back, and picks a rider's reference
 * heart rate from the stored values.
 */
#include "shell/UserInfo.h"

#include <charconv>
#include <string_view>

namespace quorin::sync_messages {

bool Birthday::ParseString(const std::string& text) {
  int32_t* parts[3] = {&year, &month, &day};
  std::string_view rest(text);
  for (int i = 0; i < 3; ++i) {
    size_t dash = rest.find('-');
    std::string_view part = rest.substr(0, dash);
    int32_t value = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The number must fill the whole part, so "3x" fails as an empty part does.
    if (ec != std::errc() || end != part.data() + part.size() || part.empty()) return false;
    *parts[i] = value;
    // The text may end only after the day: "1990-3" stores 1990 and 3, then returns false.
    if (dash == std::string_view::npos) return i == 2;
    rest.remove_prefix(dash + 1);
  }
  return true;
}

std::string Birthday::ToString() const {
  return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
}

uint32_t UserInfo::GetHeartRate() const {
  if (mhrMode == HeartRateType::LactateThresholdHeartRate) return LTHR;
  if (MHR != 0) return MHR;
  return static_cast<uint32_t>(220 - age);
}

}  // namespace quorin::sync_messages
