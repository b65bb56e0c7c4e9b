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

#include <array>
#include <cstdint>
#include <optional>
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
    // Mean power phase angles: right start, end, peak start, peak end, then the same left.
    std::array<uint32_t, 8> pedalAngles{};
    std::optional<int64_t> isCountry;         // Match / Competition: the event's "is_country"
    // The result page's rank, time and points, when it holds a rank or a time above 0.
    struct ResultRank {
      int64_t rank = 0;
      double score = 0;
      int64_t integral = 0;
    };
    std::optional<ResultRank> resultRank;
    std::string lid;                          // free-ride route id ("" = none)
    std::string localDate;                    // "yyyy-MM-dd" when the start time is unknown
    // The mode's identifiers in order ("cid", "wid"/"eid", "name", …); written after the totals.
    nlohmann::ordered_json modeMembers = nlohmann::ordered_json::object();
    int64_t map = 0;
    int64_t type = 0;
    // One object per connected device of the ride ("bleInfo").
    nlohmann::json bleInfo = nlohmann::json::array();
    // A training camp class: its "camp_id" and "camp_workout_no".
    std::optional<std::pair<int64_t, int64_t>> camp;
    // Music classes: "mwid", "scores", "complete_scores", "ability", "cadence_hits". A key that
    // is already written (the class's "mwid") is written once.
    nlohmann::ordered_json musicMembers = nlohmann::ordered_json::object();
    int64_t compId = 0;                       // activity competition id (0: none)
    // Explore rides: "ExploreFreeRide", "riding_routes", "exploreEids", "lastPoint".
    nlohmann::ordered_json exploreMembers = nlohmann::ordered_json::object();
  };

  int64_t startRidingTime = 0;  // server ms at the start of recording
  std::string date;             // local date and time at the start; not sent
  std::string localfitName;     // full path of the stream file; not sent
  float NP = 0, TSS = 0, IF = 0, time = 0;

  // The stream file's name without folder (the object key and "fitUrl").
  std::string FitUrl() const;
  // The local date "yyyy-MM-dd" of a Unix ms time.
  static std::string LocalDate(int64_t unixMs);
  // Fills the metrics from `in` and returns the summary text.
  std::string Generate(const Inputs& in);
  // The training metrics of a ride of `time` seconds at normalised power `NP` for a rider of
  // `FTP`: IF and TSS (both -1 without an FTP).
  struct Metrics {
    float IF = -1, TSS = -1;
  };
  static Metrics TrainingMetrics(float NP, float time, float FTP);
};

}  // namespace quorin
