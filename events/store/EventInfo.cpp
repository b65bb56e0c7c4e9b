/*
 * Turns server answers about events into EventInfo records and converts whole records to and from
 * JSON for storage. Reader does the strict typed reads and keeps the reason of the last failure;
 * Opt makes a read optional by putting a fallback in its place. ParsePre builds a fresh record
 * from a list entry and hands it over at the end, then ParseDetail adds the detail keys directly
 * to that record. Both return an empty text on success and a "where: key: reason" text when a
 * required key fails. ToJson and FromJson work from one macro list of field names, so the member
 * names are also the storage keys.
 */
#include "events/store/EventInfo.h"

#include <limits>

#include "engine/Log.h"
#include "foundation/JsonNumbers.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// Strict typed reads of one key: false (with `err` set) when the key is missing, null or of
// another JSON type than the field reads.
struct Reader {
  // A reference, not a copy: the JSON value must live as long as the Reader.
  const json& j;
  // Not cleared by a successful read, so it has meaning only right after a read that returned
  // false.
  std::string err;

  // The pointer leads into the JSON itself. A null value is reported as missing, so callers never
  // see one.
  const json* Find(const char* key) {
    if (!j.is_object()) {
      err = "not an object";
      return nullptr;
    }
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) {
      err = std::string(key) + ": missing";
      return nullptr;
    }
    return &*it;
  }
  // Like the other typed reads, this assigns the output last, so a failed read leaves the caller's
  // value as it was.
  bool Text(const char* key, std::string& out) {
    const json* v = Find(key);
    if (!v) return false;
    if (!v->is_string()) return Bad(key, "not a text");
    out = v->get<std::string>();
    return true;
  }
  bool I64(const char* key, int64_t& out) {
    const json* v = Find(key);
    if (!v) return false;
    return I64Of(*v, key, out);
  }
  // Takes the value itself so that list elements, which have no key, can be read too; the key then
  // serves just for the message.
  bool I64Of(const json& v, const char* key, int64_t& out) {
    // Must come before the integer test, which is also true for unsigned numbers. Without the
    // limit, 9223372036854775808 would turn negative in the cast.
    if (v.is_number_unsigned()) {
      if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return Bad(key, "too large");
      out = static_cast<int64_t>(v.get<uint64_t>());
      return true;
    }
    // Refuses fractions and also whole numbers written as floating point, such as 3.0.
    if (!v.is_number_integer()) return Bad(key, "not an integer");
    out = v.get<int64_t>();
    return true;
  }
  bool I32(const char* key, int& out) {
    int64_t v = 0;
    if (!I64(key, v)) return false;
    // Checked before the cast: 2147483648 is refused instead of becoming a negative int.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
      return Bad(key, "out of 32-bit range");
    out = static_cast<int>(v);
    return true;
  }
  bool U32(const char* key, uint32_t& out) {  // read as 64-bit, cut to 32 bits
    int64_t v = 0;
    if (!I64(key, v)) return false;
    // Keeps the low 32 bits: -1 becomes 4294967295 and 4294967296 becomes 0.
    out = static_cast<uint32_t>(v);
    return true;
  }
  bool Float(const char* key, float& out) {
    const json* v = Find(key);
    if (!v) return false;
    // Integers pass as well, so a distance sent as 40 reads as 40.0.
    if (!v->is_number()) return Bad(key, "not a number");
    out = v->get<float>();
    return true;
  }
  bool Flag(const char* key, bool& out) {
    const json* v = Find(key);
    if (!v) return false;
    // The numbers 0 and 1 are refused; a key sent that way needs an integer read.
    if (!v->is_boolean()) return Bad(key, "not a flag");
    out = v->get<bool>();
    return true;
  }
  // Returns false so that a failing read can note its reason and leave in one statement.
  bool Bad(const char* key, const char* what) {
    err = std::string(key) + ": " + what;
    return false;
  }
};

// Optional reads: the fallback on any failure.
template <typename T, typename F>
void Opt(F read, T& out, T fallback) {
  // The fallback also replaces a value set earlier, so an optional key missing from a detail
  // answer resets its field.
  if (!read(out)) out = fallback;
}

