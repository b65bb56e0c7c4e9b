/*
 * Reads race replies: event details, number cards, series lines, team members, ranks, enrolments
 * and spectator data. The two Apply functions keep paged lists: they check the reply before
 * touching the list, start it afresh when `add` is 0, refuse rows numbered for a page other than
 * the one the list waits for, and leave the newly taken rows in `added`. They return -1 with
 * `error` set on a bad reply, where the Parse functions return the error text. Numbered pages of
 * one list must therefore be applied in order.
 */
#include "net/api/records/RaceData.h"

#include "net/api/records/FieldReader.h"

namespace quorin::api {

namespace {
// A flag sent as a boolean or as 0/1.
bool Flag(const nlohmann::json& obj, const char* key, bool& out) {
  // A missing or null member succeeds and leaves `out` as the caller set it, so the caller's start
  // value is the default. Nonzero integers are true; text or a float fails.
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return true;
  if (it->is_boolean()) {
    out = it->get<bool>();
    return true;
  }
  int64_t n = 0;
  if (!ReadInteger(*it, n)) return false;
  out = n != 0;
  return true;
}
}  // namespace

std::string ParseEventInfo(const nlohmann::json& data, EventInfo& out) {
  // The detail answer names its members "fit_line_url", "fit_line_hash", "is_fit_line" (1 for a
  // route file) and "regiment"; records kept by older builds carry the camel-case names.
  FieldReader r(data, "event");
  EventInfo e;
  e.eid = r.Int("eid");
  e.type = r.OptText("type");
  // Both type names become one for the code that follows; `raw` still holds the name as sent.
  if (e.type == "spinning_regiment") e.type = "regiment";
  // Has picks the name, so a null "fit_line_url" falls back to "fitLineUrl", but an empty text in
  // it does not.
  e.fitLineUrl = r.Has("fit_line_url") ? r.OptText("fit_line_url") : r.OptText("fitLineUrl");
  e.fitLineHash = r.Has("fit_line_hash") ? r.OptText("fit_line_hash") : r.OptText("fitLineHash");
  const auto& reg = r.Has("regiment") ? r.OptObject("regiment") : r.OptObject("regimentInfo");
  if (!r.ok()) return r.error();
  if (reg.is_object()) {
    FieldReader g(reg, "event.regiment");
    e.wid = g.OptInt("wid");
    e.mwid = g.OptInt("mwid");
    if (!g.ok()) return g.error();
  }
  // When this member is present and not null, "isFitLine" is not looked at. A boolean true here is
  // not an integer, so it gives false, while "isFitLine": true gives true.
  if (auto it = data.find("is_fit_line"); it != data.end() && !it->is_null()) {
    int64_t n = 0;
    // Only the integer 1 marks a route file; any other value is a plain route.
    e.isFitLine = ReadInteger(*it, n) && n == 1;
  } else if (!Flag(data, "isFitLine", e.isFitLine)) {
    return "event: isFitLine: not a flag";
  }
  e.raw = data;
  out = std::move(e);
  return "";
}

std::string ParseNumberCards(const nlohmann::json& data, NumberCards& out) {
  FieldReader r(data, "number cards");
  const auto& nums = r.Array("nums");
  if (!r.ok()) return r.error();
  NumberCards next;
  for (size_t i = 0; i < nums.size(); ++i) {
    FieldReader n(nums[i], "nums[" + std::to_string(i) + "]");
    int64_t uid = n.Int("uid");
    std::string card = n.Id("card");
    if (!n.ok()) return n.error();
    // A repeated uid overwrites the earlier card, while `members` keeps both entries.
    next.cards[uid] = card;
    next.members.push_back(nums[i]);
  }
  out = std::move(next);
  return "";
}

std::string ParseSeriesLine(const nlohmann::json& data, SeriesEventInfo& info) {
  FieldReader r(data, "series lines");
  const auto& lines = r.Array("lines");
  // The fallbacks are the values `info` already has, so a reply that leaves these out keeps them.
  // Results wait in locals until every line is read, so an error on a later line leaves `info`
  // unchanged.
  double start = r.OptNumber("start_distance", info.startDistance);
  double feel = r.OptNumber("steeringFeel", info.steeringFeel);
  if (!r.ok()) return r.error();
  bool steering = info.isSteeringFeel;
  if (!Flag(data, "isSteeringFeel", steering)) return "series lines: isSteeringFeel: not a flag";
  std::vector<int64_t> ids;
  std::vector<bool> dirs;
  for (size_t i = 0; i < lines.size(); ++i) {
    FieldReader l(lines[i], "lines[" + std::to_string(i) + "]");
    int64_t id = l.Int("id");
    bool dir = false;
    if (!l.ok()) return l.error();
    if (!Flag(lines[i], "dir", dir)) return "lines[" + std::to_string(i) + "]: dir: not a flag";
    // Both lists grow together, so index i in each means the same line.
    ids.push_back(id);
    dirs.push_back(dir);
  }
  info.lines = std::move(ids);
  info.directions = std::move(dirs);
  info.startDistance = start;
  info.isSteeringFeel = steering;
  info.steeringFeel = feel;
  return "";
}

std::string ParseTeamUserInfos(const nlohmann::json& list, std::vector<TeamUserInfo>& out) {
  if (!list.is_array()) return "team members: not an array";
  for (size_t i = 0; i < list.size(); ++i) {
    FieldReader r(list[i], "team member " + std::to_string(i));
    TeamUserInfo t{r.OptText("name"), static_cast<int32_t>(r.OptInt("sex")), r.OptText("avatar")};
    if (!r.ok()) return r.error();
    out.push_back(std::move(t));
  }
  return "";
}

namespace {
// The reply's page number, when it carries one.
bool ReplyPage(const nlohmann::json& v, std::optional<int64_t>& out) {
  if (v.is_null()) return true;
  int64_t n = 0;
  if (!ReadInteger(v, n)) return false;
  out = n;
  return true;
}
}  // namespace

int ApplyTeamRankPage(int add, const nlohmann::json& data, const char* ownKey, TeamRankList& list, std::string& error) {
  FieldReader r(data, "team ranks");
  bool hasIntegral = false;
  if (!Flag(data, "has_integral", hasIntegral)) r.Fail("has_integral: not a flag");
  const auto& rowsJson = r.OptArray("team_rank");
  const auto& ownJson = r.OptObject(ownKey);
  if (!r.ok()) {
    error = r.error();
    return -1;
  }
  std::optional<int64_t> page;
  if (!ReplyPage(data.contains("page") ? data["page"] : nlohmann::json(), page)) {
    error = "team ranks: page: not an integer";
    return -1;
  }
  std::vector<TeamRankRow> rows;
  for (size_t i = 0; i < rowsJson.size(); ++i) {
    FieldReader t(rowsJson[i], "team_rank[" + std::to_string(i) + "]");
    TeamRankRow row{t.OptText("team_name"), t.OptNumber("integral"), t.OptNumber("score"), t.OptInt("rank"),
                    rowsJson[i].contains("player_rank") ? rowsJson[i]["player_rank"] : nlohmann::json::array()};
    if (!t.ok()) {
      error = t.error();
      return -1;
    }
    rows.push_back(std::move(row));
  }
  std::optional<OwnTeamRank> own;
  if (ownJson.is_object()) {
    FieldReader o(ownJson, ownKey);
    OwnTeamRank t{o.OptText("team_name"), o.OptNumber("integral"), o.OptNumber("score"), o.OptInt("rank")};
    if (!o.ok()) {
      error = o.error();
      return -1;
    }
    // An own rank below 1, which includes a missing one, sets the score to 0: rank 0 with score 35
    // is kept as 0. With another key the score stays as sent.
    if (std::string(ownKey) == "my_team_rank" && t.rank < 1) t.score = 0;
    own = t;
  }
  // The checks are all done before this point. hasIntegral and the own rank are taken even from a
  // page refused below; when the reply has no own entry, the earlier one stays unless `add` is 0.
  if (add == 0) list = TeamRankList{};
  list.hasIntegral = hasIntegral;
  if (own) list.own = own;
  list.added.clear();
  // Suppose the list waits for page 2 and `add` is not 0: a reply for page 2 with 10 rows returns
  // 10 and moves it to 3, and a second copy returns 0 and adds nothing. A reply without a page
  // number is taken as it comes, and an empty page does not move the list on.
  if (page && *page != list.page) return 0;  // an outdated or repeated page
  for (auto& row : rows) {
    list.rows.push_back(row);
    list.added.push_back(row);
  }
  if (!rows.empty()) ++list.page;
  return static_cast<int>(rows.size());
}

int ApplyEnrollPage(int add, const nlohmann::json& data, EnrollList& list, std::string& error) {
  FieldReader r(data, "enrolment list");
  const auto& pageObj = r.OptObject("page");
  const auto& rows = r.OptArray("list");
  if (!r.ok()) {
    error = r.error();
    return -1;
  }
  std::optional<int64_t> page;
  // Saved before the reset below, so the old total survives even with `add` 0 when the reply gives
  // none.
  int64_t total = list.total;
  if (pageObj.is_object()) {
    FieldReader p(pageObj, "enrolment list.page");
    if (p.Has("page")) page = p.Int("page");
    total = p.OptInt("total", total);
    if (!p.ok()) {
      error = p.error();
      return -1;
    }
  }
  if (add == 0) list = EnrollList{};
  list.total = total;
  list.added.clear();
  // `me` is taken from page 1 only, and before the page check, so a repeated first page still
  // refreshes it.
  if (page && *page == 1 && data.contains("me")) list.me = data["me"];
  if (page && *page != list.page) return 1;
  for (auto& row : rows) {
    list.rows.push_back(row);
    list.added.push_back(row);
  }
  if (!rows.empty()) ++list.page;
  return static_cast<int>(rows.size());
}

std::string ParseObserverData(const nlohmann::json& data, ObserverData& out) {
  FieldReader r(data, "spectator data");
  const auto& live = r.OptArray("live_data");
  const auto& teams = r.OptArray("team_list");
  if (!r.ok()) return r.error();
  ObserverData next;
  for (size_t i = 0; i < live.size(); ++i) {
    FieldReader l(live[i], "live_data[" + std::to_string(i) + "]");
    ObserverRider o;
    o.id = l.Int("id");
    o.teamName = l.OptText("team_name");
    o.weight = l.OptNumber("weight");
    o.avatar = l.OptText("avatar");
    o.username = l.OptText("username");
    o.power = l.OptNumber("power");
    o.totalDistance = l.OptNumber("totalDistance");
    o.heartRate = l.OptNumber("heartRate");
    o.cadence = l.OptNumber("cadence");
    o.rank = l.OptInt("rank");
    o.speed = l.OptNumber("speed");
    o.realDistance = l.OptNumber("realDistance");
    if (!l.ok()) return l.error();
    next.riders.push_back(std::move(o));
  }
  for (size_t i = 0; i < teams.size(); ++i) {
    FieldReader t(teams[i], "team_list[" + std::to_string(i) + "]");
    std::string badge = t.OptText("badge"), name = t.OptText("team_name");
    if (!t.ok()) return t.error();
    // Keyed by the same "team_name" member the riders are read with; the last entry wins when a
    // name repeats.
    next.badges[name] = badge;
  }
  out = std::move(next);
  return "";
}

std::string ParseRankFinishTip(const nlohmann::json& data, RankFinishTip& out) {
  FieldReader r(data, "rank data");
  int64_t reason = r.OptInt("notListReason", -1);
  std::string msg = r.OptText("msg");
  int64_t limit = r.OptInt("limit", 0);
  if (!r.ok()) return r.error();
  // Missing, 0 and negative values all become -1, while 3 stays 3.
  out.notListReason = reason < 1 ? -1 : reason;
  out.msg = msg;
  out.limit = limit > 0;
  return "";
}

std::string ParseEventRanks(const nlohmann::json& ranks, std::vector<EventRankRow>& out) {
  if (!ranks.is_array()) return "ranks: not an array";
  for (size_t i = 0; i < ranks.size(); ++i) {
    FieldReader r(ranks[i], "ranks[" + std::to_string(i) + "]");
    // Rows name the rider "id" and the time "score"; older rows "uid" and "secs".
    const bool current = ranks[i].is_object() && ranks[i].contains("id");
    // The id key is chosen by contains, so a row with a null "id" fails and does not fall back to
    // "uid"; a null "score" does fall back to "secs". The row as sent is kept alongside the values
    // read.
    EventRankRow row{current ? r.Int("id") : r.Int("uid"), r.OptInt("rank"),
                     r.Has("score") ? r.OptNumber("score") : r.OptNumber("secs"), ranks[i]};
    if (!r.ok()) return r.error();
    out.push_back(std::move(row));
  }
  return "";
}

}  // namespace quorin::api
