// The local API server's live classes: a live group workout class (event 7120 on the local
// class's workout) and a live music class (event 7130 on the local music class), both on the
// fixture world, listed in the group-workout home list with their details; their coach is the
// caller's choice (a scripted coach, or the rider), and so are their starts on the servers'
// clock. The group workout's virtual coach is rider 120 (the event id modulo 1000), whom the
// local real-time server can script as a one-rider crowd.
//
//   LocalLiveClassFixture::startAt = serverNowS + 90;
//   RouteLocalLiveClasses(http, [&](const std::string& t) { return t == riderToken; });
//
// The server answers on its own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "local/servers/LocalHttpServer.h"

namespace quorin::app {

struct LocalLiveClassFixture {
  static constexpr int kGroupWorkoutId = 7120;
  static constexpr int kMusicClassEventId = 7130;
  static constexpr uint32_t kCoachId = 3001;         // the scripted coach
  static constexpr uint32_t kVirtualCoachId = 120;  // 7120 modulo 1000
  static constexpr int kLength = 240;               // s, the local class's workout
  // Both classes' start in Unix seconds of the servers' clock (set before the details are read).
  static inline std::atomic<int64_t> startAt{0};
  // The classes' coach (default: the scripted coach).
  static inline std::atomic<uint32_t> coach{kCoachId};
};

// Serves "/api/v2/match/homepage/getRegimentList" and the two classes' details
// "/api/v2/match/event/<id>", for the rider's token only.
void RouteLocalLiveClasses(testing::LocalHttpServer& http, std::function<bool(const std::string& token)> tokenValid);

}  // namespace quorin::app
