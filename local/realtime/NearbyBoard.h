// The real-time server's boards for the local server: from the states its riders send (and the
// scripted riders' states it passes on) it answers each rider once a second of server time with
// the nearby list (264: every rider of the board, and for a rider of a race the race's riders on
// the server, the farthest ridden first) and the leaders (270: the first three and the rider's
// own place), and answers profile requests (265) with the profiles it was given and those of the
// server's scripted crowd and race riders.
//
//   testing::NearbyBoard board(server);
//   board.SetProfile(2001, "Rider 2001", 70);
//   board.SetSilent(true);          // the server stops sending lists (the riders see stale ones)
//
// Any thread; the board works on the server's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "net/proto/Positions.pb.h"

namespace quorin::testing {

class LocalRealtimeServer;

class NearbyBoard {
 public:
  explicit NearbyBoard(LocalRealtimeServer& server);
  ~NearbyBoard();
  NearbyBoard(const NearbyBoard&) = delete;
  NearbyBoard& operator=(const NearbyBoard&) = delete;

  void SetProfile(uint32_t id, const std::string& name, float weightKg);
  // A silent board sends no lists and no leaders.
  void SetSilent(bool silent);
  // States for which `skip` is true get no lists from this board (another board answers them).
  void SetSkip(std::function<bool(const std::vector<uint8_t>& state)> skip);
  size_t ListsSent() const;
  size_t ProfileReplies() const;
  // The last nearby list sent (empty before the first).
  proto::MsgUserPositionsMessage LastList() const;

 private:
  struct Rider {
    proto::MsgUserPositionMessage entry;
    int64_t serverMs = 0;
  };
  void OnMessage(int peer, int32_t msgno, const std::vector<uint8_t>& payload);
  // The board's riders at `serverMs`, with `field` (a race's riders of that moment) among them.
  proto::MsgUserPositionsMessage ListAt(int64_t serverMs, const std::vector<proto::MsgUserPositionMessage>& field) const;

  LocalRealtimeServer& server_;
  mutable std::mutex m_;
  std::map<uint32_t, Rider> riders_;
  std::map<int, int64_t> lastSecond_;  // per client: server second of the last list
  struct Profile {
    std::string name;
    float weight = 0;
  };
  std::map<uint32_t, Profile> profiles_;
  bool silent_ = false;
  std::function<bool(const std::vector<uint8_t>&)> skip_;
  size_t lists_ = 0, profileReplies_ = 0;
  proto::MsgUserPositionsMessage last_;
};

}  // namespace quorin::testing
