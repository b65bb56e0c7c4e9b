// A local stand-in of the campaign activity endpoints: the home banners, the activity list and
// detail with enrolment, one activity's task groups, task rewards and prize draws, the rider's
// reward records in pages, the award broadcasts and the pictures they name (plain colour
// squares).
//
//   testing::CampaignServer campaigns(http, [](const std::string& t) { return t == token; });
//   campaigns.SetRides([&](uint32_t uid) { return history.Summaries(uid); });
//   campaigns.Edit([](testing::CampaignServer::State& s) { s.enrolled = true; });
//
// The tasks count the rides a rider uploaded after it enrolled (`SetRides` gives them): week 1
// asks for a free ride and five rides, week 2, open once week 1's tasks are done, for 500 m of
// climbing ridden after that; a task's reward can be collected once it is done, a week's prize
// drawn once its tasks are done and the grand prize once both weeks' are. What a rider did
// (its enrolment, the rewards collected, the draws) is kept, so a prize is drawn once.
//
// Served for several accounts (`riderOf`), each rider has an enrolment, prizes and records of
// its own, kept per rider; the broadcasts, the big draw's luck and the tasks' jumps are the
// campaign's, the same for every rider.
//
// Handlers run on the HTTP server's threads; the state is guarded by the server's mutex.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "local/servers/LocalHttpServer.h"
#include "local/servers/LocalStore.h"

namespace quorin::testing {

class CampaignServer {
 public:
  // The running activity (it has the tasks) and an ended one.
  static constexpr int kActivity = 9001, kEndedActivity = 9002;
  static constexpr int kGroupOne = 501, kGroupTwo = 502;
  // Week 1's tasks (a free ride, five rides) and week 2's (500 m of climbing).
  static constexpr int kRideTask = 11, kRewardTask = 12, kLockedTask = 21;
  static constexpr int kRidesToDo = 5, kMetresToClimb = 500;
  // The group id of the grand prize's draw.
  static constexpr int kGrandPrize = 0;
  static inline const std::string kFreeRideLine = "601";
  // Colours of the banner pictures (by banner position).
  static constexpr uint8_t kBannerColours[2][3] = {{220, 120, 20}, {20, 90, 200}};

  struct Record {
    std::string type, name, img, get_at, code_img;
    int status = 0;
    std::string contact;
  };
  struct State {
    bool enrolled = false;       // in kActivity
    int ridesBefore = 0;         // the rider's rides when it enrolled: they do not count
    std::set<int> collected;     // the tasks whose reward was collected
    std::set<int> drawn;         // the groups whose prize was drawn (kGrandPrize: the grand prize)
    bool bigPrizeWins = true;    // the big draw wins
    std::vector<Record> records;  // newest last
    nlohmann::json broadcasts = nlohmann::json::array();
    // The jump of the first task (the free-ride task's route by default).
    nlohmann::json firstTaskJump = {{"mode", 0}, {"page", 4}, {"p1", ""}, {"p2", ""},
                                    {"p3", ""},  {"p4", kFreeRideLine}, {"act", 0}};
  };
  // What a rider's rides since its enrolment earned: the rides, the free rides among them and
  // the metres climbed once week 1's tasks were done.
  struct Earned {
    int rides = 0, freeRides = 0;
    double climbed = 0;
    bool WeekOneDone() const { return rides >= kRidesToDo && freeRides >= 1; }
    bool WeekTwoDone() const { return climbed >= kMetresToClimb; }
  };
  // A rider's ride summaries, oldest first.
  using RidesOf = std::function<std::vector<nlohmann::json>(uint32_t uid)>;

  // Routes the endpoints on `http` for riders whose token passes `tokenValid` (one rider).
  CampaignServer(LocalHttpServer& http, std::function<bool(const std::string& token)> tokenValid);
  // Routes them for the rider each token names (`riderOf`, 0: refused), each with its own
  // state; a state an earlier build kept for everybody is `localRider`'s.
  CampaignServer(LocalHttpServer& http, std::function<uint32_t(const std::string& token)> riderOf, uint32_t localRider);

  // Changes the local rider's state (and the campaign's own members, for every rider).
  void Edit(const std::function<void(State&)>& change);
  State Snapshot() const;
  // The same for rider `uid`.
  void Edit(uint32_t uid, const std::function<void(State&)>& change);
  State Snapshot(uint32_t uid) const;
  // Where the riders' rides come from (none until set).
  void SetRides(RidesOf rides);
  // What rider `uid`'s rides since its enrolment earned.
  Earned EarnedBy(uint32_t uid) const;
  static Earned Count(const State& s, const std::vector<nlohmann::json>& rides);
  // Starts again from the first state (pictures keep their addresses).
  void Reset();
  // Adds `n` hand-delivered records of the local rider (the first with a contact QR image).
  void AddRecords(int n);

  // The stand-in's picture of `name` (a PNG), as served under "/campaign/img/"; "qr" is the
  // contact QR code of kContactLink.
  static std::string Picture(const std::string& name);
  // A QR code of `text` (4 pixels a module, 4 modules of margin) as PNG.
  static std::string QrPicture(const std::string& text);
  static inline const std::string kContactLink = "https://service.quorin.test/contact";

 private:
  static std::string Draw(const std::string& name);  // Picture, drawn anew
  LocalHttpServer& http_;
  std::function<uint32_t(const std::string&)> riderOf_;
  const uint32_t localRider_;
  mutable std::mutex mu_;
  State world_;                       // the campaign's own members (and the first state of a rider)
  std::map<uint32_t, State> riders_;  // each rider's state, by user id
  RidesOf ridesOf_;
  std::vector<nlohmann::json> RidesOfRider(uint32_t uid) const;  // mu_ not held
  // Rider `uid`'s state with the campaign's own members (mu_ held).
  State& Of(uint32_t uid);
  // What each rider did in the campaign (enrolment, collected and drawn prizes), kept in the
  // server's store when it has one; Keep with mu_ held.
  StoreMirror kept_{http_.Store(), "campaign"};
  void Keep();
  void Open();  // loads what is kept and adds the routes
  // The campaigns' dates are set when the server opens (seconds since 1970) and stand, as a real
  // campaign's do: every request sees the same start and end.
  const int64_t openedAt_;

  // The activity's page in `language` ("en", "zh-cn").
  nlohmann::json Detail(const State& s, int actid, int64_t now, const std::string& language) const;
  nlohmann::json Missions(const State& s, const Earned& e, int64_t now, const std::string& language) const;
  std::string Img(const std::string& name) const;
  // The banners every home page shows, drawn while the app starts (waited for at the end).
  std::future<void> banners_;
};

}  // namespace quorin::testing
