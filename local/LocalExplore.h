// The local API server's free rides and explore map: two routes on the fixture world with their
// details (their ranks: LocalRouteRanks), and the explore map 9 drawn over the fixture world
// (a track per road, a laid-out starting point and the last ride's end, stages on roads 1 and
// 3), its stage rankings and the stage results (ranked by duration; 421 for a stage withdrawn on
// demand). The app rides map 9 on the fixture world.
//
//   RouteLocalExplore(http, tokenValid, riderId);
//   ExploreStandIns(http)->WithdrawStage(31);
//
// Handlers run on the server's threads; the public calls lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "local/servers/LocalHttpServer.h"

namespace quorin::testing {
class LocalStore;
}

namespace quorin::app {

class LocalExplore {
 public:
  static constexpr int kLastPointSid = 9; // the last ride's end

  LocalExplore(testing::LocalHttpServer& http, std::function<bool(const std::string&)> tokenValid,
               std::function<uint32_t()> riderId);

  // The stage answers 421 from now on.
  void WithdrawStage(int eid);
  // The stage results received, in order (the bodies as sent).
  std::vector<std::string> StageBodies() const;
  // From now on the map is explored but for road 1 past its first 300 m (the last ride's end);
  // the map's length is given in whole metres, as the server rounds it, or (`exactLength`) as
  // the sum of its roads, added from the last road to the first.
  void SetNearlyExplored(bool exactLength = false);
  // The explore map as the server describes it.
  nlohmann::json Map() const;
  // The riding data of a ride: the stages it uploaded (best time, reached when within the
  // limit) and the riders asked for.
  nlohmann::json RidingData(const std::string& riderIds) const;

 private:
  nlohmann::json RouteList() const;
  nlohmann::json Detail(const std::string& lid) const;
  mutable std::mutex mu_;
  std::set<int> withdrawn_;
  std::map<int, std::vector<int64_t>> durations_;  // eid -> durations received (ms)
  testing::LocalStore* store_;  // keeps the durations, when the server has a store
  std::vector<std::string> bodies_;
  std::atomic<bool> nearlyExplored_{false};
  std::atomic<bool> exactLength_{false};
  std::function<uint32_t()> riderId_;
};

void RouteLocalExplore(testing::LocalHttpServer& http, std::function<bool(const std::string&)> tokenValid,
                       std::function<uint32_t()> riderId);
// The stand-in routed on `http` (nullptr before).
LocalExplore* ExploreStandIns(testing::LocalHttpServer& http);

}  // namespace quorin::app
