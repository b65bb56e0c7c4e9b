/*
 * Turns the JSON of the series replies into plain records. The Read overloads decide whether one
 * value has the right kind and range, Members applies them key by key and keeps the first error,
 * and each Parse function returns that error or "" for success. A detail parses its legs, and a
 * leg its route lines; a team parses its riders or members in the same way, so an error deep
 * inside travels up and ends the outer parse. Kinds are checked before get, because the JSON
 * library throws on a mismatch.
 */
#include "series/SeriesRecords.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/Log.h"

namespace quorin {

namespace {

using json = nlohmann::json;

// The kinds of the series replies: integer (32 bits, no fraction), long (64 bits), number,
// boolean (true/false only), text. A null or a value of another kind fails.
bool Read(const json& v, int32_t& out) {
  // A fraction has its own kind in the JSON library, so 72.0 fails here as well as 72.5. The type
  // of the record's field picks the overload and with it the accepted range.
  if (!v.is_number_integer()) return false;
  // The library's parser stores non-negative integers as unsigned, so they are compared as
  // unsigned before any narrowing. 3000000000 is above 2147483647 and fails instead of wrapping to
  // a negative; -5 takes the signed path below.
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
    out = static_cast<int32_t>(u);
    return true;
  }
  const int64_t n = v.get<int64_t>();
  if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(n);
  return true;
}
bool Read(const json& v, int64_t& out) {
  if (!v.is_number_integer()) return false;
  // Reading an unsigned value above the signed 64-bit maximum as int64_t would turn it negative,
  // so it is refused first.
  if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
    return false;
  out = v.get<int64_t>();
  return true;
}
// Takes whole numbers as well as fractions: 72 and 72.5 both pass. `out` is written before the
// finite check, so a false result can still have changed it.
bool Read(const json& v, double& out) {
  if (!v.is_number()) return false;
  out = v.get<double>();
  return std::isfinite(out);
}
// Goes through the double overload to share its kind and finite checks, then narrows; `out` is
// untouched on failure.
bool Read(const json& v, float& out) {
  double d = 0;
  if (!Read(v, d)) return false;
  out = static_cast<float>(d);
  return true;
}
bool Read(const json& v, bool& out) {
  // 0 and 1 are numbers, not booleans, so they fail here. A flag the server sends as a number
  // needs an integer field.
  if (!v.is_boolean()) return false;
  out = v.get<bool>();
  return true;
}
bool Read(const json& v, std::string& out) {
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  return true;
}

// Reads members of one object in order; the first failed required member is the error and
// every later read does nothing.
class Members {
 public:
  // `where` becomes the prefix of every error text from this reader. A value that is not an object
  // is an error from the start, so the chained reads below do nothing and a caller that checks
  // ok() first can use `obj` as an object.
  Members(const json& obj, std::string where) : obj_(obj), where_(std::move(where)) {
    if (!obj.is_object()) error_ = where_ + ": not an object";
  }
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  bool Has(const char* key) const { return obj_.is_object() && obj_.contains(key); }

