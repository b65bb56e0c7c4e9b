/*
 * Takes in ride summaries posted to the local API server and answers the history list, the ride
 * detail, the riding profile and the activity-file routes from them. A posted summary passes the
 * listeners, joins records_ and is written to the store, from which Load brings it back at the
 * next start. The handlers run on server threads, so the shared state is guarded by mutex_; Row,
 * Detail and Keep take no lock of their own and are called with it held. RouteLocalHistory builds
 * one history per server, and HistoryStandIns finds it again by the server's address.
 */
#include "local/LocalHistory.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include <map>
#include <memory>

#include "local/LocalRewards.h"
#include "engine/assets/ContentHash.h"
#include "results/routes/FitDecoder.h"
#include "results/routes/FitRouteProfile.h"
#include "local/servers/FitEncoder.h"
#include "local/RideResultsServer.h"
#include "local/servers/LocalStore.h"

namespace quorin::app {

using json = nlohmann::json;
using Request = testing::LocalHttpServer::Request;
using Reply = testing::LocalHttpServer::Reply;

namespace {

// The map owns each history. The route handlers capture the history's address, so an entry has to
// stay for as long as its server still answers requests.
std::map<testing::LocalHttpServer*, std::unique_ptr<LocalHistory>>& All() {
  static std::map<testing::LocalHttpServer*, std::unique_ptr<LocalHistory>> all;
  return all;
}

// A missing key, a value of another type or a j that is no object all read as 0, so callers can
// sum summaries without checking them first.
double Num(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}
// Goes through double and cuts the fraction off: 12.9 reads as 12.
int64_t Int(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? static_cast<int64_t>(it->get<double>()) : 0;
}
// A number under the key reads as empty text too; nothing is converted.
std::string Str(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

Reply Envelope(const json& data) { return Reply::Json(json{{"code", 200}, {"data", data}}.dump()); }

}  // namespace

// The callbacks are moved into the members before the body runs, because Load already needs
// localRider_. riderOf is copied into the handlers instead. The strava pointer is kept by the
// handlers, so its server must outlive them; null is allowed and reads as not linked.
LocalHistory::LocalHistory(testing::LocalHttpServer& http, testing::RideResultsServer* strava,
                           std::function<uint32_t(const std::string& token)> riderOf, std::function<uint32_t()> localRider,
                           std::function<Rider(uint32_t uid)> riderInfo)
    : store_(http.Store()), localRider_(std::move(localRider)), riderInfo_(std::move(riderInfo)) {
  // Load takes no lock. That holds only because no route is registered yet, so no server thread
  // can reach this object; it also means the first answer already has the kept rides.
  Load();
  // Each answer is the asking rider's: its own rides only.
  auto guarded = [riderOf](std::function<Reply(uint32_t rider, const Request&)> answer) {
    // Rider 0 stands for nobody signed in, which is also the result when no riderOf was given. The
    // wrapped answer therefore never sees rider 0. The 401 is carried in the body's code.
    return [riderOf, answer](const Request& r) {
      const uint32_t rider = riderOf ? riderOf(r.Header("Authorization")) : 0;
      if (rider == 0) return Reply::Json(R"({"code":401,"error":"token expired"})");
      return answer(rider, r);
    };
  };
  // The ride summary: kept as a record of the history (the first keeps the plain server's key).
  // Only a signed-in rider's summary is taken.
  for (const char* p : {"/api/v2/riding/record", "/api/v1/rowing/record"})
    http.Route("POST", p, guarded([this](uint32_t rider, const Request& r) {
      // Parsing without exceptions gives a discarded value for broken JSON, which is no object and
      // so ends in the 400 below.
      auto j = json::parse(r.body, nullptr, false);
      if (!j.is_object()) return Reply::Json(R"({"code":400,"msg":"summary unreadable"})");
      std::string key;
      double hold = 0;
      std::function<void(const std::string&)> held;
      std::vector<std::function<void(const std::string&, json&)>> listeners;
      {
        std::lock_guard lock(mutex_);
        // Refused before the count goes up, so an upload turned away uses no key: the next one
        // accepted gets the key this one would have had.
        if (offline_) return Reply::Json(R"({"code":503,"msg":"unavailable"})", 503);
        // Counting under the lock gives uploads that arrive together different keys:
        // "local-record" for the first, "local-record-2" for the second.
        ++uploads_;
        key = uploads_ == 1 ? "local-record" : "local-record-" + std::to_string(uploads_);
        // The server names a route ride after the route of its result.
        if (!j.contains("name")) {
          // Only types 45 and 145 look at the last route result, so the result has to be posted
          // before the summary. An oid of "ml-1" gives "Lakeside climb" with the built-in route;
          // an unknown oid leaves "Free ride". The object check skips a result whose body did not
          // parse.
          int64_t type = Int(j, "type");
          std::string name = "Free ride";
          if ((type == 45 || type == 145) && !fitResults_.empty() &&
              fitResults_.back().is_object()) {
            std::string oid = Str(fitResults_.back(), "oid");
            for (const FitRoute& f : fitRoutes_)
              if (f.id == oid) name = f.name;
          }
          j["name"] = name;
        }
        // Copied out so that the listeners and the held callback run without mutex_.
        hold = holdSeconds_;
        held = held_;
        listeners = listeners_;
      }
      // The listeners run unlocked, so they may call back into the history, for instance
      // BestClassScore. The new ride is not in records_ yet, so they compare against earlier rides
      // only. They get j by reference, and whatever they change is what gets stored.
      for (auto& listen : listeners) listen(r.Header("Authorization"), j);
      {
        std::lock_guard lock(mutex_);
        records_.push_back({key, rider, j});
        Keep(records_.back());
      }
      Reply reply = Envelope({{"key", key}, {"totalGold", 0}, {"medals", LocalRewardsFixture::UploadMedals(rider)}});
      if (hold > 0) {
        // Named once the summary is in the database: a kill after the line finds it kept.
        if (held) reply.onKept = [held, key] { held(key); };
        reply.delaySeconds = hold;
      }
      return reply;
    }));
  http.Route("GET", "/api/v2/match/riding/record", guarded([this](uint32_t rider, const Request& r) {
               // Text that is not a number reads as 0 and is refused like page 0.
               int page = std::atoi(r.Param("p").c_str());
               if (page < 1) return Reply::Json(R"({"code":400,"msg":"page missing"})");
               std::lock_guard lock(mutex_);
               std::vector<size_t> own;
               // Indices of the rider's rides, oldest first; the page is then filled from the
               // back. With 5 rides, i = 0 takes own[4], the newest.
               for (size_t i = 0; i < records_.size(); ++i)
                 if (records_[i].uid == rider) own.push_back(i);
               int total = static_cast<int>(own.size());
               // Rounds up, so a last page that is only partly full still counts. A page past the
               // end answers with no rows but the same page count.
               int pages = (total + kPageSize - 1) / kPageSize;
               json rows = json::array();
               for (int i = (page - 1) * kPageSize; i < total && i < page * kPageSize; ++i)
                 rows.push_back(Row(own[static_cast<size_t>(total - 1 - i)]));
               return Envelope({{"page_num", pages}, {"records", rows}});
             }));
  http.RoutePrefix(
      "GET", "/api/v2/match/riding/record/", guarded([this](uint32_t rider, const Request& r) {
        std::string key = r.path.substr(std::string("/api/v2/match/riding/record/").size());
        std::lock_guard lock(mutex_);
        // Another rider's key gets the same answer as a key that does not exist.
        for (size_t i = 0; i < records_.size(); ++i)
          if (records_[i].key == key && records_[i].uid == rider) return Envelope(Detail(i));
        return Reply::Json(R"({"code":404,"msg":"no such record"})");
      }));
  // The record file of a stored record: a FIT file of its distance.
  http.RoutePrefix("GET", "/api/v2/match/riding/download/", guarded([this](uint32_t rider, const Request& r) {
                     std::string key =
                         r.path.substr(std::string("/api/v2/match/riding/download/").size());
                     std::lock_guard lock(mutex_);
                     for (const auto& [k, uid, s] : records_)
                       if (k == key && uid == rider) {
                         Reply reply;
                         // The file is made anew at each request from totalDistance alone; a
                         // summary without it is encoded with distance 0.
                         reply.body = testing::FitEncoder::Encode(
                             testing::FitEncoder::Climb(Num(s, "totalDistance"), 0, 100));
                         reply.contentType = "application/octet-stream";
                         return reply;
                       }
                     return Reply::Json(R"({"code":404,"msg":"no such record"})", 404);
                   }));
  // The riding profile with the Strava link of the outside-platform stand-in.
  std::string base = http.BaseUrl();
  // base was read once during set-up, so the links keep the address the server had then.
  http.Route("GET", "/api/v2/match/riding/profile", guarded([this, strava, base](uint32_t rider, const Request&) {
               const Rider who = riderInfo_ ? riderInfo_(rider) : Rider{};
               std::function<json(uint32_t, const std::string&)> makerLinks;
               {
                 // Copied under the lock and called after it is released, so the lookup may take
                 // its time or use the history itself.
                 std::lock_guard lock(mutex_);
                 makerLinks = makerLinks_;
               }
               auto makerLink = [&](const std::string& maker) {
                 // Without a lookup a maker shows status 0. A lookup has to return an object,
                 // since value() throws on anything else. A linked maker shows the rider's own
                 // name as the outside account.
                 json link = makerLinks ? makerLinks(rider, maker) : json{{"status", 0}};
                 if (link.value("status", 0) == 1) link["external_name"] = who.name;
                 return link;
               };
               // Without a lookup merach stays null and is left out of the answer further down,
               // while decathlon is sent in either case.
               json decathlon = makerLink("decathlon"), merach = makerLinks ? makerLink("merach") : json();
               std::lock_guard lock(mutex_);
               double distance = 0, time = 0, cal = 0, elevation = 0;
               for (const auto& [k, uid, s] : records_) {
                 if (uid != rider) continue;
                 distance += Num(s, "totalDistance");
                 time += Num(s, "time");
                 cal += Num(s, "cal");
                 elevation += Num(s, "elevation");
               }
               const std::string id = std::to_string(rider);
               bool bound = strava && strava->Bound(rider), autoUp = strava && strava->AutoUpload(rider);
               // An address set through SetStravaAddress wins over the page served here. Otherwise
               // rider 7 gets the authorisation page with "?uid=7", which the approval link passes
               // on.
               json link{
                   {"status", bound ? 1 : 0},
                   {"external_id", bound ? "strava-" + id : ""},
                   {"external_name", bound ? who.name : ""},
                   {"external_addr",
                    stravaAddress_.empty() ? base + kAuthorizePath + "?uid=" + id : stravaAddress_}};
               json data{{"uid", rider},
                         {"time", time},
                         {"elevation", elevation},
                         {"cal", cal},
                         {"distance", distance},
                         {"user_name", who.name},
                         {"auto_upload", autoUp},
                         {"reg_time", who.signedUpAt},
                         {"strava", link},
                         {"decathlon", decathlon}};
               if (!merach.is_null()) data["merach"] = merach;
               return Envelope(data);
             }));
  // The authorisation page a browser opens, and its approval.
  http.Route("GET", kAuthorizePath, [](const Request& r) {
    std::string uid = r.Param("uid");
    std::string html =
        "<html><head><title>Authorize Quorin</title></head><body>"
        "<a id=\"approve\" href=\"" +
        std::string(kApprovePath) + "?uid=" + uid +
        "\" data-quorin-message='approve'>Authorize</a></body></html>";
    Reply reply = Reply::Text(html);
    reply.contentType = "text/html";
    return reply;
  });
  // The approval binds the rider whose authorisation page it is (an account of the server).
  http.Route("GET", kApprovePath, [this, strava](const Request& r) {
    const std::string id = r.Param("uid");
    // Empty text, more than 10 characters or anything but digits becomes 0, which the next check
    // refuses.
    const uint32_t uid = id.empty() || id.size() > 10 || id.find_first_not_of("0123456789") != std::string::npos
                             ? 0
                             : static_cast<uint32_t>(std::strtoul(id.c_str(), nullptr, 10));
    if (uid == 0 || !strava || !riderInfo_ || !riderInfo_(uid).known) return Reply::Text("unknown rider", 400);
    // Binding sets both values at once, so the present upload choice is read and passed back to
    // leave it unchanged.
    strava->SetStrava(uid, true, strava->AutoUpload(uid));
    Reply reply =
        Reply::Text("<html><head><title>Connected</title></head><body>Connected</body></html>");
    reply.contentType = "text/html";
    return reply;
  });
  // The activity-file routes: the list, the files, the conversion into a route profile (with
  // the app's own FIT reader) and the route results.
  fitRoutes_.push_back(FixtureRoute());
  // The rider is not used: everyone signed in sees the same activity files.
  http.Route(
      "GET", "/api/v2/match/myLine", guarded([this, base](uint32_t, const Request& r) {
        // Each page up to fitPages_ repeats the whole list. With fitPages_ at 2, pages 1 and 2 are
        // alike and page 3 has an empty list but still carries common_config.
        int page = std::atoi(r.Param("p").c_str());
        if (page < 1) return Reply::Json(R"({"code":400,"msg":"page missing"})");
        std::lock_guard lock(mutex_);
        json list = json::array();
        for (size_t i = 0; i < fitRoutes_.size(); ++i) {
          // file_url has to match the "/fit/files/" route, which compares id plus ".fit", and
          // hash_file is taken over the very bytes that route sends. fileKey is what the
          // conversion route looks the file up by.
          const FitRoute& f = fitRoutes_[i];
          list.push_back({{"type", 1},
                          {"time", 240},
                          {"cal", 35.5},
                          {"fileKey", f.fileKey},
                          {"totalDistance", f.distance},
                          {"elevation", f.elevation},
                          // Ridden on the watch a week before the services run.
                          {"startRidingTime", static_cast<int64_t>(std::time(nullptr)) - 7 * 86400},
                          {"file_url", base + "/fit/files/" + f.id + ".fit"},
                          {"hash_file", engine::ContentHash::Of(engine::HashKind::Md5, f.bytes)},
                          {"name", f.name},
                          {"from", "Quorin Watch"},
                          {"id", f.id}});
        }
        json roads = json::array();
        for (const auto& [id, dir] : fitRoads_) roads.push_back({{"id", id}, {"dir", dir}});
        json common{{"map_id", 601}, {"sid", kFitSid}, {"lines", roads}};
        return Envelope({{"p", page},
                         {"page_size", 20},
                         {"page_count", fitPages_},
                         {"list", page <= fitPages_ ? list : json::array()},
                         {"common_config", common}});
      }));
  http.RoutePrefix("GET", "/fit/files/", [this](const Request& r) {
    std::string id = r.path.substr(std::string("/fit/files/").size());
    std::lock_guard lock(mutex_);
    for (const FitRoute& f : fitRoutes_)
      if (f.id + ".fit" == id) {
        Reply reply;
        reply.body = f.bytes;
        reply.contentType = "application/octet-stream";
        return reply;
      }
    return Reply::Status(404);
  });
  http.Route(
      "POST", "/api/v2/match/line/fitToJson", guarded([this](uint32_t, const Request& r) {
        auto body = json::parse(r.body, nullptr, false);
        if (!body.is_object() || !body.contains("key") || !body["key"].is_string())
          return Reply::Json(R"({"code":400,"msg":"key missing"})");
        std::lock_guard lock(mutex_);
        for (const FitRoute& f : fitRoutes_) {
          if (f.fileKey != body["key"].get<std::string>()) continue;
          // Decodes the stored bytes at each request. A file the reader rejects is answered with
          // code 500 and the error's name, which lets a test put a broken file in with
          // SetFitRoutes.
          auto decoded = FitDecoder::Decode(f.bytes);
          if (decoded.error != FitError::None)
            return Reply::Json(
                json{{"code", 500}, {"msg", std::string(FitErrorName(decoded.error))}}.dump());
          return Envelope({{"records", FitRouteProfile::Records(decoded.records)}});
        }
        return Reply::Json(R"({"code":404,"msg":"no such file"})");
      }));
  http.Route("POST", "/api/v2/match/myLine/end", guarded([this](uint32_t, const Request& r) {
               std::lock_guard lock(mutex_);
               // Appended first, so the new size is the store key: the first result is kept under
               // "1", the second under "2". The last entry is the one that names the next route
               // ride.
               fitResults_.push_back(json::parse(r.body, nullptr, false));
               if (store_) store_->PutJson(kFitResultsArea, std::to_string(fitResults_.size()), fitResults_.back());
               return Envelope(json::object());
             }));
  http.Route("GET", "/api/v2/match/riding/third/strava/unbind", guarded([strava](uint32_t rider, const Request&) {
               // Only the link is taken off; the upload choice is passed back as it was.
               if (strava) strava->SetStrava(rider, false, strava->AutoUpload(rider));
               return Envelope(json::object());
             }));
}

// distance and elevation are set by hand and must agree with the stretches: 300 + 400 + 300 =
// 1000, and 400 at 5 percent climbs 20. The descent does not count.
LocalHistory::FitRoute LocalHistory::FixtureRoute() {
  FitRoute r;
  r.id = "ml-1";
  r.name = "Lakeside climb";
  r.fileKey = "fit/lakeside.fit";
  r.bytes = testing::FitEncoder::Encode(
      testing::FitEncoder::Stretches({{300, 0}, {400, 5}, {300, -3}}, 10));
  r.distance = 1000;
  r.elevation = 20;
  return r;
}

// Replaces the whole list, including the built-in route the constructor added.
void LocalHistory::SetFitRoutes(std::vector<FitRoute> routes) {
  std::lock_guard lock(mutex_);
  fitRoutes_ = std::move(routes);
}

void LocalHistory::SetFitPages(int pages) {
  std::lock_guard lock(mutex_);
  fitPages_ = pages;
}

// Sent as "lines" of common_config with every page of the file list.
void LocalHistory::SetFitRoads(std::vector<std::pair<int, bool>> roads) {
  std::lock_guard lock(mutex_);
  fitRoads_ = std::move(roads);
}

std::vector<json> LocalHistory::FitRouteResults() const {
  std::lock_guard lock(mutex_);
  return fitResults_;
}

// index counts in records_, not in one rider's rides, and must be in range. Detail starts from
// this row and adds to it, so a key added here appears in both answers.
json LocalHistory::Row(size_t index) const {
  const auto& [key, uid, s] = records_[index];
  json row{{"key", key},
           {"name", Str(s, "name")},
           {"distance", Num(s, "totalDistance")},
           {"elevation", Num(s, "elevation")},
           {"calorie", Num(s, "cal")},
           {"time", Num(s, "time")},
           {"startTime", Int(s, "startRidingTime")},
           {"TSS", Num(s, "TSS")},
           {"IF", Num(s, "IF")},
           {"uploadStatus", 0},
           {"type", Int(s, "type")}};
  // A music class's row carries its score and its longest streak in the target.
  if (s.contains("scores")) {
    // The key's presence decides, so a class ride whose scores add up to 0 still has both members.
    row["total_score"] = TotalScore(s);
    row["cadence_hits"] = Int(s, "cadence_hits");
  }
  return row;
}

// A first score that is 0 or no number voids the whole total: [0, 50, 30] gives 0. Otherwise the
// sum is rounded once at the end: [40.4, 30.3, 10] is 80.7 and gives 81.
int LocalHistory::TotalScore(const json& summary) {
  auto it = summary.find("scores");
  if (it == summary.end() || !it->is_array() || it->empty() || !(*it)[0].is_number() || (*it)[0].get<double>() == 0)
    return 0;
  double total = 0;
  for (const json& v : *it)
    if (v.is_number()) total += v.get<double>();
  return static_cast<int>(std::lround(total));
}

// Unlike TotalScore, a first entry of 0 voids nothing: [0, 0.6, 0.7] is 1.3 and gives 1.
int LocalHistory::Completion(const json& summary) {
  auto it = summary.find("complete_scores");
  if (it == summary.end() || !it->is_array()) return 0;
  double sum = 0;
  for (const json& v : *it)
    if (v.is_number()) sum += v.get<double>();
  return static_cast<int>(std::lround(sum));
}

json LocalHistory::Detail(size_t index) const {
  const json& s = records_[index].summary;
  const uint32_t rider = records_[index].uid;
  json d = Row(index);
  // These are sent for every ride, 0 where the summary lacks them, while the energy members below
  // appear only if the summary has them.
  for (const char* k : {"NP", "avgPower5sec", "avgPower1min", "avgPower5min", "avgPower20min"}) d[k] = Num(s, k);
  // The energy of a self-powered trainer, as the ride's summary gave it.
  for (const char* k : {"useElectric", "unusedElectirc", "useElectric4Rec", "unusedElectirc4Rec"})
    if (s.contains(k)) d[k] = Num(s, k);
  d["AP"] = Num(s, "avgPower");
  // 200 over a weight of 80 gives 2.5; a missing or zero weight gives 0 instead of a division by
  // zero.
  d["WKG"] = Num(s, "weight") > 0 ? Num(s, "avgPower") / Num(s, "weight") : 0.0;
  // A music class: its scores (cadence, power, heart rate), streak and completion as the ride
  // sent them, and its place among the class's riders, with the best of the rider's rides of
  // the same class.
  json scores = json::array();
  // Each score is rounded by itself, so the list may not add up to total_score: [40.4, 30.3, 10]
  // is sent as 40, 30 and 10, with a total of 81.
  if (auto it = s.find("scores"); it != s.end() && it->is_array())
    for (const json& v : *it)
      if (v.is_number()) scores.push_back(static_cast<int64_t>(std::lround(v.get<double>())));
  const int64_t mwid = Int(s, "mwid");
  // One numeric score makes it a music ride; an empty scores array falls to the ranked branch.
  const bool music = !scores.empty();
  const int total = TotalScore(s);
  // Rank 0 is the answer when no ranking was set or the ride names no class.
  auto classRank = [&](int score) { return classRank_ && mwid > 0 ? classRank_(static_cast<int>(mwid), score) : 0; };
  d["completion_degree"] = Completion(s);
  d["total_score"] = total;
  d["cadence_hits"] = Int(s, "cadence_hits");
  d["scores"] = scores;
  if (music) {
    // Starts from this ride, so the best is never below its own total. Class rides of 70, 81 and
    // 75 show 81 on each of the three, with best_rank asked for 81.
    int best = total;
    for (const auto& [k, uid, other] : records_)
      if (uid == rider && other.contains("scores") && Int(other, "mwid") == mwid) best = std::max(best, TotalScore(other));
    d["rank"] = classRank(total);
    d["score"] = total;
    d["best_score"] = best;
    d["best_rank"] = classRank(best);
  } else {
    // A ranked ride: the rank and result the ride was given (a route ridden to its end: the lap
    // it rode), and the best of the rider's rides of the same kind on the same route (the
    // shortest time, the highest place).
    auto resultOf = [this](const json& r) {
      if (lapOf_)
        if (auto lap = lapOf_(Str(r, "fitUrl"))) return *lap;
      return Num(r, "score");
    };
    // rank and score start the search for the best, so a rider's only ride is its own best.
    const int64_t rank = Int(s, "rank");
    const double score = resultOf(s);
    int64_t bestRank = rank;
    double bestScore = score;
    // Compared as JSON text, so ids of any type work, though the number 12 and the text "12"
    // differ. Rides without a lid match only others without one.
    const std::string lid = s.contains("lid") ? s["lid"].dump() : "";
    for (const auto& [k, uid, other] : records_) {
      if (uid != rider || Int(other, "type") != Int(s, "type") || (other.contains("lid") ? other["lid"].dump() : "") != lid)
        continue;
      // A lower rank is better and 0 or less means none, so such ranks never win: 0, 5 and 3 give
      // 3.
      if (int64_t r = Int(other, "rank"); r > 0 && (bestRank <= 0 || r < bestRank)) bestRank = r;
      // Same rule for times: the shortest above 0 wins, and a ride without a result is passed
      // over.
      if (double t = resultOf(other); t > 0 && (bestScore <= 0 || t < bestScore)) bestScore = t;
    }
    d["rank"] = rank;
    d["score"] = score;
    d["best_score"] = static_cast<int64_t>(std::lround(bestScore));
    d["best_rank"] = bestRank;
  }
  d["explore_percent"] = Num(s, "explore_percent");
  // Set for every ride so the members are there in each answer; the lines below replace the count
  // and the routes when the summary has them.
  d["event_count"] = 0;
  d["events"] = json::array();
  d["riding_routes"] = json::array();
  // An explore ride keeps the stretches it rode and the stages it passed.
  if (s.contains("riding_routes") && s["riding_routes"].is_array()) d["riding_routes"] = s["riding_routes"];
  if (s.contains("exploreEids") && s["exploreEids"].is_array())
    d["event_count"] = static_cast<int64_t>(s["exploreEids"].size());
  // A ride open for evaluation says so; a music race's result came with it.
  if (s.contains("evaluation") && s["evaluation"].is_object()) d["evaluation"] = s["evaluation"];
  if (s.contains("extra_pk") && s["extra_pk"].is_object()) d["extra_pk"] = s["extra_pk"];
  return d;
}

// The local rider is looked up before the other overload takes the lock.
std::string LocalHistory::AddStoredRide(const json& summary) { return AddStoredRide(summary, LocalRider()); }

std::string LocalHistory::AddStoredRide(const json& summary, uint32_t uid) {
  std::lock_guard lock(mutex_);
  std::string key;
  // The empty key forces the first pass. With 2 records of which one is already "stored-3", the
  // loop makes "stored-3", finds it taken and ends with "stored-4".
  for (size_t n = records_.size() + 1; key.empty() || std::any_of(records_.begin(), records_.end(), [&](const auto& r) {
                                         return r.key == key;
                                       });
       ++n)
    key = "stored-" + std::to_string(n);
  records_.push_back({key, uid, summary});
  Keep(records_.back());
  return key;
}

uint32_t LocalHistory::LocalRider() const { return localRider_ ? localRider_() : 0; }

// Each record is kept with its rider ("rider_uid"); one kept before the history was kept per
// rider is the local rider's.
void LocalHistory::Load() {
  if (!store_) return;
  for (auto& [key, summary] : store_->ListJson(kArea)) {
    if (!summary.is_object()) continue;
    uint32_t uid = LocalRider();
    // The rider member is taken out again, so a summary in memory looks as it was sent; Keep puts
    // it back on writing. A value that is no unsigned number leaves the ride with the local rider.
    if (auto it = summary.find(kRiderMember); it != summary.end()) {
      if (it->is_number_unsigned()) uid = it->get<uint32_t>();
      summary.erase(it);
    }
    records_.push_back({key, uid, std::move(summary)});
  }
  for (auto& [key, result] : store_->ListJson(kFitResultsArea)) fitResults_.push_back(std::move(result));
  if (auto counts = store_->GetJson(kServerArea, "counts"); counts && counts->is_object()) {
    uploads_ = counts->value("uploads", 0);
  }
  // The count must not fall behind the records, or a new upload could reuse a key. Three records
  // without a kept count make the next upload "local-record-4".
  uploads_ = std::max(uploads_, static_cast<int>(records_.size()));
  KeepCounts();
}

// Works on a copy, so the rider member goes to the store but not into the record in memory. The
// count is written along with each record.
void LocalHistory::Keep(const Record& record) {
  if (!store_) return;
  json kept = record.summary;
  kept[kRiderMember] = record.uid;
  store_->PutJson(kArea, record.key, kept);
  KeepCounts();
}

void LocalHistory::KeepCounts() {
  if (store_) store_->PutJson(kServerArea, "counts", {{"uploads", uploads_}});
}

// Adds up the same totalDistance as the riding profile; a rider without rides has 0.
double LocalHistory::RiddenMetres(uint32_t uid) const {
  std::lock_guard lock(mutex_);
  double metres = 0;
  for (const auto& [key, rider, s] : records_)
    if (rider == uid) metres += Num(s, "totalDistance");
  return metres;
}

std::vector<json> LocalHistory::Summaries(uint32_t uid) const {
  std::lock_guard lock(mutex_);
  std::vector<json> out;
  for (const auto& [key, rider, s] : records_)
    if (rider == uid) out.push_back(s);
  return out;
}

// Newest first, as in the history list, but across all riders.
std::vector<std::string> LocalHistory::Keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) keys.push_back(it->key);
  return keys;
}

