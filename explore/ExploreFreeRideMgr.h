// ExploreFreeRideMgr: the explore map (map 9) as the server last described it (summary,
// starting points, timed stages, the explored state of every road), the starting point chosen
// for the next ride, and the rank pages of the stage being viewed, with the sort orders of
// starting points and stages.
//
//   auto* m = ExploreFreeRideMgr::Instance();
//   ContentApi().GetExploreMapDetail([m] { m->ChooseStartPoint(); }, {}, "9");
//   const api::ExploreFreeRideStartingPoint* p = m->GetStartPointInfoBySid(m->CurSid());
//
// The map detail itself lives in the content store the map request fills
// (ContentApi::contentData), so a failed request keeps what was held. The root owns one
// manager (slot 53, `GameController.exploreFreeRideMgr`). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/api/records/ContentRecords.h"
#include "shell/ManagerSlots.h"

namespace quorin {

// One entry of a stage's (or the map's overall) ranking.
struct StageRank {
  std::string aid;
  std::string name;
  int32_t rank = 0;   // below 1: unranked
  int32_t score = 0;  // stage time in ms (-1: none); overall: stages reached
  int32_t uid = 0;
};

struct ExploreFreeRideStageRankData {
  std::vector<StageRank> ranks;
  std::vector<StageRank> my;
  int32_t page = 1;
  int32_t size = 0;
  int32_t count = 0;
};

class ExploreFreeRideMgr : public RootManager {
 public:
  static constexpr int kSlot = 53;
  static constexpr int kMapId = 9;
  static void InstallSlot();
  static ExploreFreeRideMgr* Instance();

  ExploreFreeRideStageRankData exploreStageRankData;
  std::optional<api::ExploreFreeRideStartingPoint> curSelectPoint;

  // The map as last received (nullptr before the first reply).
  api::ExploreFreeRideMapDetail* Detail() const;
  // Replaces the held map (a restore puts the stored one back).
  void SetDetail(api::ExploreFreeRideMapDetail detail);
  int32_t CurSid() const;
  // Chooses the starting point (sid -1: none).
  void SetCurSid(int32_t sid);

  const api::ExploreFreeRideStartingPoint* GetStartPointInfoBySid(int64_t sid) const;
  api::ExploreFreeRideEventStage* GetExploreFreeRideEventStageByEid(int64_t eid) const;
  // Stages by eid whose reach_status is 1 / 0, in list order.
  std::vector<std::pair<int64_t, const api::ExploreFreeRideEventStage*>> GetSucceedLegDic() const;
  std::vector<std::pair<int64_t, const api::ExploreFreeRideEventStage*>> GetFailLegDic() const;
  void SetExploreFreeRideEventStageStatus(int64_t eid);
  static api::ExploreFreeRideEventStage CloneExploreFreeRideEventStage(const api::ExploreFreeRideEventStage& s);

  // One page of a stage's ranks; `callback` runs whenever given (also for a dropped page).
  // Returns "" or the parse error (the rows read before it stay).
  std::string ParseRankInfo(const nlohmann::json& data, bool add, const std::function<void()>& callback);
  // The rider's own entry among `my`, or nullptr.
  const StageRank* GetMyRank() const;
  // Whether a next page may still be asked for: page <= count / size + 1 (size 0: quotient 0).
  bool MorePages() const;

  // The map as stored in the ride manifest (keys are the server's member names).
  static nlohmann::ordered_json DetailToJson(const api::ExploreFreeRideMapDetail& d);
};

// Sort orders of starting points and stages (in place, unstable).
namespace ExploreSort {
// Ascending by type, then by sid.
void SorderStartPoints(std::vector<api::ExploreFreeRideStartingPoint>& list);
// Ascending by sid alone.
void SorderStartPointsDes(std::vector<api::ExploreFreeRideStartingPoint>& list);
// Ascending by start_distance.
void SorderLegInfos(std::vector<api::ExploreFreeRideEventStage>& list);
}  // namespace ExploreSort

}  // namespace quorin