  // Required: missing or of another kind stops the parse.
  template <typename T>
  Members& Req(const char* key, T& out) {
    // This guard lets calls be chained without a check after each one: after the first failure the
    // later reads leave their fields alone, and the first error text is not overwritten.
    if (!ok()) return *this;
    auto it = obj_.find(key);
    if (it == obj_.end()) error_ = where_ + ": " + key + ": missing";
    else if (!Read(*it, out)) error_ = where_ + ": " + key + ": wrong kind";
    return *this;
  }
  // Tolerated: a failure keeps `fallback` in `out` (and says why when `log` is given).
  template <typename T>
  Members& Tol(const char* key, T& out, T fallback, const char* log = nullptr) {
    if (!ok()) return *this;
    auto it = obj_.find(key);
    // Read into a temporary, since a number read may write its target and still fail; `out` gets
    // either a good value or the fallback. A tolerated failure never sets the error, so the chain
    // goes on.
    T v{};
    if (it != obj_.end() && Read(*it, v)) {
      out = v;
    } else {
      out = fallback;
      if (log) engine::Log::Warning(log, it == obj_.end() ? "missing" : "wrong kind");
    }
    return *this;
  }
  // If present: read only when there; a present value of another kind stops the parse.
  template <typename T>
  Members& IfPresent(const char* key, T& out, T fallback, const char* log = nullptr) {
    if (!ok()) return *this;
    auto it = obj_.find(key);
    // Only a missing key takes the fallback. A key that is there with null counts as the wrong
    // kind and stops the parse, which makes this stricter than Tol.
    if (it == obj_.end()) {
      out = fallback;
      if (log) engine::Log::Error(log);
      return *this;
    }
    if (!Read(*it, out)) error_ = where_ + ": " + key + ": wrong kind";
    return *this;
  }
  // Returns a pointer into the parsed object, valid as long as that object is. With `required`
  // false, a missing key and a value that is not an array both give null without an error, so
  // callers test the pointer; with `required` true they can test ok().
  const json* Array(const char* key, bool required) {
    if (!ok()) return nullptr;
    auto it = obj_.find(key);
    if (it != obj_.end() && it->is_array()) return &*it;
    if (required) error_ = where_ + ": " + key + (it == obj_.end() ? ": missing" : ": not an array");
    return nullptr;
  }
  void Fail(const std::string& why) {
    if (ok()) error_ = why;
  }

 private:
  // A reference, not a copy: the JSON object must outlive this reader.
  const json& obj_;
  std::string where_;
  std::string error_;
};

}  // namespace

bool SeriesEnrollMemberInfo::IsPublic(const std::string& key) const {
  // Matches the reply's key, not the record's field name: the logo kept in `team_logo` is listed
  // as "badge". The list is short, so a linear search does.
  for (const auto& k : publicKeys)
    if (k == key) return true;
  return false;
}

std::string WeightText(float kg) {
  char buf[32];
  // Rounds to one decimal, and %g then drops a trailing zero: 72.46 becomes 725 / 10 and prints
  // "72.5Kg", 70.04 becomes 700 / 10 and prints "70Kg". Its six significant digits also hide float
  // noise such as 70.0999985 for 70.1.
  std::snprintf(buf, sizeof buf, "%g", std::round(kg * 10) / 10);
  return std::string(buf) + "Kg";
}

