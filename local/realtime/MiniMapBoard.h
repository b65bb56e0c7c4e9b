// The real-time server's mini-map report for the local server (message 260): from the states
// its riders send (and the scripted riders' states it passes on) it sends each rider, once a
// second of server time, every rider's published position (x, z of the state), leaving out
// riders silent for a few seconds. Profile requests (265) are answered by the NearbyBoard.
//
//   testing::MiniMapBoard miniMap(server);
//   miniMap.SetSilent(2002, true);      // this rider's position is no longer reported
//
// Any thread; the board works on the server's thread.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "net/proto/Positions.pb.h"

namespace quorin::testing {

class LocalRealtimeServer;

class MiniMapBoard {
 public:
  explicit MiniMapBoard(LocalRealtimeServer& server);
  ~MiniMapBoard();
  MiniMapBoard(const MiniMapBoard&) = delete;
  MiniMapBoard& operator=(const MiniMapBoard&) = delete;

  // A silent rider is left out of the reports (as if its link had gone quiet).
  void SetSilent(uint32_t id, bool silent);
  size_t ReportsSent() const;
  // The last report sent (empty before the first).
  proto::MsgUserMiniMapMessage LastReport() const;

 private:
  struct Rider {
    uint32_t x = 0, z = 0;
    int64_t serverMs = 0;
  };
  void OnMessage(int peer, int32_t msgno, const std::vector<uint8_t>& payload);

  LocalRealtimeServer& server_;
  int tap_ = 0;
  mutable std::mutex m_;
  std::map<uint32_t, Rider> riders_;
  std::map<int, int64_t> lastSecond_;  // per client: server second of the last report
  std::set<uint32_t> silent_;
  size_t reports_ = 0;
  proto::MsgUserMiniMapMessage last_;
};

}  // namespace quorin::testing
