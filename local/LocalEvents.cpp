/*
 * Serves one scripted race on the local API and puts its riders on the real-time server. Standings
 * merges the field's computed finishes with the results the accounts post, and the rank routes and
 * the field's rank callback all read it, so they agree. Enrolments and results live in memory
 * under their own mutexes and are written to the store when there is one; RouteLocalEvents reads
 * them back before it adds the routes. EnterLocalRace then sets the start and enters the race
 * through the app's own managers, after which ReportRaceProgress prints each stage once.
 */
#include "local/LocalEvents.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cmath>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "local/LocalServices.h"
#include "local/servers/ContentLanguage.h"
#include "local/servers/LocalStore.h"
#include "local/servers/realtime/LocalRealtimeServer.h"
#include "engine/MainLoop.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "events/raceday/MatchRankMan.h"
#include "events/raceday/MatchRankResult.h"
#include "events/store/EventManager.h"
#include "net/api/EventApi.h"
#include "net/session/NetworkController.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "workouts/launch/JoinEventManager.h"

namespace quorin::app {
namespace {

using json = nlohmann::json;
using Request = testing::LocalHttpServer::Request;
using Reply = testing::LocalHttpServer::Reply;

// A distance in kilometres as the texts write it ("2", "2.5").
std::string Figure(double km) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", km);
  std::string t = buf;
  // One decimal is kept and a closing ".0" is cut: 12.04 is written "12.0" and becomes "12", while
  // 2.46 becomes "2.5".
  if (t.size() > 2 && t.compare(t.size() - 2, 2, ".0") == 0) t.resize(t.size() - 2);
  return t;
}

// What the course is, in the figures the race gives (round the Lakeside Loop and on), in the
// language the app asked its content in.
std::string RaceIntro(const std::string& language) {
  using F = LocalEventFixture;
  const std::string km = Figure(F::kRaceDistance / 1000.0), climb = std::to_string(F::raceClimb.load());
  // Only the exact tag "zh-cn" picks the Chinese text; every other language gets the English one.
  if (language == "zh-cn")
    return "绕湖畔环线一圈，再沿湖岸前行：全程" + km + "公里，累计爬升" + climb + "米。率先冲线者获胜。";
  return "Once round the Lakeside Loop and on along the shore: " + km + " km with " + climb +
         " m of climbing. The first over the line wins.";
}

// The event as both the detail and the list route send it. Start, enrolment count and climb are
// loaded on each call, so a start set later shows in the next reply.
json RaceDetail(const std::string& language, bool enrolled) {
  using F = LocalEventFixture;
  return {{"eid", F::kRaceId},
          {"rid", 31},
          {"name", "Local race"},
          {"intro", RaceIntro(language)},
          {"type", "match"},
          {"start_at", F::startAt.load()},
          {"time", F::kLeastTime},
          {"enrolled", enrolled},
          {"enroll_num", F::enrollNum.load()},
          {"userLimit", 100},
          {"user_limit", 100},
          {"distance", F::kRaceDistance},
          {"map_id", LocalServices::kFixtureMapId},
          {"lines", json::array({{{"id", 1}, {"dir", true}}, {{"id", 2}, {"dir", true}}})},
          {"narraters", json::array()},
          {"match",
           {{"distance", F::kRaceDistance},
            {"elevation", F::raceClimb.load()},
            {"least_time", F::kLeastTime},
            {"start_distance", 0}}}};
}

// Flags that let ReportRaceProgress be called again and again and still print each line once.
// `panelOpened` marks the step between opening the rank panel and counting its rows.
struct Printed {
  bool held = false, start = false, finish = false, rank = false, panelOpened = false,
       panel = false;
};
Printed printed_;

// The riders' posted results (each rider's best ranks).
struct Results {
  // Guards the three lists below. They run in parallel, entry i of each describing the same
  // result, so they must grow together.
  std::mutex mu;
  std::vector<json> posted;
  std::vector<int64_t> startAt;  // the race's start each was posted to (the race is held at each start)
  std::vector<uint32_t> uid;     // the account that posted it
};

// Each account's enrolment: the local rider's is the fixture's `enrolled`, every other one's
// its own (none until it joins).
struct Enrolments {
  // Guards both members below. It is not recursive, so a function that holds it must not call
  // another that takes it.
  std::mutex mu;
  std::function<uint32_t()> localRider;
  std::set<uint32_t> others;  // the other accounts enrolled
};
Enrolments& TheEnrolments() {
  static Enrolments e;
  return e;
}
// Runs the callback with the enrolment mutex held, so the callback must not come back into Enrol
// or EnrolledOf. Gives 0 when no callback is set.
uint32_t LocalRiderId() {
  Enrolments& e = TheEnrolments();
  std::lock_guard lock(e.mu);
  return e.localRider ? e.localRider() : 0;
}
// Enrols account `uid` (or takes its enrolment back); true when that changed it.
bool Enrol(uint32_t uid, bool on) {
  // LocalRiderId takes and releases the mutex itself, so it has to run before the lock below.
  // exchange returns the earlier value, which makes the write and the test for a change one atomic
  // step.
  if (uid == LocalRiderId()) return LocalEventFixture::enrolled.exchange(on) != on;
  Enrolments& e = TheEnrolments();
  std::lock_guard lock(e.mu);
  // insert tells whether the id was new and erase how many were removed, so a repeated join or
  // quit gives false.
  return on ? e.others.insert(uid).second : e.others.erase(uid) > 0;
}
// The set becomes a JSON array of ids, the form in which RouteLocalEvents reads "accounts" back.
// The local rider is not in it; that enrolment is stored apart as "enrolled".
json OtherEnrolments() {
  Enrolments& e = TheEnrolments();
  std::lock_guard lock(e.mu);
  return e.others;
}

std::mutex raceDayMu;
// Without a value the podium is worked out from the standings; a set text takes its place, even
// one holding an empty list.
std::optional<std::string> finishersJson;
std::map<std::string, std::string> curvesJson;

// The answer to an event path under the race's prefixes that no local server serves.
Reply NoSuchEvent() { return Reply::Unserved(Reply::Json(R"({"code":404,"msg":"no such event"})")); }

// A member of a posted result: a number, or a text (0 or "" when missing or of another type).
double Number(const json& j, const char* key) {
  // The contains test must come first: operator[] on a const json needs the key to exist.
  return j.contains(key) && j[key].is_number() ? j[key].get<double>() : 0.0;
}
std::string Text(const json& j, const char* key) {
  return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

// One row of the race's results.
struct Standing {
  // Standings fills this by position, from `uid` to `weight`, so a member added or moved among
  // those would shift the values.
  uint32_t uid = 0;
  std::string name, key;
  double secs = 0, wkg = 0, np = 0, weight = 0;
  // Field riders keep these defaults for device and limit; the rank is set last, once all rows are
  // known.
  int device = 1, limit = 0, rank = 0;
  double heartrate = 0;  // the rider's average, as posted (0: no strap)
};

// The race's results at server time `nowMs`: the race's other riders who have crossed the line
// by then and each account's best posted result, by time; riders of one time share a rank, and the rank
// after them is the count of riders ahead plus one.
std::vector<Standing> Standings(int64_t nowMs, Results& results) {
  using F = LocalEventFixture;
  std::vector<Standing> out;
  // startAt is in seconds and the clock in milliseconds: a start of 100 becomes 100000.
  const int64_t startMs = F::startAt.load() * 1000;
  for (const auto& r : F::FieldRiders()) {
    const int64_t afterMs = testing::LocalRaceField::FinishAfterMs(F::kRaceDistance, r.speed);
    // A field rider's finish is computed, not recorded. With the start at 100 s and a ride of 60 s
    // the rider is missing at 159999 ms and listed from 160000 ms. INT64_MAX is ruled out before
    // the sum, which would overflow with it, and without a start no field rider is listed.
    if (startMs <= 0 || afterMs == INT64_MAX || nowMs < startMs + afterMs) continue;
    const double secs = static_cast<double>(afterMs) / 1000;
    const double power = testing::LocalRaceField::SteadyPower(r.speed);
    out.push_back({r.id, r.name, "", secs, power / r.weight, power, r.weight});
    out.back().heartrate = 150;  // the heart rate its states carry all the way
  }
  {
    // Each account's best result of this start.
    std::lock_guard lock(results.mu);
    // The pointers lead into `posted`, where another post could move the elements, so the rows are
    // copied out before this block ends and releases the lock.
    std::map<uint32_t, const json*> best;
    for (size_t i = 0; i < results.posted.size(); ++i) {
      const json& p = results.posted[i];
      if (results.startAt[i] != F::startAt.load()) continue;  // posted to an earlier run of the race
      // This makes the account's entry even if the result is then passed over, so a pointer can
      // stay null; the loop below skips those.
      const json*& b = best[results.uid[i]];
      // A time of 0 or less does not count, and the strict comparison keeps the earlier of two
      // equal posts: of 620, 600 and 600 s the second stays.
      if (Number(p, "ridingTime") > 0 && (!b || Number(p, "ridingTime") < Number(*b, "ridingTime"))) b = &p;
    }
    for (const auto& [uid, b] : best) {
      if (!b) continue;
      Standing own{uid, Text(*b, "username"), Text(*b, "key"), Number(*b, "ridingTime"),
                   Number(*b, "WKG"), Number(*b, "NP"), Number(*b, "weight")};
      own.device = static_cast<int>(Number(*b, "device"));
      own.heartrate = Number(*b, "heartrate");
      own.limit = static_cast<int>(Number(*b, "limit"));
      out.push_back(std::move(own));
    }
  }
  // Stable, so riders of one time keep the order they were added in: field riders first, then
  // accounts by ascending id.
  std::stable_sort(out.begin(), out.end(), [](const Standing& a, const Standing& b) { return a.secs < b.secs; });
  // Counting the strictly faster riders gives times of 600, 600 and 610 s the ranks 1, 1 and 3.
  for (Standing& s : out)
    s.rank = 1 + static_cast<int>(std::count_if(out.begin(), out.end(), [&s](const Standing& o) { return o.secs < s.secs; }));
  return out;
}

}  // namespace

// Built anew on each call, so a change of `leadersAhead` shows the next time the field is asked
// for.
std::vector<testing::LocalRaceField::Rider> LocalEventFixture::FieldRiders() {
  const double secs = leadersAhead ? kLeadersSeconds : kTrailersSeconds;
  // The speed that covers the race in the chosen time: 2500 m in 500 s would be 5 m/s. Both riders
  // get the same one, so they finish together and share a rank.
  const float speed = static_cast<float>(kRaceDistance / secs);
  return {{2001, "Rider 2001", speed, 1.6f, 70}, {2002, "Rider 2002", speed, 2.8f, 70}};
}

// The match type sits in the top byte and the race id in the 24 bits below: type 1 with id 5 would
// give 0x01000005. An id of 2^24 or more would run into the type.
uint32_t LocalEventFixture::Symbol() { return (static_cast<uint32_t>(MatchType::Match) << 24) | kRaceId; }

// The text is kept unparsed; the podium route parses it at each request.
void LocalEventFixture::SetFinishers(std::string jsonArray) {
  std::lock_guard lock(raceDayMu);
  finishersJson = std::move(jsonArray);
}
void LocalEventFixture::SetCurve(const std::string& key, std::string recordsJson) {
  std::lock_guard lock(raceDayMu);
  curvesJson[key] = std::move(recordsJson);
}
// Returns a copy, so the caller parses it without holding the lock.
std::optional<std::string> LocalEventFixture::Finishers() {
  std::lock_guard lock(raceDayMu);
  return finishersJson;
}
std::string LocalEventFixture::Curve(const std::string& key) {
  std::lock_guard lock(raceDayMu);
  auto it = curvesJson.find(key);
  return it == curvesJson.end() ? std::string() : it->second;
}
// The podium comes from the standings again after this; enrolments and posted results stay as they
// are.
void LocalEventFixture::ClearRaceDay() {
  std::lock_guard lock(raceDayMu);
  finishersJson.reset();
  curvesJson.clear();
}

void RouteLocalEvents(testing::LocalHttpServer& http, testing::LocalRealtimeServer& realtime,
                      testing::LocalCrowd::Course course,
                      std::function<uint32_t(const std::string& token)> riderOf,
                      std::function<uint32_t()> riderId) {
  // A prefix route also catches the paths of other events, so the handlers compare the whole path
  // with this id and answer the rest with NoSuchEvent.
  const std::string race = std::to_string(LocalEventFixture::kRaceId);
  // Shared by the handlers and the field's rank callback, which each hold a reference and so keep
  // the results alive after this function returns.
  auto results = std::make_shared<Results>();
  {
    // The callback must be in place before the stored accounts are read, since Enrol uses it to
    // tell the local rider from the others. The block ends the lock early because Enrol takes the
    // same mutex.
    Enrolments& e = TheEnrolments();
    std::lock_guard lock(e.mu);
    e.localRider = riderId;
    e.others.clear();
  }
  // A kept world has each account's enrolment and the results posted to the race's earlier
  // runs (a result kept without its account is the local rider's).
  testing::LocalStore* store = http.Store();
  if (auto kept = store ? store->GetJson("events", "race") : std::nullopt; kept && kept->is_object()) {
    LocalEventFixture::enrolled = kept->value("enrolled", LocalEventFixture::enrolled.load());
    LocalEventFixture::enrollNum = kept->value("enroll_num", LocalEventFixture::enrollNum.load());
    // Enrol's answer is not used here: the stored enroll_num already counts these accounts, and
    // raising it again would count them twice.
    for (auto& uid : kept->value("accounts", json::array()))
      if (uid.is_number_unsigned()) Enrol(uid.get<uint32_t>(), true);
  }
  const uint32_t localRider = riderId ? riderId() : 0;
  if (store)
    for (auto& [key, posted] : store->ListJson("event-results"))
      if (posted.is_object() && posted.contains("result") && posted["result"].is_object()) {
        // No lock is needed yet, as no route shares the lists so far. A result stored without a
        // start gets 0 and so matches no run that has a start set.
        results->posted.push_back(posted["result"]);
        results->startAt.push_back(posted.value("start_at", int64_t{0}));
        results->uid.push_back(posted.value("uid", localRider));
      }
  // Each route answers the account of the request's token (0: refused).
  auto riderOfRequest = [riderOf](const Request& req) -> uint32_t {
    // Without a `riderOf` callback every request counts as refused.
    return riderOf ? riderOf(req.Header("Authorization")) : 0;
  };
  // For the routes that need a signed-in rider but not which one.
  auto denied = [riderOfRequest](const Request& req) { return riderOfRequest(req) == 0; };
  http.RoutePrefix("GET", "/api/v2/match/event/", [race, riderOfRequest](const Request& req) {
    const uint32_t rider = riderOfRequest(req);
    if (rider == 0) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    if (req.path != "/api/v2/match/event/" + race) return NoSuchEvent();
    return Reply::Json(
        json{{"code", 200}, {"data", RaceDetail(testing::ContentLanguage(req), LocalEventFixture::EnrolledOf(rider))}}.dump());
  });
  http.Route("GET", "/api/v2/match/homepage/getMatchList", [riderOfRequest](const Request& req) {
    const uint32_t rider = riderOfRequest(req);
    if (rider == 0) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    if (LocalEventFixture::listFails) return Reply::Json(R"({"code":500})", 500);
    json entry = RaceDetail(testing::ContentLanguage(req), LocalEventFixture::EnrolledOf(rider));
    entry["order"] = 0;
    return Reply::Json(json{{"code", 200}, {"data", {{"global", json::array({entry})}}}}.dump());
  });
  http.Route("POST", "/api/v2/match/event/enroll", [riderOfRequest, store](const Request& req) {
    using F = LocalEventFixture;
    const uint32_t rider = riderOfRequest(req);
    if (rider == 0) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    // With exceptions off, unreadable JSON gives a discarded value, which is no object and so ends
    // in the 404 below.
    json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || body.value("eid", 0) != F::kRaceId)
      return Reply::Json(R"({"code":404,"msg":"no such event"})");
    const std::string action = body.value("action", "");
    if (action == "join") {
      // Tested before Enrol, so a full race changes nothing and also refuses a rider who is
      // already in.
      if (F::full) return Reply::Json(R"({"code":406,"msg":"full"})");
      // The count moves only when Enrol reports a change: a second join by the same account leaves
      // 5 at 5.
      if (Enrol(rider, true)) ++F::enrollNum;
    } else if (action == "quit") {
      if (Enrol(rider, false)) --F::enrollNum;
    } else {
      return Reply::Json(R"({"code":400,"msg":"unknown action"})");
    }
    // Written after a join or a quit, with all three members together, so the count and the
    // accounts read back later belong to each other.
    if (store)
      store->PutJson("events", "race",
                     {{"enrolled", F::enrolled.load()}, {"enroll_num", F::enrollNum.load()}, {"accounts", OtherEnrolments()}});
    return Reply::Json(R"({"code":200,"data":{}})");
  });
  // The bike number cards of the race's riders (the two scripted ones and the rider).
  http.RoutePrefix("GET", "/api/v2/match/series/enrolls/cards/",
                   [race, riderOfRequest](const Request& req) {
                     const uint32_t rider = riderOfRequest(req);
                     if (rider == 0) return Reply::Json(R"({"code":401,"msg":"sign in"})");
                     if (req.path != "/api/v2/match/series/enrolls/cards/" + race) return NoSuchEvent();
                     // Card 103 goes to whoever asks, enrolled or not, so two accounts each see
                     // themselves under it.
                     json nums = json::array({{{"uid", 2001}, {"card", "101"}},
                                              {{"uid", 2002}, {"card", "102"}},
                                              {{"uid", rider}, {"card", "103"}}});
                     return Reply::Json(json{{"code", 200}, {"data", {{"nums", nums}}}}.dump());
                   });
  // The lambda below copies this pointer, not the server, so the real-time server must outlive the
  // routes.
  testing::LocalRealtimeServer* clock = &realtime;
  // Works the standings out afresh at the real-time server's clock, so a field rider enters the
  // replies once that clock reaches the finish.
  auto standings = [results, clock] {
    return Standings(clock->ServerTime(), *results);
  };
  // The race's riders on the real-time server, told of each finish at its rank of the results.
  using F = LocalEventFixture;
  testing::LocalRaceField::Plan plan;
  plan.symbol = F::Symbol();
  plan.riders = &F::FieldRiders;
  plan.course = std::move(course);
  // A function rather than a value, because EnterLocalRace sets the start after the routes are up.
  plan.startMs = [] { return F::startAt.load() * 1000; };
  // The cast comes before the multiplication, so the product is worked out in 64 bits.
  plan.openMs = static_cast<int64_t>(F::kLeastTime) * 1000;
  plan.distance = F::kRaceDistance;
  // The rank as it stood at `ms`, with the accounts' posted results counted in; 0 when the rider
  // has no row by then. Standings locks the results' mutex, so this must not be called with it
  // held.
  plan.rankOf = [results](uint32_t id, int64_t ms) {
    for (const Standing& s : Standings(ms, *results))
      if (s.uid == id) return s.rank;
    return 0;
  };
  realtime.SetRaceField(std::make_shared<testing::LocalRaceField>(std::move(plan)));
  // The race's finishers so far (its podium) and the curves of their recorded rides.
  http.RoutePrefix("GET", "/api/v1/ranks/", [race, denied, standings](const Request& req) {
    if (denied(req)) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    if (req.path != "/api/v1/ranks/" + race) return NoSuchEvent();
    json list = json::array();
    // A set text that is no JSON array is sent as an empty list; it does not fall back to the
    // standings.
    if (auto set = LocalEventFixture::Finishers()) {
      list = json::parse(*set, nullptr, false);
      if (!list.is_array()) list = json::array();
    } else {
      // The limit is on the rank, not the number of rows, so a tie can lengthen the podium: ranks
      // 1, 2, 3 and 3 give four rows.
      for (const Standing& s : standings())
        if (s.rank <= 3)
          list.push_back({{"uid", s.uid}, {"username", s.name}, {"score", s.secs}, {"key", s.key},
                          {"distance", LocalEventFixture::kRaceDistance}, {"rank", s.rank}, {"header", ""}});
    }
    return Reply::Json(json{{"code", 200}, {"data", list}}.dump());
  });
  http.Route("POST", "/api/v1/parse/pb", [denied](const Request& req) {
    if (denied(req)) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    json body = json::parse(req.body, nullptr, false);
    const std::string key = body.is_object() ? body.value("key", "") : "";
    // An unknown key gives an empty text, which does not parse to an array and so gets the 404
    // below, as does a stored text that is no list.
    json records = json::parse(LocalEventFixture::Curve(key), nullptr, false);
    if (!records.is_array()) return Reply::Json(R"({"code":404,"msg":"no such record"})");
    return Reply::Json(json{{"code", 200}, {"data", {{"records", records}}}}.dump());
  });
  http.RoutePrefix("POST", "/api/v3/event/rank/", [race, riderOfRequest, results, store](const Request& req) {
    const uint32_t rider = riderOfRequest(req);
    if (rider == 0) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    if (req.path != "/api/v3/event/rank/" + race) return NoSuchEvent();
    json body = json::parse(req.body, nullptr, false);
    // Only the riding time is checked here. Standings reads the other members through Number and
    // Text, which put 0 or an empty text for one that is missing or of the wrong type.
    if (!body.is_object() || !body.contains("ridingTime") || !body["ridingTime"].is_number())
      return Reply::Json(R"({"code":400,"msg":"unreadable result"})");
    // Held through the store write, so the size used as the key is still this post's: the third
    // result is kept under "3".
    std::lock_guard lock(results->mu);
    results->posted.push_back(body);
    // Marks the result with the start in force now; Standings compares it to leave out results of
    // other runs.
    results->startAt.push_back(LocalEventFixture::startAt.load());
    results->uid.push_back(rider);
    if (store)
      store->PutJson("event-results", std::to_string(results->posted.size()),
                     {{"start_at", results->startAt.back()}, {"uid", rider}, {"result", body}});
    return Reply::Json(json{{"code", 200}, {"data", {{"msg", "well done"}, {"score", Number(body, "ridingTime")}}}}.dump());
  });
  // The race's ranks: its results by time, with the asking rider's own row.
  http.RoutePrefix("GET", "/api/v3/event/rank/", [race, riderOfRequest, standings](const Request& req) {
    const uint32_t rider = riderOfRequest(req);
    if (rider == 0) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    if (req.path != "/api/v3/event/rank/" + race) return NoSuchEvent();
    // Rows carry the rider as "id" and the time as "score".
    json ranks = json::array(), me = nullptr;
    for (const Standing& s : standings()) {
      json row = {{"id", s.uid},         {"rank", s.rank},     {"score", s.secs},     {"username", s.name},
                  {"WKG", s.wkg},        {"NP", std::lround(s.np)}, {"weight", s.weight}, {"device", s.device},
                  {"limit", s.limit}};
      // A rider without a heart rate has no such member at all, rather than a 0.
      if (s.heartrate > 0) row["heartrate"] = s.heartrate;
      // Copied before the row is moved into the list, which leaves it empty.
      if (s.uid == rider) me = row;
      ranks.push_back(std::move(row));
    }
    json data = {{"ranks", ranks}};
    // Left out until the asking rider has a counted result for the current start.
    if (!me.is_null()) data["currUser"] = me;
    return Reply::Json(json{{"code", 200}, {"data", data}}.dump());
  });
}

