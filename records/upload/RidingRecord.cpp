#include "records/upload/RidingRecord.h"

#include <cmath>
#include <filesystem>

namespace quorin {

std::string RidingRecord::FitUrl() const { return std::filesystem::path(localfitName).filename().string(); }

std::string RidingRecord::Generate(const Inputs& in) {
  NP = in.NP;
  time = in.time;
  if (in.FTP > 0) {
    IF = NP / in.FTP;
    TSS = time * NP * IF / (in.FTP * 36.0f);
  } else {
    IF = -1;
    TSS = -1;
  }
  auto f = [](float v) { return static_cast<double>(v); };
  nlohmann::ordered_json j;
  j["rid"] = in.rid;
  j["bEnterFirstRidingClass"] = in.bEnterFirstRidingClass;
  j["useElectric"] = f(static_cast<float>(in.totalElectricEnergy / 60.0));
  j["unusedElectirc"] = f(static_cast<float>(std::trunc(in.totalUnusedElectricEnergy) / 60.0 / 60.0));
  j["useElectric4Rec"] = static_cast<double>(in.totalElectricEnergy) / 60.0;
  j["unusedElectirc4Rec"] = in.totalUnusedElectricEnergy / 60.0 / 60.0;
  j["NP"] = f(NP);
  j["TSS"] = f(TSS);
  j["IF"] = f(IF);
  if (!in.lid.empty()) j["lid"] = in.lid;
  j["date"] = in.localDate;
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
  j["totalDistance"] = f(in.totalDistance);
  j["startDistance"] = f(in.startDistance);
  j["avgPower"] = f(in.avgPower);
  j["avgHeart"] = f(in.avgHeart);
  // Mode members: a JSON object cannot hold a key twice; music classes name "mwid" both as their
  // class id and among their score members, and it is written once.
  for (auto& [k, v] : in.modeMembers.items())
    if (!j.contains(k)) j[k] = v;
  j["map"] = in.map;
  j["type"] = in.type;
  j["bleInfo"] = in.bleInfo;
  return j.dump();
}

}  // namespace quorin
