#include "local/LocalCamps.h"

#include "local/servers/LocalPictures.h"

#include <ctime>
#include <memory>

#include "local/LocalMusic.h"

namespace quorin::app {
namespace {

using json = nlohmann::json;

std::unique_ptr<testing::CampServer>& Current() {
  static std::unique_ptr<testing::CampServer> server;
  return server;
}

constexpr int64_t kDay = 86400;

// The day the camps' calendar runs from: today's midnight (UTC), so that the spring camp's first
// week is over and its second week holds today, whenever the services run.
int64_t Today() { return static_cast<int64_t>(std::time(nullptr)) / kDay * kDay; }
// The spring camp's first day: ten days ago.
int64_t CampStart() { return Today() - 10 * kDay; }
// The day of the week of a day's midnight, 0 for Sunday.
int WeekDay(int64_t day) { return static_cast<int>((day / kDay + 4) % 7); }

// Every course points at the same music class and workout, so only index, status and title tell
// them apart.
json Course(int index, int status, const char* title) {
  return {{"cid", LocalMusicFixture::kClassId}, {"title", title}, {"wid", LocalMusicFixture::kWorkoutId},
          {"index", index}, {"duration", 60}, {"cal", 9.5}, {"status", status}};
}

// Seven days from the midnight `from`, the first `ridden` of them marked as ridden. WeekDay adds 4
// because day 0 of Unix time was a Thursday.
json Days(int64_t from, int ridden) {
  json days = json::array();
  for (int i = 0; i < 7; ++i)
    days.push_back({{"date", from + i * kDay}, {"week", WeekDay(from + i * kDay)}, {"ride", i < ridden},
                    {"today", from + i * kDay == Today()}});
  return days;
}

}  // namespace

// Covers stay empty here, since their address depends on the server; RouteLocalCamps fills them
// in.
json LocalCampFixture::Camps() {
  const int64_t kStart = CampStart();
  return json::array({{{"name", kCampName}, {"cover", ""}, {"tc_id", kCampId}, {"start_at", kStart},
                       {"end_at", kStart + 56 * kDay}, {"student_num", 24}, {"status", 1}},
                      {{"name", "Winter camp"}, {"cover", ""}, {"tc_id", kClosedCampId}, {"start_at", kStart - 4 * kDay},
                       {"end_at", kStart + 70 * kDay}, {"student_num", 12}, {"status", 1}}});
}

json LocalCampFixture::Detail(bool opening) {
  const int64_t kStart = CampStart();
  json weeks = json::array();
  // A week ends one second before the next midnight, so that neighbouring weeks do not overlap.
  weeks.push_back({{"start_at", kStart}, {"end_at", kStart + 7 * kDay - 1}, {"title", "Week 1"}, {"this_week", false},
                   {"status", 3}, {"workouts", json::array({Course(1, 3, "Warm-up spin")})}, {"days", Days(kStart, 3)}});
  // The this_week flags are fixed and hold because the camp began ten days ago: week 2 covers days
  // 7 to 13, and today is day 10, its fourth entry. Another offset in CampStart needs them changed
  // too.
  weeks.push_back({{"start_at", kStart + 7 * kDay}, {"end_at", kStart + 14 * kDay - 1}, {"title", "Week 2"},
                   {"this_week", true}, {"status", 2},
                   {"workouts", json::array({Course(kCourseIndex, 2, "Cadence ladder"), Course(5, 1, "Hill repeats")})},
                   {"days", Days(kStart + 7 * kDay, 1)}});
  return {{"abstract",
           {{"stu_sn", "QX0042"},
            {"joined_at", kStart},
            {"graduated_at", kStart + 56 * kDay},
            {"coach",
             {{"name", kCoachName}, {"avatar", ""}, {"intro", "Ten years on the bike"}, {"description", "Coach Lin leads the spring camp."}}}}},
          {"start_video_play", opening},
          {"end_video_play", false},
          {"is_finished", false},
          {"schedule", weeks},
          {"ranks", json::array({{{"rank", 1}, {"uid", 3}, {"name", "Ann"}, {"score", 900}, {"cal", 300.5},
                                  {"duration", 5400}, {"finish", 4}, {"total", 8}}})},
          // The rider's own count: the first week's one course ridden.
          {"summary", {{"rank", 0}, {"score", 0}, {"cal", 9.5}, {"duration", 60}, {"finish", 1}, {"total", 8}}}};
}

testing::CampServer& RouteLocalCamps(testing::LocalHttpServer& http,
                                     std::function<bool(const std::string& token)> tokenValid) {
  // A reference to the kept pointer, so the assignment replaces the server of an earlier call and
  // ends pointers to it.
  auto& server = Current();
  server = std::make_unique<testing::CampServer>(http, std::move(tokenValid));
  // Each camp's cover from the picture store: its season's symbol on its colour.
  json camps = LocalCampFixture::Camps();
  // The base address is written into the covers here, so it must already be the one that clients
  // will use.
  for (json& c : camps)
    if (c.value("cover", "").empty()) c["cover"] = http.BaseUrl() + "/camps/pictures/" + std::to_string(c.value("tc_id", 0)) + ".png";
  server->SetCamps(camps);
  http.RoutePrefix("GET", "/camps/pictures/", [](const testing::LocalHttpServer::Request& r) {
    // atoi stops at the first non-digit, which drops the ".png"; a name without leading digits
    // gives 0.
    const int id = std::atoi(r.path.substr(std::string("/camps/pictures/").size()).c_str());
    const bool spring = id == LocalCampFixture::kCampId;
    if (!spring && id != LocalCampFixture::kClosedCampId) return testing::LocalHttpServer::Reply::Status(404);
    auto reply = testing::LocalHttpServer::Reply::Text(spring ? testing::LocalPictures::Poster("flower", {0.22f, 0.6f, 0.38f, 1}, 480, 270)
                                                              : testing::LocalPictures::Poster("weather-snowy", {0.2f, 0.45f, 0.75f, 1}, 480, 270));
    // The picture's bytes go out through the text reply, so the type has to be set afterwards.
    reply.contentType = "image/png";
    return reply;
  });
  server->SetDetail(LocalCampFixture::kCampId, LocalCampFixture::Detail(true));
  // The closed camp is listed like the other, but asking for it is answered with 423.
  server->Refuse(LocalCampFixture::kClosedCampId, 423);
  return *server;
}

// Null until RouteLocalCamps has run.
testing::CampServer* LocalCampServer() { return Current().get(); }

}  // namespace quorin::app