bool LocalEventFixture::EnrolledOf(uint32_t uid) {
  // The test for 0 matters because LocalRiderId also gives 0 when no callback is set, and no rider
  // must not pass for the local one.
  if (uid != 0 && uid == LocalRiderId()) return enrolled;
  Enrolments& e = TheEnrolments();
  std::lock_guard lock(e.mu);
  return e.others.count(uid) > 0;
}

json LocalRaceSoonStart(int64_t nowMs, uint32_t uid) {
  using F = LocalEventFixture;
  json rows = json::array();
  const int64_t startMs = F::startAt.load() * 1000;
  // The list is empty without a start, for a rider who is not enrolled, and from kLeastTime
  // seconds after the start onwards.
  if (startMs <= 0 || !F::EnrolledOf(uid) || nowMs >= startMs + static_cast<int64_t>(F::kLeastTime) * 1000) return rows;
  // With 1500 ms left this gives 2, with exactly 1000 ms it gives 1, and once the race has started
  // it stays at 0.
  const int64_t toStart = std::max<int64_t>(0, (startMs - nowMs + 999) / 1000);  // whole seconds, rounded up
  rows.push_back({{"type", 0}, {"name", "Local race"}, {"id", std::to_string(F::kRaceId)}, {"time", toStart}});
  return rows;
}

