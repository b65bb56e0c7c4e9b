// The local API server's free-ride route ranks: every lap a rider posts for a route (the
// free-ride result text of a route ridden to its end) is kept per rider in the store, and the
// route's rank pages, the rider's own row and the rank a post answers are derived from them:
// each rider's best lap beside the route's other riders, by time, riders of one time sharing a
// place. A slower lap keeps the rider's best and its rank.
//
//   RouteLocalRouteRanks(http, riderOf, cardOf);   // after the explore routes
//   LocalRouteRanks* ranks = RouteRankStandIns(http);
//   auto lap = ranks->LapOfRecord("FREE_1001-…-log.st");   // the lap that record rode
//
// Handlers run on the server's threads; the public calls lock.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "local/servers/LocalHttpServer.h"

namespace quorin::testing {
class LocalStore;
}

namespace quorin::app {

class LocalRouteRanks {
 public:
  static constexpr const char* kArea = "route-laps";
  static constexpr int kOtherRiders = 45;  // the route's other riders
  static constexpr int kRankPage = 20;     // rows per page

  // `riderOf` names the rider a token belongs to (0: none); `cardOf` gives a rider's card for
  // the rows ("nickname", "avatar", "experience", "height", "weight").
  LocalRouteRanks(testing::LocalHttpServer& http, std::function<uint32_t(const std::string& token)> riderOf,
                  std::function<nlohmann::json(uint32_t uid)> cardOf);

  struct Lap {
    uint32_t uid = 0;
    std::string lid, fitUrl, device;
    double time = 0;  // s
    int64_t startRidingTime = 0;
  };
  // The lap a ride's record rode ("fitUrl" of its result), if one was posted.
  std::optional<Lap> LapOfRecord(const std::string& fitUrl) const;
  // The rider's best lap on the route and its rank now, if the rider has one.
  std::optional<std::pair<int, double>> BestOf(uint32_t uid, const std::string& lid) const;
  // The laps kept, in the order they came.
  std::vector<Lap> Laps() const;

 private:
  struct Row {
    uint32_t uid = 0;
    double time = 0;
    std::string device, fitUrl;
    int rank = 0;
  };
  // The route's rows by time with their shared ranks (locked by the caller).
  std::vector<Row> Rows(const std::string& lid) const;
  nlohmann::json RowJson(const Row& row, bool withUser) const;
  static bool Known(const std::string& lid);

  mutable std::mutex mu_;
  testing::LocalStore* store_;
  std::function<uint32_t(const std::string&)> riderOf_;
  std::function<nlohmann::json(uint32_t)> cardOf_;
  std::vector<Lap> laps_;
};

void RouteLocalRouteRanks(testing::LocalHttpServer& http, std::function<uint32_t(const std::string& token)> riderOf,
                          std::function<nlohmann::json(uint32_t uid)> cardOf);
// The stand-in routed on `http` (nullptr before).
LocalRouteRanks* RouteRankStandIns(testing::LocalHttpServer& http);

}  // namespace quorin::app
