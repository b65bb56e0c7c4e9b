/*
 * Turns rower-room JSON into plain structs and back. The readers share one pattern: a FieldReader
 * labelled for its error text pulls fields into a local value, ok() is checked after the pulls,
 * and only then is the local moved into the caller's object, so an error return leaves that object
 * as it was. The race detail has two readers, because the server's answer and the stored copy
 * write the bank-scenery lists differently. The Body methods build request texts whose field order
 * is fixed.
 */
#include "rowing/rooms/RowerRoomRecords.h"

#include <charconv>

#include "net/api/records/FieldReader.h"

namespace quorin {
namespace {

using api::FieldReader;
using nlohmann::json;

// A bank-scenery list: decimal texts, each a whole number.
std::string Sides(const json& a, const char* where, std::vector<int>& out) {
  // Collects into a local list, so a bad entry late in the array leaves `out` without a partial
  // result.
  std::vector<int> v;
  for (const auto& e : a) {
    if (!e.is_string()) return std::string(where) + ": an entry is not a decimal text";
    const std::string s = e.get<std::string>();
    int n = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // Both the error code and the end pointer are needed: "12" gives 12, "12a" parses 12 without
    // an error but stops before the end and is refused, and "99999999999" is refused because it
    // doesn't fit an int. A leading space or plus sign is refused too, while "-3" is accepted.
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::string(where) + ": \"" + s + "\" is not a number";
    v.push_back(n);
  }
  out = std::move(v);
  return "";
}

}  // namespace

std::string ReadRowerRoomDetail(const json& j, RowerRoomRaceDetail& out) {
  FieldReader r(j, "race detail");
  // Starts from the caller's value because the answer doesn't carry reConnect and overDistance;
  // starting from a fresh record would reset both.
  RowerRoomRaceDetail d = out;
  d.eid = static_cast<int>(r.Int("eid"));
  d.name = r.Text("name");
  d.duration = r.Int("duration");
  d.distance = static_cast<int>(r.Int("distance"));
  d.start_at = r.Int("start_at");
  d.map_id = static_cast<uint32_t>(r.Int("map_id"));
  d.gvoice_node = r.Text("gvoice_node");
  const json& left = r.Array("left_side");
  const json& right = r.Array("right_side");
  // Must come before the lists are walked, since a failed field means the two references may not
  // be the arrays expected.
  if (!r.ok()) return r.error();
  if (auto e = Sides(left, "left_side", d.left_side); !e.empty()) return e;
  // If this side fails, the left side has already been filled, but only in `d`, so the caller
  // still sees its old record.
  if (auto e = Sides(right, "right_side", d.right_side); !e.empty()) return e;
  out = std::move(d);
  return "";
}

// The keys here must match those in RestoreRowerRoomDetail. The side lists are written as JSON
// numbers, not as the decimal texts the server sends, so this output can't be read back with
// ReadRowerRoomDetail.
json StoredRowerRoomDetail(const RowerRoomRaceDetail& d) {
  return {{"eid", d.eid},
          {"name", d.name},
          {"duration", d.duration},
          {"distance", d.distance},
          {"start_at", d.start_at},
          {"map_id", d.map_id},
          {"gvoice_node", d.gvoice_node},
          {"left_side", d.left_side},
          {"right_side", d.right_side},
          {"reConnect", d.reConnect},
          {"overDistance", d.overDistance}};
}

std::string RestoreRowerRoomDetail(const json& j, RowerRoomRaceDetail& out) {
  FieldReader r(j, "stored race detail");
  // Starts from defaults, unlike ReadRowerRoomDetail, because the stored form carries reConnect
  // and overDistance itself.
  RowerRoomRaceDetail d;
  d.eid = static_cast<int>(r.Int("eid"));
  d.name = r.Text("name");
  d.duration = r.Int("duration");
  d.distance = static_cast<int>(r.Int("distance"));
  d.start_at = r.Int("start_at");
  d.map_id = static_cast<uint32_t>(r.Int("map_id"));
  d.gvoice_node = r.Text("gvoice_node");
  const json& left = r.Array("left_side");
  const json& right = r.Array("right_side");
  d.reConnect = r.OptBool("reConnect");
  d.overDistance = static_cast<float>(r.OptNumber("overDistance"));
  if (!r.ok()) return r.error();
  // Entries that aren't whole numbers are skipped rather than failing the restore: [3, "4", 5]
  // gives 3 and 5.
  for (const auto& e : left)
    if (e.is_number_integer()) d.left_side.push_back(e.get<int>());
  for (const auto& e : right)
    if (e.is_number_integer()) d.right_side.push_back(e.get<int>());
  out = std::move(d);
  return "";
}

// memberType is stored as its number, so renumbering the enum would change the meaning of records
// already written.
json RowerRoomPlayerInfo::ToJson() const {
  return {{"uid", uid}, {"memberName", memberName}, {"aid", aid}, {"isReady", isReady},
          {"memberType", static_cast<int>(memberType)}, {"order", order}};
}

std::string RowerRoomPlayerInfo::FromStored(const json& j, RowerRoomPlayerInfo& out) {
  FieldReader r(j, "stored member");
  RowerRoomPlayerInfo p;
  p.uid = static_cast<uint32_t>(r.Int("uid"));
  p.memberName = r.OptText("memberName");
  p.aid = r.OptText("aid");
  p.isReady = r.OptBool("isReady");
  p.memberType = static_cast<RowerRoomMemberType>(r.Int("memberType"));
  p.order = static_cast<int>(r.OptInt("order"));
  if (!r.ok()) return r.error();
  out = std::move(p);
  return "";
}

std::string RoomSettingBefore::Body() const {
  // ordered_json keeps insertion order; plain json would sort the keys and start with did instead
  // of type. The assignments below therefore set the order of the body.
  nlohmann::ordered_json j;
  j["type"] = type;
  j["map_id"] = map_id;
  j["did"] = did;
  j["open"] = open;
  j["watch"] = watch;
  j["limit"] = limit;
  return j.dump();
}

std::string HallItemData::Read(const json& j, HallItemData& out) {
  FieldReader r(j, "hall row");
  HallItemData h;
  h.no = static_cast<int>(r.Int("no"));
  h.map_id = static_cast<int>(r.Int("map_id"));
  h.open = static_cast<int>(r.Int("open"));
  h.watch = static_cast<int>(r.Int("watch"));
  h.type = static_cast<int>(r.Int("type"));
  h.distance = static_cast<int>(r.Int("distance"));
  h.name = r.OptText("name");
  h.ownerid = static_cast<int>(r.Int("ownerid"));
  h.ownername = r.OptText("ownername");
  h.limit = static_cast<int>(r.Int("limit"));
  h.num = static_cast<int>(r.Int("num"));
  h.status = static_cast<int>(r.Int("status"));
  h.img = r.OptText("img");
  if (!r.ok()) return r.error();
  out = std::move(h);
  return "";
}

std::string RoomCheckState::Read(const json& j, RoomCheckState& out) {
  FieldReader r(j, "room check");
  RoomCheckState c;
  c.no = static_cast<int>(r.Int("no"));
  c.name = r.OptText("name");
  c.open = static_cast<int>(r.Int("open"));
  c.watch = static_cast<int>(r.Int("watch"));
  c.password = r.OptText("password");
  c.full = r.Bool("full");
  c.isGaming = r.Bool("isGaming");
  c.eid = static_cast<int>(r.Int("eid"));
  c.owner = static_cast<int>(r.Int("owner"));
  if (!r.ok()) return r.error();
  out = std::move(c);
  return "";
}

std::string RoomJoin::Body() const {
  nlohmann::ordered_json j;
  j["eid"] = eid;
  j["password"] = password;
  j["cmd"] = cmd;
  return j.dump();
}

// One bad entry in either list rejects the whole configuration, while empty lists are accepted.
std::string RowerRoomSettingParse::Read(const json& j, RowerRoomSettingParse& out) {
  FieldReader r(j, "room configuration");
  RowerRoomSettingParse p;
  p.rank = static_cast<int>(r.Int("rank"));
  const json& distances = r.Array("distance");
  const json& maps = r.Array("map");
  if (!r.ok()) return r.error();
  for (size_t i = 0; i < distances.size(); ++i) {
    // A reader per entry puts the index in the error label, so a fault in the third entry is
    // reported under distance[2].
    FieldReader d(distances[i], "distance[" + std::to_string(i) + "]");
    // Filled by position, so this relies on DistanceItem declaring id before value.
    DistanceItem item{static_cast<int>(d.Int("id")), static_cast<int>(d.Int("value"))};
    if (!d.ok()) return d.error();
    p.distance.push_back(item);
  }
  for (size_t i = 0; i < maps.size(); ++i) {
    FieldReader m(maps[i], "map[" + std::to_string(i) + "]");
    MapItem item;
    item.id = static_cast<int>(m.Int("id"));
    item.name = m.OptText("name");
    item.list_img = m.OptText("list_img");
    item.ready_img = m.OptText("ready_img");
    item.blank = m.OptBool("blank");
    if (!m.ok()) return m.error();
    p.map.push_back(std::move(item));
  }
  out = std::move(p);
  return "";
}

std::string ReadUnlimitSceneRank(const json& j, UnlimitSceneRankInfo& out) {
  FieldReader r(j, "race rank");
  UnlimitSceneRankInfo k;
  k.rank = static_cast<int>(r.Int("rank"));
  k.uid = static_cast<int>(r.Int("uid"));
  k.name = r.Text("name");
  k.aid = r.OptText("aid");
  k.score = static_cast<float>(r.Number("score"));
  // The JSON name differs from the member here: strokes fills strokeCount.
  k.strokeCount = static_cast<int>(r.Int("strokes"));
  if (!r.ok()) return r.error();
  out = std::move(k);
  return "";
}

}  // namespace quorin
