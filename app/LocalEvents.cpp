/*
 * Serves one scripted race from the local HTTP server and takes the app's own client into it.
 * RouteLocalEvents answers the event detail, collects posted results and builds the rank table
 * from them, the posting and reading handlers sharing one locked store. EnterLocalRace fixes the
 * start time before it asks for the detail, then runs the main loop until the race is entered or
 * refused. ReportRaceProgress can then be polled: it prints a milestone once, by flags that
 * EnterLocalRace clears.
 */
#include "app/LocalEvents.h"

#include <nlohmann/json.hpp>

#include "app/LocalServices.h"
#include "engine/MainLoop.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "events/raceday/MatchRankMan.h"
#include "events/store/EventManager.h"
#include "net/api/EventApi.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "workouts/launch/JoinEventManager.h"

namespace quorin::app {
namespace {

using json = nlohmann::json;
using Request = testing::LocalHttpServer::Request;
using Reply = testing::LocalHttpServer::Reply;

// Built afresh per request, so a start time set by EnterLocalRace shows up in the next detail that
// is read.
json RaceDetail() {
  using F = LocalEventFixture;
  // The distance and least time stand both at the top and under "match", and the user limit in two
  // spellings, so keep the copies equal. json::array() makes narraters an empty list, which bare
  // braces would not give.
  return {{"eid", F::kRaceId},
          {"rid", 31},
          {"name", "Local race"},
          {"type", "match"},
          {"start_at", F::startAt.load()},
          {"time", F::kLeastTime},
          {"enrolled", true},
          {"enroll_num", 3},
          {"userLimit", 100},
          {"user_limit", 100},
          {"distance", F::kRaceDistance},
          {"map_id", LocalServices::kFixtureMapId},
          {"lines", json::array({{{"id", 1}, {"dir", true}}, {{"id", 2}, {"dir", true}}})},
          {"narraters", json::array()},
          {"match", {{"distance", F::kRaceDistance}, {"elevation", 12}, {"least_time", F::kLeastTime}, {"start_distance", 0}}}};
}

// One flag per milestone line; a set flag keeps later polls from printing that line again.
struct Printed {
  bool held = false, start = false, finish = false, rank = false;
};
Printed printed_;

// Posted bodies in order of arrival. The lock is needed because requests are answered on the
// server's threads.
struct Results {
  std::mutex mu;
  std::vector<json> posted;
};

}  // namespace

// tokenValid must hold a callable, since it is invoked unchecked. riderId may be empty, in which
// case posted results are listed under uid 0.
void RouteLocalEvents(testing::LocalHttpServer& http, std::function<bool(const std::string& token)> tokenValid,
                      std::function<uint32_t()> riderId) {
  const std::string race = std::to_string(LocalEventFixture::kRaceId);
  // Owned jointly by the two rank handlers, which go on using it after this function has returned.
  auto results = std::make_shared<Results>();
  auto denied = [tokenValid](const Request& req) { return !tokenValid(req.Header("Authorization")); };
  http.RoutePrefix("GET", "/api/v2/match/event/", [race, denied](const Request& req) {
    if (denied(req)) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    // A prefix route also matches longer paths, so the whole path is compared; the race's path
    // with "/x" added gets the 404 answer.
    if (req.path != "/api/v2/match/event/" + race) return Reply::Json(R"({"code":404,"msg":"no such event"})");
    return Reply::Json(json{{"code", 200}, {"data", RaceDetail()}}.dump());
  });
  http.RoutePrefix("POST", "/api/v3/event/rank/", [race, denied, results](const Request& req) {
    if (denied(req)) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    if (req.path != "/api/v3/event/rank/" + race) return Reply::Json(R"({"code":404,"msg":"no such event"})");
    // With exceptions turned off, a malformed body comes back as a discarded value, which is
    // tested next.
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded()) return Reply::Json(R"({"code":400,"msg":"unreadable result"})");
    std::lock_guard lock(results->mu);
    results->posted.push_back(body);
    // The score echoes the posted ridingTime; an object without that key scores 0.
    return Reply::Json(json{{"code", 200}, {"data", {{"msg", "well done"}, {"score", body.value("ridingTime", 0.0)}}}}.dump());
  });
  http.RoutePrefix("GET", "/api/v3/event/rank/", [race, denied, results, riderId](const Request& req) {
    if (denied(req)) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    if (req.path != "/api/v3/event/rank/" + race) return Reply::Json(R"({"code":404,"msg":"no such event"})");
    // Two scripted riders ahead, tied at rank 1, then whoever posted a result.
    // Rows carry the rider as "uid" and "id", the time as "secs" and "score" (both readers).
    auto row = [](uint32_t uid, int rank, double secs, const std::string& name) {
      return json{{"uid", uid}, {"id", uid}, {"rank", rank}, {"secs", secs}, {"score", secs}, {"username", name},
                  {"WKG", 3.1}, {"NP", 230}, {"weight", 72.0}, {"device", 1}, {"limit", 0}};
    };
    json ranks = json::array();
    if (LocalEventFixture::leadersAhead)
      ranks = json::array({row(2001, 1, 230.0, "Rider 2001"), row(2002, 1, 230.0, "Rider 2002")});
    json me = nullptr;
    std::lock_guard lock(results->mu);
    // The two leaders share rank 1 but fill two places, so the first posted result gets rank 3 and
    // a second one rank 4. Without leaders the count starts at 1. Places follow the order of
    // posting; times are not compared.
    int rank = LocalEventFixture::leadersAhead ? 3 : 1;
    for (const json& r : results->posted) {
      // The rider's id is asked for when the table is read, not when the result was posted.
      json own = row(riderId ? riderId() : 0, rank, r.value("ridingTime", 0.0), r.value("username", ""));
      ranks.push_back(own);
      // Overwritten on each pass, so currUser ends up as the latest posted result.
      me = own;
      ++rank;
    }
    json data = {{"ranks", ranks}};
    // Until something has been posted the key is left out rather than sent as null.
    if (!me.is_null()) data["currUser"] = me;
    return Reply::Json(json{{"code", 200}, {"data", data}}.dump());
  });
}