std::string Ctx(const char* where, const std::string& err) {
  return std::string(where) + ": " + err;
}

}  // namespace

void RemindEventInfo::RemindEventID(int id) {
  // Zero passes this check and is stored.
  if (id < 0) {
    engine::Log::Warning("Error ID : ", id);
    return;
  }
  remindEventID_ = id;
}

// Required are eid, type, start_at, enrolled, userLimit and user_limit. Other keys fall back to a
// default, except that team_owner and badge must be well formed when present. All reads go into a
// local record, so a failure leaves the caller's record untouched.
std::string EventParse::ParsePre(const json& entry, EventInfo& out) {
  Reader r{entry, {}};
  int eid = 0;
  // Doubles as the object check: a non-object entry fails here, before the code below looks up
  // keys on it directly.
  if (!r.I32("eid", eid)) return Ctx("event", r.err);
  EventInfo e;
  Opt([&](std::string& v) { return r.Text("name", v); }, e.name, std::string());
  // Call it straight after its read, since it prints the reader's latest error.
  auto logged = [&](const char* key, bool ok) {
    if (!ok) engine::Log::Debug("ParseOnePreEvent ", key, " ", r.err);
  };
  {
    int v = 0;
    bool ok = r.I32("is_shop", v);
    e.is_shop = ok ? v : 0;
    logged("is_shop", ok);
  }
  for (auto [key, field] :
       {std::pair{"event_logo", &e.event_logo}, {"stage", &e.stage}, {"label", &e.label}}) {
    std::string v;
    bool ok = r.Text(key, v);
    *field = ok ? v : std::string();
    logged(key, ok);
  }
  e.eid = eid;
  Opt([&](int& v) { return r.I32("rid", v); }, e.rid, 0);
  e.enrolled_info = Enrolledinfo{};
  // The enrolment block never fails the event. A missing or null block leaves the defaults.
  if (entry.is_object() && entry.contains("enrolled_info") && !entry["enrolled_info"].is_null()) {
    Reader ei{entry["enrolled_info"], {}};
    const json& o = entry["enrolled_info"];
    bool ok = o.is_object();
    // Absent keys are skipped, but the first bad one ends the chain. With a text in mid, _id is
    // kept while mid, is_team and team_name stay at their defaults; a null counts as bad too.
    if (ok && o.contains("_id")) ok = ei.Text("_id", e.enrolled_info._id);
    if (ok && o.contains("mid")) ok = ei.I32("mid", e.enrolled_info.mid);
    if (ok && o.contains("is_team")) ok = ei.I32("is_team", e.enrolled_info.is_team);
    if (ok && o.contains("team_name")) ok = ei.Text("team_name", e.enrolled_info.team_name);
    // The reader has no error text when the block itself was not an object, because no key was
    // read.
    if (!ok)
      engine::Log::Debug("ParseOnePreEvent=enrolled_info==Exception: ",
                         ei.err.empty() ? "not an object" : ei.err);
  }
  if (!r.Text("type", e.type)) return Ctx("event", r.err);
  // Both spellings are kept as one kind, so later comparisons need to know just "regiment".
  if (e.type == "spinning_regiment") e.type = "regiment";
  Opt([&](int64_t& v) { return r.I64("time", v); }, e.time, int64_t{0});
  // The type decides which block exists: a race gets matchInfo, any other kind gets regimentInfo,
  // and the other optional stays empty.
  if (e.type == "match") {
    MatchEventInfo m;
    Opt([&](float& v) { return r.Float("distance", v); }, m.distance, 0.0f);
    e.matchInfo = m;
  } else {
    RegimentEventInfo g;
    Opt([&](uint32_t& v) { return r.U32("coach", v); }, g.coach, 0u);
    // The cast comes first so the remainder cannot be negative: 7001 gives 1, and -1 becomes
    // 4294967295 and gives 295.
    g.virtualCoachID = static_cast<uint32_t>(eid) % 1000;
    e.regimentInfo = g;
  }
  Opt([&](std::string& v) { return r.Text("intro", v); }, e.intro, std::string());
  if (!r.I64("start_at", e.start_at)) return Ctx("event", r.err);
  Opt([&](std::string& v) { return r.Text("creater", v); }, e.creater, std::string());
  if (!r.Flag("enrolled", e.enrolled)) return Ctx("event", r.err);
  Opt([&](int& v) { return r.I32("enroll_num", v); }, e.enroll_num, 0);
  Opt([&](bool& v) { return r.Flag("allow_speed_device", v); }, e.allowSpeedDevice, false);
  Opt([&](int& v) { return r.I32("is_country", v); }, e.is_country, 0);
  Opt([&](bool& v) { return r.Flag("allow_spinning_device", v); }, e.allowSpinningDevice, true);
  if (!r.I32("userLimit", e.userLimit)) return Ctx("event", r.err);
  if (!r.I32("user_limit", e.user_limit)) return Ctx("event", r.err);
  Opt([&](int& v) { return r.I32("organiser_id", v); }, e.organiser_id, 0);
  Opt([&](std::string& v) { return r.Text("logo", v); }, e.logo, std::string());
  // Paired reads: a failure leaves the rest of the pair unread.
  if (r.Flag("isSteeringFeel", e.isSteeringFeel)) r.Text("steeringFeel", e.steeringFeel);
  // The condition is whether the read succeeded, not the value read, so a type of 0 still reads
  // sname.
  if (r.I32("organiser_match_type", e.organiser_match_type)) r.Text("sname", e.sname);
  // Absent and bad are different cases: no key gives -1, while a null or a text under the key
  // fails the whole entry.
  if (entry.contains("team_owner")) {
    if (!r.I32("team_owner", e.team_owner)) return Ctx("event", r.err);
  } else {
    e.team_owner = -1;
    engine::Log::Debug("没有字段  team_owner");
  }
  if (entry.contains("badge")) {
    if (!r.Text("badge", e.badge)) return Ctx("event", r.err);
  } else {
    e.badge.clear();
    engine::Log::Debug("没有字段  badge");
  }
  // Reached once every required key has been read; until here the caller's record has not changed.
  out = std::move(e);
  return "";
}

