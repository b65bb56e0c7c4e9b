// RoadFeelManager: maps the ride's roads to road-feel ids (the surface a trainer of the maker
// simulates: cobbles, gravel, wood ...) and to the scenery's road material names. The ride's
// list comes from the selected ride's steering-feel text; the map is rebuilt for every ride.
//
//   ManagerSlots::Install(55, "roadFeelManager", [] { return std::make_unique<RoadFeelManager>(); });
//   auto* rf = GameController::manager->Get<RoadFeelManager>();
//   rf->SetDic();
//   rf->GetFeelId(12);   // 4 (a fixed road)
//
// Main thread only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/ManagerSlots.h"

namespace quorin {

class RoadFeelManager : public RootManager {
 public:
  std::map<int, int> roadDic;
  std::optional<std::vector<int>> lineList;
  static const std::map<int, int> FeeltoBleIDDic;
  static const std::map<int, int> bleToAntIDDic;

  // Rebuilds roadDic from the current ride (mode, selected ride, the map's road list).
  void SetDic();
  // The same from explicit inputs (ExploreFreeRide maps roads 1..60 in list order).
  void SetDic(bool explore, const std::optional<std::vector<int>>& rideFeels, const std::vector<int>& roadList);
  // Road feel of a road: fixed for 12, 13, 15 (4) and 50, 52, 53, 54 (2); else the map; -1 none.
  int GetFeelId(int roadID) const;
  // The material id of a road for the scenery: -1 for the fixed roads and unmapped ones.
  int GetMatId(int roadID) const;
  // The material name for a material id on a road ("" for none); city roads are 6..29.
  static std::string GetMatName(int matID, int roadID);
  // The ANT road-feel id of a feel id (0 outside the table).
  static int GetAntFeelId(int feelId);
};

}  // namespace quorin
