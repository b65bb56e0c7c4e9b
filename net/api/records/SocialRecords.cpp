/*
 * Parses the avatar, equipment, medal, user page, follow and friend replies, and looks up items in
 * the resulting lists. Results are built in locals and moved to the caller at the end, so an error
 * text means the caller's data is as before. The two equipment parsers share one walk over the
 * catalogue and differ in how they store the items. Avatars and friend pages build on the list
 * already held, while the other parsers replace their output.
 */
#include "net/api/records/SocialRecords.h"

#include <limits>
#include <set>

#include "engine/Log.h"
#include "net/api/records/FieldReader.h"
#include "net/realtime/ParseHelper.h"

namespace quorin::api {

using nlohmann::json;

namespace {

// Indexed by the value of EquipType, so the order here must follow the enum; kMedalNames depends
// on MedalType in the same way.
constexpr std::string_view kEquipNames[] = {"bicycle", "jerseys", "helmet", "glasses", "dress"};
constexpr std::string_view kMedalNames[] = {"cal",         "distance",    "elevation",    "heartbeat",
                                            "days",        "champion_num", "workout_num", "match_num",
                                            "regiment_num", "device",      "explore"};

std::string Where(const char* what, size_t i) { return std::string(what) + "[" + std::to_string(i) + "]"; }

// A text that must be a text when present; anything else gives `fallback`.
std::string LenientText(const json& object, const char* key, const std::string& fallback) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// `out` is only meaningful when this returns true: a number outside the 32-bit range has already
// been stored by then.
bool Int32(const json& v, int64_t& out) {
  return ReadInteger(v, out) && out >= std::numeric_limits<int32_t>::min() &&
         out <= std::numeric_limits<int32_t>::max();
}

// Fails on the members every item must have, but only leaves out the optional parts that can't be
// read. On error `e` may be half filled, so the caller must drop it.
std::string ReadEquipItem(const json& item, const std::string& type, const std::string& where, EquipInfo& e) {
  FieldReader r(item, where);
  e = EquipInfo{};
  e.type = type;
  e.eid = r.Id("eid");
  e.rid = r.Text("rid");
  e.name = r.Text("name");
  if (!r.ok()) return r.error();
  e.intro = LenientText(item, "intro", " ");
  e.obtainStr = LenientText(item, "obtain_str", " ");
  e.season = static_cast<int32_t>(r.Int("season"));
  e.addition = static_cast<float>(r.Number("addition"));
  e.state = static_cast<int32_t>(r.Int("state"));
  e.level = static_cast<int32_t>(r.Int("level"));
  if (!r.ok()) return r.error();
  // Optional parts: absent when anything of them is missing or of the wrong kind.
  if (auto it = item.find("attribute"); it != item.end() && it->is_object()) {
    // The part has a reader of its own so that its errors don't reach `r`: a bad weight loses the
    // attribute, not the item. The challenge below works alike.
    FieldReader a(*it, where + ".attribute");
    EquipAttribute attr;
    attr.weight = static_cast<float>(a.Number("weight"));
    attr.posture = static_cast<float>(a.Number("posture"));
    attr.aerodynamic = static_cast<float>(a.Number("aerodynamic"));
    if (a.ok()) e.attribute = attr;
  }
  if (auto it = item.find("challenge"); it != item.end() && it->is_object()) {
    FieldReader c(*it, where + ".challenge");
    EquipChallenge ch;
    ch.cid = c.Id("cid");
    ch.type = c.Id("type");
    ch.lid = c.Id("lid");
    ch.name = c.Text("name");
    ch.symbol = c.Id("symbol");
    if (c.ok()) e.challenge = ch;
  }
  // The validity window is read as a pair.
  auto s = item.find("validity_start_at"), t = item.find("validity_end_at");
  int64_t start = 0, end = 0;
  // Both ends must be readable or neither is stored: a start of 1700000000 without an end leaves
  // the window unset. The 32-bit bound also lets GetEquipInfoByEquipType multiply by 1000 without
  // overflow.
  if (s != item.end() && t != item.end() && Int32(*s, start) && Int32(*t, end)) {
    e.validity_start_at = start;
    e.validity_end_at = end;
  }
  return "";
}

// Walks the catalogue groups: fn(type, item) for every item, in order.
template <typename Fn>
std::string WalkCatalogue(const json& data, Fn&& fn) {
  // `fn` needs two methods: Group, called once before a group's items, and Item, called for each
  // of them with the kind already in its `type`. The first error, from the data or from `fn`, ends
  // the walk, so `fn` may then hold part of the catalogue.
  if (!data.is_array()) return "equipment catalogue: not an array";
  for (size_t g = 0; g < data.size(); ++g) {
    FieldReader r(data[g], Where("equipment", g));
    std::string type = r.Text("type");
    const json& items = r.Array("items");
    if (!r.ok()) return r.error();
    if (auto err = fn.Group(type); !err.empty()) return err;
    for (size_t i = 0; i < items.size(); ++i) {
      EquipInfo e;
      if (auto err = ReadEquipItem(items[i], type, Where("equipment", g) + Where(".items", i), e); !err.empty())
        return err;
      if (auto err = fn.Item(std::move(e)); !err.empty()) return err;
    }
  }
  return "";
}

void ReadFriend(const json& item, FriendInfo& f) {
  // cid and pid go together: what was read before a failure stays.
  auto c = item.find("cid");
  // Without a usable cid the pid isn't read either. A numeric cid is stored as text, so 15 becomes
  // "15". Nothing here is an error for the caller.
  if (c == item.end()) return;
  if (c->is_string()) f.cid = c->get<std::string>();
  else if (int64_t n = 0; ReadInteger(*c, n)) f.cid = std::to_string(n);
  else return;
  auto p = item.find("pid");
  if (p != item.end()) ReadInteger(*p, f.pid);
}

}  // namespace

std::string_view EquipTypeName(EquipType type) {
  // A negative value turns into a huge size_t, so the one comparison catches values below and
  // above the table; both give an empty view.
  auto i = static_cast<size_t>(type);
  return i < std::size(kEquipNames) ? kEquipNames[i] : std::string_view();
}

std::string_view MedalTypeName(MedalType type) {
  auto i = static_cast<size_t>(type);
  return i < std::size(kMedalNames) ? kMedalNames[i] : std::string_view();
}

// --- avatars ---------------------------------------------------------------------------------

const AvatarRecord* AvatarCatalogue::Find(const std::string& aid) const {
  // The pointer refers into `avatars`, so it must not be kept across a ParseAvatarList on this
  // catalogue.
  for (const auto& a : avatars)
    if (a.aid == aid) return &a;
  return nullptr;
}

std::string ParseAvatarList(const json& data, AvatarCatalogue& catalogue) {
  FieldReader r(data, "avatar list");
  // The reply is merged into a copy of the present catalogue: avatars it doesn't mention stay,
  // known ones are replaced and new ones go to the end.
  AvatarCatalogue next = catalogue;
  next.curAid = r.Id("current_aid");
  const json& list = r.Array("avatars");
  if (!r.ok()) return r.error();
  for (size_t i = 0; i < list.size(); ++i) {
    FieldReader a(list[i], Where("avatars", i));
    AvatarRecord rec;
    rec.aid = a.Id("aid");
    rec.name = a.OptText("name");
    rec.isDefault = a.OptBool("is_default");
    rec.unlockCondition = a.OptText("unlock_condition");
    rec.unlockAt = a.OptInt("unlock_at");
    rec.isHas = a.OptBool("is_has");
    rec.isNew = a.OptBool("is_new");
    rec.addr = a.OptText("addr");
    rec.hash = a.OptText("hash");
    if (!a.ok()) return a.error();
    bool replaced = false;
    for (auto& old : next.avatars) {
      if (old.aid != rec.aid) continue;
      // The record is replaced whole and in its old position, so an optional member missing from
      // the reply falls back to its default rather than keeping the earlier value.
      old = rec;
      replaced = true;
      break;
    }
    if (!replaced) next.avatars.push_back(std::move(rec));
  }
  catalogue = std::move(next);
  return "";
}

// --- equipment -------------------------------------------------------------------------------

const EquipInfo* EquipTable::Find(const std::string& eid) const {
  for (const auto& e : items)
    if (e.eid == eid) return &e;
  return nullptr;
}

// Gives the first item of the kind, in catalogue order, that has state 1 and an open validity
// window, or null. The pointer is into `items` and lasts only as long as they are unchanged.
const EquipInfo* EquipTable::GetEquipInfoByEquipType(const std::string& type, int64_t nowMs) const {
  for (const auto& e : items) {
    if (e.type != type || e.state != 1) continue;
    // The window is in seconds and `nowMs` in milliseconds, and 0 leaves that end open. Both ends
    // are exclusive: for 100 to 200, times from 100001 to 199999 match.
    bool endOk = e.validity_end_at == 0 || nowMs < e.validity_end_at * 1000;
    bool startOk = e.validity_start_at == 0 || e.validity_start_at * 1000 < nowMs;
    if (endOk && startOk) return &e;
  }
  return nullptr;
}

std::string ParseEquipCatalogue(const json& data, EquipCatalogue& out) {
  struct {
    EquipCatalogue next;
    std::string type;
    bool skip = false;
    // A kind listed again is logged and its second group dropped; the rest is still read.
    std::string Group(const std::string& t) {
      // acquiredEquip doubles as the record of kinds already met, which is why Group must enter a
      // 0 even for a kind with no items or none acquired.
      skip = next.acquiredEquip.count(t) > 0;
      if (skip) {
        engine::Log::Warning("equipment catalogue: kind ", t, " listed twice; the first group is kept");
        return "";
      }
      type = t;
      next.equipDic[t];
      next.acquiredEquip[t] = 0;
      return "";
    }
    std::string Item(EquipInfo e) {
      // Items of a skipped group have been parsed by now, so a malformed one still fails the whole
      // reply.
      if (skip) return "";
      // Three items with states 1, 0 and 1 give a count of 2, while equipDic holds all three.
      if (e.state == 1) ++next.acquiredEquip[type];
      next.equipDic[type].push_back(std::move(e));
      return "";
    }
  } walk;
  // `walk` is passed by reference, so what it gathered is still in it afterwards.
  if (auto err = WalkCatalogue(data, walk); !err.empty()) return err;
  out = std::move(walk.next);
  return "";
}

std::string ParseEquipTable(const json& data, EquipTable& out) {
  struct {
    EquipTable next;
    std::set<std::string> seen;
    // Kinds don't matter to the flat table: a kind listed twice adds both groups, and only a
    // repeated eid is dropped, even when it comes under another kind.
    std::string Group(const std::string&) { return ""; }
    std::string Item(EquipInfo e) {
      if (!seen.insert(e.eid).second) {
        engine::Log::Warning("equipment catalogue: item ", e.eid, " listed twice; the first is kept");
        return "";
      }
      next.items.push_back(std::move(e));
      return "";
    }
  } walk;
  if (auto err = WalkCatalogue(data, walk); !err.empty()) return err;
  out = std::move(walk.next);
  return "";
}

sync_messages::UserEquipmentInfo ToUserEquipment(const EquipInfo& item) {
  sync_messages::UserEquipmentInfo u;
  u.rid = item.rid;
  u.eid = item.eid;
  // An item without attributes is sent with the defaults of EquipAttribute, so the receiver can't
  // tell it from one that has those values.
  EquipAttribute a = item.attribute.value_or(EquipAttribute{});
  u.weight = a.weight;
  u.posture = a.posture;
  u.aerodynamic = a.aerodynamic;
  u.addition = item.addition;
  return u;
}

// --- medals ----------------------------------------------------------------------------------

std::string ParseMedalInfo(const json& data, MedalInfo& out) {
  FieldReader r(data, "medal");
  MedalInfo m;
  m.mid = r.Id("mid");
  m.rid = r.OptId("rid");
  m.name = r.OptText("name");
  m.type = r.OptText("type");
  m.is_has = r.OptBool("is_has");
  m.view_at = r.OptInt("view_at");
  m.obtain_at = r.OptInt("obtain_at");
  m.rank = r.OptId("rank");
  m.desc = r.OptText("desc");
  if (!r.ok()) return r.error();
  out = std::move(m);
  return "";
}

std::string ParseMedalList(const json& data, MedalList& out) {
  FieldReader r(data, "medal list");
  const json& types = r.Object("types");
  const json& list = r.Array("list");
  if (!r.ok()) return r.error();
  FieldReader t(types, "medal list.types");
  const json& sort = t.Array("sort");
  const json& titles = t.Array("titles");
  if (!t.ok()) return t.error();
  MedalList next;
  // The sort keys and the titles are kept as two separate lists in the order sent; one entry that
  // isn't a text rejects the reply.
  for (const auto& s : sort) {
    if (!s.is_string()) return "medal list.types.sort: not a text";
    next.medalTypeSortList.push_back(s.get<std::string>());
  }
  for (const auto& s : titles) {
    if (!s.is_string()) return "medal list.types.titles: not a text";
    next.medalTypeSimList.push_back(s.get<std::string>());
  }
  for (size_t i = 0; i < list.size(); ++i) {
    MedalInfo m;
    if (auto err = ParseMedalInfo(list[i], m); !err.empty()) return Where("list", i) + ": " + err;
    next.medaleInfoList.push_back(std::move(m));
  }
  next.totalMedalCount = static_cast<int32_t>(next.medaleInfoList.size());
  // The rid is changed before the copy into medalDic, so both lists carry the same one. A medal
  // not held with rid "m7" becomes "m7_N". ParseMedalInfo called on its own leaves the rid bare.
  for (auto& m : next.medaleInfoList) {
    if (m.is_has) ++next.getMedalCount;
    else m.rid += "_N";
    next.medalDic[m.type].push_back(m);
  }
  out = std::move(next);
  return "";
}

std::string ParseReleasedMedals(const json& data, std::vector<ReleasedMedal>& out, std::string& entryError) {
  // Cleared first, so a text from an earlier call can't be taken for this one's.
  entryError.clear();
  if (!data.is_array()) return "released medals: not an array";
  std::vector<ReleasedMedal> next;
  for (size_t i = 0; i < data.size(); ++i) {
    FieldReader r(data[i], Where("released medals", i));
    ReleasedMedal m;
    m.mid = r.Id("mid");
    m.rid = r.Id("rid");
    m.name = r.Text("name");
    if (!r.ok()) {
      // A bad entry ends the reading but isn't a failure: of three entries with the second bad,
      // `out` gets the first, entryError says why, and the return is "". Callers must therefore
      // check entryError as well.
      entryError = r.error();
      break;
    }
    next.push_back(std::move(m));
  }
  out = std::move(next);
  return "";
}

// --- user pages, follows, fans ---------------------------------------------------------------

std::string ParseMatchUserInfo(const json& data, MatchUserInfo& out, MedalList& medals) {
  FieldReader r(data, "user page");
  MatchUserInfo next;
  next.uid = r.Int("uid");
  // The four sections are fetched and checked together before any is read. The medals go to the
  // caller's separate list, not into the user page.
  const json& user = r.Object("userinfo");
  const json& curr = r.Object("currInfo");
  const json& ride = r.Object("riding_info");
  const json& medalData = r.Object("medals");
  if (!r.ok()) return r.error();
  std::string err;
  auto info = sync_messages::ParseHelper::ParseOtherUserInfo(user, &err);
  if (!info) return "user page.userinfo: " + err;
  next.userinfo = std::move(*info);
  FieldReader c(curr, "user page.currInfo");
  next.currInfo.WKG = c.OptNumber("WKG");
  next.currInfo.followNum = c.OptId("followNum");
  next.currInfo.socialNum = c.OptId("socialNum");
  next.currInfo.fansNum = c.OptId("fansNum");
  next.currInfo.isFollow = c.OptInt("isFollow");
  if (!c.ok()) return c.error();
  FieldReader d(ride, "user page.riding_info");
  next.riding_info.uid = d.OptInt("uid");
  next.riding_info.time = d.OptNumber("time");
  next.riding_info.elevation = d.OptNumber("elevation");
  next.riding_info.cal = d.OptNumber("cal");
  next.riding_info.distance = d.OptNumber("distance");
  if (!d.ok()) return d.error();
  MedalList nextMedals;
  if (auto e = ParseMedalList(medalData, nextMedals); !e.empty()) return "user page.medals: " + e;
  // Both outputs are assigned only here, so a fault in the medals also leaves the old user page in
  // place and the two stay from the same reply.
  out = std::move(next);
  medals = std::move(nextMedals);
  return "";
}

std::string ParseFollowList(const json& data, bool withIdentity, std::vector<FollowInfo>& out) {
  // The flag picks the label for error texts and whether "identity" is read; for fans that field
  // keeps its default.
  const char* what = withIdentity ? "follows" : "fans";
  if (!data.is_array()) return std::string(what) + ": not an array";
  std::vector<FollowInfo> next;
  for (size_t i = 0; i < data.size(); ++i) {
    FieldReader r(data[i], Where(what, i));
    FollowInfo f;
    f.uid = r.Int("uid");
    f.name = r.OptText("name");
    f.sex = r.OptInt("sex");
    f.avatar = r.OptId("avatar");
    f.follow = r.OptBool("follow");
    f.online = r.OptBool("online");
    if (withIdentity) f.identity = r.OptInt("identity");
    if (!r.ok()) return r.error();
    next.push_back(std::move(f));
  }
  out = std::move(next);
  return "";
}

// --- quick-play friends ----------------------------------------------------------------------

std::string ParseFriendPage(const json& data, bool add, QuickFriendList& list) {
  FieldReader r(data, "friends");
  // A reply without "page" is taken as the page the list waits for when adding, and as page 1
  // otherwise.
  int64_t page = r.OptInt("page", add ? list.page : 1);
  int64_t size = r.OptInt("size");
  int64_t count = r.OptInt("count");
  const json& items = r.OptArray("list");
  if (!r.ok()) return r.error();
  std::vector<FriendInfo> read;
  for (size_t i = 0; i < items.size(); ++i) {
    FieldReader f(items[i], Where("friends.list", i));
    FriendInfo info;
    info.uid = f.Int("uid");
    info.username = f.OptText("username");
    info.avatar = f.OptId("avatar");
    info.title = f.OptText("title");
    info.entry_type = f.OptInt("entry_type");
    // Errors are checked before the lenient members: a bad cid, pid or mode leaves the friend in
    // the list, a bad uid rejects the page.
    if (!f.ok()) return f.error();
    ReadFriend(items[i], info);
    if (auto m = items[i].find("mode"); m != items[i].end()) ReadInteger(*m, info.mode);
    read.push_back(std::move(info));
  }
  // Without `add` the work starts from an empty list, so the old friends go even if the page is
  // then dropped. With `add`, a dropped page leaves the list as it was.
  QuickFriendList next = add ? list : QuickFriendList{};
  if (page != next.page) {  // a late or repeated page
    list = std::move(next);
    return "";
  }
  next.size = size;
  next.count = count;
  for (auto& f : read) next.friendInfoList.push_back(std::move(f));
  // Advances until one past the last page counted. With count 25 and size 10 the limit is 2 + 1 =
  // 3, so page 3 still moves to 4 and page 4 stays. A size of 0 would divide by zero; it gives the
  // limit 1 instead.
  if ((size > 0 ? count / size : 0) + 1 >= next.page) ++next.page;
  list = std::move(next);
  return "";
}

}  // namespace quorin::api