std::string EventParse::ParseDetail(const json& data, EventInfo& e) {
  Reader r{data, {}};
  std::string kind;
  // Read before the record is touched, so an answer that is no object or has no type changes
  // nothing. It also makes the direct key lookups below valid.
  if (!r.Text("type", kind)) return Ctx("event", r.err);
  e.lines.clear();
  e.directions.clear();
  e.enroll_unit.clear();
  if (data.contains("enroll_unit") && data["enroll_unit"].is_array()) {
    for (const json& u : data["enroll_unit"]) {
      int64_t v = 0;
      // A bad element ends the list without an error: [1, 2, "x", 4] leaves 1 and 2.
      if (!r.I64Of(u, "enroll_unit", v) || v < INT32_MIN || v > INT32_MAX) break;
      e.enroll_unit.push_back(static_cast<int>(v));
    }
  }
  // A missing or null list is accepted as no climbs; any other non-list is an error.
  if (data.contains("slop_list") && !data["slop_list"].is_null()) {
    if (!data["slop_list"].is_array()) return Ctx("slop_list", "not a list");
    for (const json& s : data["slop_list"]) {
      Reader c{s, {}};
      RaceClimbInfo ci;
      // Evaluation stops at the first failing read, so the error names that key, as in "slop_list:
      // position: not a number". Climbs before the bad one are already in the record.
      if (!c.Text("name", ci.name) || !c.Float("position", ci.position) ||
          !c.Float("slop", ci.slop) || !c.Text("slop_level", ci.slop_level) ||
          !c.Text("no", ci.no) || !c.I32("distance", ci.distance) ||
          !c.Float("elevation", ci.elevation))
        return Ctx("slop_list", c.err);
      // The one climb key that may be missing; it then counts as 0 and the climb is kept.
      if (!c.Float("avg_ele", ci.avg_ele)) {
        engine::Log::Debug("ParseDetailData avg_ele ", c.err);
        ci.avg_ele = 0;
      }
      e.climbInfos.push_back(ci);
    }
  }
  if (data.contains("stop_list") && !data["stop_list"].is_null()) {
    if (!data["stop_list"].is_array()) return Ctx("stop_list", "not a list");
    for (const json& s : data["stop_list"]) {
      Reader c{s, {}};
      RaceStopInfo si;
      if (!c.Text("name", si.name) || !c.I32("position", si.position))
        return Ctx("stop_list", c.err);
      e.stopInfos.push_back(si);
    }
  }
  Opt([&](uint32_t& v) { return r.U32("map_id", v); }, e.map_id, 0u);
  {
    int d = 0;
    // Not an optional read with a fallback: without a usable duration the time from the list entry
    // stays.
    if (r.I32("duration", d)) e.time = d;
  }
  // The key is required, but an empty list passes.
  if (!data.contains("lines") || !data["lines"].is_array()) return Ctx("event", "lines: missing");
  for (const json& l : data["lines"]) {
    Reader lr{l, {}};
    int id = 0;
    bool dir = false;
    // Both values are read before either is stored, so lines and directions keep equal lengths and
    // index i refers to the same line in both.
    if (!lr.I32("id", id) || !lr.Flag("dir", dir)) return Ctx("lines", lr.err);
    e.lines.push_back(id);
    e.directions.push_back(dir);
  }
  if (!data.contains("narraters") || !data["narraters"].is_array())
    return Ctx("event", "narraters: missing");
  e.narraters.clear();
  for (const json& n : data["narraters"]) {
    int64_t v = 0;
    if (!r.I64Of(n, "narraters", v)) return Ctx("event", r.err);
    // Cut to 32 bits, as U32 does, with no range error.
    e.narraters.push_back(static_cast<uint32_t>(v));
  }
  // The kind comes from this answer, not from the record's type, and here any text other than
  // "match" takes the group-workout path.
  if (kind == "match") {
    // The conditional yields a temporary, and brace initialisation of the reference member keeps
    // it alive as long as the reader. Without a block it is null, so the first read fails with
    // "not an object".
    Reader m{data.contains("match") ? data["match"] : json(), {}};
    // Starts from the block ParsePre made, so members not read here, such as overDistance,
    // survive. Work is done on a copy; a failing key leaves the stored block as it was.
    MatchEventInfo mi = e.matchInfo.value_or(MatchEventInfo{});
    if (!m.Float("distance", mi.distance) || !m.Float("elevation", mi.elevation))
      return Ctx("match", m.err);
    Opt([&](float& v) { return m.Float("least_time", v); }, mi.leastTime, 0.0f);
    if (!m.Float("start_distance", mi.startDistance)) return Ctx("match", m.err);
    e.matchInfo = mi;
  } else {
    Reader g{data.contains("regiment") ? data["regiment"] : json(), {}};
    // Keeps virtualCoachID, which ParsePre derived from the event id and which this answer does
    // not supply.
    RegimentEventInfo gi = e.regimentInfo.value_or(RegimentEventInfo{});
    // Unlike the race block, a failure here is logged and the event still succeeds. The chain
    // stops at the first bad key: if wid is a text, coach is already taken and wid, mwid, type and
    // difficulty keep their earlier values.
    bool ok = g.U32("coach", gi.coach) && g.I32("wid", gi.wid) && g.I32("mwid", gi.mwid) &&
              g.Text("type", gi.type) && g.I32("difficulty", gi.difficulty);
    if (!ok) engine::Log::Debug("exception:", g.err);
    // Outside the chain above, so the picture is read even when that chain broke off.
    Opt([&](std::string& v) { return g.Text("thumb", v); }, gi.chartUrl, std::string());
    e.regimentInfo = gi;
  }
  Opt([&](std::string& v) { return r.Text("gvoice_node", v); }, e.gvoiceNode, std::string());
  Opt([&](std::string& v) { return r.Text("fit_line_url", v); }, e.fitLineUrl, std::string());
  {
    // Only the integer 1 marks a route file; a boolean is not read.
    int64_t v = 0;
    e.isFitLine = r.I64("is_fit_line", v) && v == 1;
  }
  Opt([&](std::string& v) { return r.Text("fit_line_hash", v); }, e.fitLineHash, std::string());
  Opt([&](int& v) { return r.I32("organiser_match_id", v); }, e.organiser_match_id, 0);
  Opt([&](int& v) { return r.I32("organiser_match_event_id", v); }, e.organiser_match_event_id, 0);
  Opt([&](std::string& v) { return r.Text("win_cond", v); }, e.win_cond, std::string());
  Opt([&](int& v) { return r.I32("matchType", v); }, e.matchType, 0);
  Opt([&](std::string& v) { return r.Text("rule", v); }, e.rule, std::string());
  Opt([&](std::string& v) { return r.Text("mapUrl", v); }, e.mapUrl, std::string());
  Opt([&](std::string& v) { return r.Text("enrollUrl", v); }, e.enrollUrl, std::string());
  Opt([&](int& v) { return r.I32("zirv_enroll_num", v); }, e.zirv_enroll_num, 0);
  Opt([&](int& v) { return r.I32("zirv_pub_num", v); }, e.zirv_pub_num, 0);
  Opt([&](bool& v) { return r.Flag("zirv_enrolled", v); }, e.zirv_enrolled, false);
  Opt([&](bool& v) { return r.Flag("zirv_is_need_enroll", v); }, e.zirv_is_need_enroll, false);
  // This flag and the next fall back to true, so an answer that omits them leaves enrolment
  // allowed.
  Opt([&](bool& v) { return r.Flag("allow_enroll", v); }, e.allow_enroll, true);
  Opt([&](bool& v) { return r.Flag("in_enroll_list", v); }, e.in_enroll_list, true);
  Opt([&](std::string& v) { return r.Text("allow_enroll_msg", v); }, e.allow_enroll_msg,
      std::string());
  Opt([&](std::string& v) { return r.Text("poster_img", v); }, e.poster_img, std::string());
  Opt([&](int64_t& v) { return r.I64("sign_start_at", v); }, e.sign_start_at, int64_t{0});
  Opt([&](int64_t& v) { return r.I64("sign_end_at", v); }, e.sign_end_at, int64_t{0});
  {
    int from = 0;
    std::string url;
    // The two values are taken together or not at all: a match_from without a wx_url resets both.
    if (r.I32("match_from", from) && r.Text("wx_url", url)) {
      e.match_from = from;
      e.wx_url = url;
    } else {
      e.match_from = 0;
      e.wx_url.clear();
    }
  }
  // Stricter than the same pair in ParsePre: a failed flag here clears both members, including
  // what the list entry had set.
  if (r.Flag("isSteeringFeel", e.isSteeringFeel)) {
    if (!r.Text("steeringFeel", e.steeringFeel)) e.steeringFeel.clear();
  } else {
    e.isSteeringFeel = false;
    e.steeringFeel.clear();
  }
  return "";
}

