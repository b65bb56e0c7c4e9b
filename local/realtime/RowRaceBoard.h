// The real-time server's side of a rowing race for the local server: scripted rowers (lane,
// steady speed, strokes) on the race of the rowers who send states of mode 15; each such rower
// gets once a second of server time the race's positions (264: the race symbol, lanes, the
// finishers' ranks and finish times, strokes), the watcher list (280) while one is set, and a
// finisher message (4611) for every rower who crosses the line. Each state of a race client is
// answered with the scripted rowers' own states (257) of that moment, so their boats row on
// the client's water, and profile requests (265) for them are answered with their names.
//
//   testing::RowRaceBoard race(server);
//   race.SetRace(95001, 2000, startMs);
//   race.AddRower({2002, "Rower 2002", /*lane=*/2, /*speed=*/4.5f});
//   race.SetWatchers(3, {3001, 3002});
//
// Any thread; the board works on the server's thread.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "net/proto/Positions.pb.h"

namespace quorin::testing {

class LocalRealtimeServer;

class RowRaceBoard {
 public:
  struct Rower {
    uint32_t uid = 0;
    std::string name;
    uint32_t lane = 1;
    float speed = 4;         // m/s from the start
    float strokeRate = 26;   // strokes a minute
  };
  explicit RowRaceBoard(LocalRealtimeServer& server);
  ~RowRaceBoard();
  RowRaceBoard(const RowRaceBoard&) = delete;
  RowRaceBoard& operator=(const RowRaceBoard&) = delete;

  // The race: its id (the symbol's ride id), distance (m) and start (server ms).
  void SetRace(uint32_t eid, float distance, int64_t startMs);
  void AddRower(const Rower& r);
  // Lanes of the rowers who send their own states (1 when not set).
  void SetLane(uint32_t uid, uint32_t lane);
  void SetWatchers(int count, std::vector<uint32_t> top3);
  // A silent board sends nothing (a lost race feed).
  void SetSilent(bool silent);

  // A scripted rower's metres at `ms`.
  float DistanceAt(const Rower& r, int64_t ms) const;
  size_t ListsSent() const;
  proto::MsgUserPositionsMessage LastList() const;
  // The finishers announced so far, in order.
  std::vector<uint32_t> Finishers() const;

  // Profile requests answered for scripted rowers.
  size_t ProfileReplies() const;
  // A scripted rower's state (257) at `ms` on the water of `listener`'s state.
  proto::MsgRidingState RowerStateAt(const Rower& r, const proto::MsgRidingState& listener, int64_t ms) const;

  // True for a state of a rowing race (mode 15): the nearby board leaves it to this one.
  static bool IsRaceState(const std::vector<uint8_t>& payload);

 private:
  void OnMessage(int peer, int32_t msgno, const std::vector<uint8_t>& payload);
  void AnswerProfiles(int peer, const std::vector<uint8_t>& payload);

  LocalRealtimeServer& server_;
  int tap_ = 0;
  mutable std::mutex m_;
  uint32_t eid_ = 0;
  float distance_ = 0;
  int64_t startMs_ = 0;
  std::vector<Rower> rowers_;
  std::map<uint32_t, uint32_t> lanes_;
  struct Own {
    proto::MsgUserPositionMessage entry;
    std::optional<int64_t> finishMs;
  };
  std::map<uint32_t, Own> own_;
  std::map<uint32_t, int64_t> finishMs_;   // every finisher's finish time (server ms)
  std::vector<uint32_t> finishers_;
  std::map<int, int64_t> lastSecond_;
  std::optional<std::pair<int, std::vector<uint32_t>>> watchers_;
  bool silent_ = false;
  std::set<uint32_t> watching_;  // clients whose states carry zero speed
  size_t profileReplies_ = 0;
  size_t lists_ = 0;
  proto::MsgUserPositionsMessage last_;
};

}  // namespace quorin::testing
