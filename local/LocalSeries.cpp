/*
 * Registers HTTP routes that answer for one race, two series and their legs, and drives the
 * scripted entry of that race. RouteLocalSeries sets up the race's routes, creates the result
 * store and hands it, with the token lookup, to RouteSeries, so a posted result shows up in the
 * ranks, podium and series detail alike. Competition legs mix those posted results with a fixed
 * field of six riders, while the race has posted results alone. The race's start time is a shared
 * atomic: EnterLocalRealRouteRace sets it before it asks for the race detail, and the handlers
 * read it anew on each request. Results of the race are filed under that start, so a new start
 * begins with its own ranking.
 */
#include "local/LocalSeries.h"

#include "local/servers/LocalPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>

#include "local/LocalEvents.h"
#include "local/LocalServices.h"
#include "local/servers/RaceResults.h"
#include "local/servers/WebPageKit.h"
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

using Kit = testing::WebPageKit;

constexpr double kMetresPerDegreeLat = 111320.0;

// A bridge message of the local pages' controls.
std::string Bridge(const std::string& type) { return json({{"type", type}, {"message", ""}}).dump(); }

using Results = std::shared_ptr<testing::RaceResults>;
using RiderOf = std::function<uint32_t(const Request&)>;

// The refusal travels in the body's code field; handlers send it when the token lookup gives rider
// 0.
Reply SignIn() { return Reply::Json(R"({"code":401,"msg":"sign in"})"); }

// A competition leg's ranks: the leg's other riders and each rider's best posted result.
std::vector<testing::RaceStanding> LegStandings(const testing::RaceResults& results, int eid) {
  // Starts from the posted results and adds the fixed field. For an event that is not a
  // competition leg LegField is empty, so the posted results stand alone.
  std::vector<testing::RaceStanding> rows = results.RankedOverall(eid);
  for (const auto& [uid, secs] : LocalSeriesFixture::LegField(eid)) {
    testing::RaceStanding s;
    s.uid = uid;
    // Names match those of RankPage for the same uids: 5001 gives "Rider 1" and 5006 gives "Rider
    // 6".
    s.name = "Rider " + std::to_string(uid - LocalSeriesFixture::kFirstRankedUid + 1);
    s.secs = secs;
    rows.push_back(std::move(s));
  }
  // Ranking has to follow the merge, as places worked out from the posted results alone would not
  // count the field riders.
  testing::RaceResults::Rank(rows);
  return rows;
}

// The records of a ride at an even pace over `metres` in `secs`: the distance at every 5 s and
// at the finish.
json EvenPaceRecords(double metres, double secs) {
  json records = json::array();
  // The strict comparison leaves the finish to the line below, so no time appears twice. For 2000
  // m in 270 s the loop writes 0 to 265 s (37.04 m at 5 s), then the finish is added at 270 s. A
  // time of zero or less skips the loop and so never divides by it.
  for (int t = 0; t < secs; t += 5) records.push_back({{"t", t}, {"d", metres * t / secs}});
  // Rounded up so that the finish stays after the last 5 s step: a ride of 270.4 s has a step at
  // 270 and its finish at 271.
  records.push_back({{"t", static_cast<int>(std::ceil(secs))}, {"d", metres}});
  return records;
}

// A leg of the series as `uid` has ridden it: its place, time and points (0 when not ridden).
void FillOwnLeg(json& leg, const testing::RaceResults& results, uint32_t uid) {
  // The leg must already carry its eid and type, as Leg sets them; they choose which results are
  // read.
  const int eid = leg.value("eid", 0);
  const bool race = leg.value("type", 0) == 1;
  const std::vector<testing::RaceStanding> rows = race ? results.RankedOverall(eid) : LegStandings(results, eid);
  // A rider without a result leaves the leg untouched, which keeps the zeros that Leg put in rank,
  // score and integral.
  if (const testing::RaceStanding* own = testing::RaceResults::Of(rows, uid)) {
    leg["rank"] = own->rank;
    leg["score"] = own->secs;
    leg["integral"] = LocalSeriesFixture::PointsOf(own->rank);
  }
}

