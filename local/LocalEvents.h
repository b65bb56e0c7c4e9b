// The local API server's event routes: one race on the fixture world (its detail with the start
// the caller sets on the servers' clock, the rank list, and the result posts), and the race
// entry of the scripted ride: the detail fetched, the room entered, the ride set up.
//
//   LocalEventFixture::startAt = serverNowS + 120;
//   RouteLocalEvents(http, [&](const std::string& t) { return t == riderToken; });
//
// The server answers on its own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "local/servers/LocalHttpServer.h"

namespace quorin::app {

struct LocalEventFixture {
  static constexpr int kRaceId = 7001;
  static constexpr int kRaceDistance = 2000;  // m
  static constexpr int kLeastTime = 3600;     // s after the start
  // The start in Unix seconds of the servers' clock (set before the detail is asked for).
  static inline std::atomic<int64_t> startAt{0};
  // The race list answers 500 while set.
  static inline std::atomic<bool> listFails{false};
  // The rider's enrolment (the scripted race has the rider enrolled) and the enrolled count;
  // a join while `full` is refused with 406.
  static inline std::atomic<bool> enrolled{true}, full{false};
  static inline std::atomic<int> enrollNum{3};
  // Whether the two scripted riders tied at rank 1 are ahead of the rider (false: the rider wins).
  static inline std::atomic<bool> leadersAhead{true};
  // The finisher list of the race ("/api/v1/ranks/<id>": a JSON array) and the recorded curves
  // by record key ("/api/v1/parse/pb": the "records" array), set before they are asked for.
  static void SetFinishers(std::string jsonArray);
  static void SetCurve(const std::string& key, std::string recordsJson);
  static std::string Finishers();
  static std::string Curve(const std::string& key);  // "" when none
  static void ClearRaceDay();
};

// Serves "/api/v2/match/event/<id>", "/api/v3/event/rank/<id>" (GET ranks, POST result),
// "/api/v2/match/series/enrolls/cards/<id>" (bike number cards), the finishers and their
// curves, the home race list
// "/api/v2/match/homepage/getMatchList", the enrolment "/api/v2/match/event/enroll", for
// the rider's token only; other ids answer "not found".
void RouteLocalEvents(testing::LocalHttpServer& http,
                      std::function<bool(const std::string& token)> tokenValid,
                      std::function<uint32_t()> riderId);

// The scripted race entry: the race starts `startInSeconds` from `serverNowMs`, the servers'
// clock now (the app's own reckoning of it waits for its first time sync); its detail is
// fetched and the race entered. False with the reason on `out`.
bool EnterLocalRace(int64_t serverNowMs, int64_t startInSeconds, std::ostream& out);
// Once a ridden second: prints the race's start, finish and the rider's rank as they happen.
void ReportRaceProgress(std::ostream& out);

}  // namespace quorin::app
