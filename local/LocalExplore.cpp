#include "local/LocalExplore.h"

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

std::map<testing::LocalHttpServer*, std::unique_ptr<LocalExplore>>& StandIns() {
  static std::map<testing::LocalHttpServer*, std::unique_ptr<LocalExplore>> m;
  return m;
}

Reply Ok(const json& data) { return Reply::Json(json({{"code", 200}, {"data", data}}).dump()); }
Reply Fail(int code, const std::string& msg) { return Reply::Json(json({{"code", code}, {"msg", msg}}).dump()); }

// The fixture world's road lengths (m), as its control points give them.
constexpr double kRoadLength[] = {1213.7, 39.9, 500.6, 66.9};

json Line(int id, bool dir) { return {{"id", id}, {"dir", dir}}; }

}  // namespace

LocalExplore::LocalExplore(testing::LocalHttpServer& http, std::function<bool(const std::string&)> tokenValid,
                           std::function<uint32_t()> riderId)
    : store_(http.Store()), riderId_(std::move(riderId)) {
  // The stage times of earlier runs (the rider's bests come from them).
  if (auto kept = store_ ? store_->GetJson("explore", "durations") : std::nullopt; kept && kept->is_object())
    for (auto& [eid, list] : kept->items())
      if (list.is_array())
        for (auto& d : list)
          if (d.is_number_integer()) durations_[std::atoi(eid.c_str())].push_back(d.get<int64_t>());
  auto guarded = [tokenValid](testing::LocalHttpServer::Handler h) {
    return [tokenValid, h](const Request& r) {
      if (!tokenValid(r.Header("token")) && !tokenValid(r.Header("Authorization"))) return Fail(401, "sign in first");
      return h(r);
    };
  };
  http.Route("GET", "/api/v2/match/line", guarded([this](const Request&) { return Ok(RouteList()); }));
  // A route's detail, and its rank pages ("rank/<lid>?score=<from>").
  http.RoutePrefix("GET", "/api/v2/match/line/", guarded([this](const Request& r) {
    std::string rest = r.path.substr(std::string("/api/v2/match/line/").size());
    if (rest.rfind("rank/", 0) == 0) {
      std::string lid = rest.substr(5);
      if (lid != "1" && lid != "2") return Fail(404, "no such route");
      int from = std::atoi(r.Param("score").c_str());
      json ranks = json::array();
      for (int rank = from + 1; rank <= kRankRows && rank <= from + kRankPage; ++rank)
        ranks.push_back({{"rank", rank}, {"time", 180.0 + rank * 7.5}, {"height", 178}, {"weight", 72},
                         {"wkg", 3.2}, {"device", "sim"}, {"fitUrl", ""},
                         {"userInfo", {{"uid", 3000 + rank}, {"nickname", "Rider " + std::to_string(3000 + rank)},
                                       {"avatar", ""}, {"experience", 100}}}});
      return Ok({{"rankInfo", {{"rank", 0}, {"time", 0}, {"height", 0}, {"weight", 0}, {"wkg", 0},
                               {"device", ""}, {"fitUrl", ""}}},
                 {"ranks", ranks}});
    }
    json d = Detail(rest);
    if (d.is_null()) return Fail(404, "no such route");
    return Ok(d);
  }));
  http.Route("GET", "/api/v3/explore/9", guarded([this](const Request&) { return Ok(Map()); }));
  http.RoutePrefix("POST", "/api/v3/explore/9/event/", guarded([this](const Request& r) {
    std::string rest = r.path.substr(std::string("/api/v3/explore/9/event/").size());
    int eid = std::atoi(rest.c_str());
    if (rest.find("/read") != std::string::npos) return Ok(json::object());
    if (rest.find("/rank") == std::string::npos) return Reply::Unserved(Fail(404, "unknown"));
    auto body = json::parse(r.body, nullptr, false);
    if (!body.is_object() || !body.contains("duration") || !body["duration"].is_number_integer())
      return Fail(400, "result unreadable");
    std::lock_guard<std::mutex> lock(mu_);
    bodies_.push_back(r.body);
    if (withdrawn_.count(eid)) return Fail(421, "stage offline");
    auto& list = durations_[eid];
    const int64_t d = body["duration"].get<int64_t>();
    const int64_t best = list.empty() ? -1 : *std::min_element(list.begin(), list.end());
    list.push_back(d);
    if (store_) {
      json kept = json::object();
      for (const auto& [id, times] : durations_) kept[std::to_string(id)] = times;
      store_->PutJson("explore", "durations", kept);
    }
    // Two riders of the stand-in already hold times of 30 s and 90 s.
    int rank = 1 + (d > 30000) + (d > 90000);
    return Ok({{"rank", rank}, {"best_score", best == -1 ? d : std::min(best, d)}, {"new", best == -1 || d < best}});
  }));
  http.RoutePrefix("GET", "/api/v3/explore/9/event/", guarded([this](const Request& r) {
    int page = std::max(1, std::atoi(r.Param("page").c_str()));
    json ranks = json::array();
    if (page == 1)
      ranks = {{{"rank", 1}, {"uid", 4001}, {"name", "Climber"}, {"score", 30000}, {"aid", ""}},
               {{"rank", 2}, {"uid", 4002}, {"name", "Spinner"}, {"score", 90000}, {"aid", ""}}};
    json my = json::array({{{"rank", 0}, {"uid", riderId_ ? riderId_() : 0}, {"name", LocalServices::kRiderNickname},
                            {"score", -1}, {"aid", ""}}});
    return Ok({{"page", page}, {"size", 100}, {"count", 2}, {"ranks", ranks}, {"my", my}});
  }));
  http.RoutePrefix("GET", "/api/v3/explore/9/riding/data", guarded([this](const Request& r) {
    if (r.Param("fit").empty()) return Fail(400, "fit wanted");
    return Ok(RidingData(r.Param("rider_ids")));
  }));
}