std::string ParseOneMember(const json& j, SeriesEnrollMemberInfo& out) {
  // Filled locally and moved to `out` at the end, so a failed parse leaves the caller's record as
  // it was.
  SeriesEnrollMemberInfo m;
  Members r(j, "member");
  r.IfPresent("uid", m.uid, 0)
      .IfPresent("_id", m._id, std::string())
      .IfPresent("card", m.card, std::string())
      .IfPresent("profile_sex", m.profile_sex, 0)
      .IfPresent("team_name", m.team_name, std::string())
      .IfPresent("user_name", m.user_name, std::string())
      .IfPresent("skin", m.skin, 0)
      .IfPresent("is_team", m.is_team, 0);
  // Must come before the direct find on `j`, as it also catches a `j` that is not an object.
  if (!r.ok()) return r.error();
  auto pub = j.find("public");
  if (pub == j.end()) return "member: public: missing";
  // A null "public" is a valid rider who shares nothing: `publicKeys` stays empty and the private
  // fields keep their defaults.
  if (pub->is_null()) {
    out = std::move(m);
    return "";
  }
  if (!pub->is_object()) return "member: public: not an object";
  const json& p = *pub;
  auto listed = [&](const char* key) { m.publicKeys.emplace_back(key); };
  // Three outcomes: an absent key is fine but not listed, a text is stored and listed, anything
  // else, null included, returns false and fails the rider. Storing and listing go together
  // because IsPublic goes by the list alone.
  auto text = [&](const char* key, std::string& field) -> bool {
    auto it = p.find(key);
    if (it == p.end()) return true;
    if (!Read(*it, field)) return false;
    listed(key);
    return true;
  };
  auto number = [&](const char* key, float& field) -> bool {
    auto it = p.find(key);
    if (it == p.end()) return true;
    if (!Read(*it, field)) return false;
    listed(key);
    return true;
  };
  auto fail = [](const char* key) { return std::string("member: public.") + key + ": wrong kind"; };
  if (!text("honor", m.honor)) return fail("honor");
  if (!text("phone", m.phone)) return fail("phone");
  if (!text("wxno", m.wxno)) return fail("wxno");
  if (auto it = p.find("birth"); it != p.end()) {
    if (Read(*it, m.birth)) listed("birth");
    else m.birth = "未知";  // not shown: the stored stand-in for an unreadable birth date
  }
  if (!text("email", m.email)) return fail("email");
  // An unreadable value is passed over here: the field stays 0 and the key is not listed, where
  // most other keys would fail the rider.
  if (auto it = p.find("sex"); it != p.end() && Read(*it, m.sex)) listed("sex");
  if (auto it = p.find("weight"); it != p.end()) {
    // A text ("72.5") or any number (72.5 or 72).
    std::string t;
    char* end = nullptr;
    // Text is tried first. "72.5" is consumed to its end and gives 72.5; "72kg" stops at the k,
    // falls through to the number read, which refuses a text, and fails. An empty text fails too,
    // as strtof would take it for 0.
    const bool asText = Read(*it, t) && !t.empty();
    const float fromText = asText ? std::strtof(t.c_str(), &end) : 0.0f;
    if (asText && end && *end == 0) {
      m.weight = fromText;
      listed("weight");
    } else if (Read(*it, m.weight)) {
      listed("weight");
    } else {
      return fail("weight");
    }
  }
  if (auto it = p.find("ftp"); it != p.end()) {
    int32_t v = 0;
    std::string t;
    // Whole numbers only, as a number or as text: 250 and "250" both give 250. The number 250.5 is
    // neither an integer nor a text, and "250.5" stops strtol at the point, so both fail the
    // rider.
    if (Read(*it, v)) {
      m.ftp = static_cast<float>(v);
    } else if (Read(*it, t) && !t.empty()) {
      char* end = nullptr;
      const long n = std::strtol(t.c_str(), &end, 10);
      if (!end || *end != 0) return fail("ftp");
      m.ftp = static_cast<float>(n);
    } else {
      return fail("ftp");
    }
    listed("ftp");
  }
  if (!number("gradeability", m.gradeability)) return fail("gradeability");
  if (!number("sprintability", m.sprintability)) return fail("sprintability");
  if (!text("picture", m.picture)) return fail("picture");
  if (!text("name", m.name)) return fail("name");
  if (!text("position", m.position)) return fail("position");
  if (!text("id_card", m.id_card)) return fail("id_card");
  if (auto it = p.find("badge"); it != p.end()) {
    if (!Read(*it, m.team_logo)) return fail("badge");
    listed("badge");
  }
  out = std::move(m);
  return "";
}