// The plain fields, by name, in declaration order.
#define QUORIN_EVENT_FIELDS(X)                                                                    \
  X(match_from)                                                                                   \
  X(wx_url) X(reConnect) X(eid) X(rid) X(name) X(intro) X(type) X(nid) X(node) X(time)            \
      X(is_released) X(start_at) X(hide_at) X(creater) X(enrolled) X(enroll_num)                  \
          X(allowSpeedDevice) X(allowSpinningDevice) X(userLimit) X(user_limit) X(map_id)         \
              X(match_type) X(lines) X(directions) X(narraters) X(gvoiceNode) X(isFitLine)        \
                  X(distance) X(coach) X(is_country) X(fitLineUrl) X(fitLineHash) X(organiser_id) \
                      X(logo) X(organiser_match_id) X(organiser_match_event_id) X(win_cond)       \
                          X(matchType) X(rule) X(mapUrl) X(enrollUrl) X(zirv_enroll_num)          \
                              X(zirv_pub_num) X(zirv_enrolled) X(zirv_is_need_enroll)             \
                                  X(allow_enroll) X(in_enroll_list) X(allow_enroll_msg)           \
                                      X(poster_img) X(sign_start_at) X(sign_end_at) X(isDone)     \
                                          X(order) X(isSteeringFeel) X(steeringFeel)              \
                                              X(organiser_match_type) X(sname) X(enroll_unit)     \
                                                  X(is_shop) X(badge) X(team_owner) X(event_logo) \
                                                      X(stage) X(label)

