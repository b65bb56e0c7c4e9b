// Records of organised events, series, teams, the spectator mode and race results as the API
// replies carry them, with their parse functions (each returns "" or an error text and never
// throws), and the paged lists of rank and enrolment pages. The stores that will own them
// (event, series, organiser, spectator, workout and rank managers) adopt these records.
//
//   api::EventInfo e;
//   if (auto err = api::ParseEventInfo(data, e); !err.empty()) Fail(err);
//   int rows = api::ApplyTeamRankPage(add, data, list, err);
//
// Main thread only (plain values).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorin::api {

// The event fields the endpoints read; `raw` keeps the whole detail for the event pages.
struct EventInfo {
  int64_t eid = 0;
  std::string type;  // "match", "regiment", "music_regiment", ...
  int64_t wid = 0;   // "regiment"."wid"
  int64_t mwid = 0;  // "regiment"."mwid"
  bool isFitLine = false;  // "is_fit_line" 1
  std::string fitLineUrl, fitLineHash;
  nlohmann::json raw;
};
std::string ParseEventInfo(const nlohmann::json& data, EventInfo& out);

// {"nums": [{"uid", "card"}]}: card by uid; the entries themselves are kept as enrolled members.
struct NumberCards {
  std::map<int64_t, std::string> cards;
  std::vector<nlohmann::json> members;
};
std::string ParseNumberCards(const nlohmann::json& data, NumberCards& out);

// A series leg's routes ("lines" [{"id", "dir"}], optional "start_distance", "isSteeringFeel",
// "steeringFeel").
struct SeriesEventInfo {
  int64_t eid = 0;
  std::vector<int64_t> lines;
  std::vector<bool> directions;
  double startDistance = 0;
  bool isSteeringFeel = false;
  double steeringFeel = 0;
  // The leg as the series store reads it from a series detail.
  int32_t meid = 0, type = 0, status = 0, integral = 0, rank = 0, map_id = 0, user_limit = 0;
  int32_t match_from = 0, is_country = 0;
  std::string name, address_url, integral_rule, team_integral_rule, win_cond, description;
  std::string wx_url, stage, label, event_logo;
  std::string steeringFeelLines;  // comma-separated line ids offered to steering
  int64_t start_at = 0, end_at = 0, duration = 0;
  bool has_address = false, has_integral = false, has_team_integral = false;
  bool allow_speed_device = false, allowSpinningDevice = true, enrolled = false, isfitLine = false;
  float distance = 0, avg_slope = 0, elevation = 0;
  double score = 0;
  std::optional<std::string> pb;  // the real-route profile file's address; absent when not sent
  std::string pb_hash;
};
std::string ParseSeriesLine(const nlohmann::json& data, SeriesEventInfo& info);

struct TeamUserInfo {
  std::string name;
  int32_t sex = 0;
  std::string avatar;
};
// Appends each entry of the array; on error the entries read before it stay.
std::string ParseTeamUserInfos(const nlohmann::json& list, std::vector<TeamUserInfo>& out);

struct TeamRankRow {
  std::string teamName;
  double integral = 0, score = 0;
  int64_t rank = 0;
  nlohmann::json playerRank;  // the members' rows as sent
};
struct OwnTeamRank {
  std::string teamName;
  double integral = 0, score = 0;
  int64_t rank = 0;
};
// Team ranks read page by page: `page` is the next page to ask for (from 1).
struct TeamRankList {
  int page = 1;
  bool hasIntegral = false;
  std::vector<TeamRankRow> rows, added;
  std::optional<OwnTeamRank> own;
};
// Applies one reply of team ranks. `add` 0 starts a new list; a reply whose "page" differs from
// the list's page is dropped; rows are appended and the page advances when rows came. `ownKey`
// is "my_team_rank" (series) or "my_team" (organiser events). Returns rows added, or -1 on error
// (the list keeps what it had before the reply).
int ApplyTeamRankPage(int add, const nlohmann::json& data, const char* ownKey, TeamRankList& list, std::string& error);

// Enrolment list pages ("page" {"page", "total"}, "list", "me" on page 1).
struct EnrollList {
  int page = 1;
  int64_t total = 0;
  std::vector<nlohmann::json> rows, added;
  nlohmann::json me;
};
// As ApplyTeamRankPage; a dropped reply returns 1 (what the pages expect), an error -1.
int ApplyEnrollPage(int add, const nlohmann::json& data, EnrollList& list, std::string& error);

// Spectator data: riders of "live_data" and badges of "team_list".
struct ObserverRider {
  int64_t id = 0;
  std::string teamName, avatar, username;
  double weight = 0, power = 0, totalDistance = 0, heartRate = 0, cadence = 0, speed = 0, realDistance = 0;
  int64_t rank = 0;
};
struct ObserverData {
  std::vector<ObserverRider> riders;
  std::map<std::string, std::string> badges;  // team name → badge
};
std::string ParseObserverData(const nlohmann::json& data, ObserverData& out);

// The free-ride result page's finish tip.
struct RankFinishTip {
  bool limit = false;
  std::string msg;
  int64_t notListReason = -1;
};
std::string ParseRankFinishTip(const nlohmann::json& data, RankFinishTip& out);

// One rider's row of an event rank list.
struct EventRankRow {
  int64_t uid = 0, rank = 0;
  double secs = 0;
  nlohmann::json raw;
};
// "ranks" rows ("id", "rank", "score"; older rows "uid" and "secs"); on error the rows before
// it stay.
std::string ParseEventRanks(const nlohmann::json& ranks, std::vector<EventRankRow>& out);

}  // namespace quorin::api
