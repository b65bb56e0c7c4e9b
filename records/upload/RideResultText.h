// The free-ride result text posted to the route rank after the summary, and the local race
// summary the result pages read from the key-value store.
//
//   RideResultText::FreeRideInputs in;  in.totalDistance = 12000; in.lid = "12"; ...
//   gc->FreeRideResult = RideResultText::GenerateRidingResult(in);
//   RideResultText::SaveMatchDataToLocal(data, 42);   // "matchResultData", "curMatchResultIndex"
//
// Main thread only (the store).
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/RideTypes.h"

namespace quorin {

class RideResultText {
 public:
  struct FreeRideInputs {
    MatchType mode = MatchType::FreeRide;
    float totalDistance = 0;
    std::string lid;
    double recordRidingTime = 0;
    int powerLocks = 0;             // power-limit locks of this ride
    bool connectedSpeedDev = false;
    std::string fitUrl;
    bool recordValidate = true;
    nlohmann::json bleInfo = nlohmann::json::array();
    float NP = 0;
    int64_t startRidingTime = 0;
  };
  // The free-ride result text (members in their fixed order).
  static std::string GenerateRidingResult(const FreeRideInputs& in);

  struct MatchResultData {
    float distance = 0, climb = 0, cal = 0, avgPower = 0, tss = -1, np = 0;
    int32_t chartIndex = 0;
    std::string ToJson() const;
  };
  // Stores `data` as "matchResultData" and `eventId` as "curMatchResultIndex" (one race).
  static void SaveMatchDataToLocal(const MatchResultData& data, int64_t eventId);
};

}  // namespace quorin
