// A running race for spectators on the local servers: N scripted riders on one road in packs,
// each pack at its own steady speed, in teams, ranked by the distance ridden. Each Tick (one call a second
// of server time) sends every rider's riding state (257) to the real-time server's clients and
// the riding groups (301: riders less than 15 m apart form one group); the API server answers
// GET "/api/v1/live/data/{room}" with the live rider list and the team badges of the last tick.
// The nearby board, when given, answers the riders' profiles and lists their positions (264).
//
//   testing::LiveRaceServer race(http, realtime, &board, {});
//   race.Tick(serverNowMs);          // once a second of the race
//   race.Silence(3002, true);        // that rider's states stop, it stays listed
//   race.DropFromList(3001);         // the live list no longer names it
//
// Tick, the switches and the readers: any thread (the HTTP answers come on the server's thread).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "local/servers/LocalHttpServer.h"

namespace quorin::testing {

class LocalRealtimeServer;
class NearbyBoard;

class LiveRaceServer {
 public:
  struct Rider {
    uint32_t id = 0;
    std::string name;
    float speed = 8;      // m/s
    float start = 0;      // m along the road at the race origin
    int team = 0;         // index into the teams; -1: no team
    int avatar = 1;
    float weight = 70;    // kg (0: the server does not know it)
    int power = 200;      // W
    int heartRate = 140, cadence = 85;
    std::string card;     // the bike number
  };
  struct Plan {
    int count = 6;
    int teams = 2;
    uint32_t firstId = 3001;
    int road = 1;
    int packSize = 2;      // riders sharing a speed, one pack 40 m behind the other
    float spacing = 5;     // m between the riders of a pack
    int64_t originMs = 0;  // server time at which every rider is at its start
    std::vector<std::string> names;  // the riders' names in order (missing: "Racer <id>")
    // Which tokens may read the live list (none: every token).
    std::function<bool(const std::string& token)> tokenValid;
  };

  LiveRaceServer(LocalHttpServer& http, LocalRealtimeServer& realtime, NearbyBoard* board, Plan plan);
  ~LiveRaceServer();
  LiveRaceServer(const LiveRaceServer&) = delete;
  LiveRaceServer& operator=(const LiveRaceServer&) = delete;

  // Sends the race at server time `ms`: the states of every rider not silenced, then the
  // group snapshot of that moment.
  void Tick(int64_t ms);
  // The rider is left out of the live list (it goes on riding).
  void DropFromList(uint32_t id, bool dropped = true);
  // The rider's states stop (it stays in the list).
  void Silence(uint32_t id, bool silent = true);
  // The next snapshot carries a time stamp older than the last one sent.
  void SendStaleSnapshotNext();
  // The next live-list answer is a reply that cannot be read (`data` without "team_list").
  void BadReplyNext();

  std::vector<Rider> Riders() const;
  // The rider at rank 1..N at server time `ms` (the farthest first).
  std::vector<uint32_t> RankOrder(int64_t ms) const;
  float DistanceAt(uint32_t id, int64_t ms) const;
  // The live list as the last tick left it ({"live_data": [...], "team_list": [...]}).
  nlohmann::json LiveData() const;
  size_t LiveRequests() const;
  size_t SnapshotsSent() const;
  static std::string TeamName(int team) { return "Team " + std::string(1, static_cast<char>('A' + team)); }

 private:
  struct State;
  LocalRealtimeServer& realtime_;
  std::shared_ptr<State> s_;  // shared with the HTTP route, which may outlive this object
};

}  // namespace quorin::testing
