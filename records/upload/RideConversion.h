// Turns the stream of a ride that never finished into a queued ride: rebuilds its totals from
// the stream, closes the stream as a finished ride would be closed, builds its summary and
// writes the queue entry "N<key>" that the next retransmission pass sends.
//
//   RideConversion::Input in{.map = 6, .type = MatchType::FreeRide, .name = "River loop",
//                            .key = ticks, .stFilepath = path};
//   auto out = RideConversion::ConvertFromSTMani(in);   // Queued, TooShort or Failed
//
// Main thread only.
#pragma once

#include <functional>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/RideTypes.h"

namespace quorin {

class RideConversion {
 public:
  struct Input {
    uint32_t map = 6;
    MatchType type = MatchType::Relax;
    std::string name;
    std::string key;           // UTC ticks; the entry is "N" + key
    std::string stFilepath;
    std::string resultString;  // the saved mode result text, "" when none
    ConnectMode cMode = ConnectMode::Bicycle;
    float FTP = 0, weight = 0, height = 0;
    int64_t serverMinusLocalMs = 0;  // server time now − local time now
    int64_t nowMs = 0;               // local clock (Unix ms) for the closing entries
    nlohmann::ordered_json modeIds = nlohmann::ordered_json::object();  // "wid", "eid", … of the mode
    int64_t gameType = 0;
  };
  enum class Outcome { Queued, TooShort, Failed };
  struct Result {
    Outcome outcome = Outcome::Failed;
    std::string error;
    std::string summary;  // the queued summary text
  };
  // Subsystems above the records that rebuild their state from the stored positions (each
  // position in metres, in order) and add their members to the converted summary; none: nothing.
  struct Hooks {
    std::function<void(const Input&)> begin;
    std::function<void(uint32_t routeId, bool direction, float metres)> position;
    std::function<void(const Input&, nlohmann::ordered_json& summary)> complete;
  };
  static inline Hooks hooks;
  // Converts and queues the ride. On an error nothing is deleted: the stream file and the
  // manifest stay, and a partial entry "N<key>" is removed.
  static Result ConvertFromSTMani(const Input& in);
  // The least distance (m) a ride of `type` must have covered to be kept.
  static float MinimumDistance(MatchType type);
};

}  // namespace quorin
