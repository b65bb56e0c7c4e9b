/*
 * Answers a posted lap with the rider's place and serves a route's ranking in pages. A post is
 * checked, appended to the lap list and written to the store if there is one; no ranking is kept,
 * since Rows() works it out again from the lap list for each request. The constructor reads stored
 * laps back before it registers the handlers, so places survive a restart with the same store. One
 * mutex guards the lap list for handlers and public calls alike.
 */
#include "local/LocalRouteRanks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "local/servers/LocalStore.h"

namespace quorin::app {

using json = nlohmann::json;
using Request = testing::LocalHttpServer::Request;
using Reply = testing::LocalHttpServer::Reply;

namespace {

std::map<testing::LocalHttpServer*, std::unique_ptr<LocalRouteRanks>>& StandIns() {
  static std::map<testing::LocalHttpServer*, std::unique_ptr<LocalRouteRanks>> m;
  return m;
}

Reply Ok(const json& data) { return Reply::Json(json({{"code", 200}, {"data", data}}).dump()); }
// The error code travels in the JSON body, as the 200 of Ok() does.
Reply Fail(int code, const std::string& msg) { return Reply::Json(json({{"code", code}, {"msg", msg}}).dump()); }

// The route's other riders: rider 3000 + k holds place k with 180 + 7.5 k seconds.
constexpr uint32_t kOtherBase = 3000;
// Place 1 takes 187.5 s and place 45 takes 517.5 s, so a posted lap of 200 s comes third, after
// 187.5 and 195.
double OtherTime(int k) { return 180.0 + k * 7.5; }

json LapJson(const LocalRouteRanks::Lap& lap) {
  return {{"uid", lap.uid}, {"lid", lap.lid}, {"time", lap.time}, {"fitUrl", lap.fitUrl}, {"device", lap.device},
          {"startRidingTime", lap.startRidingTime}};
}

// Reads back what LapJson() wrote. A row without a usable rider, route or time gives nullopt and
// is skipped on loading; the other fields fall back to empty or 0.
std::optional<LocalRouteRanks::Lap> LapOf(const json& j) {
  if (!j.is_object() || !j.contains("uid") || !j["uid"].is_number_unsigned() || !j.contains("lid") ||
      !j["lid"].is_string() || !j.contains("time") || !j["time"].is_number())
    return std::nullopt;
  LocalRouteRanks::Lap lap;
  lap.uid = j["uid"].get<uint32_t>();
  lap.lid = j["lid"].get<std::string>();
  lap.time = j["time"].get<double>();
  lap.fitUrl = j.value("fitUrl", "");
  lap.device = j.value("device", "");
  lap.startRidingTime = j.value("startRidingTime", int64_t{0});
  return lap;
}

}  // namespace

LocalRouteRanks::LocalRouteRanks(testing::LocalHttpServer& http, std::function<uint32_t(const std::string&)> riderOf,
                                 std::function<json(uint32_t)> cardOf)
    : store_(http.Store()), riderOf_(std::move(riderOf)), cardOf_(std::move(cardOf)) {
  if (store_)
    for (auto& [key, kept] : store_->ListJson(kArea))
      if (auto lap = LapOf(kept)) laps_.push_back(std::move(*lap));
  // Tries the "Authorization" header first and then "token"; 0 means that neither names a rider,
  // and both handlers answer that with 401.
  auto rider = [this](const Request& r) -> uint32_t {
    uint32_t id = riderOf_ ? riderOf_(r.Header("Authorization")) : 0;
    if (!id && riderOf_) id = riderOf_(r.Header("token"));
    return id;
  };
  // A route ridden to its end: the lap is kept, the answer is the rider's place by the best lap.
  http.Route("POST", "/api/v2/match/line/rank", [this, rider](const Request& r) {
    const uint32_t uid = rider(r);
    if (!uid) return Fail(401, "sign in first");
    json body = json::parse(r.body, nullptr, false);
    if (!body.is_object()) return Fail(400, "result unreadable");
    if (!body.contains("time") || !body["time"].is_number()) return Fail(400, "the result has no time");
    // A ride on no chosen route (a music free ride names none) is taken and ranks nowhere.
    if (!body.contains("lid") || !body["lid"].is_string()) return Ok({{"rank", 0}});
    Lap lap;
    lap.uid = uid;
    lap.lid = body["lid"].get<std::string>();
    lap.time = body["time"].get<double>();
    if (!Known(lap.lid)) return Fail(404, "no such route");
    // A zero or negative time would sort ahead of the other riders in Rows() and take first place.
    if (!std::isfinite(lap.time) || lap.time <= 0) return Fail(400, "the lap has no time");
    lap.fitUrl = body.value("fitUrl", "");
    if (body.contains("startRidingTime") && body["startRidingTime"].is_number_integer())
      lap.startRidingTime = body["startRidingTime"].get<int64_t>();
    if (body.contains("bleInfo") && body["bleInfo"].is_array() && !body["bleInfo"].empty() &&
        body["bleInfo"][0].is_object())
      lap.device = body["bleInfo"][0].value("name", "");
    // Held from the append to the ranking, so that the key's number belongs to this lap and the
    // rank already counts it.
    std::lock_guard lock(mu_);
    laps_.push_back(lap);
    if (store_) {
      char key[24];
      // The number is the list's size after the append, so the first lap gets "00000001". The zero
      // padding makes the keys sort as text in the order the laps came.
      std::snprintf(key, sizeof key, "%08zu", laps_.size());
      store_->PutJson(kArea, key, LapJson(lap));
    }
    // This is the place of the rider's best lap, which need not be the one just posted: after 190
    // s, a post of 300 s still answers 2.
    int rank = 0;
    for (const Row& row : Rows(lap.lid))
      if (row.uid == uid) rank = row.rank;
    return Ok({{"rank", rank}});
  });
  // A route's rank pages ("rank/<lid>?score=<the last rank held>") with the rider's own row.
  http.RoutePrefix("GET", "/api/v2/match/line/rank/", [this, rider](const Request& r) {
    const uint32_t uid = rider(r);
    if (!uid) return Fail(401, "sign in first");
    const std::string lid = r.path.substr(std::string("/api/v2/match/line/rank/").size());
    if (!Known(lid)) return Fail(404, "no such route");
    // Text that is no number reads as 0, which starts at the first place.
    const int from = std::atoi(r.Param("score").c_str());
    std::lock_guard lock(mu_);
    const std::vector<Row> rows = Rows(lid);
    json ranks = json::array();
    int lastRank = 0;
    // Without ties, score 0 gives places 1 to 20 and score 20 gives 21 to 40. If rows 20 and 21
    // share place 20, the page holds 21 rows and the next one starts at place 22.
    for (const Row& row : rows) {
      if (row.rank <= from) continue;
      // A page ends after the riders of its last place, so that the next page's start (the
      // last rank held) leaves none of them out.
      if (static_cast<int>(ranks.size()) >= kRankPage && row.rank != lastRank) break;
      ranks.push_back(RowJson(row, true));
      lastRank = row.rank;
    }
    // A rider with no lap on this route gets this zero row, with the same keys as a ranked one.
    json own = {{"rank", 0}, {"time", 0}, {"height", 0}, {"weight", 0}, {"wkg", 0}, {"device", ""}, {"fitUrl", ""}};
    for (const Row& row : rows)
      if (row.uid == uid) own = RowJson(row, false);
    return Ok({{"rankInfo", own}, {"ranks", ranks}});
  });
}

bool LocalRouteRanks::Known(const std::string& lid) { return lid == "1" || lid == "2"; }

// Merges the made-up riders with the best lap of each real one, then sorts and numbers them.
// `best` points into laps_, so the caller must hold mu_ throughout.
std::vector<LocalRouteRanks::Row> LocalRouteRanks::Rows(const std::string& lid) const {
  std::vector<Row> rows;
  for (int k = 1; k <= kOtherRiders; ++k) rows.push_back({kOtherBase + k, OtherTime(k), "sim", "", 0});
  // Each rider's best lap of the route (the first of equal times).
  std::map<uint32_t, const Lap*> best;
  for (const Lap& lap : laps_)
    if (lap.lid == lid && (!best.count(lap.uid) || lap.time < best[lap.uid]->time)) best[lap.uid] = &lap;
  for (const auto& [uid, lap] : best) rows.push_back({uid, lap->time, lap->device, lap->fitUrl, 0});
  // Being stable, the sort leaves the made-up riders ahead of real ones with the same time, and
  // real ones in order of uid.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.time < b.time; });
  // A tie takes the place of the row before it, and the next time skips ahead: 187.5, 195, 195,
  // 202.5 become 1, 2, 2, 4.
  for (size_t i = 0; i < rows.size(); ++i)
    rows[i].rank = i > 0 && rows[i].time == rows[i - 1].time ? rows[i - 1].rank : static_cast<int>(i) + 1;
  return rows;
}

// The page handler calls this with mu_ held, so `cardOf` must not call LapOfRecord(), BestOf() or
// Laps(): the mutex is not recursive and would deadlock.
json LocalRouteRanks::RowJson(const Row& row, bool withUser) const {
  const bool other = row.uid > kOtherBase && row.uid <= kOtherBase + kOtherRiders;
  json card = other ? json{{"nickname", "Rider " + std::to_string(row.uid)}, {"avatar", ""}, {"experience", 100},
                           {"height", 178}, {"weight", 72}}
                    : (cardOf_ ? cardOf_(row.uid) : json::object());
  // json::value() throws on anything but an object, so a null card becomes an empty one and its
  // fields take their defaults.
  if (!card.is_object()) card = json::object();
  const double weight = card.value("weight", 0.0);
  // Other riders hold their place at 3.2 W/kg; a rider's own lap is not weighed by its power.
  json j = {{"rank", row.rank},
            {"time", row.time},
            {"height", card.value("height", 0.0)},
            {"weight", weight},
            {"wkg", other ? 3.2 : 0.0},
            {"device", row.device},
            {"fitUrl", row.fitUrl}};
  if (withUser)
    j["userInfo"] = {{"uid", row.uid},
                     {"nickname", card.value("nickname", "")},
                     {"avatar", card.value("avatar", "")},
                     {"experience", card.value("experience", 0)}};
  return j;
}

std::optional<LocalRouteRanks::Lap> LocalRouteRanks::LapOfRecord(const std::string& fitUrl) const {
  if (fitUrl.empty()) return std::nullopt;
  std::lock_guard lock(mu_);
  // Searches from the newest lap, so if a record was posted twice the later post is returned.
  for (auto it = laps_.rbegin(); it != laps_.rend(); ++it)
    if (it->fitUrl == fitUrl) return *it;
  return std::nullopt;
}

std::optional<std::pair<int, double>> LocalRouteRanks::BestOf(uint32_t uid, const std::string& lid) const {
  std::lock_guard lock(mu_);
  for (const Row& row : Rows(lid))
    if (row.uid == uid) return std::make_pair(row.rank, row.time);
  return std::nullopt;
}

// Returns a copy, which the caller can read without the lock while handlers go on adding laps.
std::vector<LocalRouteRanks::Lap> LocalRouteRanks::Laps() const {
  std::lock_guard lock(mu_);
  return laps_;
}

void RouteLocalRouteRanks(testing::LocalHttpServer& http, std::function<uint32_t(const std::string&)> riderOf,
                          std::function<json(uint32_t)> cardOf) {
  StandIns()[&http] = std::make_unique<LocalRouteRanks>(http, std::move(riderOf), std::move(cardOf));
}

LocalRouteRanks* RouteRankStandIns(testing::LocalHttpServer& http) {
  auto it = StandIns().find(&http);
  return it == StandIns().end() ? nullptr : it->second.get();
}

}  // namespace quorin::app
