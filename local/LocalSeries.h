// The local API server's real-route stand-ins: a race on a recorded real-world route (its
// detail as a fit-line race on the fixture world, its route file, its rank routes) and the
// scripted entry of that race.
//
//   RouteLocalSeries(http, [&](const std::string& t) { return t == riderToken; });
//   EnterLocalRealRouteRace(services.Realtime().ServerTime(), 120, std::cout);
//
// The server answers on its own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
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
// no token) and its ranks "/api/v3/event/rank/7002"; the series list
// "/api/v2/match/homepage/getSeriesMatchList", the detail "/api/v2/match/series/21", the legs'
// access "/api/v2/match/series/access/<meid>" and lines "/api/v2/match/event/<eid>/lines".
void RouteLocalSeries(testing::LocalHttpServer& http,
                      std::function<bool(const std::string& token)> tokenValid);

// The scripted entry of the real-route race starting `startInSeconds` from `serverNowMs` (the
// servers' clock now): the detail, the route file and the room entry. False with the reason on
// `out`.
bool EnterLocalRealRouteRace(int64_t serverNowMs, int64_t startInSeconds, std::ostream& out);

}  // namespace quorin::app