// Wraps a body in the shared page layout and marks the reply as HTML, since it is built as a text
// reply.
Reply Page(const std::string& title, const std::string& body) {
  Reply r = Reply::Text(Kit::Page(title, body));
  r.contentType = "text/html; charset=utf-8";
  return r;
}

// The local series' calendar: it runs by whole days of the rider's clock, from the start of
// yesterday to the end of tomorrow, and takes entries until the end of today, so that a
// countdown to one of its days counts down from visit to visit (and the series opens anew each
// day).
struct Calendar {
  // The other four times are offsets from this one, so a single Calendar value stays consistent
  // within a reply even if midnight passes while it is being built.
  int64_t today = 0;  // the start of today, local time (s since 1970)
  int64_t Start() const { return today - 86400; }
  int64_t End() const { return today + 2 * 86400; }
  int64_t SignStart() const { return today - 2 * 86400; }
  int64_t SignEnd() const { return today + 86400; }
};
// Worked out afresh at each call, so a server left running over midnight moves on to the new day
// without a restart.
Calendar Today() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  // Lets mktime decide whether summer time applies at midnight. The flag from localtime_r
  // describes the present moment, which can differ from midnight on the day the clocks change.
  tm.tm_isdst = -1;
  return {static_cast<int64_t>(std::mktime(&tm))};
}

// Builds the part that the three legs share; the series handler then adds route or lines fields
// and the rider's own result. A leg opens at the start of today, a day after the series itself,
// and ends together with it. The rank, score and integral of 0 mean "not ridden" until FillOwnLeg
// replaces them.
json Leg(int meid, int type, int eid, int sceneType) {
  const Calendar day = Today();
  json leg = {{"meid", meid},
              {"name", LocalSeriesFixture::LegName(meid)},
              {"type", type},
              {"start_at", day.today},
              {"end_at", day.End()},
              {"has_address", false},
              {"address_url", ""},
              {"status", 2},
              {"has_integral", true},
              {"has_team_integral", true},
              {"integral_rule", "10 points to the winner"},
              {"team_integral_rule", "the team's three best"},
              {"integral", 0},
              {"win_cond", "fastest time"},
              {"description", "A leg of the local series"},
              {"distance", LocalRealRouteFixture::kRaceDistance},
              {"avg_slope", 1.2},
              {"elevation", 40},
              {"duration", 3600},
              {"allow_speed_device", false},
              {"allow_spinning_device", true},
              {"score", 0},
              {"eid", eid},
              {"rank", 0},
              {"map_id", LocalServices::kFixtureMapId},
              {"enrolled", true},
              {"user_limit", 100},
              {"scene_type", sceneType},
              {"stage", std::to_string(meid - LocalSeriesFixture::kRaceLeg + 1)},  // the legs' order: 1, 2, 3
              {"label", "Road"},
              {"event_logo", ""}};
  return leg;
}

// One page of the fixed series ranks, which do not depend on posted results.
json RankPage(int page) {
  using S = LocalSeriesFixture;
  json ranks = json::array();
  // Pages count from 1. Page 3 runs i from 20 to 24 and gives five rows, page 4 gives none. The
  // page >= 1 test keeps page 0 from starting at i = -10 and listing riders below the first uid.
  for (int i = (page - 1) * S::kRankPageSize; i < std::min(S::kRankedRiders, page * S::kRankPageSize) && page >= 1; ++i)
    ranks.push_back({{"rank", i + 1}, {"uid", S::kFirstRankedUid + i}, {"username", "Rider " + std::to_string(i + 1)},
                     {"score", "01:00:00"}, {"WKG", 3.1}, {"weight", 72.5}, {"integral", 100 - i},
                     {"original_score", 3600.0 + i}});
  // The rider's own row is the same on each page and agrees with the list's formula for place 7,
  // where i is 6: 3600 + 6 = 3606 s and 100 - 6 = 94 points.
  return {{"page", page}, {"size", S::kRankPageSize}, {"count", S::kRankedRiders}, {"has_integral", true},
          {"ranks", ranks}, {"my", {{"rank", 7}, {"score", "01:00:06"}, {"original_score", 3606.0}, {"weight", 70},
                                    {"WKG", 3.0}, {"integral", 94}}}};
}