// Runs the main loop while it waits for the detail and then for the entry, and goes on to the next
// step only when the one before succeeded.
bool EnterLocalRace(int64_t serverNowMs, int64_t startInSeconds, std::ostream& out) {
  auto* gc = GameController::manager;
  auto* net = NetworkController::manager;
  auto* launcher = JoinEventManager::Instance();
  if (!gc || !gc->logined || !net || !launcher) {
    out << "race: nobody is signed in (the script needs signin first)\n";
    return false;
  }
  // Set before the detail is requested, so that the reply carries the new start. A negative value
  // puts the start in the past: at 1000000 ms, -20 gives 980.
  LocalEventFixture::startAt = serverNowMs / 1000 + startInSeconds;
  auto& loop = engine::MainLoop::Get();
  int state = 0;  // 1 detail read, -1 failed
  net->GetEventInfo(
      LocalEventFixture::kRaceId, [&] { state = 1; }, [&] { state = -1; });
  // A failed answer ends the wait too, so the state is tested again for success.
  if (!loop.RunUntil([&] { return state != 0; }, 30) || state != 1) {
    out << "race: the event detail could not be read\n";
    return false;
  }
  int entered = 0;
  launcher->EnterMatch(
      LocalEventFixture::kRaceId, [&] { entered = 1; }, [&] { entered = -1; });
  if (!loop.RunUntil([&] { return entered != 0; }, 30) || entered != 1) {
    out << "race: the race entry was refused\n";
    return false;
  }
  // Cleared only once the entry has succeeded, so a refused one leaves the progress flags as they
  // were. The rank of -1 holds the rank line back until a real rank arrives.
  printed_ = {};
  EventApi::raceData.resultInfo = {-1, -1};
  out << "race " << LocalEventFixture::kRaceId << " entered: " << LocalEventFixture::kRaceDistance << " m, ";
  if (startInSeconds >= 0) out << "start in " << startInSeconds << " s\n";
  else out << "started " << -startInSeconds << " s ago\n";
  return true;
}

}  // namespace quorin::app

