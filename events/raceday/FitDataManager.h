// FitDataManager: the recorded rides of a race's podium finishers as (time, distance) curves and,
// per finisher, a table with the time at which each whole metre was reached. The in-ride podium
// rows ask it for the gap of the rider to each finisher: metres while the finisher's ride was
// still under way at the rider's race time, seconds once it has ended.
//
//   FitDataManager fit;
//   fit.ParseCompetitionHistoryData(2001, reply["data"]);
//   if (fit.IsOverEnd(2001, t)) gap = fit.GetTimeDifference(t, d, 2001);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quorin {

struct FitRecordData {
  int32_t time = 0;     // s on the recording's clock
  float distance = 0;   // m
};

class FitDataManager {
 public:
  using Curve = std::vector<FitRecordData>;
  std::map<uint32_t, Curve> fitdataDic;         // raw curves, in reply order
  std::map<uint32_t, Curve> normalizedFitData;  // per-metre tables
  int32_t deltaDistance = 1;
  Curve originfitList, fitList;
  std::vector<uint32_t> uidList;

  // Reads the reply's "records" into the rider's curve and builds its table; "" or the error
  // (nothing stored for the rider on error).
  std::string ParseCompetitionHistoryData(uint32_t uid, const nlohmann::json& data);
  bool IsHaveFitDataByUid(uint32_t uid) const;
  // True when the race time is more than one second past the finisher's ride.
  bool IsOverEnd(uint32_t uid, float seconds) const;
  // Metres the finisher had ridden at that race time minus `distance`; -1 without a curve.
  float GetDistanceDifference(float seconds, float distance, uint32_t uid) const;
  // Seconds the finisher needed to `distance` minus `seconds`; -1 without a table.
  float GetTimeDifference(int seconds, float distance, uint32_t uid) const;
  void Clearfitdata();
  bool IsHaveFitData() const { return !fitdataDic.empty(); }
  const Curve* GetFitListById(uint32_t uid) const;
  void ShowFitDataToListByOriginData(uint32_t uid);
  void ShowNormalizedFitDataToList(uint32_t uid);

  static std::optional<FitRecordData> GetFirst(const Curve& list);
  static Curve FilterCompetitorData(const Curve& list);
  void InterpolateDistanceData(uint32_t uid, const Curve& raw);
  void InterpolateAndAddData(const FitRecordData& first, const Curve& filtered, Curve& table) const;
  std::optional<FitRecordData> InterpolateFitRecordData(const FitRecordData& from,
                                                        const FitRecordData& to,
                                                        Curve& table) const;
  // True when a segment with these increases cannot be used.
  static bool ValidateAndProcess(float deltaD, float deltaT);
};

}  // namespace quorin
