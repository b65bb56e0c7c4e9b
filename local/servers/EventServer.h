// The local stand-in of the organiser's side of events: one organiser race (its detail, with the
// rider's own enrolment, team and badge), the organiser enrolment and cancellation, teams (create,
// join, members, badge) and the organiser's enrolment form page for the embedded web view. Each
// control of the form posts one bridge message when pressed; the form loaded again with
// "&submit=single|create|join&team=<name>" enrols the rider as the form's own script would, then
// reports it ("enroll", "teamEnroll", "teamJoin") once loaded. After the race the individual ranks
// and the team ranks (10 teams a page) list the enrolled riders. The organiser (id 3) has a page
// with follows and likes. The rider's paid event orders come 10 a page. A form address over http that
// carries "tk=" is refused (400): the token travels in the address only over https.
//
//   testing::EventServer events([&](const std::string& token) { return RiderOf(token); });
//   events.SetRace(startAt, mapId);
//   events.Route(api);                      // before api.Start()
//   events.AddRider({2001, "Scripted Two", 1});
//   events.CreateTeam(2001, "Bravo");       // a friend's team
//
// Handlers run on the server's threads; the state is guarded.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "local/servers/LocalHttpServer.h"

namespace quorin::testing {

class EventServer {
 public:
  static constexpr int kOrganiserEventId = 7101;
  static constexpr int kOrganiserMatchId = 45;
  static constexpr int kTeamLimit = 5;
  static constexpr size_t kTeamsPerPage = 10;
  static constexpr int kOrdersPerPage = 10;
  static constexpr const char* kFormPath = "/web/organiser/form";
  static constexpr const char* kOfflinePagePath = "/web/organiser/offline";  // an offline race's page

  struct Rider {
    uint32_t id = 0;
    std::string name;
    int sex = 0;
  };
  struct Team {
    std::string name;
    uint32_t owner = 0;
    std::vector<uint32_t> members;
    std::string badge;
  };

  // `riderOf`: the rider id of a token ("" or unknown: 0).
  explicit EventServer(std::function<uint32_t(const std::string& token)> riderOf);

  // The organiser race's start (server clock, Unix seconds) and map.
  void SetRace(int64_t startAt, int mapId);
  // The organiser race is held offline (its type line opens its page) or online (the default).
  void SetOffline(bool offline);
  void AddRider(const Rider& r);
  // Creates a team with its owner enrolled (as another rider's form would).
  void CreateTeam(uint32_t owner, const std::string& name);
  // Adds the routes to `http` (before it starts).
  void Route(LocalHttpServer& http);

  std::optional<Team> TeamNamed(const std::string& name) const;
  bool Enrolled(uint32_t uid) const;
  // How many paid orders the rider has (25 at start).
  void SetOrderCount(int n) { orderCount_ = n; }
  // The picture addresses the orders carry, one per pack in turn (order i the i-th, from the
  // first again after the last); none by default.
  void SetOrderThumbs(std::vector<std::string> addresses) {
    std::lock_guard<std::mutex> lock(orderMu_);
    orderThumbs_ = std::move(addresses);
  }
  // The organiser race's detail as the rider `uid` gets it; `base`: the server's address.
  // The organiser's race as its page reads it, in `language` ("en", "zh-cn").
  nlohmann::json Detail(uint32_t uid, const std::string& base, const std::string& language) const;

 private:
  struct State;
  std::function<uint32_t(const std::string&)> riderOf_;
  std::shared_ptr<State> state_;
  std::atomic<int> orderCount_{25};
  std::mutex orderMu_;
  std::vector<std::string> orderThumbs_;
};

}  // namespace quorin::testing
