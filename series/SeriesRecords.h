// The series records as the series replies carry them: a series of the list, a series detail
// with its legs (the leg record is the API layer's `api::SeriesEventInfo`), and their parse
// functions. Each parse returns "" or the first failure ("series[2]: mid: missing"); a failed
// required member stops the parse where it happens, tolerated members keep their defaults.
//
//   std::vector<SeriesEntranceInfo> list;
//   if (auto err = ParseSeriesEntranceList(data, list); !err.empty()) Log(err);
//   SeriesDetailInfo detail;
//   if (ParseSeriesDetail(data, detail).empty()) store[detail.mid] = detail;
//
// Main thread only (plain values).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/api/records/RaceData.h"

namespace quorin {

using SeriesLegPtr = std::shared_ptr<api::SeriesEventInfo>;

struct SeriesEntranceInfo {
  std::string name, cover;
  int32_t mid = 0;
  int64_t start_at = 0, end_at = 0;
  int32_t sign_num = 0;
  bool vudu_enrolled = false;
  int32_t user_status = 0;
  int64_t sign_start_at = 0, sign_end_at = 0;
  int32_t isDone = 0, pub_num = 0;
  std::string introUrl;
  int32_t enrolled_team = 0;
  std::string team_name;
};

struct SeriesDetailInfo {
  int32_t mid = 0;
  std::string name, logo;
  int64_t enroll_start_at = 0, enroll_end_at = 0, start_at = 0, end_at = 0;
  bool has_reward = false;
  std::string reward_url, desc_url;
  bool has_integral = false;
  std::vector<SeriesLegPtr> seriesEventInfoList;  // the legs in server order
  bool is_team = false;
  std::string team_name;
  int32_t is_country = 0, is_shop = 0;
  std::vector<int32_t> enroll_unit;
  std::string badge;
  int32_t team_owner = -1;
  int32_t show_enroll = 0;
};

// One enrolled rider. The private fields (phone, e-mail, id number, ...) are shown only when
// their names are in `publicKeys`, and never logged or stored beyond this record.
struct SeriesEnrollMemberInfo {
  std::string _id;
  int32_t uid = 0;
  std::string card;
  int32_t profile_sex = 0;
  std::string team_name;
  int32_t skin = 0;
  std::string user_name;
  std::string name;
  int32_t sex = 0;
  std::string phone, wxno, email, birth, picture, position;
  float weight = 0, ftp = 0, gradeability = 0, sprintability = 0;
  std::string honor, id_card, team_logo;
  int32_t is_team = 0;
  std::vector<std::string> publicKeys;
  bool IsPublic(const std::string& key) const;
};
// Reads one enrolled rider ("public" required, may be null); "" or why it stopped.
std::string ParseOneMember(const nlohmann::json& j, SeriesEnrollMemberInfo& out);
// A body weight as the info card shows it: "72.5Kg", "70Kg".
std::string WeightText(float kg);

// One row of an individual rank table (the own row takes its keys from the reply's "my").
struct SeriesRankInfo {
  int32_t rank = 0;  // 0: not ranked
  int32_t uid = 0;
  std::string username;
  std::string score;
  float WKG = 0;
  float weight = 0;
  int32_t integral = 0;
  double original_score = 0;  // seconds
};
// One rider inside a team of a team rank table.
struct SeriesTeamRankItemData {
  std::string username;
  int32_t rank = 0;
  double score = 0, NP = 0, WKG = 0;
  int32_t limit = 0;
  double heartrate = 0;
  std::string key, ability;
  double weight = 0, cal = 0, finish_at = 0, start_at = 0;
  int32_t uid = 0, integral = 0;
  double original_score = 0;
};
// One team of a team rank table.
struct SeriesTeamRank {
  std::string team_name;
  int32_t integral = 0;
  std::string created_time;
  int32_t rank = 0;
  double score = 0;
  std::vector<SeriesTeamRankItemData> player_rank;
};
// One enrolled team.
struct SeriesEnrollTeamInfo {
  std::string _id;
  int32_t mid = 0;
  std::vector<int32_t> groups;
  std::string team_name, team_logo;
  std::vector<SeriesEnrollMemberInfo> members;
};
// One row of the enrolled page: a team header, or a rider (alone or in the team `teamIndex`).
struct EnrolledInfo4UI {
  bool isTeam = false;
  std::string iconUrl, teamLogo, teamName, bikeNo, nickname;
  int32_t uid = 0;
  bool mIsExpand = false;
  int32_t teamIndex = 0;
};

// Reads one row of an individual rank table ("rank", "uid", "username" required); "" or why.
std::string ParseSeriesRankRow(const nlohmann::json& j, SeriesRankInfo& out);
// Reads the reply's "my" object into the own row (its rank; the rest tolerated).
std::string ParseSeriesRankMy(const nlohmann::json& j, SeriesRankInfo& out);
// Reads one team member of "player_rank" (each key only when present); "" or why.
std::string ParseSeriesTeamRankItem(const nlohmann::json& j, SeriesTeamRankItemData& out);
// Reads one team of "team_rank" with its "player_rank"; "" or why.
std::string ParseSeriesTeamRankRow(const nlohmann::json& j, SeriesTeamRank& out);
// Reads one enrolled team with its members; "" or why.
std::string ParseSeriesEnrollTeam(const nlohmann::json& j, SeriesEnrollTeamInfo& out);

// Reads "local" of a series list reply, appending to `out` (cleared first); on a failure the
// series read before it stay.
std::string ParseSeriesEntranceList(const nlohmann::json& data, std::vector<SeriesEntranceInfo>& out);
// Reads one series detail with its legs into `out` (only complete on "").
std::string ParseSeriesDetail(const nlohmann::json& data, SeriesDetailInfo& out);
// Reads one leg object of a detail; `series` is the detail object (for "match_from", "wx_url")
// and `isCountry` the series' flag copied into the leg.
std::string ParseSeriesLeg(const nlohmann::json& leg, const nlohmann::json& series, int32_t isCountry,
                           api::SeriesEventInfo& out);
// Replaces the leg's route lines from {"lines": [{"id", "dir"}], "start_distance",
// "isSteeringFeel", "steeringFeel"} (a leg object or the competition-line reply).
std::string ParseLegLines(const nlohmann::json& data, api::SeriesEventInfo& leg);

}  // namespace quorin