// Any page other than 1 or 2 gives an empty team list, yet my_team_rank is still filled in.
json TeamRankPage(int page) {
  // The second rider takes the uid after firstUid, so the teams' first uids must be at least two
  // apart: Alpha has 7001 and 7002, Bravo starts at 7011.
  auto team = [](const std::string& name, int rank, int firstUid) {
    return json{{"team_name", name}, {"integral", 50}, {"score", 7200.5}, {"rank", rank},
                {"player_rank", json::array({{{"uid", firstUid}, {"username", name + " A"}, {"rank", 1}, {"score", 3600.0}},
                                             {{"uid", firstUid + 1}, {"username", name + " B"}, {"rank", 2}, {"score", 3700.0}}})}};
  };
  json teams = json::array();
  if (page == 1) teams = json::array({team("Alpha", 1, 7001), team("Bravo", 2, 7011)});
  if (page == 2) teams = json::array({team("Charlie", 1, 7021)});
  return {{"page", page}, {"has_integral", false}, {"team_rank", teams},
          {"my_team_rank", {{"team_name", LocalSeriesFixture::kTeamName}, {"integral", 30}, {"rank", 2}, {"score", 7300.0}}}};
}

// The weight is sent as text here, whereas the rank rows send it as a number.
json Member(int uid, const std::string& card, const std::string& name) {
  return {{"uid", uid}, {"card", card}, {"user_name", name}, {"profile_sex", 1},
          {"public", {{"weight", "62.5"}, {"phone", "555-0101"}, {"name", name + " Full"}}}};
}

// Type 1 lists single riders and type 2 lists teams; another type, or a page past the data, gives
// an empty list.
json EnrollPage(int type, int page) {
  json list = json::array();
  // The second rider (uid 6002, card A2) has an empty user_name on purpose of the data set: its
  // public name is then just " Full", while the other two are "Solo 1" and "Solo 3".
  if (type == 1 && page == 1)
    for (int i = 0; i < LocalSeriesFixture::kSingleRiders; ++i)
      list.push_back(Member(6001 + i, "A" + std::to_string(i + 1), i == 1 ? "" : "Solo " + std::to_string(i + 1)));
  if (type == 2 && page == 1) {
    // This team alone carries mid and badge; the two teams below leave those fields out, so a
    // reader of the list meets both shapes.
    list.push_back({{"_id", "t1"}, {"mid", LocalSeriesFixture::kSeriesId}, {"team_name", LocalSeriesFixture::kTeamName},
                    {"badge", ""}, {"members", json::array({Member(6101, "B1", "Wheel One"), Member(6102, "B2", "Wheel Two")})}});
    list.push_back({{"_id", "t2"}, {"team_name", "Empty Team"}, {"members", json::array()}});
  }
  if (type == 2 && page == 2)
    list.push_back({{"_id", "t3"}, {"team_name", "Late Team"}, {"members", json::array({Member(6201, "C1", "Late One")})}});
  // The rider's own entry comes with page 1 only; later pages send null in its place.
  json me = nullptr;
  if (page == 1) me = type == 1 ? json{{"card", "A9"}, {"user_name", "Me"}} : json{{"team_name", LocalSeriesFixture::kTeamName}, {"badge", ""}};
  return {{"page", {{"page", page}, {"total", type == 1 ? 3 : 3}}}, {"list", list}, {"me", me}};
}

