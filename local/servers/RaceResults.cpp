/*
 * Collects posted race results in memory, with a copy in the store if there is one, and builds
 * rankings from them on request. Post only appends; Best picks each rider's shortest time afresh
 * for every query and passes the rows to Rank for their places. One mutex covers the list of
 * posts, while the static helpers work only on what the caller passes in.
 */
#include "local/servers/RaceResults.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace quorin::testing {
namespace {

using json = nlohmann::json;

// A missing field or one of another type reads as 0, so an incomplete result still gives a row.
double Number(const json& j, const char* key) {
  return j.contains(key) && j[key].is_number() ? j[key].get<double>() : 0.0;
}
std::string Text(const json& j, const char* key) {
  return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

RaceStanding StandingOf(uint32_t uid, const json& r) {
  RaceStanding s;
  s.uid = uid;
  s.name = Text(r, "username");
  s.key = Text(r, "key");
  s.ability = Text(r, "ability");
  s.aid = Text(r, "aid");
  s.secs = Number(r, "ridingTime");
  s.wkg = Number(r, "WKG");
  s.np = Number(r, "NP");
  s.weight = Number(r, "weight");
  s.heartrate = Number(r, "heartrate");
  s.device = static_cast<int>(Number(r, "device"));
  s.limit = static_cast<int>(Number(r, "limit"));
  s.strokes = static_cast<int>(Number(r, "strokes"));
  return s;
}

}  // namespace

RaceResults::RaceResults(LocalStore* store, std::string area) : store_(store), area_(std::move(area)) {
  if (!store_) return;
  // Stored documents without a result object are skipped.
  for (auto& [key, doc] : store_->ListJson(area_)) {
    if (!doc.is_object() || !doc.contains("result") || !doc["result"].is_object()) continue;
    posted_.push_back({doc.value("eid", int64_t{0}), doc.value("run", int64_t{0}), doc.value("uid", 0u), doc["result"]});
  }
}

// Requires only a numeric ridingTime. Zero or negative times are kept too, but Best leaves them
// out.
bool RaceResults::Post(int64_t eid, int64_t run, uint32_t uid, const json& result) {
  if (!result.is_object() || !result.contains("ridingTime") || !result["ridingTime"].is_number()) return false;
  std::lock_guard lock(mu_);
  posted_.push_back({eid, run, uid, result});
  // The list size, taken after the append, ends the key so that a rider's later post does not
  // overwrite an earlier one: the third post overall may get "7002/0/2001/3".
  if (store_)
    store_->PutJson(area_, std::to_string(eid) + "/" + std::to_string(run) + "/" + std::to_string(uid) + "/" +
                               std::to_string(posted_.size()),
                    {{"eid", eid}, {"run", run}, {"uid", uid}, {"result", result}});
  return true;
}

std::vector<RaceStanding> RaceResults::Best(int64_t eid, const int64_t* run) const {
  std::lock_guard lock(mu_);
  // These pointers into posted_ hold only while mu_ keeps Post from growing the vector; the rows
  // are copies.
  std::map<uint32_t, const Posted*> best;
  for (const Posted& p : posted_) {
    if (p.eid != eid || (run && p.run != *run)) continue;
    const double secs = Number(p.result, "ridingTime");
    if (secs <= 0) continue;
    auto it = best.find(p.uid);
    // The strict comparison keeps the earlier post when a rider repeats the same time.
    if (it == best.end() || secs < Number(it->second->result, "ridingTime")) best[p.uid] = &p;
  }
  std::vector<RaceStanding> rows;
  for (const auto& [uid, p] : best) rows.push_back(StandingOf(uid, p->result));
  Rank(rows);
  return rows;
}

// The run goes by pointer because 0 is a real run; nullptr stands for all runs.
std::vector<RaceStanding> RaceResults::Ranked(int64_t eid, int64_t run) const { return Best(eid, &run); }

std::vector<RaceStanding> RaceResults::RankedOverall(int64_t eid) const { return Best(eid, nullptr); }

// The pointer refers into the caller's vector and is valid only as long as that is unchanged.
const RaceStanding* RaceResults::Of(const std::vector<RaceStanding>& ranked, uint32_t uid) {
  for (const RaceStanding& s : ranked)
    if (s.uid == uid) return &s;
  return nullptr;
}

void RaceResults::Rank(std::vector<RaceStanding>& rows) {
  // The stable sort leaves equal times in their incoming order, which from Best is by uid.
  std::stable_sort(rows.begin(), rows.end(), [](const RaceStanding& a, const RaceStanding& b) { return a.secs < b.secs; });
  // For 300, 310, 310 and 325 seconds, the riders have 0, 1, 1 and 3 faster ones, hence places 1,
  // 2, 2 and 4.
  for (RaceStanding& s : rows)
    s.rank = 1 + static_cast<int>(std::count_if(rows.begin(), rows.end(), [&s](const RaceStanding& o) { return o.secs < s.secs; }));
}

json RaceResults::RankRow(const RaceStanding& s) {
  return {{"id", s.uid},         {"rank", s.rank},          {"score", s.secs},   {"username", s.name},
          {"WKG", s.wkg},        {"NP", std::lround(s.np)}, {"weight", s.weight}, {"device", s.device},
          {"limit", s.limit},    {"heartrate", s.heartrate}, {"ability", s.ability.empty() ? "--" : s.ability}};
}

}  // namespace quorin::testing