json LocalExplore::RouteList() const {
  return json::array({{{"lid", "1"}, {"name", "Lakeside Loop"}, {"sid", 101}, {"type", "loop"}, {"distance", 1500},
                       {"elevation", 24}, {"difficulty", 2}, {"isSteeringFeel", false}},
                      {{"lid", "2"}, {"name", "Quarry Climb"}, {"sid", 102}, {"type", "climb"}, {"distance", 1780},
                       {"elevation", 37}, {"difficulty", 4}, {"isSteeringFeel", true}, {"steeringFeel", "1,4,3"}}});
}

json LocalExplore::Detail(const std::string& lid) const {
  for (const auto& r : RouteList())
    if (r["lid"] == lid) {
      json d = r;
      d["intro"] = lid == "1" ? "Round the lake and back over the link." : "Along the lake, then up the quarry.";
      d["map_id"] = LocalServices::kFixtureMapId;
      d["rankInfo"] = {{"rank", 0}, {"time", 0}};
      d["lines"] = lid == "1" ? json::array({Line(1, true), Line(2, true), Line(1, true), Line(2, true)})
                              : json::array({Line(1, true), Line(4, true), Line(3, true)});
      return d;
    }
  return nullptr;
}

json LocalExplore::RidingData(const std::string& riderIds) const {
  std::lock_guard<std::mutex> lock(mu_);
  const json map = Map();
  json events = json::array();
  int reached = 0;
  for (const auto& [eid, list] : durations_) {
    if (list.empty()) continue;
    const int64_t best = *std::min_element(list.begin(), list.end());
    int64_t target = 0;
    std::string name;
    for (const auto& s : map["event_stages"])
      if (s["eid"] == eid) {
        target = s["target"].get<int64_t>();
        name = s["name"].get<std::string>();
      }
    const bool done = best < target * 1000 + 10;
    reached += done;
    events.push_back({{"eid", eid}, {"name", name}, {"rank", 1 + (best > 30000) + (best > 90000)},
                      {"score", best}, {"reach_status", done ? 1 : 0}});
  }
  json riders = json::array();
  size_t at = 0;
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
  nearlyExplored_ = true;
}

json LocalExplore::Map() const {
  json tracks = json::array();
  double total = 0;
  for (int id = 1; id <= 4; ++id) {
    total += kRoadLength[id - 1];
    const bool clear = nearlyExplored_ && id != 1;
    const double forward = id == 1 ? (nearlyExplored_ ? 300.0 : 100.0) : clear ? kRoadLength[id - 1] : 0.0;
    tracks.push_back({{"clear", clear}, {"lid", id}, {"total_distance", kRoadLength[id - 1]},
                      {"forward_distance", forward}, {"backward_distance", 0.0}});
  }
  const double unexplored = kRoadLength[0] - 300.0;
  double summed = 0;
  for (int id = 4; id >= 1; --id) summed += kRoadLength[id - 1];
  const double length = !nearlyExplored_ ? total : exactLength_ ? summed : std::floor(total);
  json points = json::array(
      {{{"sid", 1}, {"name", "Lakeside"}, {"desc", "The shore road."}, {"lid", 1}, {"dir", true}, {"type", 1}, {"distance", 0}},
       {{"sid", kLastPointSid}, {"name", "Last ride"}, {"desc", ""}, {"lid", 1}, {"dir", true}, {"type", 2},
        {"distance", 300}}});
  json stages = json::array(
      {{{"eid", 31}, {"name", "Shore Sprint"}, {"start_distance", 700}, {"end_distance", 1000}, {"target", 120},
        {"reach_status", -1}, {"tip_status", 1}, {"status", 1},
        {"routes", {{{"distance", 300}, {"sel", true}, {"lines", {Line(1, true)}}}}}},
       {{"eid", 32}, {"name", "Quarry Climb"}, {"start_distance", 50}, {"end_distance", 400}, {"target", 60},
        {"reach_status", -1}, {"tip_status", 0}, {"status", 1},
        {"routes", {{{"distance", 350}, {"sel", true}, {"lines", {Line(3, true)}}}}}}});
  return {{"map", {{"id", 9}, {"name", "Quarry Hills"}, {"desc", "Four roads round a lake and up a quarry."},
                   {"stage_reach_num", 0},
                   {"explore_percent", nearlyExplored_ ? (total - unexplored) / total : 100.0 / total},
                   {"map_distance", length},
                   {"riding_distance", 0}, {"explore_distance", nearlyExplored_ ? total - unexplored : 100.0}}},
          {"starting_points", points},
          {"event_stages", stages},
          {"tracks", tracks},
          {"steeringFeel", "1,2,3,4"}};
}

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
  auto it = StandIns().find(&http);
  return it == StandIns().end() ? nullptr : it->second.get();
}

}  // namespace quorin::app