// Handlers hold their own copies of riderOf and of the shared results pointer, so they stay valid
// after this function returns.
void RouteSeries(testing::LocalHttpServer& http, RiderOf riderOf, Results results) {
  using S = LocalSeriesFixture;
  auto denied = [riderOf](const Request& req) { return riderOf(req) == 0; };
  // The handlers keep this plain pointer to ask for BaseUrl when a request arrives, so the server
  // object must outlive its routes.
  testing::LocalHttpServer* server = &http;
  http.Route("GET", "/series/poster.webp", [](const Request&) {
    Reply r = Reply::Text("poster-bytes");
    r.contentType = "image/webp";
    return r;
  });
  // The series' pictures (no token: a picture store): each series' cover and the series' logo.
  http.RoutePrefix("GET", "/series/pictures/", [](const Request& r) {
    const std::string name = r.path.substr(std::string("/series/pictures/").size());
    // Stays empty for an unknown name, which is what turns the request into a 404 below.
    std::string png;
    if (name == "logo.png") png = testing::LocalPictures::Poster("seal", {0.75f, 0.55f, 0.1f, 1}, 128, 128);
    else if (name == "cover-" + std::to_string(S::kSeriesId) + ".png")
      png = testing::LocalPictures::Poster("trophy", {0.16f, 0.42f, 0.62f, 1}, 820, 420);
    else if (name == "cover-" + std::to_string(S::kOpenSeriesId) + ".png")
      png = testing::LocalPictures::Poster("flag-checkered", {0.42f, 0.26f, 0.6f, 1}, 820, 420);
    if (png.empty()) return Reply::Status(404);
    Reply reply = Reply::Text(png);
    reply.contentType = "image/png";
    return reply;
  });
  // The open series' introduction and the enrolled one's About: readable pages whose controls
  // post the app's bridge messages.
  http.Route("GET", "/series/22/intro", [](const Request& r) {
    // The page's heading can be replaced through the "name" query parameter. It comes from the
    // request, so it is escaped before it goes into the HTML.
    const std::string name = r.Param("name").empty() ? "Open local series" : r.Param("name");
    std::string body = "<h1>" + Kit::Escape(name) + "</h1>\n"
                       "<p>Three legs on the app's roads over two days: a race, a ride round the Lakeside Loop and "
                       "a real route. Ride each leg while it is open; your time counts for you and for your team.</p>\n"
                       "<h2>Taking part</h2><p>Join a team with its code or create one, then enter each leg from the "
                       "series page.</p>\n";
    // Each control carries the message it posts as JSON text; this one is
    // {"message":"","type":"teamJoin"}, with the keys in the order the JSON library sorts them.
    body += Kit::Control("join", "Join a team", Bridge("teamJoin"));
    body += Kit::Control("create", "Create a team", Bridge("teamEnroll"));
    body += Kit::Control("close", "Close", Bridge("close"));
    return Page("Series intro", body);
  });
  http.Route("GET", "/series/" + std::to_string(S::kSeriesId) + "/about", [](const Request&) {
    std::string body = "<h1>Local series</h1>\n"
                       "<p>Your team rides three legs: a race, a ride round the Lakeside Loop and a real route. "
                       "The fastest times of the team's riders make its standing.</p>\n"
                       "<h2>Points</h2><p>Each leg gives points by place; the series ranks riders and teams by their "
                       "sum.</p>\n";
    body += Kit::Control("close", "Close", Bridge("close"));
    return Page("About the series", body);
  });
  http.Route("GET", "/api/v2/match/homepage/getSeriesMatchList", [server, denied](const Request& req) {
    if (denied(req)) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    const Calendar day = Today();
    json s = {{"name", "Local series"}, {"cover", ""},           {"mid", S::kSeriesId},  {"start_at", day.Start()},
              {"end_at", day.End()},    {"sign_num", 12},        {"vudu_enrolled", true}, {"user_status", 1},
              {"sign_start_at", day.SignStart()}, {"sign_end_at", day.SignEnd()}, {"isDone", 0}, {"pub_num", 3},
              {"introUrl", ""},         {"enrolled_team", 1},    {"team_name", S::kTeamName}};
    s["cover"] = server->BaseUrl() + "/series/pictures/cover-" + std::to_string(S::kSeriesId) + ".png";
    // A copy with the differing fields overwritten: what is not set again here, such as the dates,
    // sign_num and user_status, follows any change made to the enrolled series.
    json open = s;
    open["mid"] = S::kOpenSeriesId;
    open["cover"] = server->BaseUrl() + "/series/pictures/cover-" + std::to_string(S::kOpenSeriesId) + ".png";
    open["name"] = "Open local series";
    open["vudu_enrolled"] = false;
    open["enrolled_team"] = 0;
    open["introUrl"] = server->BaseUrl() + "/series/22/intro";
    open["team_name"] = "";
    return Reply::Json(json{{"code", 200}, {"data", {{"local", json::array({s, open})}}}}.dump());
  });
  // The prefix also covers the access, ranks and enrolls paths registered further down. Those need
  // their own handlers: here "access/2102" would be taken as a series id and answered with code
  // 422.
  http.RoutePrefix("GET", "/api/v2/match/series/", [server, riderOf, results](const Request& req) {
    const uint32_t uid = riderOf(req);
    if (uid == 0) return SignIn();
    const std::string id = req.path.substr(std::string("/api/v2/match/series/").size());
    // Both series give the same name, team and legs; only mid and the About address depend on this
    // flag.
    const bool open = id == std::to_string(S::kOpenSeriesId);
    if (!open && id != std::to_string(S::kSeriesId)) return Reply::Json(R"({"code":422,"msg":"withdrawn"})");
    const Calendar day = Today();
    // This leg carries a route file as well as lines. It names the race's own file, so the leg and
    // the race share one recorded route.
    json route = Leg(S::kRouteLeg, 2, S::kRouteLegEvent, 2);
    route["pb"] = server->BaseUrl() + "/routes/" + std::to_string(LocalRealRouteFixture::kRaceId) + ".pb";
    route["pb_hash"] = "route-leg-1";
    // The real route is ridden on the fixture world's roads: its gates stand on them.
    route["lines"] = json::array({{{"id", 1}, {"dir", true}}, {{"id", 2}, {"dir", true}}});
    json onLines = Leg(S::kLinesLeg, 2, S::kLinesLegEvent, 1);
    onLines["lines"] = json::array({{{"id", 1}, {"dir", true}}, {{"id", 2}, {"dir", true}}});
    // Uses the race's event id, so a result posted to the race is the one shown on this leg.
    json raceLeg = Leg(S::kRaceLeg, 1, LocalRealRouteFixture::kRaceId, 2);
    // Works through pointers to change the legs themselves. It must run before the reply is put
    // together, because the event array takes copies.
    for (json* leg : {&raceLeg, &onLines, &route}) FillOwnLeg(*leg, *results, uid);
    json d = {{"mid", open ? S::kOpenSeriesId : S::kSeriesId}, {"name", "Local series"}, {"logo", server->BaseUrl() + "/series/pictures/logo.png"}, {"enroll_start_at", day.SignStart()},
              {"enroll_end_at", day.SignEnd()}, {"start_at", day.Start()}, {"end_at", day.End()},
              {"has_reward", false}, {"reward_url", ""},
              {"desc_url", open ? "" : server->BaseUrl() + "/series/" + std::to_string(S::kSeriesId) + "/about"}, {"has_integral", true},
              {"team_owner", 1001}, {"show_enroll", 1}, {"badge", ""}, {"is_shop", 0},
              {"enroll_unit", json::array({1, 2})}, {"is_team", true}, {"team_name", S::kTeamName},
              {"is_country", 0}, {"match_from", 0}, {"wx_url", ""},
              {"event", json::array({raceLeg, onLines, route})}};
    return Reply::Json(json{{"code", 200}, {"data", d}}.dump());
  });
  http.RoutePrefix("GET", "/api/v2/match/series/access/", [denied](const Request& req) {
    if (denied(req)) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    const std::string meid = req.path.substr(std::string("/api/v2/match/series/access/").size());
    // The refusal is an ordinary code 200 reply with access set to false, so a caller has to look
    // at the data. Any other id, even an unknown one, is granted.
    if (meid == std::to_string(S::kLinesLeg))
      return Reply::Json(json{{"code", 200}, {"data", {{"access", false}, {"msg", S::kRefusal}, {"box", 1}}}}.dump());
    return Reply::Json(R"({"code":200,"data":{"access":true,"msg":""}})");
  });
  http.RoutePrefix("GET", "/api/v2/match/series/ranks/", [denied](const Request& req) {
    if (denied(req)) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    // Text that is not a number becomes page 0, which RankPage answers with an empty list instead
    // of an error.
    return Reply::Json(json{{"code", 200}, {"data", RankPage(std::atoi(req.Param("page").c_str()))}}.dump());
  });
  http.RoutePrefix("GET", "/api/v2/match/series/team/ranks/", [denied](const Request& req) {
    if (denied(req)) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    return Reply::Json(json{{"code", 200}, {"data", TeamRankPage(std::atoi(req.Param("page").c_str()))}}.dump());
  });
  http.RoutePrefix("POST", "/api/v2/match/series/enrolls/", [denied](const Request& req) {
    if (denied(req)) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    // Parsing is told not to throw: unreadable text gives a discarded value, which fails the
    // is_object test. That test comes first because value() throws on anything but an object.
    json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("type") || !body.contains("page"))
      return Reply::Json(R"({"code":400,"msg":"bad body"})");
    return Reply::Json(json{{"code", 200}, {"data", EnrollPage(body.value("type", 0), body.value("page", 0))}}.dump());
  });
  http.Route("GET", "/api/v2/match/event/" + std::to_string(S::kLinesLegEvent) + "/lines", [denied](const Request& req) {
    if (denied(req)) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    return Reply::Json(R"({"code":200,"data":{"lines":[{"id":1,"dir":true},{"id":2,"dir":true}],"start_distance":0}})");
  });
  // A competition leg's riders: their bike number cards and the finishers' podium (the first
  // three of the leg's ranks).
  for (int eid : {S::kLinesLegEvent, S::kRouteLegEvent}) {
    http.Route("GET", "/api/v2/match/series/enrolls/cards/" + std::to_string(eid), [riderOf, eid](const Request& req) {
      const uint32_t uid = riderOf(req);
      if (uid == 0) return SignIn();
      json nums = json::array();
      // Cards follow the order of LegField: L1 for uid 5001 up to L6 for 5006.
      int card = 1;
      for (const auto& [rider, secs] : S::LegField(eid)) nums.push_back({{"uid", rider}, {"card", "L" + std::to_string(card++)}});
      nums.push_back({{"uid", uid}, {"card", "A9"}});  // the rider's own card of the series
      return Reply::Json(json{{"code", 200}, {"data", {{"nums", nums}}}}.dump());
    });
    http.Route("GET", "/api/v1/ranks/" + std::to_string(eid), [riderOf, results, eid](const Request& req) {
      if (riderOf(req) == 0) return SignIn();
      json list = json::array();
      // Taken by copy, since a field rider's key is filled in below.
      for (testing::RaceStanding s : LegStandings(*results, eid)) {
        // Selects by place and not by counting rows, so the loop does not rely on the order of the
        // list.
        if (s.rank > 3) continue;
        // A rider of the leg's field rode it at an even pace: its recorded ride is that pace's
        // distance at each second, served under its record key like any finisher's.
        if (s.key.empty() && s.secs > 0) {
          // A posted result that has a key keeps it. For a field rider the key is made from leg
          // and uid, such as "leg-7003-5001", so repeated requests store the same 240 s ride under
          // the same key. The curve is stored before the reply names it, so that the key can be
          // looked up at once.
          s.key = "leg-" + std::to_string(eid) + "-" + std::to_string(s.uid);
          LocalEventFixture::SetCurve(s.key, EvenPaceRecords(LocalRealRouteFixture::kRaceDistance, s.secs).dump());
        }
        list.push_back({{"uid", s.uid}, {"username", s.name}, {"score", s.secs}, {"key", s.key},
                        {"distance", LocalRealRouteFixture::kRaceDistance}, {"rank", s.rank}, {"header", ""}});
      }
      return Reply::Json(json{{"code", 200}, {"data", list}}.dump());
    });
  }
  // A competition leg's result (POST, the app's race result text) and the rider's best of the
  // leg (GET): place among the leg's riders by time, the time, and the leg's points of it.
  const std::string challenge = "/api/v3/challenge/rank/";
  // One handler serves both methods: a POST stores the result first, then both read the standings,
  // so the answer to a POST already counts the new time.
  for (const char* method : {"GET", "POST"})
    http.RoutePrefix(method, challenge, [riderOf, results, challenge](const Request& req) {
      const uint32_t uid = riderOf(req);
      if (uid == 0) return SignIn();
      const std::string id = req.path.substr(challenge.size());
      // Only the two competition legs are known here; the race's id ends up as 0 too, as its
      // results have a path of their own.
      const int eid = id == std::to_string(S::kLinesLegEvent) ? S::kLinesLegEvent
                      : id == std::to_string(S::kRouteLegEvent) ? S::kRouteLegEvent : 0;
      if (eid == 0) return Reply::Unserved(Reply::Json(R"({"code":404,"msg":"no such leg"})"));
      std::string msg;
      if (req.method == "POST") {
        json body = json::parse(req.body, nullptr, false);
        // Post comes last in the chain, so nothing is stored unless the body is an object whose
        // eid agrees with the path. Legs are filed under start 0, as they have no common start
        // like the race.
        if (!body.is_object() || body.value("eid", 0) != eid || !results->Post(eid, 0, uid, body))
          return Reply::Json(R"({"code":400,"msg":"unreadable result"})");
        msg = "Result received";
      }
      const std::vector<testing::RaceStanding> rows = LegStandings(*results, eid);
      const testing::RaceStanding* own = testing::RaceResults::Of(rows, uid);
      // A rider without a result gets zeros. Example: a first result of 265 s on the lines leg
      // falls between the field's 240 s and 270 s, which gives place 2, 9 points and, with no
      // other posted results, a count of 7.
      json data = {{"best_rank", own ? own->rank : 0}, {"best_score", own ? own->secs : 0.0},
                   {"integral", own ? S::PointsOf(own->rank) : 0}, {"count", rows.size()}, {"msg", msg}};
      return Reply::Json(json{{"code", 200}, {"data", data}}.dump());
    });
}

}  // namespace

