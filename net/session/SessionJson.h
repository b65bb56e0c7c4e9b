// Range-checked readers of numbers in server JSON: a member that is missing, not a number or
// outside the target type gives nothing instead of a wrapped or undefined value.
//
//   if (auto rid = session_json::Int32(room, "rid")) roomMan.SetSelectedRoom(*rid, map);
//
// Any thread.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

namespace quorin::session_json {

// The number as an int32 when it is integral (or a whole float) and in range.
inline std::optional<int32_t> Int32(const nlohmann::json& v) {
  constexpr auto lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    return u <= static_cast<uint64_t>(hi) ? std::optional<int32_t>(static_cast<int32_t>(u)) : std::nullopt;
  }
  if (v.is_number_integer()) {
    auto i = v.get<int64_t>();
    return i >= lo && i <= hi ? std::optional<int32_t>(static_cast<int32_t>(i)) : std::nullopt;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) return std::nullopt;
    return static_cast<int32_t>(d);
  }
  return std::nullopt;
}

// The number as a finite float within float range.
inline std::optional<float> Float(const nlohmann::json& v) {
  if (!v.is_number()) return std::nullopt;
  double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(d);
}

// Member `key` of an object through the readers above.
inline std::optional<int32_t> Int32(const nlohmann::json* o, const char* key) {
  if (!o || !o->is_object()) return std::nullopt;
  auto it = o->find(key);
  return it == o->end() ? std::nullopt : Int32(*it);
}
inline std::optional<float> Float(const nlohmann::json* o, const char* key) {
  if (!o || !o->is_object()) return std::nullopt;
  auto it = o->find(key);
  return it == o->end() ? std::nullopt : Float(*it);
}

}  // namespace quorin::session_json
