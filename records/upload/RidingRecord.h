// The ride summary record: the ride's totals and training metrics, the stream file's name and the
// mode's identifiers, written as the JSON text the ride record endpoint takes and the offline
// queue stores as "mani".
//
//   RidingRecord rec;
//   rec.startRidingTime = startMs; rec.localfitName = stMan.fullName();
//   RidingRecord::Inputs in;  in.NP = 200; in.time = 3600; in.FTP = 250;  // from the ride
//   std::string text = rec.Generate(in);   // IF 0.8, TSS 64
//
// Any thread (a plain value).
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/RideTypes.h"

namespace quorin {

struct RidingRecord {
  // What the ride hands over when the summary is built.
  struct Inputs {
    MatchType matchType = MatchType::Relax;
    bool rower = false;
    int64_t rid = -1;
    bool bEnterFirstRidingClass = false;
    float NP = 0, time = 0, cal = 0, elevation = 0, totalDistance = 0, maxPower = 0;
    float avgPower5sec = -1, avgPower1min = -1, avgPower5min = -1, avgPower20min = -1;
    float avgPower = 0, avgHeart = 0, FTP = 0, weight = 0, height = 0;
    float avgStroke = 0, totalStroke = 0, maxSpeed = 0;
    int64_t totalElectricEnergy = 0;          // generated-energy count
    double totalUnusedElectricEnergy = 0;     // watt-seconds
    float startDistance = 0;
    std::string lid;                          // free-ride route id ("" = none)
    std::string localDate;                    // "yyyy-MM-dd" of the start in local time
    // The mode's identifiers in order ("cid", "wid"/"mwid"/"eid", "name", …) and, for music
    // classes, the score members; written after the totals. A key given twice is written once.
    nlohmann::ordered_json modeMembers = nlohmann::ordered_json::object();
    int64_t map = 0;
    int64_t type = 0;
    // One object per connected device of the ride ("bleInfo").
    nlohmann::json bleInfo = nlohmann::json::array();
  };

  int64_t startRidingTime = 0;  // server ms at the start of recording
  std::string date;             // local date and time at the start; not sent
  std::string localfitName;     // full path of the stream file; not sent
  float NP = 0, TSS = 0, IF = 0, time = 0;

  // The stream file's name without folder (the object key and "fitUrl").
  std::string FitUrl() const;
  // Fills the metrics from `in` and returns the summary text.
  std::string Generate(const Inputs& in);
};

}  // namespace quorin
