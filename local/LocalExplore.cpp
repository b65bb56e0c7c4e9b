/*
 * Answers the free-ride and explore-map requests of the local API server out of two records kept
 * for each account: stage times and explored road lengths. The constructor loads both from the
 * store, when there is one, and registers the token-checked handlers that read and extend them.
 * Ride summaries reach the coverage through TakeRide, stage results reach the times through the
 * rank post, and both are written back to the store as they change. The map, the rankings and the
 * riding data are worked out from these records at each request, so no derived figure is stored.
 * One mutex guards the records, and the private helpers marked so in the header expect their
 * caller to hold it.
 */
#include "local/LocalExplore.h"

#include <cstdlib>

#include "local/servers/LocalStore.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "local/LocalServices.h"
#include "shell/SceneFlow.h"

namespace quorin::app {

using json = nlohmann::json;
using Request = testing::LocalHttpServer::Request;
using Reply = testing::LocalHttpServer::Reply;

namespace {

// Owns the LocalExplore of each server, keyed by the server's address. The objects live here
// because their route handlers capture `this` and are called long after RouteLocalExplore has
// returned.
std::map<testing::LocalHttpServer*, std::unique_ptr<LocalExplore>>& StandIns() {
  static std::map<testing::LocalHttpServer*, std::unique_ptr<LocalExplore>> m;
  return m;
}

// The result code travels inside the JSON body, here and in Fail, which carries a message in place
// of the data.
Reply Ok(const json& data) { return Reply::Json(json({{"code", 200}, {"data", data}}).dump()); }
Reply Fail(int code, const std::string& msg) { return Reply::Json(json({{"code", code}, {"msg", msg}}).dump()); }

// The fixture world's road lengths (m), as its control points give them.
constexpr double kRoadLength[] = {1213.7, 39.9, 500.6, 66.9};

json Line(int id, bool dir) { return {{"id", id}, {"dir", dir}}; }

}  // namespace

// Loading comes before the routes are registered, so the first request already finds the earlier
// runs' records. Without a store both maps start empty and live only in memory.
LocalExplore::LocalExplore(testing::LocalHttpServer& http, std::function<bool(const std::string&)> tokenValid,
                           std::function<uint32_t()> riderId)
    : store_(http.Store()), riderId_(std::move(riderId)) {
  // The stage times of earlier runs, each rider's (its bests come from them): the document
  // "durations <uid>" (a document "durations" of a build that kept one for everybody is the
  // local rider's).
  if (store_)
    for (auto& [key, kept] : store_->ListJson(kDurationsArea)) {
      // The user id is read from behind the ten characters of "durations ", so "durations 42"
      // gives 42. It stays 0 for a key of another form or without a number, and such a document is
      // skipped.
      uint32_t uid = 0;
      if (key == "durations") uid = riderId_ ? riderId_() : 0;
      else if (key.rfind("durations ", 0) == 0) uid = static_cast<uint32_t>(std::strtoul(key.c_str() + 10, nullptr, 10));
      if (uid == 0 || !kept.is_object()) continue;
      // Remembered so that the local rider's next stage result can remove the old document once
      // the rider's own has been written.
      if (key == "durations") legacyDurations_ = true;
      auto& own = durations_[uid];
      if (key != "durations") own.clear();  // the rider's own document stands over the old one
      for (auto& [eid, list] : kept.items())
        if (list.is_array())
          for (auto& d : list)
            if (d.is_number_integer()) own[std::atoi(eid.c_str())].push_back(d.get<int64_t>());
    }
  // Each rider's explored map of earlier rides.
  if (store_)
    for (auto& [key, doc] : store_->ListJson(kCoverageArea)) {
      if (!doc.is_object()) continue;
      // Fields missing from the document keep the defaults of Coverage, so a document without
      // "last" leaves lastLid at 0, which means that no last ride is known.
      Coverage c;
      if (auto it = doc.find("roads"); it != doc.end() && it->is_object())
        for (auto& [lid, road] : it->items())
          if (road.is_object())
            c.roads[std::atoi(lid.c_str())] = {road.value("forward", 0.0), road.value("backward", 0.0)};
      if (auto it = doc.find("last"); it != doc.end() && it->is_object()) {
        c.lastLid = it->value("lid", 0);
        c.lastDir = it->value("dir", true);
        c.lastPos = it->value("pos", 0.0);
      }
      if (auto it = doc.find("tips_read"); it != doc.end() && it->is_array())
        for (auto& e : *it)
          if (e.is_number_integer()) c.tipsRead.insert(e.get<int>());
      coverage_[static_cast<uint32_t>(std::strtoul(key.c_str(), nullptr, 10))] = std::move(c);
    }
  // Wraps a handler so that it runs only when the "token" or the "Authorization" header holds a
  // valid token. Both callables are captured by value because the wrapper outlives the
  // constructor's arguments.
  auto guarded = [tokenValid](testing::LocalHttpServer::Handler h) {
    return [tokenValid, h](const Request& r) {
      if (!tokenValid(r.Header("token")) && !tokenValid(r.Header("Authorization"))) return Fail(401, "sign in first");
      return h(r);
    };
  };
  http.Route("GET", "/api/v2/match/line", guarded([this](const Request&) { return Ok(RouteList()); }));
  // A route's detail (its rank pages are the route ranks' own, LocalRouteRanks).
  http.RoutePrefix("GET", "/api/v2/match/line/", guarded([this](const Request& r) {
    // What follows the prefix is the route's id as text: "/api/v2/match/line/2" gives "2". Detail
    // answers null for an id it does not know, which becomes the 404.
    std::string rest = r.path.substr(std::string("/api/v2/match/line/").size());
    json d = Detail(rest);
    if (d.is_null()) return Fail(404, "no such route");
    return Ok(d);
  }));
  http.Route("GET", "/api/v3/explore/9", guarded([this](const Request& r) { return Ok(Map(AccountOf(r))); }));
  http.RoutePrefix("POST", "/api/v3/explore/9/event/", guarded([this](const Request& r) {
    std::string rest = r.path.substr(std::string("/api/v3/explore/9/event/").size());
    // atoi stops at the slash, so "31/rank" gives stage 31; the text after the number then picks
    // the action.
    int eid = std::atoi(rest.c_str());
    if (rest.find("/read") != std::string::npos) {
      // The stage's new-stage tip closed: not shown to this rider again.
      std::lock_guard<std::mutex> lock(mu_);
      const uint32_t uid = AccountOf(r);
      Coverage c = CoverageOf(uid);
      c.tipsRead.insert(eid);
      Keep(uid, c);
      return Ok(json::object());
    }
    if (rest.find("/rank") == std::string::npos) return Reply::Unserved(Fail(404, "unknown"));
    auto body = json::parse(r.body, nullptr, false);
    if (!body.is_object() || !body.contains("duration") || !body["duration"].is_number_integer())
      return Fail(400, "result unreadable");
    const uint32_t uid = AccountOf(r);
    if (uid == 0) return Fail(401, "sign in first");
    std::lock_guard<std::mutex> lock(mu_);
    // Recorded before the check for withdrawn stages, so StageBodies also shows results that were
    // refused with 421. Unreadable bodies and requests without an account have been turned away by
    // then and are not recorded.
    bodies_.push_back(r.body);
    if (withdrawn_.count(eid)) return Fail(421, "stage offline");
    auto& own = durations_[uid];
    auto& list = own[eid];
    const int64_t d = body["duration"].get<int64_t>();
    // Taken before the new time joins the list; afterwards the minimum would include it and no
    // result could count as a new best. With earlier times of 50000 and 45000 ms, a 40000 is new
    // and a 47000 leaves the best at 45000.
    const int64_t best = list.empty() ? -1 : *std::min_element(list.begin(), list.end());
    list.push_back(d);
    if (store_) {
      // The document holds the rider's times on every stage, so it is rebuilt whole rather than
      // patched. Stage ids become text because JSON keys are strings; the constructor turns them
      // back with atoi.
      json kept = json::object();
      for (const auto& [id, times] : own) kept[std::to_string(id)] = times;
      store_->PutJson(kDurationsArea, "durations " + std::to_string(uid), kept);
      // The document an earlier build kept for everybody was the local rider's: now in its own.
      if (legacyDurations_ && riderId_ && uid == riderId_()) {
        // Removed only after the rider's own document is written, so a stop between the two steps
        // leaves the times in the store at least once.
        store_->Remove(kDurationsArea, "durations");
        legacyDurations_ = false;
      }
    }
    // Two riders of the stand-in already hold times of 30 s and 90 s.
    int rank = 1 + (d > 30000) + (d > 90000);
    // The rank counts only the two fixed times: 45000 ms is slower than 30000 but not than 90000,
    // so it ranks 2, and an exact 30000 ranks 1.
    return Ok({{"rank", rank}, {"best_score", best == -1 ? d : std::min(best, d)}, {"new", best == -1 || d < best}});
  }));
  http.RoutePrefix("GET", "/api/v3/explore/9/event/", guarded([this](const Request& r) {
    const int eid = std::atoi(r.path.substr(std::string("/api/v3/explore/9/event/").size()).c_str());
    // A missing or unreadable page parses as 0 and is raised to the first page.
    int page = std::max(1, std::atoi(r.Param("page").c_str()));
    const uint32_t uid = AccountOf(r);
    // The stand-in's two riders with their times, and every rider with a time kept (by the
    // best), in the order of their times.
    struct Row {
      uint32_t uid;
      std::string name;
      int64_t score;
    };
    // The same two times are written into the rank sums of the result post above and of
    // RidingData, so a change to one has to be made in all three places.
    std::vector<Row> rows = {{4001, "Climber", 30000}, {4002, "Spinner", 90000}};
    int64_t best = -1;
    {
      // The times are gathered under the lock, while the names are looked up after it is released:
      // nameOf_ is outside code and may take locks of its own.
      std::lock_guard<std::mutex> lock(mu_);
      for (const auto& [rider, own] : durations_)
        if (const int64_t b = BestOf(rider, eid); b >= 0) rows.push_back({rider, "", b});
      best = BestOf(uid, eid);
    }
    std::function<std::string(uint32_t)> nameOf;
    {
      std::lock_guard<std::mutex> lock(mu_);
      nameOf = nameOf_;
    }
    auto name = [&](uint32_t rider) -> std::string {
      std::string n = nameOf ? nameOf(rider) : "";
      return n.empty() ? LocalServices::kRiderNickname : n;
    };
    // Only the rows of kept times come without a name; the two fixed riders bring theirs.
    for (Row& row : rows)
      if (row.name.empty()) row.name = name(row.uid);
    // A stable sort keeps equal times in the order they were added: the fixed riders first, then
    // the others by user id.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.score < b.score; });
    json ranks = json::array();
    // The answer for a rider without a time on this stage: rank 0 and score -1. The loop below
    // replaces it with the rider's real row.
    json my = json::array({{{"rank", 0}, {"uid", uid}, {"name", name(uid)}, {"score", -1}, {"aid", ""}}});
    for (size_t i = 0; i < rows.size(); ++i) {
      json row = {{"rank", i + 1}, {"uid", rows[i].uid}, {"name", rows[i].name}, {"score", rows[i].score}, {"aid", ""}};
      // The whole ranking fits on page 1. Later pages come back empty, but still with the full
      // count and the rider's own row.
      if (page == 1) ranks.push_back(row);
      if (best >= 0 && rows[i].uid == uid) my[0] = row;
    }
    return Ok({{"page", page}, {"size", 100}, {"count", rows.size()}, {"ranks", ranks}, {"my", my}});
  }));
  http.RoutePrefix("GET", "/api/v3/explore/9/riding/data", guarded([this](const Request& r) {
    // The "fit" parameter only has to be present; its value does not choose among rides.
    if (r.Param("fit").empty()) return Fail(400, "fit wanted");
    return Ok(RidingData(AccountOf(r), r.Param("rider_ids")));
  }));
}

// Built anew at each call because the climbs are atomics that are set once the world is built. The
// ids are strings, and Detail compares them as strings.
json LocalExplore::RouteList() const {
  return json::array({{{"lid", "1"}, {"name", "Lakeside Loop"}, {"sid", 101}, {"type", "loop"}, {"distance", kLoopLength},
                       {"elevation", loopClimb.load()}, {"difficulty", 2}, {"isSteeringFeel", false}},
                      {{"lid", "2"}, {"name", "Quarry Climb"}, {"sid", 102}, {"type", "climb"}, {"distance", kQuarryLength},
                       {"elevation", quarryClimb.load()}, {"difficulty", 4}, {"isSteeringFeel", true}, {"steeringFeel", "1,4,3"}}});
}

json LocalExplore::Detail(const std::string& lid) const {
  for (const auto& r : RouteList())
    if (r["lid"] == lid) {
      json d = r;
      d["intro"] = lid == "1" ? "Round the lake and back over the link." : "Along the lake, then up the quarry.";
      d["map_id"] = LocalServices::kFixtureMapId;
      d["rankInfo"] = {{"rank", 0}, {"time", 0}};
      // The roads in riding order, a road appearing again for each pass. Route 2 takes roads 1, 4
      // and 3, which is 1213.7 + 66.9 + 500.6 = 1781.2 m, close to its kQuarryLength of 1780.
      d["lines"] = lid == "1" ? json::array({Line(1, true), Line(2, true), Line(1, true), Line(2, true)})
                              : json::array({Line(1, true), Line(4, true), Line(3, true)});
      return d;
    }
  return nullptr;
}

// Reports the best of the kept times on each stage, whichever ride set them, and echoes the asked
// riders with made-up names.
json LocalExplore::RidingData(uint32_t uid, const std::string& riderIds) const {
  std::lock_guard<std::mutex> lock(mu_);
  // Only the stages' names and time limits are read from this map, and they do not depend on the
  // coverage, so an empty one will do. Map would lock mu_ a second time, hence MapOf.
  const json map = MapOf(uid, Coverage{});
  json events = json::array();
  int reached = 0;
  auto own = durations_.find(uid);
  for (const auto& [eid, list] : own == durations_.end() ? std::map<int, std::vector<int64_t>>{} : own->second) {
    if (list.empty()) continue;
    const int64_t best = *std::min_element(list.begin(), list.end());
    // A stage id that the map does not have keeps limit 0 and an empty name, yet its times are
    // still listed.
    int64_t target = 0;
    std::string name;
    for (const auto& s : map["event_stages"])
      if (s["eid"] == eid) {
        target = s["target"].get<int64_t>();
        name = s["name"].get<std::string>();
      }
    // The limit is in seconds and the time in milliseconds, with 10 ms of grace: for a limit of
    // 120 s, 120009 is reached and 120010 is not. MapOf applies the same test.
    const bool done = best < target * 1000 + 10;
    reached += done;
    events.push_back({{"eid", eid}, {"name", name}, {"rank", 1 + (best > 30000) + (best > 90000)},
                      {"score", best}, {"reach_status", done ? 1 : 0}});
  }
  json riders = json::array();
  size_t at = 0;
  // Walks the comma-separated ids and skips empty or non-numeric pieces: "12,,x7,30" gives riders
  // 12 and 30.
  while (at < riderIds.size()) {
    size_t comma = riderIds.find(',', at);
    const std::string id = riderIds.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos)
      riders.push_back({{"uid", std::stoll(id)}, {"name", "Rider " + id}, {"aid", ""}, {"followed", false}});
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return {{"event_count", reached}, {"events", events}, {"riders", riders}};
}

void LocalExplore::SetNearlyExplored(bool exactLength) {
  exactLength_ = exactLength;
  roundedLength_ = true;
  std::lock_guard<std::mutex> lock(mu_);
  const uint32_t uid = riderId_ ? riderId_() : 0;
  Coverage c = CoverageOf(uid);
  for (int id = 1; id <= 4; ++id) c.roads[id] = {id == 1 ? 300.0 : kRoadLength[id - 1], 0.0};
  c.lastLid = 1;
  c.lastDir = true;
  c.lastPos = 300;
  Keep(uid, c);
}

void LocalExplore::SetAccountOf(std::function<uint32_t(const std::string&)> accountOf) {
  std::lock_guard<std::mutex> lock(mu_);
  accountOf_ = std::move(accountOf);
}

// Copies the callback under the lock and calls it after the release, so the callback can take its
// own locks. With no callback set, the request counts as the local rider's; otherwise the first
// header that yields an account decides, and 0 means that neither did.
uint32_t LocalExplore::AccountOf(const Request& r) const {
  std::function<uint32_t(const std::string&)> of;
  {
    std::lock_guard<std::mutex> lock(mu_);
    of = accountOf_;
  }
  if (!of) return riderId_ ? riderId_() : 0;
  for (const char* header : {"Authorization", "token"})
    if (uint32_t uid = of(r.Header(header))) return uid;
  return 0;
}

// Returns a copy, empty for an unknown rider. Changes made to it take effect only when it is
// handed to Keep.
LocalExplore::Coverage LocalExplore::CoverageOf(uint32_t uid) const {
  auto it = coverage_.find(uid);
  return it == coverage_.end() ? Coverage{} : it->second;
}

// The single place that changes coverage after loading, so that memory and store stay alike.
// "last" is left out while there is no last ride, and the constructor reads its absence as just
// that.
void LocalExplore::Keep(uint32_t uid, const Coverage& c) {
  coverage_[uid] = c;
  if (!store_) return;
  json roads = json::object();
  for (const auto& [lid, ends] : c.roads) roads[std::to_string(lid)] = {{"forward", ends.first}, {"backward", ends.second}};
  json doc{{"roads", roads}, {"tips_read", c.tipsRead}};
  if (c.lastLid > 0) doc["last"] = {{"lid", c.lastLid}, {"dir", c.lastDir}, {"pos", c.lastPos}};
  store_->PutJson(kCoverageArea, std::to_string(uid), doc);
}

void LocalExplore::SeedCoverage(uint32_t uid, int lid, double forward, double backward, int lastLid, bool lastDir,
                                double lastPos) {
  std::lock_guard<std::mutex> lock(mu_);
  // Any kept entry counts, even one without roads such as a ride with an empty summary leaves
  // behind, so seeding cannot overwrite a real record.
  if (coverage_.count(uid)) return;
  Coverage c;
  c.roads[lid] = {forward, backward};
  c.lastLid = lastLid;
  c.lastDir = lastDir;
  c.lastPos = lastPos;
  Keep(uid, c);
}

double LocalExplore::TakeRide(uint32_t uid, const json& summary) {
  std::lock_guard<std::mutex> lock(mu_);
  Coverage c = CoverageOf(uid);
  // Each end's frontier only moves on: a road explored further before keeps its length.
  if (auto it = summary.find("ExploreFreeRide"); it != summary.end() && it->is_array())
    for (const json& road : *it) {
      if (!road.is_object() || !road.contains("lid") || !road["lid"].is_number_integer()) continue;
      const int lid = road["lid"].get<int>();
      // The id indexes kRoadLength below, so ids outside 1 to 4 must be dropped here.
      if (lid < 1 || lid > 4) continue;
      const double total = kRoadLength[lid - 1];
      auto& [forward, backward] = c.roads[lid];
      // On road 2 (39.9 m) with 30 m kept, a ride reporting 20 leaves 30, and one reporting 50
      // gives 39.9.
      forward = std::clamp(std::max(forward, road.value("forwardDistance", 0.0)), 0.0, total);
      backward = std::clamp(std::max(backward, road.value("backwardDistance", 0.0)), 0.0, total);
    }
  // Where the ride ended is the next ride's "Last ride".
  if (auto it = summary.find("lastPoint"); it != summary.end() && it->is_object() && it->value("id", 0) >= 1 &&
                                           it->value("id", 0) <= 4) {
    c.lastLid = it->value("id", 0);
    c.lastDir = it->value("dir", true);
    c.lastPos = std::clamp(it->value("pos", 0.0), 0.0, kRoadLength[c.lastLid - 1]);
  }
  Keep(uid, c);
  // The share is taken from the same computation that serves the map request, so the ride's answer
  // and the next map agree.
  const json map = MapOf(uid, c)["map"];
  return map.value("explore_percent", 0.0);
}

// Looks up with find so that asking about an unknown rider or stage adds no empty entry; the
// ranking handler calls this while it walks durations_.
int64_t LocalExplore::BestOf(uint32_t uid, int eid) const {
  auto own = durations_.find(uid);
  if (own == durations_.end()) return -1;
  auto it = own->second.find(eid);
  if (it == own->second.end() || it->second.empty()) return -1;
  return *std::min_element(it->second.begin(), it->second.end());
}

json LocalExplore::Map(uint32_t uid) const {
  std::lock_guard<std::mutex> lock(mu_);
  // Account 0, a request whose account could not be told, is shown the local rider's map.
  const uint32_t rider = uid ? uid : riderId_ ? riderId_() : 0;
  return MapOf(rider, CoverageOf(rider));
}

void LocalExplore::SetNameOf(std::function<std::string(uint32_t uid)> nameOf) {
  std::lock_guard<std::mutex> lock(mu_);
  nameOf_ = std::move(nameOf);
}

// Turns one rider's coverage and stage times into the complete map document. It changes nothing,
// so it can also serve for a coverage that is not the kept one, as in RidingData.
json LocalExplore::MapOf(uint32_t uid, const Coverage& c) const {
  json tracks = json::array();
  double total = 0, explored = 0;
  for (int id = 1; id <= 4; ++id) {
    const double length = kRoadLength[id - 1];
    total += length;
    auto it = c.roads.find(id);
    double forward = it == c.roads.end() ? 0.0 : it->second.first;
    double backward = it == c.roads.end() ? 0.0 : it->second.second;
    // The two frontiers met: the whole road is explored.
    const bool clear = forward + backward >= length - 0.5;
    // Half a metre of slack closes a road: on road 2 (39.9 m), 25 from the start and 14.5 from the
    // end make 39.5, which passes 39.4. The forward length is then set to 25.4, so that the two
    // parts add up to the road exactly, without gap or overlap.
    if (clear) forward = length - backward;
    explored += clear ? length : forward + backward;
    tracks.push_back({{"clear", clear}, {"lid", id}, {"total_distance", length},
                      {"forward_distance", forward}, {"backward_distance", backward}});
  }
  // Floating-point sums depend on the order of adding, so this one, from the last road to the
  // first, may differ from `total` in its last digits.
  double summed = 0;
  for (int id = 4; id >= 1; --id) summed += kRoadLength[id - 1];
  // By default the plain sum, otherwise the reversed sum or whole metres, 1821 for 1821.1. Only
  // the reported length changes; the explored share below still divides by `total`.
  const double length = !roundedLength_ ? total : exactLength_ ? summed : std::floor(total);
  json points = json::array(
      {{{"sid", 1}, {"name", "Lakeside"}, {"desc", "The shore road."}, {"lid", 1}, {"dir", true}, {"type", 1}, {"distance", 0}}});
  if (c.lastLid > 0)
    points.push_back({{"sid", kLastPointSid}, {"name", "Last ride"}, {"desc", ""}, {"lid", c.lastLid},
                      {"dir", c.lastDir}, {"type", 2}, {"distance", c.lastPos}});
  // A stage is reached with a kept time within its limit, missed with only slower ones.
  int reachedStages = 0;
  // Gives reach_status -1 without a time, 1 within the limit and 0 when only slower times are
  // kept. It also counts the reached stages, so the stages must be built before the returned
  // object reads reachedStages. Only stage 31 has a tip, shown until the rider has read it.
  auto stage = [&](int eid, const char* name, int from, int to, int target, int lid, double distance) {
    const int64_t best = BestOf(uid, eid);
    const int reach = best < 0 ? -1 : best < static_cast<int64_t>(target) * 1000 + 10 ? 1 : 0;
    reachedStages += reach == 1;
    return json{{"eid", eid}, {"name", name}, {"start_distance", from}, {"end_distance", to}, {"target", target},
                {"reach_status", reach}, {"tip_status", eid == 31 && !c.tipsRead.count(eid) ? 1 : 0}, {"status", 1},
                {"routes", {{{"distance", distance}, {"sel", true}, {"lines", {Line(lid, true)}}}}}};
  };
  json stages = json::array({stage(31, "Shore Sprint", 700, 1000, 120, 1, 300), stage(32, "Quarry Climb", 50, 400, 60, 3, 350)});
  return {{"map", {{"id", 9}, {"name", "Quarry Hills"}, {"desc", "Four roads round a lake and up a quarry."},
                   {"stage_reach_num", reachedStages},
                   {"explore_percent", explored / total},
                   {"map_distance", length},
                   {"riding_distance", 0}, {"explore_distance", explored}}},
          {"starting_points", points},
          {"event_stages", stages},
          {"tracks", tracks},
          {"steeringFeel", "1,2,3,4"}};
}

// Refuses new results only; times already kept stay in the rankings. The mark is not stored, so it
// ends with this object.
void LocalExplore::WithdrawStage(int eid) {
  std::lock_guard<std::mutex> lock(mu_);
  withdrawn_.insert(eid);
}

std::vector<std::string> LocalExplore::StageBodies() const {
  std::lock_guard<std::mutex> lock(mu_);
  return bodies_;
}

void RouteLocalExplore(testing::LocalHttpServer& http, std::function<bool(const std::string&)> tokenValid,
                       std::function<uint32_t()> riderId) {
  StandIns()[&http] = std::make_unique<LocalExplore>(http, std::move(tokenValid), std::move(riderId));
  // Map 9 and the relaxed rides' default world are ridden on the fixture world here.
  SceneFlow::rideMaps.exploreMapId = LocalServices::kFixtureMapId;
  SceneFlow::rideMaps.relaxMapId = LocalServices::kFixtureMapId;
}

LocalExplore* ExploreStandIns(testing::LocalHttpServer& http) {
  // Uses find rather than the index operator, which would leave an empty entry for a server that
  // was never routed.
  auto it = StandIns().find(&http);
  return it == StandIns().end() ? nullptr : it->second.get();
}

}  // namespace quorin::app
