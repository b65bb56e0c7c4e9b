// The local API server's event routes: one race on the fixture world (its detail with the start
// the caller sets on the servers' clock, the rank list, and the result posts), the race's other
// riders on the real-time server, the home page's soon-start row of the race, and the race
// entry of the scripted ride: the detail fetched, the room entered, the ride set up. The race's
// ranks and podium come from one set of results: the race's riders who have crossed the line
// by the server's clock, and the best result each account posted to the race's start.
//
//   LocalEventFixture::startAt = serverNowS + 120;
//   RouteLocalEvents(http, realtime, {{1, true, 1257.f}, {2, true, 40.f}},
//                    [&](const std::string& t) { return accounts.UidOfToken(t); }, riderId);
//
// The server answers on its own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "local/servers/LocalHttpServer.h"
#include "local/servers/realtime/LocalRaceField.h"
#include "local/servers/realtime/LocalRealtimeServer.h"

namespace quorin::app {

struct LocalEventFixture {
  static constexpr int kRaceId = 7001;
  static constexpr int kRaceDistance = 2000;  // m
  static constexpr int kLeastTime = 3600;     // s after the start
  // The race's climb (m) over its course, as the fixture world's roads give it (set when the
  // world is built).
  static inline std::atomic<int> raceClimb{12};
  // The start in Unix seconds of the servers' clock (set before the detail is asked for).
  static inline std::atomic<int64_t> startAt{0};
  // The race list answers 500 while set.
  static inline std::atomic<bool> listFails{false};
  // The local rider's enrolment (the scripted race has the rider enrolled; every other account
  // has its own, none until it joins) and the race's enrolled count; a join while `full` is
  // refused with 406.
  static inline std::atomic<bool> enrolled{true}, full{false};
  static inline std::atomic<int> enrollNum{3};
  // Whether account `uid` is enrolled (the local rider's is `enrolled`).
  static bool EnrolledOf(uint32_t uid);
  // Whether the race's two other riders, tied at rank 1, are ahead of the rider (false: they
  // ride at a pace the rider beats).
  static inline std::atomic<bool> leadersAhead{true};
  // Their time over the race's distance (s): side by side at one pace, so that they tie.
  static constexpr double kLeadersSeconds = 230, kTrailersSeconds = 400;
  // The race's other riders (the bike numbers 101 and 102) as they ride it now.
  static std::vector<testing::LocalRaceField::Rider> FieldRiders();
  // The race's activity symbol: the race mode's and the race's id.
  static uint32_t Symbol();
  // The finisher list of the race ("/api/v1/ranks/<id>": a JSON array; unless set, the podium of
  // the race's results) and the recorded curves by record key ("/api/v1/parse/pb": the
  // "records" array), set before they are asked for.
  static void SetFinishers(std::string jsonArray);
  static void SetCurve(const std::string& key, std::string recordsJson);
  static std::optional<std::string> Finishers();
  static std::string Curve(const std::string& key);  // "" when none
  static void ClearRaceDay();
};

// Serves "/api/v2/match/event/<id>", "/api/v3/event/rank/<id>" (GET ranks, POST result),
// "/api/v2/match/series/enrolls/cards/<id>" (bike number cards), the finishers and their
// curves, the home race list
// "/api/v2/match/homepage/getMatchList", the enrolment "/api/v2/match/event/enroll", for
// an account's token (`riderOf`, 0: refused), each account with its own enrolment and every
// rider's result in the race's results; other ids answer "not found". `riderId` names the
// local rider. The race's other riders ride
// `course` (the race's roads with the lengths the road network gives them) on `realtime` from
// the race's start until it closes; the real-time server's clock tells who has finished.
void RouteLocalEvents(testing::LocalHttpServer& http, testing::LocalRealtimeServer& realtime,
                      testing::LocalCrowd::Course course,
                      std::function<uint32_t(const std::string& token)> riderOf,
                      std::function<uint32_t()> riderId);

// The home page's soon-start rows ("order_activity") of account `uid` at server time `nowMs`:
// the race while the account is enrolled and it has not closed, with the seconds to its start
// (0 once started).
nlohmann::json LocalRaceSoonStart(int64_t nowMs, uint32_t uid);

// The scripted race entry: the race starts `startInSeconds` from `serverNowMs`, the servers'
// clock now (the app's own reckoning of it waits for its first time sync; negative: it started
// that long ago); its detail is fetched and the race entered. False with the reason on `out`.
bool EnterLocalRace(int64_t serverNowMs, int64_t startInSeconds, std::ostream& out);
// Once a ridden second: prints the race's start, finish and the rider's rank as they happen.
void ReportRaceProgress(std::ostream& out);

}  // namespace quorin::app
