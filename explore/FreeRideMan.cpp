/*
 * Reads free ride routes and their rankings from JSON replies and keeps them by route id. The list
 * reply fills freeRideItemList with short entries; a detail reply then completes the entry with
 * the same lid, adding it if absent, and rank replies fill a separate list per lid. Parsers return
 * an empty string on success, else a text naming the bad member. Detail parsers work on a copy and
 * assign it at the end, so a bad reply does not leave a route half updated. ToJson and FromJson
 * are a separate, more lenient pair for an item's own stored form.
 */
#include "explore/FreeRideMan.h"

#include "engine/Log.h"
#include "net/api/records/FieldReader.h"
#include "shell/GameController.h"

namespace quorin {

using json = nlohmann::json;
using api::FieldReader;

namespace {

// Reads an integer member that must fit an unsigned 32-bit id.
uint32_t U32(FieldReader& r, const char* key) {
  int64_t v = r.Int(key);
  // Checked in 64 bits before the cast, which would otherwise wrap: -1 and 4294967296 both fail
  // here. Testing ok() first keeps the error of a failed read. The 0 returned on failure is also a
  // valid value, so callers must look at ok().
  if (r.ok() && (v < 0 || v > 0xFFFFFFFFLL)) r.Fail(std::string(key) + ": out of range");
  return r.ok() ? static_cast<uint32_t>(v) : 0;
}

int32_t I32(FieldReader& r, const char* key) {
  int64_t v = r.Int(key);
  if (r.ok() && (v < INT32_MIN || v > INT32_MAX)) r.Fail(std::string(key) + ": out of range");
  return r.ok() ? static_cast<int32_t>(v) : 0;
}

// The seven mandatory members of a list element or detail.
void ReadHead(FieldReader& r, FreeRideItemInfo& info) {
  // Reports nothing itself; the caller checks the reader afterwards, before it uses the item.
  info.lid = r.Text("lid");
  info.name = r.Text("name");
  info.sid = U32(r, "sid");
  info.type = r.Text("type");
  info.distance = static_cast<float>(r.Number("distance"));
  info.elevation = static_cast<float>(r.Number("elevation"));
  info.difficulty = I32(r, "difficulty");
}

// The optional steering-feel pair: a missing or mistyped flag leaves both as they are; a
// missing text after a valid flag keeps the flag.
void ReadSteering(const json& data, FreeRideItemInfo& info) {
  // Never fails a parse: a malformed pair is skipped and the item keeps what it had.
  if (!data.is_object()) return;
  auto f = data.find("isSteeringFeel");
  if (f == data.end() || !f->is_boolean()) return;
  info.isSteeringFeel = f->get<bool>();
  auto t = data.find("steeringFeel");
  if (t != data.end() && t->is_string()) info.steeringFeel = t->get<std::string>();
}

std::string ReadRoads(const json& lines, FreeRideItemInfo& info) {
  // The lists are emptied before reading and may be half filled on an error, so callers pass a
  // copy they can throw away.
  info.lines.clear();
  info.directions.clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    FieldReader l(lines[i], "lines[" + std::to_string(i) + "]");
    int32_t id = I32(l, "id");
    bool dir = l.Bool("dir");
    if (!l.ok()) return l.error();
    // Both lists grow together and only after the two reads succeeded, so directions[i] always
    // belongs to lines[i].
    info.lines.push_back(id);
    info.directions.push_back(dir);
  }
  return "";
}

std::string ReadRankRow(FieldReader& r, FreeRideRankInfo& row) {
  row.rank = I32(r, "rank");
  row.time = r.Number("time");
  row.height = static_cast<float>(r.Number("height"));
  row.weight = static_cast<float>(r.Number("weight"));
  row.wkg = r.Number("wkg");
  row.device = r.Text("device");
  row.fitUrl = r.Text("fitUrl");
  return r.error();
}

// An absent text is written as null, so its key still appears; FromJson turns null back into an
// absent text.
json OptText(const std::optional<std::string>& t) { return t ? json(*t) : json(nullptr); }

}  // namespace

