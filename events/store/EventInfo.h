// One organised event as the store keeps it: a race ("match"), a live group workout
// ("regiment") or a live music group workout ("music_regiment"), with its enrolment, its race or
// group-workout block, its climbs and stops, and the reminder record. Field names are the ones the
// ride record writes when it stores the whole event (`ToJson`/`FromJson`).
//
//   EventInfo e;
//   if (auto err = EventParse::ParsePre(entry, e); !err.empty()) Fail(err);
//   bool race = e.IsMatchType();
//
// Plain values; main thread only.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quorin {

// The current user's enrolment in an event.
struct Enrolledinfo {
  std::string _id;
  int mid = 0;
  int is_team = 0;  // 0 individual, 1 team
  std::string team_name;
};

// The race block.
struct MatchEventInfo {
  float overDistance = 0;  // set by the ride driver when the bikes are placed
  float distance = 0;
  float elevation = 0;
  float leastTime = 0;  // seconds after the start at which the race closes (0: none)
  float startDistance = 0;
};

// The group-workout block.
struct RegimentEventInfo {
  uint32_t coach = 0;
  uint32_t virtualCoachID = 0;  // event id as unsigned, modulo 1000
  int wid = 0;
  int mwid = 0;
  std::string type;
  int difficulty = 0;
  std::string chartUrl;
};

struct RaceClimbInfo {
  std::string name;
  float position = 0;
  float slop = 0;
  std::string slop_level;
  std::string no;
  int distance = 0;
  float elevation = 0;
  float avg_ele = 0;
};

struct RaceStopInfo {
  std::string name;
  int position = 0;
};

struct EventInfo {
  Enrolledinfo enrolled_info;
  int match_from = 0;
  std::string wx_url;
  bool reConnect = false;  // a record restored after an interrupted ride
  int eid = 0;
  int rid = 0;
  std::string name;
  std::string intro;
  std::string type;
  int nid = 0;
  int node = 0;
  int64_t time = 0;  // duration in seconds
  int is_released = 0;
  int64_t start_at = 0;  // Unix seconds
  int64_t hide_at = 0;
  std::string creater;
  bool enrolled = false;
  int enroll_num = 0;
  bool allowSpeedDevice = false;
  bool allowSpinningDevice = true;
  int userLimit = 0;
  int user_limit = 0;
  uint32_t map_id = 0;
  std::vector<RaceClimbInfo> climbInfos;
  std::vector<RaceStopInfo> stopInfos;
  int match_type = 0;
  std::vector<int> lines;
  std::vector<bool> directions;
  std::optional<MatchEventInfo> matchInfo;        // races only
  std::optional<RegimentEventInfo> regimentInfo;  // every other kind
  std::vector<uint32_t> narraters;
  std::string gvoiceNode;
  bool isFitLine = false;
  int distance = 0;
  uint32_t coach = 0;
  int is_country = 0;
  std::string fitLineUrl;
  std::string fitLineHash;
  int organiser_id = 0;
  std::string logo;
  int organiser_match_id = 0;
  int organiser_match_event_id = 0;
  std::string win_cond;
  int matchType = 0;
  std::string rule;
  std::string mapUrl;
  std::string enrollUrl;
  int zirv_enroll_num = 0;
  int zirv_pub_num = 0;
  bool zirv_enrolled = false;
  bool zirv_is_need_enroll = false;
  bool allow_enroll = true;
  bool in_enroll_list = true;
  std::string allow_enroll_msg;
  std::string poster_img;
  int64_t sign_start_at = 0;
  int64_t sign_end_at = 0;
  int isDone = 0;
  int order = 0;
  bool isSteeringFeel = false;
  std::string steeringFeel;
  int organiser_match_type = 0;
  std::string sname;
  std::vector<int> enroll_unit;
  int is_shop = 0;
  std::string badge;
  int team_owner = -1;
  std::string event_logo;
  std::string stage;
  std::string label;

  bool IsFitLine() const { return isFitLine; }
  void IsFitLine(bool v) { isFitLine = v; }
  bool IsMatchType() const { return type == "match"; }

  // The whole record by field name (the ride record's "eventInfo").
  nlohmann::json ToJson() const;
  // Reads a record written by ToJson; returns "" or an error and leaves `out` as it was on error.
  static std::string FromJson(const nlohmann::json& j, EventInfo& out);
};

// The start reminder.
class RemindEventInfo {
 public:
  std::string remindEventName;
  int64_t remindEventTime = 0;
  int RemindEventID() const { return remindEventID_; }
  // A negative id keeps the old one (logged).
  void RemindEventID(int id);

 private:
  int remindEventID_ = 0;
};

// The parsers of list entries and detail answers; each returns "" or an error, never throws.
struct EventParse {
  // A home-list entry into a new record.
  static std::string ParsePre(const nlohmann::json& entry, EventInfo& out);
  // The detail keys on top of a record made by ParsePre of the same answer. On error `out`
  // holds what was read up to the failing key.
  static std::string ParseDetail(const nlohmann::json& data, EventInfo& out);
};

}  // namespace quorin
