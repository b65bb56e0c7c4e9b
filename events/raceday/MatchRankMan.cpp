/*
 * Turns JSON rank rows into a list that can be drawn from top to bottom. ParseEventRankInfos
 * empties the store, reads and sorts the usable rows, has SetMatchRankInfoDic fill the gaps and
 * may append the rider's own placeholder; AdoptRaceRanks feeds it the raw rows held in
 * EventApi::raceData. GetRank then searches the same rows. A hook that is set takes the place of
 * the matching call to the root, the activity control or the language texts.
 */
#include "events/raceday/MatchRankMan.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "net/api/EventApi.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "foundation/JsonNumbers.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// On false, out keeps its value, so the caller's default survives a missing key or a wrong type.
// Integer targets must also pass JsonFits before the conversion.
template <typename T>
bool Num(const json& o, const char* key, T& out) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_number()) return false;
  if constexpr (JsonIntegerType<T>) {
    if (!JsonFits<T>(*it)) return false;
  }
  out = it->get<T>();
  return true;
}

bool Str(const json& o, const char* key, std::string& out) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

std::string Text(const std::string& key) {
  if (MatchRankMan::hooks.text) return MatchRankMan::hooks.text(key);
  return Tr(key);
}

}  // namespace

MatchRankMan* MatchRankMan::Instance() {
  return GameController::manager ? GameController::manager->Get<MatchRankMan>() : nullptr;
}

uint32_t MatchRankMan::SelfId() const {
  if (hooks.selfId) return hooks.selfId();
  return GameController::manager ? GameController::manager->userInfo.id : 0;
}

void MatchRankMan::ParseEventRankInfos(const json& data) {
  // Emptied before the type check, so an answer that is not a list leaves no rows of the previous
  // one behind.
  rows.clear();
  selfRankInfo.reset();
  maxRank = 0;
  if (!data.is_array()) {
    engine::Log::Warning("[Rank] the rank answer is not a list");
    return;
  }
  const uint32_t me = SelfId();
  for (const json& el : data) {
    if (!el.is_object()) continue;
    int64_t rank = 0;
    if (!el.contains("rank") || !el["rank"].is_number_integer()) {
      engine::Log::Warning("[Rank] a row without its rank");
      continue;
    }
    rank = el["rank"].get<int64_t>();
    if (rank < 1) {
      engine::Log::Warning("RECEIVED RANK ERROR");
      continue;
    }
    // SetMatchRankInfoDic loops up to maxRank and may add a row at each step, so this bound also
    // limits how many placeholders one row can cause.
    if (rank > kMaxRank) continue;
    MatchRankInfo row;
    row.rank = static_cast<int>(rank);
    int64_t id = 0;
    Num(el, "id", id);
    row.id = static_cast<uint32_t>(id);
    Num(el, "score", row.secs);
    // This name is only a fallback: a username in the row itself replaces it below, and without
    // either the row shows "--".
    auto known = hooks.knownName ? hooks.knownName(row.id) : std::nullopt;
    if (!known && GameController::manager) {
      sync_messages::UserInfo u;
      if (GameController::manager->TryGetUser(row.id, u)) known = u.nickname;
    }
    row.name = known.value_or("--");
    Num(el, "device", row.device);
    Num(el, "WKG", row.WKG);
    Num(el, "NP", row.NP);
    Num(el, "weight", row.weight);
    Num(el, "limit", row.limit);
    Str(el, "username", row.name);
    if (!Str(el, "ability", row.ability)) row.ability = "--";
    if (!Num(el, "heartrate", row.heartrate)) row.heartrate = 0;
    // Without the me != 0 test, a row lacking an id (id 0) would pass for the rider's own when no
    // rider is known.
    if (row.limit == 0 && row.id == me && me != 0) selfRankInfo = row;
    rows.push_back(row);
    maxRank = std::max(maxRank, row.rank);
  }
  // Ranks in order; tied riders keep their answer order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.rank < b.rank; });
  SetMatchRankInfoDic();
  const bool closed = hooks.raceClosed ? hooks.raceClosed()
                                       : (ActivityCtrlMan::Instance() &&
                                          ActivityCtrlMan::Instance()->CheckMatchClose());
  const bool complete = hooks.raceComplete ? hooks.raceComplete()
                                           : (ActivityCtrlMan::Instance() &&
                                              ActivityCtrlMan::Instance()->CheckMatchComplete());
  // Added after the sort and the gap filling, because its rank of -1 would otherwise sort it ahead
  // of rank 1.
  if (closed && !complete && !selfRankInfo) rows.push_back(GetSelfInfo());
}

void MatchRankMan::AdoptRaceRanks() {
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& r : EventApi::raceData.eventRanks) rows.push_back(r.raw);
  ParseEventRankInfos(rows);
}

// Needs rows sorted by rank and maxRank at their highest rank. With ranks 1, 1, 1, 5, filled holds
// three rows at r = 2 and r = 3, so nothing is added; at r = 4, 3 < 4 adds one placeholder.
void MatchRankMan::SetMatchRankInfoDic() {
  std::vector<MatchRankInfo> filled;
  size_t i = 0;
  for (int r = 1; r <= maxRank; ++r) {
    bool any = false;
    while (i < rows.size() && rows[i].rank == r) {
      filled.push_back(rows[i++]);
      any = true;
    }
    // Riders tied ahead take the ranks they skip (1, 1, 3): only a place no rider holds yet
    // waits for its result.
    if (!any && static_cast<int>(filled.size()) < r) filled.push_back(GetFakeInfo(r));
  }
  while (i < rows.size()) filled.push_back(rows[i++]);
  rows = std::move(filled);
}

MatchRankInfo MatchRankMan::GetFakeInfo(int rank) const {
  engine::Log::Debug("[Rank] placeholder for rank ", rank);
  MatchRankInfo row;
  row.rank = rank;
  row.name = Text("Getting results...");
  row.secs = -1;
  return row;
}

MatchRankInfo MatchRankMan::GetSelfInfo() const {
  MatchRankInfo row;
  if (hooks.selfInfo) {
    row = hooks.selfInfo();
  } else if (GameController::manager) {
    row.name = GameController::manager->userInfo.nickname;
    row.ability = GameController::manager->userInfo.ability;
    row.weight = GameController::manager->userInfo.weight;
    // The ride's own figures, each cut to a whole number.
    if (BikeManager* bm = BikeManager::manager) {
      if (bm->devices) row.device = bm->devices->GetDeviceType();
      const float np = bm->NP();
      row.NP = np > 0 ? static_cast<uint32_t>(np) : 0;
      if (bm->primaryBike && bm->primaryBike->Muser > 0 && np > 0)
        row.WKG = std::trunc(np / bm->primaryBike->Muser);
      const float hr = bm->statsData.AvgHeartRate(false);
      row.heartrate = hr > 0 ? std::trunc(hr) : 0;
    }
  }
  // Set last, so they overrule whatever the hook returned. With id 0 the row is not taken for a
  // real rider's, and a tap on it opens no page.
  row.rank = -1;
  row.secs = -1;
  row.id = 0;
  row.limit = 0;
  return row;
}

std::string MatchRankMan::GetRank() const {
  // selfRankInfo gates the search: a rider whose one row has a non-zero limit gets "--" although
  // that row is in the list.
  if (!selfRankInfo) return "--";
  const uint32_t me = SelfId();
  int rank = 0;
  for (const auto& r : rows)
    if (r.id == me && r.rank > 0) rank = r.rank;
  return rank > 0 ? std::to_string(rank) : "--";
}

}  // namespace quorin