nlohmann::ordered_json FreeRideItemInfo::ToJson() const {
  // The ordered type keeps the keys in the order they are set here. FromJson reads the same names,
  // so a key has to change in both.
  nlohmann::ordered_json j;
  j["lid"] = OptText(lid);
  j["name"] = OptText(name);
  j["sid"] = sid;
  j["type"] = OptText(type);
  j["distance"] = distance;
  j["elevation"] = elevation;
  j["difficulty"] = difficulty;
  j["lines"] = lines;
  j["directions"] = directions;
  j["selfRank"] = selfRank;
  j["selfTime"] = selfTime;
  j["mapId"] = mapId;
  j["isTurnAround"] = isTurnAround;
  j["isChangedRoute"] = isChangedRoute;
  j["isSteeringFeel"] = isSteeringFeel;
  j["steeringFeel"] = OptText(steeringFeel);
  return j;
}

std::shared_ptr<FreeRideItemInfo> FreeRideItemInfo::FromJson(const json& j) {
  // The only input refused. Otherwise a missing or mistyped member takes its default: no text, 0
  // or false.
  if (!j.is_object()) return nullptr;
  auto info = std::make_shared<FreeRideItemInfo>();
  auto text = [&](const char* k) -> std::optional<std::string> {
    auto it = j.find(k);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  // Numbers pass through double, which holds every 32-bit integer exactly; a fraction is cut by
  // the integer casts below, so 3.7 becomes 3.
  auto num = [&](const char* k) -> double {
    auto it = j.find(k);
    return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
  };
  auto flag = [&](const char* k) {
    auto it = j.find(k);
    return it != j.end() && it->is_boolean() && it->get<bool>();
  };
  info->lid = text("lid");
  info->name = text("name");
  info->sid = static_cast<uint32_t>(num("sid"));
  info->type = text("type");
  info->distance = static_cast<float>(num("distance"));
  info->elevation = static_cast<float>(num("elevation"));
  info->difficulty = static_cast<int32_t>(num("difficulty"));
  if (auto it = j.find("lines"); it != j.end() && it->is_array())
    for (const auto& v : *it)
      if (v.is_number_integer()) info->lines.push_back(v.get<int32_t>());
  if (auto it = j.find("directions"); it != j.end() && it->is_array())
    for (const auto& v : *it)
      if (v.is_boolean()) info->directions.push_back(v.get<bool>());
  // Makes the lists pair up again: three lines with one direction get two more set to true, and
  // surplus directions are cut.
  if (info->directions.size() != info->lines.size()) info->directions.resize(info->lines.size(), true);
  info->selfRank = static_cast<int32_t>(num("selfRank"));
  info->selfTime = static_cast<float>(num("selfTime"));
  info->mapId = static_cast<uint32_t>(num("mapId"));
  info->isTurnAround = flag("isTurnAround");
  info->isChangedRoute = flag("isChangedRoute");
  info->isSteeringFeel = flag("isSteeringFeel");
  info->steeringFeel = text("steeringFeel");
  return info;
}

void FreeRideMan::InstallSlot() {
  ManagerSlots::Install(kSlot, "freeRideMan", [] { return std::make_unique<FreeRideMan>(); });
}

FreeRideMan* FreeRideMan::Instance() {
  if (auto* gc = GameController::manager)
    if (auto* m = gc->Get<FreeRideMan>()) return m;
  // Serves when there is no controller or it holds no such manager. It is a separate object, so
  // what is stored in it does not show up in the controller's manager later.
  static FreeRideMan fallback;
  return &fallback;
}

std::string FreeRideMan::ParseFreeRideItemList(const json& data) {
  engine::Log::Info(data.dump());
  // Emptied before the check, so a reply that is no array leaves no routes. On a bad element the
  // ones before it stay: an error at routes[2] leaves two.
  freeRideItemList.clear();
  if (!data.is_array()) return "routes: not an array";
  for (size_t i = 0; i < data.size(); ++i) {
    auto info = std::make_shared<FreeRideItemInfo>();
    FieldReader r(data[i], "routes[" + std::to_string(i) + "]");
    ReadHead(r, *info);
    if (!r.ok()) return r.error();
    ReadSteering(data[i], *info);
    freeRideItemList.push_back(info);
  }
  return "";
}

std::string FreeRideMan::ParseFreeRideItemInfo(const std::string& lid, const json& data) {
  FreeRideItemPtr info = GetInfoByLid(lid);
  if (!info) {
    info = std::make_shared<FreeRideItemInfo>();
    freeRideItemList.push_back(info);
  }
  FieldReader r(data, "route");
  // Starts from the stored entry, so members this reply does not carry, such as isTurnAround, keep
  // their values.
  FreeRideItemInfo next = *info;
  ReadHead(r, next);
  next.mapId = U32(r, "map_id");
  const json& rankInfo = r.Object("rankInfo");
  const json& lines = r.Array("lines");
  // The nested object and array are used only after this check has shown that both were there.
  if (!r.ok()) return r.error();
  FieldReader k(rankInfo, "route.rankInfo");
  next.selfRank = I32(k, "rank");
  next.selfTime = static_cast<float>(k.Number("time"));
  if (!k.ok()) return k.error();
  ReadSteering(data, next);
  if (auto err = ReadRoads(lines, next); !err.empty()) return err;
  *info = std::move(next);
  std::string ids;
  for (size_t i = 0; i < info->lines.size(); ++i) ids += (i ? "," : "") + std::to_string(info->lines[i]);
  engine::Log::Info("ParseFreeRideItemInfo--------------->", info->Name(), ",", ids);
  return "";
}

std::string FreeRideMan::ParseRankList(const std::string& lid, const json& data, bool add) {
  if (!add) {
    // A fresh load drops the lists of all routes, not just this one; with add the new rows go
    // behind those already held.
    freeRideRankDic.clear();
    freeRideRankDic[lid] = {};
  }
  FieldReader r(data, "ranks");
  const json& rankInfo = r.Object("rankInfo");
  const json& ranks = r.Array("ranks");
  if (!r.ok()) return r.error();
  FieldReader k(rankInfo, "ranks.rankInfo");
  int32_t own = I32(k, "rank");
  if (!k.ok()) return k.error();
  // Rank 0 means the rider has no result: the other members of rankInfo are then not read, and the
  // previous own row is cleared.
  if (own != 0) {
    auto row = std::make_shared<FreeRideRankInfo>();
    if (auto err = ReadRankRow(k, *row); !err.empty()) return err;
    // The own row takes its user from the signed-in rider, as no user is read from rankInfo;
    // without a controller it keeps the defaults.
    if (auto* gc = GameController::manager) {
      row->userInfo.uid = gc->userInfo.id;
      row->userInfo.nickname = gc->userInfo.nickname;
      row->userInfo.avatar = gc->userInfo.avatar;
      row->userInfo.experience = gc->userInfo.experience;
    }
    selfRouteRankInfo = row;
  } else {
    selfRouteRankInfo = nullptr;
  }
  auto& list = GetListByLid(lid);
  for (size_t i = 0; i < ranks.size(); ++i) {
    FreeRideRankInfo row;
    FieldReader e(ranks[i], "ranks[" + std::to_string(i) + "]");
    // Rows are appended one by one, so an error at ranks[2] leaves the first two in the list.
    if (auto err = ReadRankRow(e, row); !err.empty()) return err;
    const json& u = e.Object("userInfo");
    if (!e.ok()) return e.error();
    FieldReader ur(u, "ranks[" + std::to_string(i) + "].userInfo");
    row.userInfo.uid = U32(ur, "uid");
    row.userInfo.nickname = ur.Text("nickname");
    row.userInfo.avatar = ur.Text("avatar");
    row.userInfo.experience = I32(ur, "experience");
    if (!ur.ok()) return ur.error();
    list.push_back(std::move(row));
  }
  return "";
}

FreeRideItemPtr FreeRideMan::GetInfoByLid(const std::string& lid) const {
  // Entries without a lid are passed over; with duplicates the first one wins.
  for (const auto& info : freeRideItemList)
    if (info && info->lid && *info->lid == lid) return info;
  return nullptr;
}

// Asking for an unknown lid creates an empty list for it, so this never fails but does change the
// map.
std::vector<FreeRideRankInfo>& FreeRideMan::GetListByLid(const std::string& lid) { return freeRideRankDic[lid]; }

std::string FreeRideMan::ApplyPageDetail(FreeRideItemInfo& info, const json& data, std::string* intro) {
  FieldReader r(data, "route detail");
  std::string text = r.Text("intro");
  uint32_t mapId = U32(r, "map_id");
  const json& lines = r.Array("lines");
  if (!r.ok()) return r.error();
  // Only the map id, the roads and the steering pair can change here; name, distance and own rank
  // stay. The item need not be in freeRideItemList.
  FreeRideItemInfo next = info;
  next.mapId = mapId;
  if (auto err = ReadRoads(lines, next); !err.empty()) return err;
  ReadSteering(data, next);
  info = std::move(next);
  // Set last, so a failed reply leaves the caller's text alone; null means the intro is not
  // wanted.
  if (intro) *intro = text;
  return "";
}

}  // namespace quorin