std::string ParseSeriesEntranceList(const json& data, std::vector<SeriesEntranceInfo>& out) {
  Members top(data, "series list");
  const json* local = top.Array("local", true);
  if (!top.ok()) return top.error();
  // Cleared only once "local" is known to be an array; a reply without it leaves the old list
  // standing.
  out.clear();
  for (size_t i = 0; i < local->size(); ++i) {
    SeriesEntranceInfo s;
    Members m((*local)[i], "series[" + std::to_string(i) + "]");
    // A missing "cover" or "introUrl" costs only that field, but a missing required key, or
    // "enrolled_team" sent as null, ends the whole list at this series.
    m.Req("name", s.name)
        .Tol("cover", s.cover, std::string())
        .Req("mid", s.mid)
        .Req("start_at", s.start_at)
        .Req("end_at", s.end_at)
        .Req("sign_num", s.sign_num)
        .Req("vudu_enrolled", s.vudu_enrolled)
        .Req("user_status", s.user_status)
        .Req("sign_start_at", s.sign_start_at)
        .Req("sign_end_at", s.sign_end_at)
        .Req("isDone", s.isDone)
        .Req("pub_num", s.pub_num)
        .IfPresent("enrolled_team", s.enrolled_team, 0)
        .IfPresent("team_name", s.team_name, std::string())
        .Tol("introUrl", s.introUrl, std::string());
    if (!m.ok()) return m.error();
    out.push_back(std::move(s));
  }
  return "";
}

std::string ParseLegLines(const json& data, api::SeriesEventInfo& leg) {
  Members m(data, "series lines");
  const json* lines = m.Array("lines", true);
  if (!m.ok()) return m.error();
  // `lines` and `directions` run in parallel: entry i of one belongs to entry i of the other, so
  // they are cleared and filled together. A bad entry returns at once and leaves the leg with the
  // lines read before it, the old ones gone.
  leg.lines.clear();
  leg.directions.clear();
  for (size_t i = 0; i < lines->size(); ++i) {
    Members l((*lines)[i], "lines[" + std::to_string(i) + "]");
    int32_t id = 0;
    bool dir = false;
    // Both values are read before either is stored, so a line without a "dir" cannot put the two
    // lists out of step.
    l.Req("id", id).Req("dir", dir);
    if (!l.ok()) return l.error();
    leg.lines.push_back(id);
    leg.directions.push_back(dir);
  }
  // The fallback is the leg's present value, so a reply without "start_distance" leaves the
  // distance unchanged.
  double start = leg.startDistance;
  m.Tol("start_distance", start, leg.startDistance);
  leg.startDistance = start;
  // The steering pair shares one guard: a failing flag leaves the text unread.
  bool steering = false;
  auto it = data.find("isSteeringFeel");
  if (it != data.end() && Read(*it, steering)) {
    leg.isSteeringFeel = steering;
    std::string feel;
    if (auto f = data.find("steeringFeel"); f != data.end() && Read(*f, feel)) leg.steeringFeelLines = feel;
  }
  return "";
}

