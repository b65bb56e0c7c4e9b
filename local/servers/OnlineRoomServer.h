// The local API server's online rooms: the hall, the settings catalogue, create and modify, the
// room check, join and rejoin (the server decides the member type from the password it holds:
// the owner, a rider with the right password or an open room rides, everybody else watches
// when watching is allowed), ready flags, start (a new event on the fixture world), status with
// its timestamps, member names, the room entry, heartbeats per room and leaving, the room races'
// results and ranks ("/api/v3/event/rank/<eid>", kept with the rooms); scripted
// members join, ready, sit and leave; any action can be made to answer an error code once.
//
//   testing::OnlineRoomServer rooms(http, [&](const std::string& t) { return UidOf(t); });
//   int no = rooms.CreateRoom(2001, 11, "Evening race", "0420", /*open=*/0, /*watch=*/1);
//   rooms.AddMember(no, 2002, /*ready=*/true);
//   rooms.FailNext("join", 423);
//
// Handlers run on the server's threads; the other calls may come from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "local/servers/LocalHttpServer.h"
#include "local/servers/RoomServerCore.h"

namespace quorin::testing {

class OnlineRoomServer : public RoomServerCore {
 public:
  // Event ids of room rides start here (their details are served under /api/v2/match/event/9…).
  static constexpr int kFirstEid = 91001;
  struct Options {
    uint32_t mapId = 601;              // the world room rides are on
    std::vector<int> lines = {1, 2};   // the route lines of a room ride (empty: a detail without one)
    int startInSeconds = 30;           // the start of a started ride after the start request
    int workoutId = 0;                 // the workout of group workout rooms
    int leastTimeSeconds = 1800;       // a race room's closing time after its start
    int raceDistance = 2000;           // m, a race room's distance
    std::string voiceNode = "127.0.0.1:10001";  // the room rides' voice node
    std::string shopName;              // the shop a room is held at (empty: none, sent as null)
    std::vector<std::string> avatarIds;  // members' avatars in turn by uid ("" when empty)
    // A route on a real-world route (0: none): offered beside the local loop; a room on it
    // rides the route file at `fitLineUrl` (cached under `fitLineHash`).
    int fitLineRouteId = 0;
    std::string fitLineUrl, fitLineHash;
    // Room types the catalogue lists as not open yet (race 11, training 12, PK 14); a live
    // server offers all three.
    std::vector<int> closedTypes;
    // The name the server knows a rider by (an account's nickname); unset or empty: "Rider <uid>".
    std::function<std::string(uint32_t uid)> nameOf;
  };
  // `uidOf` names the rider of a token (0: not signed in, answered with 401); `now` gives the
  // servers' clock in ms (default: the wall clock).
  OnlineRoomServer(LocalHttpServer& http, std::function<uint32_t(const std::string& token)> uidOf,
                   std::function<int64_t()> nowMs = {});
  ~OnlineRoomServer();

  Options& options();
  // A room of `owner`: 11 race, 12 group workout; returns its number.
  int CreateRoom(uint32_t owner, int type, const std::string& title, const std::string& password, int open, int watch,
                 int limit = 8, int routeId = 1);
  // The scripted members, start, failures and what the server saw: see RoomServerCore. Failing
  // actions: "checkinfo", "join", "rejoin", "entry", "start", "status", "heartbeat", "leave",
  // "detail", "result" (the result post), "rank".
  bool IsMember(int no, uint32_t uid) const;

 private:
  struct Impl;
  Impl& impl() const;
};

}  // namespace quorin::testing
