// Integers read from JSON that came from outside (server replies, real-time and push messages,
// stored files, the clipboard, links). A number written in the text that does not fit 64 bits is
// held as a double, and converting a double outside the target integer type is undefined; these
// readers refuse such a number and otherwise give exactly what `get<T>()` gives (a whole or
// fractional double in range truncated, an integer cut to the type as a plain conversion cuts it,
// a boolean as 0 or 1).
//
//   e.wid = JsonGet<int>(j.at("wid"));          // throws json::out_of_range (406) when it cannot fit
//   int n = JsonValue(j, "count", 0);           // value(key, fallback), checked the same way
//   if (auto id = JsonInteger<int64_t>(v)) ...  // a number that fits, or nothing
//
// Any thread (plain values).
#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorin {

template <typename T>
concept JsonIntegerType = std::integral<T> && !std::same_as<T, bool>;

// Whether converting the double `d` to T is defined: its whole part lies within T.
template <JsonIntegerType T>
bool DoubleFitsInteger(double d) {
  if (!std::isfinite(d)) return false;
  const double whole = std::trunc(d);
  // 2^digits is one past T's largest value and exact as a double; minus it is T's smallest.
  const double past = std::ldexp(1.0, std::numeric_limits<T>::digits);
  const double lowest = std::is_signed_v<T> ? -past : 0.0;
  return whole >= lowest && whole < past;
}

// False only when `v` is a double that cannot be converted to T; true for everything else
// (whether get<T>() accepts it is nlohmann's own check).
template <JsonIntegerType T>
bool JsonFits(const nlohmann::json& v) {
  return !v.is_number_float() || DoubleFitsInteger<T>(v.get<double>());
}

template <typename T>
struct IsJsonIntegerList : std::false_type {};
template <JsonIntegerType T, typename A>
struct IsJsonIntegerList<std::vector<T, A>> : std::true_type {};

// get<T>() for values from outside: an integer type, or a list of one, refuses a double it
// cannot hold with json::out_of_range (406), so callers that catch json errors keep their own
// error path.
template <typename T>
T JsonGet(const nlohmann::json& v) {
  if constexpr (JsonIntegerType<T>) {
    if (!JsonFits<T>(v))
      throw nlohmann::json::out_of_range::create(
          406, "number out of range of the integer read: " + v.dump(), &v);
  } else if constexpr (IsJsonIntegerList<T>::value) {
    if (v.is_array()) {
      T out;
      out.reserve(v.size());
      for (const auto& e : v) out.push_back(JsonGet<typename T::value_type>(e));
      return out;
    }
  }
  return v.get<T>();
}

template <typename T>
void JsonGetTo(const nlohmann::json& v, T& out) {
  out = JsonGet<T>(v);
}

// obj.value(key, fallback) with the member read through JsonGet: missing gives the fallback,
// present and not readable as T throws as value() does.
template <typename T>
T JsonValue(const nlohmann::json& obj, const char* key, const T& fallback) {
  if (!obj.is_object()) return obj.value(key, fallback);  // throws as value() does
  auto it = obj.find(key);
  return it == obj.end() ? fallback : JsonGet<T>(*it);
}

// The number `v` as T when it is one and fits (as JsonGet reads it); nothing for a boolean, a
// text, null, a container or a double outside T.
template <JsonIntegerType T>
std::optional<T> JsonInteger(const nlohmann::json& v) {
  if (!v.is_number() || !JsonFits<T>(v)) return std::nullopt;
  return v.get<T>();
}

}  // namespace quorin
