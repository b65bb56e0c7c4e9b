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
  using Request = testing::LocalHttpServer::Request;

 public:
  static constexpr int kLastPointSid = 9; // the last ride's end
  // The two routes' climbs (m) over their lengths, as the fixture world's roads give them (set
  // when the world is built).
  static inline std::atomic<int> loopClimb{24}, quarryClimb{37};
  static constexpr double kLoopLength = 1500, kQuarryLength = 1780;

  LocalExplore(testing::LocalHttpServer& http, std::function<bool(const std::string&)> tokenValid,
               std::function<uint32_t()> riderId);

  // The store's area of each rider's explored map (by user id): per road the length explored
  // from each end, where the last explore ride ended, the stage tips read.
  static constexpr const char* kCoverageArea = "explore-coverage";
  // The store's area of each rider's stage times ("durations <uid>": stage -> times in ms).
  static constexpr const char* kDurationsArea = "explore";

  // The account a request's token is of (0: none); unset, every valid token is the rider's.
  void SetAccountOf(std::function<uint32_t(const std::string& token)> accountOf);
  // Takes in an explore ride's summary of rider `uid` (its roads' explored lengths, its last
  // point) and returns the map's explored share after it (0 to 1).
  double TakeRide(uint32_t uid, const nlohmann::json& summary);
  // The rider `uid` has explored road `lid` this far from its start and from its end, and
  // (`lastLid` > 0) last ended an explore ride there: kept as the rider's map when nothing is
  // kept for the rider yet (a rider who rode before these services kept the map).
  void SeedCoverage(uint32_t uid, int lid, double forward, double backward, int lastLid, bool lastDir, double lastPos);
  // The stage answers 421 from now on.
  void WithdrawStage(int eid);
  // The stage results received, in order (the bodies as sent).
  std::vector<std::string> StageBodies() const;
  // The rider's map is now explored but for road 1 past its first 300 m (the last ride's end);
  // the map's length is given in whole metres, as the server rounds it, or (`exactLength`) as
  // the sum of its roads, added from the last road to the first.
  void SetNearlyExplored(bool exactLength = false);
  // The explore map as the server describes it to rider `uid` (the rider's own by default):
  // the roads as far as the rider's rides explored them, the last ride's end, the stages
  // reached within their time.
  nlohmann::json Map(uint32_t uid = 0) const;
  // The riding data of rider `uid`'s ride: the stages the rider rode (best time, reached when
  // within the limit) and the riders asked for.
  nlohmann::json RidingData(uint32_t uid, const std::string& riderIds) const;
  // The name a rider's row of a stage ranking carries (unset or "": the local rider's).
  void SetNameOf(std::function<std::string(uint32_t uid)> nameOf);

 private:
  // One rider's explored map as kept.
  struct Coverage {
    std::map<int, std::pair<double, double>> roads;  // lid -> explored from the start, from the end
    int lastLid = 0;
    bool lastDir = true;
    double lastPos = 0;
    std::set<int> tipsRead;
  };
  Coverage CoverageOf(uint32_t uid) const;  // mu_ held
  void Keep(uint32_t uid, const Coverage& c);  // mu_ held
  uint32_t AccountOf(const Request& r) const;
  nlohmann::json MapOf(uint32_t uid, const Coverage& c) const;  // mu_ held
  int64_t BestOf(uint32_t uid, int eid) const;  // the rider's best time on the stage (ms), -1 none; mu_ held
  nlohmann::json RouteList() const;
  nlohmann::json Detail(const std::string& lid) const;
  mutable std::mutex mu_;
  std::set<int> withdrawn_;
  std::map<uint32_t, std::map<int, std::vector<int64_t>>> durations_;  // rider -> eid -> durations (ms)
  bool legacyDurations_ = false;  // the store holds the times of a build that kept one list
  std::function<std::string(uint32_t)> nameOf_;
  testing::LocalStore* store_;  // keeps the durations, when the server has a store
  std::vector<std::string> bodies_;
  std::map<uint32_t, Coverage> coverage_;  // by user id, as kept
  std::atomic<bool> roundedLength_{false};  // the map's length in whole metres
  std::atomic<bool> exactLength_{false};
  std::function<uint32_t(const std::string&)> accountOf_;
  std::function<uint32_t()> riderId_;
};

void RouteLocalExplore(testing::LocalHttpServer& http, std::function<bool(const std::string&)> tokenValid,
                       std::function<uint32_t()> riderId);
// The stand-in routed on `http` (nullptr before).
LocalExplore* ExploreStandIns(testing::LocalHttpServer& http);

}  // namespace quorin::app
