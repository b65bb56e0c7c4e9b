/*
 * Builds the ride's road-to-feel map and answers lookups from it. SetDic has to run before
 * GetFeelId and GetMatId, or only the fixed roads give a feel; the static lookups do not use the
 * map.
 */
#include "devices/control/RoadFeelManager.h"

#include "shell/GameController.h"
#include "shell/RideModeUtil.h"

namespace quorin {
namespace {
bool FixedFour(int r) { return r == 12 || r == 13 || r == 15; }
bool FixedTwo(int r) { return r == 50 || r == 52 || r == 53 || r == 54; }
}  // namespace

const std::map<int, int> RoadFeelManager::FeeltoBleIDDic = {{0, 0}, {1, 9}, {2, 7}, {3, 5}, {4, 1},
                                                            {5, 3}, {6, 8}, {7, 4}, {8, 6}, {9, 2}};
const std::map<int, int> RoadFeelManager::bleToAntIDDic = {{0, 0}, {9, 1}, {7, 8}, {5, 7}, {1, 5},
                                                           {3, 6}, {8, 2}, {4, 9}, {6, 4}, {2, 3}};

void RoadFeelManager::SetDic() {
  auto* root = GameController::manager;
  if (!root) {
    SetDic(false, std::nullopt, {});
    return;
  }
  MatchType mode = root->CurMatchType();
  SetDic(mode == MatchType::ExploreFreeRide, Util::GetLinesByMatchType(mode, root->rideSelections), root->predefinedLines);
}

// The old map is cleared before anything else, so a ride without a feel list leaves it empty and
// unfixed roads give -1.
void RoadFeelManager::SetDic(bool explore, const std::optional<std::vector<int>>& rideFeels,
                             const std::vector<int>& roadList) {
  roadDic.clear();
  lineList = rideFeels;
  if (!lineList) return;
  if (explore) {
    // Road ids start at 1: the list {4, 9} gives road 1 feel 4 and road 2 feel 9. Entries past the
    // 60th are dropped.
    for (size_t i = 0; i < lineList->size() && i < 60; ++i) roadDic[static_cast<int>(i) + 1] = (*lineList)[i];
    return;
  }
  // Roads and feels are paired by position until the shorter list ends. emplace keeps the first
  // entry of a repeated road: roads {7, 7} with feels {3, 5} leave 7 at 3.
  for (size_t a = 0; a < roadList.size() && a < lineList->size(); ++a) roadDic.emplace(roadList[a], (*lineList)[a]);
}

int RoadFeelManager::GetFeelId(int roadID) const {
  if (FixedFour(roadID)) return 4;
  if (FixedTwo(roadID)) return 2;
  auto it = roadDic.find(roadID);
  return it == roadDic.end() ? -1 : it->second;
}

// Reads the same map as GetFeelId, but the fixed roads give -1 here where GetFeelId gives 4 or 2.
int RoadFeelManager::GetMatId(int roadID) const {
  if (FixedFour(roadID) || FixedTwo(roadID)) return -1;
  auto it = roadDic.find(roadID);
  return it == roadDic.end() ? -1 : it->second;
}

std::string RoadFeelManager::GetMatName(int matID, int roadID) {
  bool city = roadID >= 6 && roadID <= 29;
  switch (matID) {
    case 1: return city ? "J_chengshi_baiyou_D.mat" : "gonglu_D.mat";
    case 3: return "gonglu_suishi_D.mat";
    case 4: return "J_chengshi_zhuan_D.mat";
    case 5: return "gonglu_nilu_D.mat";
    case 6: return "gonglu_shange_D.mat";
    case 7: return city ? "J_chengshi_muban_D.mat" : "gonglu_mutou_D.mat";
    case 8: return "J_chengshi_eluanshi_D.mat";
    case 9: return "J_chengshi_eluanshi_H_D.mat";
    default: return "";
  }
}

// Goes through both tables in turn: feel 2 becomes 7 in the first, and 7 becomes 8 in the second.
// Each value of the first table must stay a key of the second, or that feel falls back to 0.
int RoadFeelManager::GetAntFeelId(int feelId) {
  auto ble = FeeltoBleIDDic.find(feelId);
  if (ble == FeeltoBleIDDic.end()) return 0;
  auto ant = bleToAntIDDic.find(ble->second);
  return ant == bleToAntIDDic.end() ? 0 : ant->second;
}

}  // namespace quorin