std::string ParseSeriesLeg(const json& j, const json& series, int32_t isCountry, api::SeriesEventInfo& e) {
  // Starts from a fresh record, so the optional reads below can simply skip a field to leave it at
  // its default. This writes straight into the caller's leg, which is therefore half filled when
  // an error is returned.
  e = api::SeriesEventInfo{};
  e.is_country = isCountry;
  Members m(j, "leg");
  int32_t eid = 0;
  auto steeringPair = [&] {
    bool steering = false;
    auto it = j.find("isSteeringFeel");
    if (it == j.end() || !Read(*it, steering)) return;
    e.isSteeringFeel = steering;
    std::string feel;
    if (auto f = j.find("steeringFeel"); f != j.end() && Read(*f, feel)) e.steeringFeelLines = feel;
  };
  // Tolerated keys sit among the required ones without ending the chain. A missing
  // "allow_spinning_device" counts as true, a missing "has_team_integral" as false with a warning
  // in the log.
  m.Req("meid", e.meid)
      .Req("name", e.name)
      .Req("type", e.type)
      .Req("start_at", e.start_at)
      .Req("end_at", e.end_at)
      .Req("has_address", e.has_address)
      .Req("address_url", e.address_url)
      .Req("status", e.status)
      .Req("has_integral", e.has_integral)
      .Tol("has_team_integral", e.has_team_integral, false, "has_team_integral==")
      .Req("integral_rule", e.integral_rule)
      .Tol("team_integral_rule", e.team_integral_rule, std::string(), "team_integral_rule==")
      .Req("integral", e.integral)
      .Req("win_cond", e.win_cond)
      .Req("description", e.description)
      .Req("distance", e.distance)
      .Req("avg_slope", e.avg_slope)
      .Req("elevation", e.elevation)
      .Req("duration", e.duration)
      .Req("allow_speed_device", e.allow_speed_device)
      .Tol("allow_spinning_device", e.allowSpinningDevice, true)
      .Tol("score", e.score, 0.0);
  if (!m.ok()) return m.error();
  steeringPair();
  m.Tol("eid", eid, 0);
  e.eid = eid;
  steeringPair();
  m.Req("rank", e.rank).Req("map_id", e.map_id).Req("enrolled", e.enrolled).Req("user_limit", e.user_limit);
  if (!m.ok()) return m.error();
  // The key may be absent, but once there, even as null, it must be an array whose climbs all have
  // their seven keys in the right kind; otherwise the whole leg fails.
  if (m.Has("slop_list")) {
    const json* climbs = m.Array("slop_list", true);
    if (!m.ok()) return m.error();
    for (size_t i = 0; i < climbs->size(); ++i) {
      Members c((*climbs)[i], "slop_list[" + std::to_string(i) + "]");
      std::string name, level, no;
      double position = 0, slop = 0, elevation = 0;
      int32_t distance = 0;
      c.Req("name", name).Req("position", position).Req("slop", slop).Req("slop_level", level).Req("no", no)
          .Req("distance", distance).Req("elevation", elevation);
      if (!c.ok()) return c.error();
    }
  }
  // The pair "pb" and "pb_hash": an absent "pb" stays absent.
  if (auto it = j.find("pb"); it != j.end() && it->is_string()) {
    e.pb = it->get<std::string>();
    if (auto h = j.find("pb_hash"); h != j.end() && h->is_string()) e.pb_hash = h->get<std::string>();
  }
  // "match_from" and "wx_url" come from the series object; any failure clears both.
  {
    int32_t from = 0;
    std::string wx;
    auto f = series.is_object() ? series.find("match_from") : series.end();
    auto w = series.is_object() ? series.find("wx_url") : series.end();
    // Both values are read into locals before either is stored, so the leg gets the pair or
    // neither. A series with "match_from" but no "wx_url" leaves both at their defaults.
    if (series.is_object() && f != series.end() && Read(*f, from) && w != series.end() && Read(*w, wx)) {
      e.match_from = from;
      e.wx_url = wx;
    }
  }
  int32_t sceneType = 0;
  if (auto it = j.find("scene_type"); it != j.end() && Read(*it, sceneType)) e.isfitLine = sceneType == 2;
  {
    std::string stage, label;
    auto s = j.find("stage");
    auto l = j.find("label");
    // Another pair taken whole or not at all: a "stage" without a readable "label" is not stored.
    if (s != j.end() && Read(*s, stage) && l != j.end() && Read(*l, label)) {
      e.stage = stage;
      e.label = label;
    }
  }
  m.Tol("event_logo", e.event_logo, std::string(), "没有字段  event_logo ");  // not shown: a log note
  // The leg's own "start_distance" is read inside this call, so a leg without "lines" can get its
  // distance only from "match" below. A bad line fails the leg with a text like "leg 31: lines[0]:
  // dir: missing".
  if (j.contains("lines"))
    if (std::string err = ParseLegLines(j, e); !err.empty()) return "leg " + std::to_string(e.meid) + ": " + err;
  // "match"."start_distance" is read last and wins over the leg's own.
  if (auto mt = j.find("match"); mt != j.end() && mt->is_object()) {
    double start = 0;
    if (auto sd = mt->find("start_distance"); sd != mt->end() && Read(*sd, start)) e.startDistance = start;
  }
  return m.ok() ? "" : m.error();
}

