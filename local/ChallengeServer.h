// The local stand-in of the challenges and the spinning-bike competitions: a challenge list per
// machine word ("riding", "spinning"), each challenge with its tasks, and the rider's state of
// them: a start makes the challenge ongoing, a finished-task report marks the current task done
// (its reward to claim) and reaches the next, a claim marks the task's rewards received. One
// competition with its status and music class. Only the rider's token is served; told whose a
// token is (SetRiderOf), each account has its own progress, kept per account.
//
//   testing::ChallengeServer challenges([&](const std::string& t) { return t == token; });
//   challenges.Route(api);                          // before or after api.Start()
//   challenges.CompleteCurrentTask(ChallengeServer::kFirstRideId);   // as another page would
//
// Handlers run on the server's threads; the state is guarded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "local/servers/LocalHttpServer.h"

namespace quorin::testing {

class ChallengeServer {
 public:
  // The bicycle's challenges: the new rider's (free ride, then FTP), a locked follow-up and an
  // ongoing distance challenge; the spinning bike's new rider's challenge (the demo race).
  static constexpr int kFirstRideId = 101, kLockedId = 102, kDistanceId = 103, kSpinFirstId = 201;
  static constexpr int kCompetitionId = 301;

  explicit ChallengeServer(std::function<bool(const std::string& token)> tokenValid);

  // Adds the routes to `http`.
  void Route(LocalHttpServer& http);

  // From now on each request is of the rider its token names, with its own progress; what was
  // kept for everybody, and what CompleteCurrentTask and Tasks change and read, is
  // `localRider`'s. Before Route.
  void SetRiderOf(std::function<uint32_t(const std::string& token)> riderOf, uint32_t localRider);
  // The competition's status (2 at start) and the music class it rides.
  void SetCompetition(int status, int musicWorkoutId);
  // Marks the local rider's current task of challenge `cid` done; false when it has none.
  bool CompleteCurrentTask(int cid);
  // The task list of challenge `cid` as the rider gets it (null when there is none).
  nlohmann::json Tasks(int cid) const;

  // The metres the rider of a token has ridden (the distance tasks count them); unset: none.
  void SetRiddenMetres(std::function<double(const std::string& token)> metres);
  // Asked first with a finished-task report of the new rider's challenge: true when the report
  // was the rider's first-use device guide's (kept by the caller), which leaves the tasks alone.
  void SetFirstUseReport(std::function<bool(const std::string& token, int cid)> report);
  // The rider's current challenge as the home status gives it ({"star", "title", "cid",
  // "process", "need_receive_reward"}): a new rider's own challenge until its steps are done,
  // else the first one under way with something left, else the first open one. The new
  // rider's challenge counts the device set-up as a step before its tasks (`devicesSetUp`:
  // done, as it is for every rider who is not new).
  nlohmann::json CurrentChallenge(const std::string& token, bool newRider, bool devicesSetUp) const;

 private:
  struct State;
  std::function<bool(const std::string&)> tokenValid_;
  std::shared_ptr<State> state_;
};

}  // namespace quorin::testing