std::vector<std::string> LocalHistory::Keys(uint32_t uid) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  for (auto it = records_.rbegin(); it != records_.rend(); ++it)
    if (it->uid == uid) keys.push_back(it->key);
  return keys;
}

// An empty address brings back the authorisation page served here.
void LocalHistory::SetStravaAddress(const std::string& address) {
  std::lock_guard lock(mutex_);
  stravaAddress_ = address;
}

// Only the posting of summaries is refused while offline; the other routes go on answering.
void LocalHistory::SetOffline(bool offline) {
  std::lock_guard lock(mutex_);
  offline_ = offline;
}

// Building the history registers its routes, so nothing else has to be called before it answers.
void RouteLocalHistory(testing::LocalHttpServer& http, testing::RideResultsServer* strava,
                       std::function<uint32_t(const std::string& token)> riderOf, std::function<uint32_t()> localRider,
                       std::function<LocalHistory::Rider(uint32_t uid)> riderInfo) {
  All()[&http] = std::make_unique<LocalHistory>(http, strava, std::move(riderOf), std::move(localRider), std::move(riderInfo));
}

// Read at each upload, so it holds for later ones until changed; 0 seconds turns it off, and held
// is then not called either.
void LocalHistory::HoldSummaryAnswers(double seconds, std::function<void(const std::string& key)> held) {
  std::lock_guard lock(mutex_);
  holdSeconds_ = seconds;
  held_ = std::move(held);
}