std::string ParseSeriesDetail(const json& data, SeriesDetailInfo& out) {
  // Built locally and moved out at the end, so one bad leg leaves the caller's detail untouched.
  SeriesDetailInfo d;
  Members m(data, "series detail");
  // "team_owner" and "badge" may be missing, which logs an error and keeps -1 or an empty text,
  // but a null in either stops the parse.
  m.Req("mid", d.mid)
      .Req("name", d.name)
      .Req("logo", d.logo)
      .Req("enroll_start_at", d.enroll_start_at)
      .Req("enroll_end_at", d.enroll_end_at)
      .Req("start_at", d.start_at)
      .Req("end_at", d.end_at)
      .Req("has_reward", d.has_reward)
      .Req("reward_url", d.reward_url)
      .Req("desc_url", d.desc_url)
      .Req("has_integral", d.has_integral)
      .IfPresent("team_owner", d.team_owner, -1, "没有字段  team_owner")  // not shown: a log note
      .Tol("show_enroll", d.show_enroll, 0)
      .IfPresent("badge", d.badge, std::string(), "没有字段  badge")  // not shown: a log note
      .Tol("is_shop", d.is_shop, 0);
  if (!m.ok()) return m.error();
  if (auto units = data.find("enroll_unit"); units != data.end() && units->is_array()) {
    for (const json& u : *units) {
      int32_t v = 0;
      // Keeps the units before the first unreadable one and goes on with the detail: [1, 2, "x",
      // 4] gives 1 and 2.
      if (!Read(u, v)) break;
      d.enroll_unit.push_back(v);
    }
  }
  // Has to run before the legs, because each leg is given a copy of `is_country`.
  m.Tol("is_team", d.is_team, false)
      .Tol("team_name", d.team_name, std::string(), "team_name ParseDetailData ")
      .Tol("is_country", d.is_country, 0, "is_country ParseDetailData ");
  // "event" must be there, but an empty array is fine and gives a series without legs.
  const json* legs = m.Array("event", true);
  if (!m.ok()) return m.error();
  for (size_t i = 0; i < legs->size(); ++i) {
    // Each leg is held by a shared pointer, so copies of the detail point to the same legs, and a
    // later ParseLegLines on one of them shows in every copy.
    auto leg = std::make_shared<api::SeriesEventInfo>();
    if (std::string err = ParseSeriesLeg((*legs)[i], data, d.is_country, *leg); !err.empty())
      return "series " + std::to_string(d.mid) + " leg[" + std::to_string(i) + "]: " + err;
    d.seriesEventInfoList.push_back(std::move(leg));
  }
  out = std::move(d);
  return "";
}

std::string ParseSeriesRankRow(const json& j, SeriesRankInfo& out) {
  SeriesRankInfo r;
  Members m(j, "rank row");
  // These three make a row usable; without any of them the row fails. What follows is tolerated,
  // so a bad score costs only its own field.
  m.Req("rank", r.rank).Req("uid", r.uid).Req("username", r.username);
  if (!m.ok()) return m.error();
  // A weight is any number: a fractional one (72.5) is kept, not dropped.
  m.Tol("score", r.score, std::string())
      .Tol("WKG", r.WKG, 0.0f)
      .Tol("weight", r.weight, 0.0f)
      .Tol("integral", r.integral, 0)
      .Tol("original_score", r.original_score, 0.0, "系列赛成绩:original_score ");  // not shown: a log note
  out = std::move(r);
  return "";
}

std::string ParseSeriesRankMy(const json& j, SeriesRankInfo& out) {
  Members m(j, "my");
  if (!m.ok()) return m.error();
  // Writes straight into the caller's row. `uid` and `username` are not read here and keep what
  // the caller put there, while a missing or unreadable key resets its field. The only failure is
  // a "my" that is not an object, null included.
  m.Tol("rank", out.rank, 0)
      .Tol("score", out.score, std::string())
      .Tol("original_score", out.original_score, 0.0, "系列赛成绩:original_score 异常 ")  // not shown: a log note
      .Tol("weight", out.weight, 0.0f)
      .Tol("WKG", out.WKG, 0.0f)
      .Tol("integral", out.integral, 0);
  return "";
}

