// What the result submission of a ranked ride works with: the inputs the ride hands over for
// the race, route and stage result bodies, the stage status an explore tracker holds until its
// result is answered, the finish page's data the replies fill, the hub message of a stage
// result, and the writers of the bodies' number forms (floating members keep ".0").
//
//   api::RaceResultInputs in;  in.mode = MatchType::Match;  in.eid = 42;  in.NP = 210.5f;  ...
//   std::string body = ResultApi::GenerateMatchCompeitionResult(in);
//   double v = api::ResultFloat(12.3f);   // 12.3 in the text, never 12.300000190734863
//   api::RaceReply r = api::ReadRaceReply(data);   // score -1 when the reply has none
//
// Main thread only (plain values).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/api/records/RaceData.h"
#include "shell/MessageHub.h"
#include "shell/RideTypes.h"

namespace quorin::api {

// A 32-bit floating value as the JSON writer should print it: the shortest text of the float
// ("12.3", an integral value "12.0"); non-finite values become 0.
double ResultFloat(float value);

// The last received riding state of another rider of the race.
struct MatchResultDebugOther {
  int64_t id = 0;
  float accumulateDistance = 0;  // the state's total distance (m)
  float acceleration = 0, speed = 0;
  int64_t roadId = 0;
  float curDistance = 0;         // distance on the road (m)
  bool dir = false;
  int64_t timestamp = 0;         // server ms of the state
};

// What the ride hands over for the finish's debug block.
struct MatchDebugInputs {
  int64_t finishTime = 0;        // server ms of the ride driver's last sample
  int64_t realFinishTime = 0;    // finish worked back to the line (ms)
  float invokeSpeed = 0, accumulateDistance = 0, acceleration = 0;
  std::vector<MatchResultDebugOther> peers;  // every other bike with a received state
};

// The debug block as it is written ("debuginfo").
struct MatchResultDebugForBackend {
  int64_t startTime = 0, finishTime = 0, realFinishTime = 0, time = 0;
  float accumulateDistance = 0, totalDistance = 0, acceleration = 0, invokeSpeed = 0;
  std::vector<MatchResultDebugOther> others;
};

// What the race result body is built from (events, date-riding rooms, series legs, rower rooms).
struct RaceResultInputs {
  MatchType mode = MatchType::None;
  // The race: event id, what it allows (from the race's stores unless the caller knows better).
  int64_t eid = 0;
  bool allowSpeedDev = true, allowSpinningDevice = true;
  int64_t startAtS = 0;                      // race start, seconds
  float raceDistance = 0, overDistance = 0;  // m
  // The rider.
  std::string username, ability, aid;
  float weight = 0;
  // The ride.
  float NP = 0;
  float avgPower = 0;            // the race's average power (W)
  float riderMass = 0;           // rider mass of the own bike model (kg)
  float heartrate = 0, cal = 0;
  int64_t device = 0;            // default power device's slot + 1, 0 when unknown
  int64_t limit = 0;             // power-limit locks of this ride
  std::string key;               // record stream file name
  bool connectedSpeedDev = false, isBlankDevice = true, isSeries = false;
  int64_t tamperCount = -1;
  double recordRidingTime = 0;   // s; 0 = not yet known (filled in for the races that allow it)
  int64_t serverNowMs = 0, startRidingTime = 0;
  double lastRacingTime = 0;     // racing time of the ride before a restore (s)
  std::optional<MatchDebugInputs> debug;  // none: it could not be collected
  bool hasBoat = false;          // rower rooms: the own boat exists
  float strokes = 0;
};

// What the activity-file route body is built from.
struct FitRouteResultInputs {
  std::string oid;   // the selected route's id
  std::string key;   // record stream file name
  double recordRidingTime = 0;
};

// The status of an explore stage or sprint point that ended, held until its result is answered.
struct LegStatus {
  int64_t eid = 0;
  std::string name;
  int64_t starttime = 0;         // server ms at the stage start
  int64_t duration = 0;          // ms used
  std::string fit;               // record stream file name
  float startDistance = 0, endDistance = 0;  // the own bike's accumulated distance (m)
  int64_t targetSeconds = 0;     // the stage's target time
  int64_t rank = 0;              // set from the reply
};

// A stage or sprint result arrived (published on the root's hub).
struct ShowLegResult : HubMessage {
  int64_t eid = 0;
  std::string name;
  int64_t rank = 0, bestScore = 0, usedTime = 0;
  bool newRecord = false, isSucceed = false, connectedSpeedDev = false;
};

// What the finish page shows of the replies not held by the race data store.
struct FinishPageResult {
  std::string message;             // the reply's "msg"
  bool hasScore = false;           // a route reply arrived
  double nowTime = 0, maxTime = 0;
  bool isNewRecord = false;
};

// Replies of accepted results. The server has taken the result whatever else the reply holds, so
// the readers never fail: a member that is missing or of the wrong kind (logged) gives its
// fallback, and nothing throws.
struct RaceReply {  // events and date-riding rooms
  std::string msg;
  double score = -1;
  bool hasRanks = false;
  std::vector<EventRankRow> ranks;
};
RaceReply ReadRaceReply(const nlohmann::json& data);
struct LegRankReply {  // series legs
  std::string msg;
  int64_t bestRank = -1;
  double bestScore = 0;
  int64_t integral = -1;
};
LegRankReply ReadLegRankReply(const nlohmann::json& data);
struct RouteReply {  // activity-file routes
  double nowTime = 0, maxTime = 0;
  bool isNewRecord = false;
};
RouteReply ReadRouteReply(const nlohmann::json& data);
struct StageReply {  // explore stages and sprint points
  int64_t rank = 0, bestScore = 0;
  bool newRecord = false;
};
StageReply ReadStageReply(const nlohmann::json& data);

}  // namespace quorin::api
