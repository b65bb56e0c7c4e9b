// Test support for the camp pages (used only by this folder's *_test.cpp files): camp list and
// detail replies as the server sends them.
//
//   nlohmann::json camp = camp_test::Camp(12, 1);
//   nlohmann::json detail = camp_test::Detail();   // two weeks, the second ongoing
#pragma once

#include <nlohmann/json.hpp>

namespace quorin::camp_test {

using json = nlohmann::json;

inline json Camp(int id, int status, const char* name = "Spring camp") {
  return {{"name", name},       {"cover", ""},         {"tc_id", id},     {"start_at", 1768046400},
          {"end_at", 1772424000}, {"student_num", 35}, {"status", status}};
}

inline json Course(int cid, int wid, int index, int status, int duration = 1830, double cal = 12.34) {
  return {{"cid", cid}, {"title", "Course " + std::to_string(index)}, {"wid", wid}, {"index", index},
          {"duration", duration}, {"cal", cal}, {"status", status}};
}

inline json Day(long long date, int week, bool ride, bool today) {
  return {{"date", date}, {"week", week}, {"ride", ride}, {"today", today}};
}

inline json Week(const char* title, int status, json courses, json days) {
  return {{"start_at", 1768046400}, {"end_at", 1768564800}, {"title", title}, {"this_week", status == 2},
          {"status", status},       {"workouts", std::move(courses)},        {"days", std::move(days)}};
}

inline json Rank(int rank, int uid, const char* name, int score) {
  return {{"rank", rank}, {"uid", uid}, {"name", name}, {"score", score}, {"cal", 88.5},
          {"duration", 3725.456}, {"finish", 3}, {"total", 8}};
}

// A camp detail: week 1 over, week 2 ongoing with two courses (one locked), ranks of two riders
// (the second is the signed-in rider 7) and the own summary.
inline json Detail() {
  json weeks = json::array();
  weeks.push_back(Week("Week 1", 3, json::array({Course(66, 601, 1, 3)}),
                       json::array({Day(1768046400, 6, true, false), Day(1768132800, 0, false, false)})));
  weeks.push_back(Week("Week 2", 2, json::array({Course(66, 601, 2, 2, 59), Course(67, 602, 3, 1)}),
                       json::array({Day(1768651200, 6, true, true)})));
  return {{"abstract",
           {{"stu_sn", "QX0042"},
            {"joined_at", 1768046400},
            {"graduated_at", 1772424000},
            {"coach", {{"name", "Coach Lin"}, {"avatar", ""}, {"intro", "Ten years of spinning"}, {"description", "Long story"}}}}},
          {"start_video_play", false},
          {"end_video_play", false},
          {"is_finished", false},
          {"schedule", weeks},
          {"ranks", json::array({Rank(1, 3, "Ann", 900), Rank(2, 7, "Rider", 800)})},
          {"summary", {{"rank", 2}, {"score", 800}, {"cal", 88.5}, {"duration", 3725.456}, {"finish", 3}, {"total", 8}}}};
}

}  // namespace quorin::camp_test
