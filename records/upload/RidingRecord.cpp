/*
 * Turns a finished ride's totals into the JSON text of its summary. Generate copies NP and time
 * into the record, has TrainingMetrics derive IF and TSS from them, and fills an ordered object,
 * so members appear in the text in the order of first assignment. startRidingTime and localfitName
 * must be set on the record beforehand, because the date, the start time and "fitUrl" are read
 * from there and not from Inputs.
 */
#include "records/upload/RidingRecord.h"

#include <cmath>
#include <ctime>
#include <filesystem>

namespace quorin {

std::string RidingRecord::FitUrl() const { return std::filesystem::path(localfitName).filename().string(); }

// The division drops the milliseconds, and localtime_r applies the device's time zone, so one
// instant can give different dates on two devices.
std::string RidingRecord::LocalDate(int64_t unixMs) {
  std::time_t t = static_cast<std::time_t>(unixMs / 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

// The factor 36 scales TSS so that an hour at FTP scores 100. With NP 200, time 3600 and FTP 250,
// IF is 0.8 and TSS is 3600 * 200 * 0.8 / 9000 = 64. Without a positive FTP both stay at -1, which
// also avoids a division by zero.
RidingRecord::Metrics RidingRecord::TrainingMetrics(float NP, float time, float FTP) {
  Metrics m;
  if (FTP > 0) {
    m.IF = NP / FTP;
    m.TSS = time * NP * m.IF / (FTP * 36.0f);
  }
  return m;
}

std::string RidingRecord::Generate(const Inputs& in) {
  NP = in.NP;
  time = in.time;
  const Metrics m = TrainingMetrics(NP, time, in.FTP);
  IF = m.IF;
  TSS = m.TSS;
  auto f = [](float v) { return static_cast<double>(v); };
  nlohmann::ordered_json j;
  j["rid"] = in.rid;
  j["bEnterFirstRidingClass"] = in.bEnterFirstRidingClass;
  j["useElectric"] = f(static_cast<float>(in.totalElectricEnergy / 60.0));
  // The fraction of a watt-second is cut before dividing: 7200.9 gives 2.0 here, while
  // "unusedElectirc4Rec" keeps it and gives 2.00025.
  j["unusedElectirc"] = f(static_cast<float>(std::trunc(in.totalUnusedElectricEnergy) / 60.0 / 60.0));
  if (in.isCountry) j["is_country"] = *in.isCountry;
  j["useElectric4Rec"] = static_cast<double>(in.totalElectricEnergy) / 60.0;
  j["unusedElectirc4Rec"] = in.totalUnusedElectricEnergy / 60.0 / 60.0;
  j["NP"] = f(NP);
  j["TSS"] = f(TSS);
  j["IF"] = f(IF);
  if (!in.lid.empty()) j["lid"] = in.lid;
  // The date is the start's, as in the stream file's name.
  j["date"] = startRidingTime > 0 ? LocalDate(startRidingTime) : in.localDate;
  j["startRidingTime"] = startRidingTime;
  if (in.rower) {
    j["startRowingTime"] = startRidingTime;
    j["totalStroke"] = f(in.totalStroke);
    j["avgStroke"] = f(in.avgStroke);
    j["maxSpeed"] = f(in.maxSpeed);
  }
  j["time"] = f(time);
  j["elevation"] = f(in.elevation);
  j["cal"] = f(in.cal);
  j["fitUrl"] = FitUrl();
  j["maxPower"] = f(in.maxPower);
  j["FTP"] = f(in.FTP);
  j["weight"] = f(in.weight);
  j["height"] = f(in.height);
  j["FTHR"] = 0.0;
  j["MHR"] = 0.0;
  j["avgPower5sec"] = f(in.avgPower5sec);
  j["avgPower1min"] = f(in.avgPower1min);
  j["avgPower5min"] = f(in.avgPower5min);
  j["avgPower20min"] = f(in.avgPower20min);
  static constexpr const char* kAngles[8] = {"avgRightStartAngle", "avgRightEndAngle", "avgRightStartPeakAngle",
                                              "avgRightEndPeakAngle", "avgLeftStartAngle",  "avgLeftEndAngle",
                                              "avgLeftStartPeakAngle", "avgLeftEndPeakAngle"};
  // Names and values are paired by index, so kAngles must keep the order of pedalAngles.
  for (size_t i = 0; i < 8; ++i) j[kAngles[i]] = in.pedalAngles[i];
  j["totalDistance"] = f(in.totalDistance);
  j["startDistance"] = f(in.startDistance);
  j["avgPower"] = f(in.avgPower);
  j["avgHeart"] = f(in.avgHeart);
  if (in.resultRank) {
    j["rank"] = in.resultRank->rank;
    j["score"] = in.resultRank->score;
    j["integral"] = in.resultRank->integral;
  }
  // Totals already written win over a mode member of the same name.
  for (auto& [k, v] : in.modeMembers.items())
    if (!j.contains(k)) j[k] = v;
  j["map"] = in.map;
  j["type"] = in.type;
  j["bleInfo"] = in.bleInfo;
  if (in.camp) {
    j["camp_id"] = in.camp->first;
    j["camp_workout_no"] = in.camp->second;
  }
  // A JSON object cannot hold a key twice; music classes name "mwid" both as their class id and
  // among their score members, and it is written once.
  for (auto& [k, v] : in.musicMembers.items())
    if (!j.contains(k)) j[k] = v;
  if (in.compId != 0) j["comp_id"] = in.compId;
  for (auto& [k, v] : in.exploreMembers.items())
    if (!j.contains(k)) j[k] = v;
  // dump throws if a string is not valid UTF-8, so callers must expect an exception.
  return j.dump();
}

}  // namespace quorin