// The blocks as JSON objects, member by name; a member missing on reading keeps its default, and
// an integer member refuses a number it cannot hold (as the plain fields do).
#define QUORIN_BLOCK_TO(f) j[#f] = v.f;
// The presence of the key decides, so a null goes to JsonGetTo as well, whereas the plain-field
// reads in FromJson skip nulls.
#define QUORIN_BLOCK_FROM(f) \
  if (auto it = j.find(#f); it != j.end()) JsonGetTo(*it, v.f);
// The JSON library finds these functions by argument type, so they must stay in the namespace of
// the structs. Reading starts from a default value, so nothing of the target's old content
// remains, and a non-object throws, which FromJson turns into an error text.
#define QUORIN_EVENT_BLOCK(Type, ...)                                           \
  inline void to_json(json& j, const Type& v) {                                  \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(QUORIN_BLOCK_TO, __VA_ARGS__))      \
  }                                                                              \
  inline void from_json(const json& j, Type& v) {                                \
    if (!j.is_object()) throw json::type_error::create(306, #Type ": not an object", &j); \
    v = Type{};                                                                  \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(QUORIN_BLOCK_FROM, __VA_ARGS__))    \
  }

// A member added to one of these structs must be added to its list too, or it is neither written
// nor read back.
QUORIN_EVENT_BLOCK(Enrolledinfo, _id, mid, is_team, team_name)
QUORIN_EVENT_BLOCK(MatchEventInfo, overDistance, distance, elevation, leastTime, startDistance)
QUORIN_EVENT_BLOCK(RegimentEventInfo, coach, virtualCoachID, wid, mwid, type, difficulty, chartUrl)
QUORIN_EVENT_BLOCK(RaceClimbInfo, name, position, slop, slop_level, no, distance, elevation, avg_ele)
QUORIN_EVENT_BLOCK(RaceStopInfo, name, position)
#undef QUORIN_EVENT_BLOCK
#undef QUORIN_BLOCK_FROM
#undef QUORIN_BLOCK_TO

json EventInfo::ToJson() const {
  json j;
// The member name becomes the key: eid expands to j["eid"] = eid. Renaming a member therefore
// changes the stored format.
#define QUORIN_PUT(f) j[#f] = f;
  QUORIN_EVENT_FIELDS(QUORIN_PUT)
#undef QUORIN_PUT
  j["enrolled_info"] = enrolled_info;
  j["climbInfos"] = climbInfos;
  j["stopInfos"] = stopInfos;
  // An empty optional is written as null. FromJson accepts just an object here, so it comes back
  // empty.
  j["matchInfo"] = matchInfo ? json(*matchInfo) : json();
  j["regimentInfo"] = regimentInfo ? json(*regimentInfo) : json();
  return j;
}

std::string EventInfo::FromJson(const json& j, EventInfo& out) {
  if (!j.is_object()) return "eventInfo: not an object";
  // Read into a fresh record, so a missing key gets its default and not the caller's old value.
  EventInfo e;
  try {
#define QUORIN_GET(f) \
  if (auto it = j.find(#f); it != j.end() && !it->is_null()) JsonGetTo(*it, e.f);
    QUORIN_EVENT_FIELDS(QUORIN_GET)
#undef QUORIN_GET
    if (auto it = j.find("enrolled_info"); it != j.end() && it->is_object())
      it->get_to(e.enrolled_info);
    // A value that is no list is ignored, but a bad element inside a list throws: "x" leaves the
    // climbs empty, while [5] fails the whole record.
    if (auto it = j.find("climbInfos"); it != j.end() && it->is_array()) it->get_to(e.climbInfos);
    if (auto it = j.find("stopInfos"); it != j.end() && it->is_array()) it->get_to(e.stopInfos);
    if (auto it = j.find("matchInfo"); it != j.end() && it->is_object())
      e.matchInfo = it->get<MatchEventInfo>();
    if (auto it = j.find("regimentInfo"); it != j.end() && it->is_object())
      e.regimentInfo = it->get<RegimentEventInfo>();
  } catch (const std::exception& ex) {
    // Any failed conversion above ends here, before the caller's record is assigned.
    return std::string("eventInfo: ") + ex.what();
  }
  out = std::move(e);
  return "";
}

}  // namespace quorin