// Listeners run in the order they were added, on the server thread of the upload, with the
// Authorization header as their first argument.
void LocalHistory::OnSummary(std::function<void(const std::string&, json&)> listener) {
  std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(listener));
}

// No value means the rider has no scored ride in the class; 0 means there is one, but its total is
// 0.
std::optional<int> LocalHistory::BestClassScore(uint32_t uid, int64_t mwid) const {
  std::lock_guard lock(mutex_);
  std::optional<int> best;
  for (const auto& [k, rider, summary] : records_)
    if (rider == uid && summary.contains("scores") && Int(summary, "mwid") == mwid)
      best = std::max(best.value_or(0), TotalScore(summary));
  return best;
}

// Called from Detail with mutex_ held, so the ranking should not call the history's locking
// methods.
void LocalHistory::SetClassRank(std::function<int(int, int)> rank) {
  std::lock_guard lock(mutex_);
  classRank_ = std::move(rank);
}

// Also called under mutex_, once for the shown ride and again for each comparable one, so it
// should be quick and not call back into the history.
void LocalHistory::SetLapOfRecord(std::function<std::optional<double>(const std::string& fitUrl)> lapOf) {
  std::lock_guard lock(mutex_);
  lapOf_ = std::move(lapOf);
}

void LocalHistory::SetMakerLinks(std::function<nlohmann::json(uint32_t uid, const std::string& maker)> links) {
  std::lock_guard lock(mutex_);
  makerLinks_ = std::move(links);
}

// Null until RouteLocalHistory was called for this server. The map keeps ownership, so the caller
// must not delete the pointer.
LocalHistory* HistoryStandIns(testing::LocalHttpServer& http) {
  auto it = All().find(&http);
  return it == All().end() ? nullptr : it->second.get();
}

}  // namespace quorin::app