// The 1000 m point itself already belongs to the descent.
float LocalRealRouteFixture::GradeAt(float metres) { return metres < 1000 ? 4.0f : -2.0f; }

// Gives 61 points from 0 to 3000 m, both ends included.
std::vector<LocalRealRouteFixture::Point> LocalRealRouteFixture::Points() {
  std::vector<Point> out;
  float elevation = 400;
  for (int d = 0; d <= kRouteLength; d += 50) {
    const float g = GradeAt(static_cast<float>(d));
    out.push_back({static_cast<float>(d), g, elevation, kStartLat + d / kMetresPerDegreeLat, kStartLng});
    // Added after the point is stored, because a point's grade describes the stretch ahead of it.
    // Twenty stretches of +2 m lead from 400 m to 440 m at the 1000 m point, then forty of -1 m
    // lead back to 400 m at the end.
    elevation += 50 * g / 100;
  }
  return out;
}

// Writes the points in route order. Narrowing the latitude to float costs less than half a metre
// at this latitude, small against the 50 m between points.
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

// Empty for any other event, which keeps invented riders out of the race's results.
std::vector<std::pair<uint32_t, double>> LocalSeriesFixture::LegField(int eid) {
  if (eid != kLinesLegEvent && eid != kRouteLegEvent) return {};
  // Six riders of the series ranks have ridden each leg (the lines leg a little faster: it has
  // no climb).
  const double offset = eid == kRouteLegEvent ? 0 : -30;
  std::vector<std::pair<uint32_t, double>> field;
  int i = 0;
  // Uids count up from 5001 as the times grow. The route leg has 270 to 480 s, the lines leg 240
  // to 450 s.
  for (double secs : {270.0, 300.0, 330.0, 360.0, 420.0, 480.0}) field.push_back({kFirstRankedUid + i++, secs + offset});
  return field;
}

