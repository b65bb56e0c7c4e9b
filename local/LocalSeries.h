// The local API server's real-route stand-ins: a race on a recorded real-world route (its
// detail as a fit-line race on the fixture world, its route file, its rank routes) and the
// scripted entry of that race.
//
//   RouteLocalSeries(http, [&](const std::string& t) { return t == riderToken ? riderId : 0; });
//   EnterLocalRealRouteRace(services.Realtime().ServerTime(), 120, std::cout);
//
// The server answers on its own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "local/servers/LocalHttpServer.h"

namespace quorin::app {

struct LocalRealRouteFixture {
  static constexpr int kRaceId = 7002;
  static constexpr int kRaceDistance = 2000;  // m
  static constexpr int kRouteLength = 3000;   // m: 4 % up to 1000 m, then -2 %
  static constexpr double kStartLat = 47.30, kStartLng = 8.50;  // the route heads north
  static inline std::atomic<int64_t> startAt{0};
  // The route's points every 50 m: distance, grade (of the stretch ahead), elevation, place.
  struct Point {
    float d, g, e;
    double lat, lng;
  };
  static std::vector<Point> Points();
  // The route file of the points (the route-file format).
  static std::string RouteFile();
  // The grade (%) of the route at `metres`.
  static float GradeAt(float metres);
};

// The series of the local server: one series (enrolled) with three running legs: an event race
// on the real route (the race above), a competition on the fixture world's lines whose access is
// refused for the rider's team, and a competition on the real route's file.
struct LocalSeriesFixture {
  static constexpr int kSeriesId = 21;
  static constexpr int kOpenSeriesId = 22;  // the rider is not enrolled in this one
  static constexpr int kRaceLeg = 2101, kLinesLeg = 2102, kRouteLeg = 2103;
  // The events behind the competition legs (their results and ranks go to
  // "/api/v3/challenge/rank/<eid>").
  static constexpr int kLinesLegEvent = 7003, kRouteLegEvent = 7004;
  // The other riders of a competition leg who have ridden it: (uid, time in s). The leg's
  // ranks are theirs and the results riders posted, by time.
  static std::vector<std::pair<uint32_t, double>> LegField(int eid);
  // The points of a place in a leg ("10 points to the winner", one fewer a place, none from 11).
  static int PointsOf(int rank) { return rank >= 1 && rank <= 10 ? 11 - rank : 0; }
  // Each leg's name as the series shows it ("" for another id).
  static const char* LegName(int meid) {
    return meid == kRaceLeg ? "Riverside Road" : meid == kLinesLeg ? "Lakeside Loop"
           : meid == kRouteLeg ? "Harbour Hill" : "";
  }
  static constexpr const char* kRefusal = "Your team has not enough riders yet";
  static constexpr const char* kTeamName = "Local Wheels";
  // Ranks: 25 riders in pages of 10 (uids 5001..5025); team ranks: two teams on page 1 (ranks
  // 1 and 2) and one on page 2 that shares rank 1, each with its own two riders.
  static constexpr int kRankedRiders = 25, kRankPageSize = 10;
  static constexpr int kFirstRankedUid = 5001;
  // Enrolled: three single riders (uids 6001..6003) on one page; teams: page 1 holds a team of
  // two (6101, 6102) and a team without riders, page 2 a team of one (6201).
  static constexpr int kSingleRiders = 3;
};

// Serves the fit-line race "/api/v2/match/event/7002", its route file "/routes/7002.pb" (GET,
// no token), its results and ranks "/api/v3/event/rank/7002" and its finishers
// "/api/v1/ranks/7002"; the series list "/api/v2/match/homepage/getSeriesMatchList", the detail
// "/api/v2/match/series/21" (each leg with the asking rider's rank, time and points), the legs'
// access "/api/v2/match/series/access/<meid>" and lines "/api/v2/match/event/<eid>/lines", and
// the competition legs' results and ranks "/api/v3/challenge/rank/<eid>". What riders post is
// kept in the store per race and rider ("series-results"). `riderOf` names a token's rider (0:
// answered 401).
void RouteLocalSeries(testing::LocalHttpServer& http,
                      std::function<uint32_t(const std::string& token)> riderOf);

// The scripted entry of the real-route race starting `startInSeconds` from `serverNowMs` (the
// servers' clock now): the detail, the route file and the room entry. False with the reason on
// `out`.
bool EnterLocalRealRouteRace(int64_t serverNowMs, int64_t startInSeconds, std::ostream& out);

}  // namespace quorin::app
