/*
 * Serves a race on a generated real-world route and takes the app's client into it. Points
 * computes the route's profile and position, RouteFile packs it as a protobuf message, and
 * RouteLocalSeries offers that file beside an event detail that links to it.
 * EnterLocalRealRouteRace sets the start time the detail reports, then runs the main loop through
 * reading the detail and entering the race. Posted results are acknowledged but not kept, so the
 * rank table stays empty.
 */
#include "app/LocalSeries.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/LocalServices.h"
#include "engine/MainLoop.h"
#include "events/store/EventManager.h"
#include "net/session/NetworkController.h"
#include "ride/proto/Lines.pb.h"
#include "shell/GameController.h"
#include "workouts/launch/JoinEventManager.h"

namespace quorin::app {

namespace {

using json = nlohmann::json;
using Request = testing::LocalHttpServer::Request;
using Reply = testing::LocalHttpServer::Reply;

// Length of a degree of latitude, taken as constant: 1113.2 m of route come to 0.01 degree.
constexpr double kMetresPerDegreeLat = 111320.0;

}  // namespace

// Slope in percent: a climb up to 1000 m, then a gentler descent. The point at exactly 1000 m
// already belongs to the descent.
float LocalRealRouteFixture::GradeAt(float metres) { return metres < 1000 ? 4.0f : -2.0f; }

// A point every 50 m, running straight along a meridian: latitude grows with distance and
// longitude stays fixed.
std::vector<LocalRealRouteFixture::Point> LocalRealRouteFixture::Points() {
  std::vector<Point> out;
  float elevation = 400;
  // The end is included, so a length of 100 would give three points, at 0, 50 and 100. A length
  // that is no multiple of 50 would stop short of its end.
  for (int d = 0; d <= kRouteLength; d += 50) {
    const float g = GradeAt(static_cast<float>(d));
    out.push_back({static_cast<float>(d), g, elevation, kStartLat + d / kMetresPerDegreeLat, kStartLng});
    // Added after the point is stored, so a point's slope describes the 50 m that follow it. At 4
    // percent that is 2 m: 400 at the start, 402 at 50 m, 440 at 1000 m, then 439 at 1050 m. The
    // 40 m of climb match the elevation in the race detail, so change them together.
    elevation += 50 * g / 100;
  }
  return out;
}

// Serialized bytes are binary and may hold zeros, so handle the result by its size and not as a C
// string.
std::string LocalRealRouteFixture::RouteFile() {
  proto::Lines lines;
  for (const Point& p : Points()) {
    auto* l = lines.add_each();
    l->set_distance(p.d);
    l->set_slope(p.g);
    l->set_elevation(p.e);
    l->set_lat(static_cast<float>(p.lat));
    l->set_lng(static_cast<float>(p.lng));
  }
  return lines.SerializeAsString();
}

// tokenValid must be callable, as the handlers invoke it unchecked.
void RouteLocalSeries(testing::LocalHttpServer& http,
                      std::function<bool(const std::string& token)> tokenValid) {
  using F = LocalRealRouteFixture;
  const std::string race = std::to_string(F::kRaceId);
  auto denied = [tokenValid](const Request& req) { return !tokenValid(req.Header("Authorization")); };
  // The detail handler asks for the address at each request, so the server must outlive its
  // routes.
  testing::LocalHttpServer* server = &http;
  // Generated once and copied into the download handler, so repeated downloads give identical
  // bytes.
  const std::string file = F::RouteFile();
  http.Route("GET", "/api/v2/match/event/" + race, [server, denied, race](const Request& req) {
    if (denied(req)) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    // is_fit_line and the fit_line fields tie the race to the route file; the link has to match
    // the path routed below. The hash is a fixed label, not computed from the bytes.
    json d = {{"eid", F::kRaceId},
              {"rid", 32},
              {"name", "Local real-route race"},
              {"type", "match"},
              {"start_at", F::startAt.load()},
              {"time", 3600},
              {"enrolled", true},
              {"enroll_num", 1},
              {"userLimit", 100},
              {"user_limit", 100},
              {"distance", F::kRaceDistance},
              {"map_id", LocalServices::kFixtureMapId},
              {"lines", json::array({{{"id", 1}, {"dir", true}}, {{"id", 2}, {"dir", true}}})},
              {"narraters", json::array()},
              {"is_fit_line", 1},
              {"fit_line_url", server->BaseUrl() + "/routes/" + race + ".pb"},
              {"fit_line_hash", "route-" + race + "-1"},
              {"match",
               {{"distance", F::kRaceDistance}, {"elevation", 40}, {"least_time", 3600}, {"start_distance", 0}}}};
    return Reply::Json(json{{"code", 200}, {"data", d}}.dump());
  });
  // The route file is a plain download: it is served to anyone, without a token.
  http.Route("GET", "/routes/" + race + ".pb", [file](const Request&) {
    Reply r = Reply::Text(file);
    r.contentType = "application/octet-stream";
    return r;
  });
  http.Route("GET", "/api/v2/match/series/enrolls/cards/" + race, [denied](const Request& req) {
    if (denied(req)) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    return Reply::Json(R"({"code":200,"data":{"nums":[]}})");
  });
  http.Route("POST", "/api/v3/event/rank/" + race, [denied](const Request& req) {
    if (denied(req)) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    return Reply::Json(R"({"code":200,"data":{"msg":"well done","score":0}})");
  });
  http.Route("GET", "/api/v3/event/rank/" + race, [denied](const Request& req) {
    if (denied(req)) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    return Reply::Json(R"({"code":200,"data":{"ranks":[]}})");
  });
}

// Needs a signed-in rider. It blocks while running the main loop, and on failure prints a line and
// returns false.
bool EnterLocalRealRouteRace(int64_t startInSeconds, std::ostream& out) {
  using F = LocalRealRouteFixture;
  auto* gc = GameController::manager;
  auto* net = NetworkController::manager;
  auto* launcher = JoinEventManager::Instance();
  if (!gc || !gc->logined || !net || !launcher) {
    out << "realrace: nobody is signed in (the script needs signin first)\n";
    return false;
  }
  // Stored before the detail is requested, because the handler reads it while answering.
  // Milliseconds become seconds: 50000 ms and a lead of 10 give 60.
  F::startAt = net->GetServerTime() / 1000 + startInSeconds;
  auto& loop = engine::MainLoop::Get();
  int state = 0;
  net->GetEventInfo(F::kRaceId, [&] { state = 1; }, [&] { state = -1; });
  // A timeout leaves state at 0 and is reported like a failed read.
  if (!loop.RunUntil([&] { return state != 0; }, 30) || state != 1) {
    out << "realrace: the race detail or its route could not be read\n";
    return false;
  }
  int entered = 0;
  // Entered after the detail has arrived, with a limit of its own.
  launcher->EnterMatch(F::kRaceId, [&] { entered = 1; }, [&] { entered = -1; });
  if (!loop.RunUntil([&] { return entered != 0; }, 30) || entered != 1) {
    out << "realrace: the race entry was refused\n";
    return false;
  }
  out << "real-route race " << F::kRaceId << " entered: " << F::kRaceDistance << " m on a "
      << F::kRouteLength << " m route, start in " << startInSeconds << " s\n";
  return true;
}

}  // namespace quorin::app