void RouteLocalSeries(testing::LocalHttpServer& http,
                      std::function<uint32_t(const std::string& token)> tokenRider) {
  using F = LocalRealRouteFixture;
  const std::string race = std::to_string(F::kRaceId);
  // Without a lookup function each token counts as rider 0, so the routes that need a sign-in
  // answer 401.
  RiderOf riderOf = [tokenRider](const Request& req) { return tokenRider ? tokenRider(req.Header("Authorization")) : 0u; };
  auto denied = [riderOf](const Request& req) { return riderOf(req) == 0; };
  // What riders post to the series' races and legs, kept across starts.
  auto results = std::make_shared<testing::RaceResults>(http.Store(), "series-results");
  testing::LocalHttpServer* server = &http;
  // Built once here; the download handler keeps its own copy and sends the same bytes each time.
  const std::string file = F::RouteFile();
  // The start time and the route file's address are read when the request arrives, so the detail
  // follows a start set after the routes were registered. The file hash is a fixed text and is not
  // computed from the file's content.
  http.Route("GET", "/api/v2/match/event/" + race, [server, denied, race](const Request& req) {
    if (denied(req)) return Reply::Json(R"({"code":401,"msg":"sign in"})");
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
  // The race's result (POST) is kept under the race's start; its ranks and finishers are the
  // results of that start by time.
  http.Route("POST", "/api/v3/event/rank/" + race, [riderOf, results](const Request& req) {
    const uint32_t uid = riderOf(req);
    if (uid == 0) return SignIn();
    json body = json::parse(req.body, nullptr, false);
    // The start is read at the moment of posting, so the result counts for the start in force
    // then. The eid must match, and Post must accept the body, before anything is answered as
    // received.
    if (!body.is_object() || body.value("eid", 0) != F::kRaceId || !results->Post(F::kRaceId, F::startAt.load(), uid, body))
      return Reply::Json(R"({"code":400,"msg":"unreadable result"})");
    // Echoes the rider's own ridingTime from the posted body as the score.
    return Reply::Json(json{{"code", 200}, {"data", {{"msg", "well done"}, {"score", body["ridingTime"]}}}}.dump());
  });
  http.Route("GET", "/api/v3/event/rank/" + race, [riderOf, results](const Request& req) {
    const uint32_t uid = riderOf(req);
    if (uid == 0) return SignIn();
    json ranks = json::array();
    json data = json::object();
    // Only results of the current start are listed; after a new entry sets another start, earlier
    // ones no longer appear here.
    for (const testing::RaceStanding& s : results->Ranked(F::kRaceId, F::startAt.load())) {
      json row = testing::RaceResults::RankRow(s);
      // Has to come before the move below, which empties the row. A rider without a result gets no
      // currUser field at all.
      if (s.uid == uid) data["currUser"] = row;
      ranks.push_back(std::move(row));
    }
    // Set after the loop even when there are no results, so the field is then an empty array and
    // not absent.
    data["ranks"] = ranks;
    return Reply::Json(json{{"code", 200}, {"data", data}}.dump());
  });
  // The race's finishers so far (its podium).
  http.Route("GET", "/api/v1/ranks/" + race, [riderOf, results](const Request& req) {
    if (riderOf(req) == 0) return SignIn();
    json list = json::array();
    for (const testing::RaceStanding& s : results->Ranked(F::kRaceId, F::startAt.load()))
      if (s.rank <= 3)
        list.push_back({{"uid", s.uid}, {"username", s.name}, {"score", s.secs}, {"key", s.key},
                        {"distance", F::kRaceDistance}, {"rank", s.rank}, {"header", ""}});
    return Reply::Json(json{{"code", 200}, {"data", list}}.dump());
  });
  // Passing the same results object lets the series detail show the time a rider posted to the
  // race.
  RouteSeries(http, riderOf, results);
}

bool EnterLocalRealRouteRace(int64_t serverNowMs, int64_t startInSeconds, std::ostream& out) {
  using F = LocalRealRouteFixture;
  auto* gc = GameController::manager;
  auto* net = NetworkController::manager;
  auto* launcher = JoinEventManager::Instance();
  if (!gc || !gc->logined || !net || !launcher) {
    out << "realrace: nobody is signed in (the script needs signin first)\n";
    return false;
  }
  // Whole seconds, with the milliseconds dropped: 5999 ms and 120 s give 125. It must be set
  // before the detail is requested, because the local server puts this value in start_at.
  F::startAt = serverNowMs / 1000 + startInSeconds;
  auto& loop = engine::MainLoop::Get();
  // 0 means still waiting, 1 success and -1 failure. The callbacks set it while RunUntil turns the
  // main loop.
  int state = 0;
  net->GetEventInfo(F::kRaceId, [&] { state = 1; }, [&] { state = -1; });
  // Stops both when the wait ends without an answer and when the failure callback has run.
  if (!loop.RunUntil([&] { return state != 0; }, 30) || state != 1) {
    out << "realrace: the race detail or its route could not be read\n";
    return false;
  }
  // The same three-value wait as for the detail. The entry is tried only after the detail has been
  // read.
  int entered = 0;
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
