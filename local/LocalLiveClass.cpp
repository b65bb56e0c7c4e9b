/*
 * Builds the details of both live classes from one template and serves them singly by event id and
 * together as a list, so the two views agree. Each answer is made anew from the fixture's atomics,
 * so a start or coach set between two requests shows in the next answer. A refused token gets a
 * body with code 401.
 */
#include "local/LocalLiveClass.h"

#include <nlohmann/json.hpp>

#include "local/LocalMusic.h"
#include "local/LocalServices.h"
#include "local/LocalWorkouts.h"

namespace quorin::app {
namespace {

using json = nlohmann::json;
using Request = testing::LocalHttpServer::Request;
using Reply = testing::LocalHttpServer::Reply;
using F = LocalLiveClassFixture;

// Just one of "wid" and "mwid" is set from a workout fixture and the other is 0: event 7130 gives
// wid 0, event 7120 gives mwid 0 and a time of 240.
json ClassDetail(int eid) {
  const bool music = eid == F::kMusicClassEventId;
  return {{"eid", eid},
          {"rid", 32},
          {"name", music ? "Local live music class" : "Local live group workout"},
          {"intro", music ? "Ride the local music class with the coach" : "Ride the local ladder with the coach"},
          {"type", music ? "music_regiment" : "regiment"},
          {"start_at", F::startAt.load()},
          {"time", music ? 60 : F::kLength},
          {"enrolled", true},
          {"enroll_num", 12},
          {"userLimit", 50},
          {"user_limit", 50},
          {"map_id", LocalServices::kFixtureMapId},
          {"lines", json::array({{{"id", 1}, {"dir", true}}, {{"id", 2}, {"dir", true}}})},
          {"narraters", json::array()},
          {"regiment",
           {{"coach", F::coach.load()},
            {"wid", music ? 0 : LocalWorkoutFixture::kWorkoutId},
            {"mwid", music ? LocalMusicFixture::kWorkoutId : 0},
            {"type", music ? "Spinning" : "FTP"},
            {"difficulty", 3}}}};
}

}  // namespace

void RouteLocalLiveClasses(testing::LocalHttpServer& http, std::function<bool(const std::string& token)> tokenValid) {
  // The check is copied into each handler, since the handlers outlive this call; it must hold a
  // callable.
  auto denied = [tokenValid](const Request& req) { return !tokenValid(req.Header("Authorization")); };
  for (int eid : {F::kGroupWorkoutId, F::kMusicClassEventId}) {
    http.Route("GET", "/api/v2/match/event/" + std::to_string(eid), [eid, denied](const Request& req) {
      if (denied(req)) return Reply::Json(R"({"code":401,"msg":"sign in"})");
      return Reply::Json(json{{"code", 200}, {"data", ClassDetail(eid)}}.dump());
    });
  }
  http.Route("GET", "/api/v2/match/homepage/getRegimentList", [denied](const Request& req) {
    if (denied(req)) return Reply::Json(R"({"code":401,"msg":"sign in"})");
    json list = json::array();
    // The group workout comes first; "order" is added to list entries and is absent from the
    // single details.
    for (int eid : {F::kGroupWorkoutId, F::kMusicClassEventId}) {
      json entry = ClassDetail(eid);
      entry["order"] = 0;
      list.push_back(entry);
    }
    return Reply::Json(json{{"code", 200}, {"data", {{"global", list}}}}.dump());
  });
}

}  // namespace quorin::app