namespace quorin::app {

// Looks at the race's present state on each call and prints the lines that have become due,
// several in one call if need be. It does nothing without a primary bike, a match or a record.
void ReportRaceProgress(std::ostream& out) {
  ActivityCtrlMan* ctl = ActivityCtrlMan::Instance();
  BikeManager* bm = BikeManager::manager;
  if (!ctl || !bm || !bm->primaryBike || ctl->Mode() != MatchType::Match) return;
  const auto rec = ctl->Record();
  if (!rec) return;
  if (!printed_.held && ctl->Status() == ActivityCtrlMan::kLocked) {
    printed_.held = true;
    // start_at is in seconds and the server's clock in milliseconds, hence the factor before the
    // subtraction and the division after it.
    out << "held on the start road, start in " << (rec->start_at * 1000 - bm->ServerNow()) / 1000
        << " s\n";
  }
  if (!printed_.start && ctl->matchStart) {
    printed_.start = true;
    out << "race start: released " << ctl->releasedAtMs - rec->start_at * 1000
        << " ms after the start time\n";
  }
  if (!printed_.finish && ctl->matchComplete) {
    printed_.finish = true;
    // Dividing by 1000.0 keeps the fraction: 312450 ms is printed as 312.45 s.
    out << "race finish at " << static_cast<int>(bm->primaryBike->AccumulateDistance()) << " m, "
        << (ctl->GetScoreTime() - rec->start_at * 1000) / 1000.0 << " s after the start\n";
  }
  const auto& [rank, secs] = EventApi::raceData.resultInfo;
  if (!printed_.rank && rank > 0) {
    printed_.rank = true;
    out << "race rank " << rank << " of " << EventApi::raceData.eventRanks.size() << " (" << secs
        << " s)";
    if (MatchRankMan* ranks = MatchRankMan::Instance()) out << ", own row " << ranks->GetRank();
    out << "\n";
  }
  // The rider opens the in-ride rank list once the rank is known; a second later it is shown.
  MatchRankResult* panel = MatchRankResult::instance;
  if (!panel || !printed_.rank || printed_.panel) return;
  if (!printed_.panelOpened) {
    // Opening and counting are split over two calls, so the panel can fill its rows in between.
    printed_.panelOpened = true;
    panel->OpenResultDetail();
    return;
  }
  const int rows = panel->rankParentTrans->ChildCount();
  // No rows yet: the flag stays unset, so the next call looks again.
  if (rows == 0) return;
  printed_.panel = true;
  out << "rank panel: " << rows << " rows";
  // The rider's own row is the one whose id matches the signed-in account; rows with id 0 are
  // passed over, so they cannot match an account id that is still 0.
  for (int i = 0; i < rows; ++i)
    if (auto* row = panel->rankParentTrans->Child(i)->GetComponent<EventRankItem>();
        row && row->info.id != 0 && GameController::manager &&
        row->info.id == GameController::manager->userInfo.id)
      out << ", own row " << row->rankText->text << " highlighted " << row->nameText->text;
  out << "\n";
}

}  // namespace quorin::app
