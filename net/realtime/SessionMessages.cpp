/*
 * Converts the JSON bodies of the real-time session to and from their structs. Each FromJson hands
 * ParseObject a callback that fills a fresh local struct through ReadField or ReadConverted; these
 * report a bad member by throwing, and ParseObject turns the throw into false plus an error text.
 * The local goes to the caller's struct only after the whole body has been read, so a refused body
 * leaves that struct as it was. The functions share no state between calls.
 */
#include "net/realtime/SessionMessages.h"
#include "foundation/JsonNumbers.h"

#include <limits>
#include <stdexcept>

namespace quorin::sync_messages {
namespace {

using nlohmann::json;
using ordered = nlohmann::ordered_json;

// The field serialiser's reader: a present member must have the member's kind; absent ones
// keep their value.
template <typename T>
void ReadField(const json& obj, const char* key, T& field) {
  auto it = obj.find(key);
  // A JSON null counts as absent: the field keeps its default and the kind checks below are not
  // reached.
  if (it == obj.end() || it->is_null()) return;
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) throw std::runtime_error(std::string("\"") + key + "\" is not a boolean");
    field = it->get<bool>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) throw std::runtime_error(std::string("\"") + key + "\" is not a string");
    field = it->get<std::string>();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!it->is_number()) throw std::runtime_error(std::string("\"") + key + "\" is not a number");
    field = static_cast<T>(it->get<double>());
  } else {
    // The test looks at how the number was parsed, not at its value: 5 passes, while 5.0 and 5e0
    // are floating-point to the parser and are refused, as is an integer too large for 64 bits.
    if (!it->is_number_integer())
      throw std::runtime_error(std::string("\"") + key + "\" is not an integer");
    // The parser stores non-negative integers as unsigned and negative ones as signed, so each is
    // checked in its own type before the cast. For a uint32_t, 4294967296 fails here and -1 fails
    // below, instead of wrapping to 0 and 4294967295.
    if (it->is_number_unsigned()) {
      auto u = it->get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<T>::max()))
        throw std::runtime_error(std::string("\"") + key + "\" out of range");
      field = static_cast<T>(u);
    } else {
      auto i = it->get<int64_t>();
      if (i < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
          (i > 0 && static_cast<uint64_t>(i) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
        throw std::runtime_error(std::string("\"") + key + "\" out of range");
      field = static_cast<T>(i);
    }
  }
}

// Converting reader (MatchResultInfo): any number converts; a string or other kind fails.
template <typename T>
void ReadConverted(const json& obj, const char* key, T& field) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return;
  if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) throw std::runtime_error(std::string("\"") + key + "\" is not a string");
    field = it->get<std::string>();
  } else {
    if (!it->is_number()) throw std::runtime_error(std::string("\"") + key + "\" is not a number");
    double d = it->get<double>();
    if constexpr (std::is_integral_v<T>) {
      // A double must have its whole part within T (the largest int64 as a double is already
      // past it); an integer within T's range as a double is cut as get<T>() cuts it.
      if (it->is_number_float() ? !DoubleFitsInteger<T>(d)
                                : !(d >= static_cast<double>(std::numeric_limits<T>::min()) &&
                                    d <= static_cast<double>(std::numeric_limits<T>::max())))
        throw std::runtime_error(std::string("\"") + key + "\" out of range");
      // The range was tested on the double, but an integer is taken from the JSON value itself. A
      // floating-point 2.9 becomes 2.
      field = it->is_number_float() ? static_cast<T>(d) : it->get<T>();
    } else {
      field = static_cast<T>(d);
    }
  }
}