// Blocks its caller while it runs the main loop, so the callbacks can arrive. On failure it prints
// one line and returns false, leaving the printed flags and the last rank as they were.
bool EnterLocalRace(int64_t startInSeconds, std::ostream& out) {
  auto* gc = GameController::manager;
  auto* net = NetworkController::manager;
  auto* launcher = JoinEventManager::Instance();
  if (!gc || !gc->logined || !net || !launcher) {
    out << "race: nobody is signed in (the script needs signin first)\n";
    return false;
  }
  // Server time is in milliseconds and start_at in seconds: at 50000 ms with a lead of 10, the
  // start is 50 + 10 = 60. It has to be stored before GetEventInfo, because RaceDetail reads it
  // while answering.
  LocalEventFixture::startAt = net->GetServerTime() / 1000 + startInSeconds;
  SceneFlow::rideMaps.eventMapId = LocalServices::kFixtureMapId;
  auto& loop = engine::MainLoop::Get();
  int state = 0;  // 1 detail read, -1 failed
  net->GetEventInfo(LocalEventFixture::kRaceId, [&] { state = 1; }, [&] { state = -1; });
  // Leaves on success, on failure or at the limit of 30. A timeout keeps state at 0, so it takes
  // the same error path as a failed read.
  if (!loop.RunUntil([&] { return state != 0; }, 30) || state != 1) {
    out << "race: the event detail could not be read\n";
    return false;
  }
  int entered = 0;
  launcher->EnterMatch(LocalEventFixture::kRaceId, [&] { entered = 1; }, [&] { entered = -1; });
  if (!loop.RunUntil([&] { return entered != 0; }, 30) || entered != 1) {
    out << "race: the race entry was refused\n";
    return false;
  }
  printed_ = {};
  // A rank above 0 is what ReportRaceProgress takes for a result, so -1 keeps an earlier race's
  // rank from being printed for this one.
  EventApi::raceData.resultInfo = {-1, -1};
  out << "race " << LocalEventFixture::kRaceId << " entered: " << LocalEventFixture::kRaceDistance
      << " m, start in " << startInSeconds << " s\n";
  return true;
}

}  // namespace quorin::app

namespace quorin::app {

// Prints nothing unless a Match race with a record is running and the rider's bike exists. The
// checks below are independent, so one call can print several lines.
void ReportRaceProgress(std::ostream& out) {
  ActivityCtrlMan* ctl = ActivityCtrlMan::Instance();
  BikeManager* bm = BikeManager::manager;
  if (!ctl || !bm || !bm->primaryBike || ctl->Mode() != MatchType::Match) return;
  const auto rec = ctl->Record();
  if (!rec) return;
  if (!printed_.held && ctl->Status() == ActivityCtrlMan::kLocked) {
    printed_.held = true;
    // start_at is scaled to milliseconds before subtracting: a start of 60 seen at 52000 ms gives
    // (60000 - 52000) / 1000 = 8 s.
    out << "held on the start road, start in " << (rec->start_at * 1000 - bm->ServerNow()) / 1000 << " s\n";
  }
  if (!printed_.start && ctl->matchStart) {
    printed_.start = true;
    out << "race start: released " << ctl->releasedAtMs - rec->start_at * 1000 << " ms after the start time\n";
  }
  if (!printed_.finish && ctl->matchComplete) {
    printed_.finish = true;
    // Dividing by 1000.0 keeps the fraction: a score time of 305500 ms with a start of 60 prints
    // 245.5 s.
    out << "race finish at " << static_cast<int>(bm->primaryBike->AccumulateDistance()) << " m, "
        << (ctl->GetScoreTime() - rec->start_at * 1000) / 1000.0 << " s after the start\n";
  }
  const auto& [rank, secs] = EventApi::raceData.resultInfo;
  if (!printed_.rank && rank > 0) {
    printed_.rank = true;
    out << "race rank " << rank << " of " << EventApi::raceData.eventRanks.size() << " (" << secs << " s)";
    if (MatchRankMan* ranks = MatchRankMan::Instance()) out << ", own row " << ranks->GetRank();
    out << "\n";
  }
}

}  // namespace quorin::app
