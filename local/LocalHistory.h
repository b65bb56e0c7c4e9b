// The local API server's activity history: every ride summary the app uploads is kept as a
// stored record (newest first) and served as history pages of ten, as record details and as the
// record file; the riding profile carries the Strava link of the outside-platform stand-in and
// its binding address, a page on this server that a browser opens to authorise the binding.
// With a store on the server the records, the route results and the upload count are kept
// there and read back at construction. Each ride is its rider's: an account's history pages,
// details, record files and profile totals are of its own rides only.
//
//   RouteLocalHistory(http, results, riderOf, localRider, riderInfo);   // after the upload routes
//   LocalHistory* h = HistoryStandIns(http);
//   h->AddStoredRide(summary);                         // a ride uploaded before this run
//
// Handlers run on the server's threads; the public calls lock.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "local/servers/LocalHttpServer.h"

namespace quorin::testing {
class LocalStore;
class RideResultsServer;
}

namespace quorin::app {

class LocalHistory {
 public:
  static constexpr int kPageSize = 10;
  // The store's areas: the records by key (in upload order), the route results, the counts.
  static constexpr const char* kArea = "history";
  static constexpr const char* kFitResultsArea = "history-route-results";
  static constexpr const char* kServerArea = "history-server";
  static constexpr const char* kAuthorizePath = "/strava/authorize";
  static constexpr const char* kApprovePath = "/strava/authorize/approve";
  // The member of a kept record that names its rider (a record without it is the local
  // rider's: kept before the history was kept per rider).
  static constexpr const char* kRiderMember = "rider_uid";

  // What the profile says of a rider: whether it is an account, its name and sign-up time (s
  // since 1970, 0 unknown).
  struct Rider {
    bool known = false;
    std::string name;
    int64_t signedUpAt = 0;
  };
  // `riderOf` names a token's rider (0: refused); `localRider` the rider of the rides added
  // here and of those kept without a rider; `riderInfo` what the profile says of a rider.
  LocalHistory(testing::LocalHttpServer& http, testing::RideResultsServer* strava,
               std::function<uint32_t(const std::string& token)> riderOf, std::function<uint32_t()> localRider = {},
               std::function<Rider(uint32_t uid)> riderInfo = {});

  // Keeps a ride summary of the local rider (or rider `uid`) as a stored record and returns its
  // record key.
  std::string AddStoredRide(const nlohmann::json& summary);
  std::string AddStoredRide(const nlohmann::json& summary, uint32_t uid);
  // The metres of every ride rider `uid` rode (the distance challenges count them).
  double RiddenMetres(uint32_t uid) const;
  // The summaries of rider `uid`'s rides as kept, oldest first (the campaign's tasks count them).
  std::vector<nlohmann::json> Summaries(uint32_t uid) const;
  // The record keys of every rider (or of rider `uid`), newest first.
  std::vector<std::string> Keys() const;
  std::vector<std::string> Keys(uint32_t uid) const;
  // The binding address the profile gives ("" for this server's authorisation page).
  void SetStravaAddress(const std::string& address);
  // While offline the summaries are refused (503), as an unreachable server would.
  void SetOffline(bool offline);
  // From now on each summary is kept, then `held` is called with its record key (on the server's
  // thread) and the answer is held back `seconds` of wall clock: the app has sent the ride and
  // the server has it, but the app has not heard so yet. 0: answered at once.
  void HoldSummaryAnswers(double seconds, std::function<void(const std::string& key)> held);
  // The activity-file routes the rider has: one fixture route of 1,000 m (300 m flat, 400 m at
  // 5 %, 300 m at -3 %) on road 1 of the fixture world, made by the test FIT writer.
  struct FitRoute {
    std::string id, name, fileKey;
    std::string bytes;  // the FIT file
    double distance = 0, elevation = 0;
  };
  static constexpr int kFitSid = 77;
  static constexpr int kFitRoad = 1;
  void SetFitRoutes(std::vector<FitRoute> routes);
  // The pages the route list reports (each lists the same routes) and the roads of the common
  // configuration (default: road 1 forwards).
  void SetFitPages(int pages);
  void SetFitRoads(std::vector<std::pair<int, bool>> roads);
  // The route results posted at the end of FitRoute rides.
  std::vector<nlohmann::json> FitRouteResults() const;
  static FitRoute FixtureRoute();
  // The equipment makers' link objects of a rider's profile ("decathlon", "merach"); unset: not
  // linked.
  void SetMakerLinks(std::function<nlohmann::json(uint32_t uid, const std::string& maker)> links);
  // Called on the server's thread with the token and the summary of each ride before it is
  // kept (no lock of the history's held): the servers that derive from the rides take it in,
  // and may add what they derived to the record kept (a music race's result "extra_pk", an
  // explore ride's explored share "explore_percent").
  void OnSummary(std::function<void(const std::string& token, nlohmann::json& summary)> listener);
  // The place a total score takes among the riders of music class workout `mwid` (0 unknown).
  void SetClassRank(std::function<int(int mwid, int score)> rank);
  // The best total score of rider `uid`'s rides of music class workout `mwid`; none without one.
  std::optional<int> BestClassScore(uint32_t uid, int64_t mwid) const;

  // What a music class's summary says of the rider's class: the total score (the sum of the
  // cadence, power and heart-rate scores; 0 when the cadence scored nothing, as the class
  // itself counts it) and the completion (the sum of its parts, percent).
  static int TotalScore(const nlohmann::json& summary);
  static int Completion(const nlohmann::json& summary);
  // The lap time (s) of the route a ride's record rode to its end, by the record's name; its
  // detail gives that lap as the ride's result.
  void SetLapOfRecord(std::function<std::optional<double>(const std::string& fitUrl)> lapOf);

 private:
  struct Record {
    std::string key;
    uint32_t uid = 0;  // the rider's
    nlohmann::json summary;
  };
  nlohmann::json Row(size_t index) const;  // index into records_, locked by the caller
  nlohmann::json Detail(size_t index) const;  // the record detail, locked by the caller
  uint32_t LocalRider() const;
  // Reading and writing the store (locked by the caller).
  void Load();
  void Keep(const Record& record);
  void KeepCounts();
  testing::LocalStore* store_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<Record> records_;  // oldest first
  std::function<uint32_t()> localRider_;
  std::function<Rider(uint32_t)> riderInfo_;
  int uploads_ = 0;
  bool offline_ = false;
  double holdSeconds_ = 0;
  std::function<void(const std::string& key)> held_;
  std::string stravaAddress_;
  std::vector<FitRoute> fitRoutes_;
  int fitPages_ = 1;
  std::vector<std::pair<int, bool>> fitRoads_{{kFitRoad, true}};
  std::vector<nlohmann::json> fitResults_;
  std::function<nlohmann::json(uint32_t, const std::string&)> makerLinks_;
  std::vector<std::function<void(const std::string&, nlohmann::json&)>> listeners_;
  std::function<int(int, int)> classRank_;
  std::function<std::optional<double>(const std::string&)> lapOf_;
};

// Routes the history on `http` (replacing the plain summary route) and keeps the stand-in.
void RouteLocalHistory(testing::LocalHttpServer& http, testing::RideResultsServer* strava,
                       std::function<uint32_t(const std::string& token)> riderOf, std::function<uint32_t()> localRider = {},
                       std::function<LocalHistory::Rider(uint32_t uid)> riderInfo = {});
// The stand-in routed on `http` (nullptr otherwise).
LocalHistory* HistoryStandIns(testing::LocalHttpServer& http);

}  // namespace quorin::app