std::string ParseSeriesTeamRankItem(const json& j, SeriesTeamRankItemData& out) {
  SeriesTeamRankItemData d;
  Members m(j, "player_rank");
  // Every key may be absent, but a present one of the wrong kind fails the rider, and with it the
  // whole team. Unlike in the individual table, "score" is a number here.
  m.IfPresent("uid", d.uid, 0)
      .IfPresent("username", d.username, std::string())
      .IfPresent("score", d.score, 0.0)
      .IfPresent("integral", d.integral, 0)
      .IfPresent("rank", d.rank, 0)
      .IfPresent("weight", d.weight, 0.0)
      .IfPresent("WKG", d.WKG, 0.0)
      .IfPresent("original_score", d.original_score, 0.0)
      .IfPresent("ability", d.ability, std::string())
      .IfPresent("cal", d.cal, 0.0)
      .IfPresent("finish_at", d.finish_at, 0.0)
      .IfPresent("start_at", d.start_at, 0.0)
      .IfPresent("NP", d.NP, 0.0)
      .IfPresent("limit", d.limit, 0)
      .IfPresent("heartrate", d.heartrate, 0.0)
      .IfPresent("key", d.key, std::string());
  if (!m.ok()) return m.error();
  out = std::move(d);
  return "";
}

std::string ParseSeriesTeamRankRow(const json& j, SeriesTeamRank& out) {
  SeriesTeamRank t;
  Members m(j, "team_rank");
  m.IfPresent("team_name", t.team_name, std::string());
  // Tested with Has first so that a missing "integral" quietly stays 0; only an unreadable one
  // reaches the warning in Tol, and it gives 0 as well.
  if (m.ok() && m.Has("integral")) m.Tol("integral", t.integral, 0, "ParseSeriesTeamRank integral Exception ");
  m.IfPresent("score", t.score, 0.0).IfPresent("rank", t.rank, 0);
  if (!m.ok()) return m.error();
  // A "player_rank" that is missing or not an array leaves the team without riders and is no
  // error.
  if (const json* players = m.Array("player_rank", false)) {
    for (const json& p : *players) {
      SeriesTeamRankItemData d;
      if (std::string err = ParseSeriesTeamRankItem(p, d); !err.empty()) return err;
      t.player_rank.push_back(std::move(d));
    }
  }
  out = std::move(t);
  return "";
}

std::string ParseSeriesEnrollTeam(const json& j, SeriesEnrollTeamInfo& out) {
  SeriesEnrollTeamInfo t;
  Members m(j, "team");
  // The team's "badge" lands in `team_logo`, as it does for a rider.
  m.IfPresent("_id", t._id, std::string())
      .IfPresent("mid", t.mid, 0)
      .IfPresent("team_name", t.team_name, std::string())
      .IfPresent("badge", t.team_logo, std::string());
  if (!m.ok()) return m.error();
  if (const json* groups = m.Array("groups", false))
    for (const json& g : *groups) {
      int32_t v = 0;
      // A "groups" that is not an array is passed over, but inside an array each entry must be an
      // integer: [1, "2"] fails the whole team.
      if (!Read(g, v)) return "team: groups: wrong kind";
      t.groups.push_back(v);
    }
  if (const json* members = m.Array("members", false))
    for (const json& one : *members) {
      SeriesEnrollMemberInfo member;
      // Every member goes through the full rider parse, so one member without a "public" key fails
      // the team.
      if (std::string err = ParseOneMember(one, member); !err.empty()) return err;
      t.members.push_back(std::move(member));
    }
  out = std::move(t);
  return "";
}

}  // namespace quorin
