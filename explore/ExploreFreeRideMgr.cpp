/*
 * Answers lookups on the explore map, tracks the chosen starting point and collects rank pages.
 * The map and the current sid live in the static content store, so every instance sees the same
 * ones, while the ranks and the copied starting point belong to the instance. Lookups return
 * pointers into the stored lists, which are valid only until the map is replaced or its lists
 * change. Rank replies must arrive in page order, because the parser compares each with the page
 * it expects next.
 */
#include "explore/ExploreFreeRideMgr.h"

#include <algorithm>

#include "engine/Log.h"
#include "net/api/ContentApi.h"
#include "net/api/records/FieldReader.h"
#include "shell/GameController.h"

namespace quorin {

using json = nlohmann::json;
using api::FieldReader;

void ExploreFreeRideMgr::InstallSlot() {
  ManagerSlots::Install(kSlot, "exploreFreeRideMgr", [] { return std::make_unique<ExploreFreeRideMgr>(); });
}

// The fallback serves callers when no root or no installed manager exists. Ranks and
// `curSelectPoint` set on it do not carry over to the root's manager; the map does, since it is in
// the content store.
ExploreFreeRideMgr* ExploreFreeRideMgr::Instance() {
  if (auto* gc = GameController::manager)
    if (auto* m = gc->Get<ExploreFreeRideMgr>()) return m;
  static ExploreFreeRideMgr fallback;
  return &fallback;
}

api::ExploreFreeRideMapDetail* ExploreFreeRideMgr::Detail() const {
  auto& d = ContentApi::contentData.exploreMapDetail;
  return d ? &*d : nullptr;
}

// Pointers obtained from the old map must not be used after this. `curSelectPoint` is a copy and
// stays as it was until SetCurSid runs again.
void ExploreFreeRideMgr::SetDetail(api::ExploreFreeRideMapDetail detail) {
  ContentApi::contentData.exploreMapDetail = std::move(detail);
}

int32_t ExploreFreeRideMgr::CurSid() const { return static_cast<int32_t>(ContentApi::contentData.curSid); }

// The sid is stored even when the map has no such point; only `curSelectPoint` becomes empty then.
// Load the map first, as a later one does not fill the point in.
void ExploreFreeRideMgr::SetCurSid(int32_t sid) {
  ContentApi::contentData.curSid = sid;
  const auto* p = GetStartPointInfoBySid(sid);
  curSelectPoint = p ? std::optional(*p) : std::nullopt;
}

const api::ExploreFreeRideStartingPoint* ExploreFreeRideMgr::GetStartPointInfoBySid(int64_t sid) const {
  auto* d = Detail();
  if (!d) return nullptr;
  for (const auto& p : d->startingPoints)
    if (p.sid == sid) return &p;
  return nullptr;
}

api::ExploreFreeRideEventStage* ExploreFreeRideMgr::GetExploreFreeRideEventStageByEid(int64_t eid) const {
  auto* d = Detail();
  if (!d) return nullptr;
  for (auto& s : d->eventStages)
    if (s.eid == eid) return &s;
  return nullptr;
}

namespace {
// Acts like a dictionary in list order: a repeated eid keeps its first position but points to its
// last stage. Matching stages with eids 7, 8, 7 give 7 (the third stage), then 8. A status other
// than 0 or 1 appears in neither public list.
std::vector<std::pair<int64_t, const api::ExploreFreeRideEventStage*>> ByReach(const api::ExploreFreeRideMapDetail* d,
                                                                                int64_t reach) {
  std::vector<std::pair<int64_t, const api::ExploreFreeRideEventStage*>> out;
  if (!d) return out;
  for (const auto& s : d->eventStages) {
    if (s.reachStatus != reach) continue;
    bool seen = false;
    for (auto& [eid, p] : out)
      if (eid == s.eid) {
        p = &s;
        seen = true;
      }
    if (!seen) out.emplace_back(s.eid, &s);
  }
  return out;
}
}  // namespace

std::vector<std::pair<int64_t, const api::ExploreFreeRideEventStage*>> ExploreFreeRideMgr::GetSucceedLegDic() const {
  return ByReach(Detail(), 1);
}

std::vector<std::pair<int64_t, const api::ExploreFreeRideEventStage*>> ExploreFreeRideMgr::GetFailLegDic() const {
  return ByReach(Detail(), 0);
}

// Marks each stage with this eid, duplicates included; the summary's `stageReachNum` is not
// touched.
void ExploreFreeRideMgr::SetExploreFreeRideEventStageStatus(int64_t eid) {
  if (auto* d = Detail())
    for (auto& s : d->eventStages)
      if (s.eid == eid) s.reachStatus = 1;
}

api::ExploreFreeRideEventStage ExploreFreeRideMgr::CloneExploreFreeRideEventStage(const api::ExploreFreeRideEventStage& s) {
  return s;  // a value copy: routes and roads are owned by the record
}

std::string ExploreFreeRideMgr::ParseRankInfo(const json& data, bool add, const std::function<void()>& callback) {
  auto& rd = exploreStageRankData;
  auto done = [&](std::string err) {
    engine::Log::Info("exploreStageRankData.ranks==", rd.ranks.size());
    if (callback) callback();
    return err;
  };
  FieldReader r(data, "stage ranks");
  const json& ranks = r.Array("ranks");
  if (!r.ok()) return done(r.error());
  // The reset comes after the `ranks` check, so a reply without that array leaves the old list
  // alone. It comes before the page check, so a first load answered with page 2 leaves an empty
  // list.
  if (!add) {
    rd.ranks.clear();
    rd.page = 1;
  }
  int64_t page = r.Int("page");
  if (!r.ok()) return done(r.error());
  // `rd.page` is the page expected next. Once page 1 has moved it to 2, a second copy of page 1
  // with `add` set is dropped here, without an error, instead of adding its rows twice.
  if (page != rd.page) {
    if (callback) callback();
    engine::Log::Info("exploreStageRankData.ranks=1111111=", rd.ranks.size());
    return "";
  }
  int64_t size = r.Int("size"), count = r.Int("count");
  if (!r.ok()) return done(r.error());
  rd.size = static_cast<int32_t>(size);
  rd.count = static_cast<int32_t>(count);
  auto readRow = [](const json& v, const std::string& where, StageRank& row) {
    FieldReader e(v, where);
    row.rank = static_cast<int32_t>(e.Int("rank"));
    row.uid = static_cast<int32_t>(e.Int("uid"));
    row.name = e.Text("name");
    row.score = static_cast<int32_t>(e.Int("score"));
    row.aid = e.Text("aid");
    return e.error();
  };
  // A bad row returns before the page step and before `my` is cleared, so the previous own entries
  // remain.
  for (size_t i = 0; i < ranks.size(); ++i) {
    StageRank row;
    if (auto err = readRow(ranks[i], "ranks[" + std::to_string(i) + "]", row); !err.empty()) return done(err);
    rd.ranks.push_back(std::move(row));
  }
  // Uses the size and count just stored. With count 45 and size 20 the limit is 45 / 20 + 1 = 3:
  // reading page 3 moves `page` to 4, and MorePages then turns false.
  if (MorePages()) ++rd.page;
  rd.my.clear();
  // Own entries are optional: a missing or unreadable one is logged but the page still succeeds.
  // The contains() test must come first, as [] on a const json needs an existing key.
  const json* my = data.is_object() && data.contains("my") ? &data["my"] : nullptr;
  if (!my || !my->is_array()) {
    engine::Log::Warning("[Explore] the rank page has no own entries");
  } else {
    for (size_t i = 0; i < my->size(); ++i) {
      StageRank row;
      if (auto err = readRow((*my)[i], "my[" + std::to_string(i) + "]", row); !err.empty()) {
        engine::Log::Warning("[Explore] own entry unreadable: ", err);
        break;
      }
      rd.my.push_back(std::move(row));
    }
  }
  return done("");
}

bool ExploreFreeRideMgr::MorePages() const {
  const auto& rd = exploreStageRankData;
  const int32_t quotient = rd.size == 0 ? 0 : rd.count / rd.size;
  return rd.page <= quotient + 1;
}

const StageRank* ExploreFreeRideMgr::GetMyRank() const {
  auto* gc = GameController::manager;
  if (!gc) return nullptr;
  // Comparing as unsigned undoes the narrowing to int32: an id of 3000000000 is held as
  // -1294967296 and converts back to match.
  for (const auto& r : exploreStageRankData.my)
    if (static_cast<uint32_t>(r.uid) == gc->userInfo.id) return &r;
  return nullptr;
}

nlohmann::ordered_json ExploreFreeRideMgr::DetailToJson(const api::ExploreFreeRideMapDetail& d) {
  nlohmann::ordered_json j;
  j["map"] = {{"id", d.map.id},
              {"name", d.map.name},
              {"desc", d.map.desc},
              {"stage_reach_num", d.map.stageReachNum},
              {"explore_percent", d.map.explorePercent},
              {"map_distance", d.map.mapDistance},
              {"riding_distance", d.map.ridingDistance},
              {"explore_distance", d.map.exploreDistance}};
  // Each list starts as an explicit array, so an empty one is written as [] and not as null.
  j["starting_points"] = nlohmann::ordered_json::array();
  for (const auto& p : d.startingPoints)
    j["starting_points"].push_back({{"sid", p.sid}, {"name", p.name}, {"desc", p.desc}, {"lid", p.lid},
                                    {"dir", p.dir}, {"type", p.type}, {"distance", p.distance}});
  j["event_stages"] = nlohmann::ordered_json::array();
  for (const auto& s : d.eventStages) {
    nlohmann::ordered_json st = {{"eid", s.eid},
                                 {"name", s.name},
                                 {"start_distance", s.startDistance},
                                 {"end_distance", s.endDistance},
                                 {"routes", nlohmann::ordered_json::array()},
                                 {"target", s.target},
                                 {"reach_status", s.reachStatus},
                                 {"tip_status", s.tipStatus},
                                 {"status", s.status}};
    for (const auto& r : s.routes) {
      nlohmann::ordered_json rj = {{"distance", r.distance}, {"lines", nlohmann::ordered_json::array()}, {"sel", r.sel}};
      for (const auto& l : r.lines) rj["lines"].push_back({{"dir", l.dir}, {"id", l.id}});
      st["routes"].push_back(std::move(rj));
    }
    j["event_stages"].push_back(std::move(st));
  }
  j["tracks"] = nlohmann::ordered_json::array();
  for (const auto& t : d.tracks)
    j["tracks"].push_back({{"clear", t.clear},
                           {"lid", t.lid},
                           {"total_distance", t.totalDistance},
                           {"forward_distance", t.forwardDistance},
                           {"backward_distance", t.backwardDistance}});
  j["isSteeringFeel"] = true;
  j["steeringFeel"] = d.steeringFeel ? json(*d.steeringFeel) : json(nullptr);
  return j;
}

namespace ExploreSort {
// Sorting the held map's own list moves points under any pointer from GetStartPointInfoBySid.
// Points given as type/sid 2/1, 1/9, 1/4 end as 1/4, 1/9, 2/1.
void SorderStartPoints(std::vector<api::ExploreFreeRideStartingPoint>& list) {
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return a.type != b.type ? a.type < b.type : a.sid < b.sid;
  });
}
void SorderStartPointsDes(std::vector<api::ExploreFreeRideStartingPoint>& list) {
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.sid < b.sid; });
}
void SorderLegInfos(std::vector<api::ExploreFreeRideEventStage>& list) {
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.startDistance < b.startDistance; });
}
}  // namespace ExploreSort

}  // namespace quorin
