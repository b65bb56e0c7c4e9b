// The results riders post to a local server's races (the series' race and legs, the rooms'
// races, the rower rooms' races): every post kept in the server's store under its race, the
// race's run and the rider, and each rider's best of a run ranked by time. A race held more than
// once (a room's race each time it starts, the real-route race at each start) names its run by
// its start; a race of a single run (a series leg) uses run 0.
//
//   testing::RaceResults results(http.Store(), "series-results");
//   results.Post(7002, startAt, uid, json::parse(request.body));
//   for (const RaceStanding& s : results.Ranked(7002, startAt)) Row(s.rank, s.uid, s.secs);
//
// Any thread may call.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "local/servers/LocalStore.h"

namespace quorin::testing {

// One rider's result in a race, as the rank answers show it.
struct RaceStanding {
  uint32_t uid = 0;
  std::string name, key, ability, aid;
  double secs = 0, wkg = 0, np = 0, weight = 0, heartrate = 0;
  int device = 0, limit = 0, strokes = 0;
  int rank = 0;  // 1 = first; riders of one time share it (1, 2, 2, 4)
};

class RaceResults {
 public:
  // Keeps the results in `store`'s area `area` and reads the ones kept there (store nullptr:
  // in memory only).
  RaceResults(LocalStore* store, std::string area);

  // Keeps `result` (the app's race result text as JSON) of rider `uid` in race `eid`'s run
  // `run`; false (nothing kept) when it carries no riding time.
  bool Post(int64_t eid, int64_t run, uint32_t uid, const nlohmann::json& result);
  // Each rider's best result (the shortest riding time) in race `eid`'s run `run`, ranked.
  std::vector<RaceStanding> Ranked(int64_t eid, int64_t run) const;
  // Each rider's best result in race `eid` over all its runs, ranked.
  std::vector<RaceStanding> RankedOverall(int64_t eid) const;
  // The rider's best in `ranked` (nullptr when the rider has none).
  static const RaceStanding* Of(const std::vector<RaceStanding>& ranked, uint32_t uid);
  // Orders `rows` by time and gives each its place: one more than the riders faster than it.
  static void Rank(std::vector<RaceStanding>& rows);
  // The row of an event's rank answer: "id", "rank", "score" and the ride's figures.
  static nlohmann::json RankRow(const RaceStanding& s);

 private:
  struct Posted {
    int64_t eid = 0, run = 0;
    uint32_t uid = 0;
    nlohmann::json result;
  };
  std::vector<RaceStanding> Best(int64_t eid, const int64_t* run) const;
  LocalStore* store_;
  std::string area_;
  mutable std::mutex mu_;
  std::vector<Posted> posted_;
};

}  // namespace quorin::testing