// Malformed text, a non-object and a std::exception thrown by fn all end as false. The error
// pointer may be null; it is written only on failure, so a text left by an earlier call survives a
// success.
template <typename Fn>
bool ParseObject(const std::string& text, std::string* error, Fn&& fn) {
  try {
    json obj = json::parse(text);
    if (!obj.is_object()) throw std::runtime_error("not a JSON object");
    fn(obj);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

}  // namespace

// ordered_json keeps the members in the order they are assigned here. A non-finite delay is dumped
// as null, which ReadField then takes as absent.
std::string SyncTimeMsg::ToJson() const {
  ordered j;
  j["serverTime"] = serverTime;
  j["needCalibratTime"] = needCalibratTime;
  j["delay"] = delay;
  j["serverTimeDelay"] = serverTimeDelay;
  j["localTime"] = localTime;
  j["__localTime"] = __localTime;
  j["__delay"] = __delay;
  j["__serverTime"] = __serverTime;
  j["duringCab"] = duringCab;
  return j.dump();
}

bool SyncTimeMsg::FromJson(const std::string& text, SyncTimeMsg& out, std::string* error) {
  SyncTimeMsg m;
  if (!ParseObject(text, error, [&](const json& o) {
        ReadField(o, "serverTime", m.serverTime);
        ReadField(o, "needCalibratTime", m.needCalibratTime);
        ReadField(o, "delay", m.delay);
        ReadField(o, "serverTimeDelay", m.serverTimeDelay);
        ReadField(o, "localTime", m.localTime);
        ReadField(o, "__localTime", m.__localTime);
        ReadField(o, "__delay", m.__delay);
        ReadField(o, "__serverTime", m.__serverTime);
        ReadField(o, "duringCab", m.duringCab);
      }))
    return false;
  out = m;
  return true;
}

std::string TurnAroundMsg::ToJson() const {
  ordered j;
  j["id"] = id;
  j["timestamp"] = timestamp;
  // The float is widened to double, so 0.1 is written as 0.10000000149011612; FromJson casts it
  // back to the same float.
  j["targetDistance"] = targetDistance;
  return j.dump();
}

bool TurnAroundMsg::FromJson(const std::string& text, TurnAroundMsg& out, std::string* error) {
  TurnAroundMsg m;
  if (!ParseObject(text, error, [&](const json& o) {
        ReadField(o, "id", m.id);
        ReadField(o, "timestamp", m.timestamp);
        ReadField(o, "targetDistance", m.targetDistance);
      }))
    return false;
  out = m;
  return true;
}

// With the converting reader a rank sent as 3.0 is accepted, though ReadField would refuse it for
// an integer member.
bool MatchResultInfo::FromJson(const std::string& text, MatchResultInfo& out, std::string* error) {
  MatchResultInfo m;
  if (!ParseObject(text, error, [&](const json& o) {
        ReadConverted(o, "id", m.id);
        ReadConverted(o, "rank", m.rank);
        ReadConverted(o, "score", m.score);
        ReadConverted(o, "NP", m.NP);
        ReadConverted(o, "WKG", m.WKG);
        ReadConverted(o, "device", m.device);
        ReadConverted(o, "limit", m.limit);
        ReadConverted(o, "heartrate", m.heartrate);
        ReadConverted(o, "username", m.username);
      }))
    return false;
  out = std::move(m);
  return true;
}

// userinfo and token are left out. The braces make an object because every inner list is a pair
// that starts with a string; one entry of another shape would turn the whole value into an array.
nlohmann::json LoginMessageRes::ToJson() const {
  return json{{"statusCode", statusCode}, {"message", message},   {"lastDistance", lastDistance},
              {"needRename", needRename}, {"lastLoginTime", lastLoginTime},
              {"guideState", guideState}};
}

// Plain json sorts its keys, so the order of the entries here does not affect the dumped text.
nlohmann::json DeviceReport::ToJson() const {
  return json{{"Language", Language}, {"Nid", Nid},           {"Version", Version},
              {"Platform", Platform}, {"DeviceId", DeviceId}, {"SessionId", SessionId},
              {"ConnectMode", ConnectMode}};
}

}  // namespace quorin::sync_messages
