// The local API server's rower rooms: the hall, the configuration (maps and distances), create
// and change, the room check, join and rejoin (the server checks the password it holds: the
// owner, a rider with the right password or an open room rows, a rider without a password may
// watch when watching is allowed, a wrong password is refused with 423), status with a rising
// timestamp, member names, bots (seat, level, kick), start (two or more ready), the race
// detail and the race entry with the rowers' `tracks`, heartbeats and leaving, the uploaded race
// results (POST ".../event/{eid}/rank") and the ranks by time;
// scripted members join, ready, watch and leave; any action can answer an error code once.
//
//   testing::RowerRoomServer rooms(http, [&](const std::string& t) { return UidOf(t); });
//   int no = rooms.CreateRoom(2001, "Dawn race", "0420", /*open=*/2, /*watch=*/1);
//   rooms.AddMember(no, 2002, /*ready=*/true);
//   rooms.FailNext("join", 422);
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

class RowerRoomServer : public RoomServerCore {
 public:
  static constexpr int kFirstEid = 95001;
  static constexpr uint32_t kFirstBotUid = 900001;
  struct Options {
    uint32_t mapId = 9;               // the rowing water the races are rowed on
    int startInSeconds = 10;          // the start of a race after the start request
    int duration = 1800;              // s from the start to the closing time
    std::string voiceNode = "127.0.0.1:10001";
    std::string coverImage;                   // every hall row's `img` ("" by default)
    std::string courseImage;                  // every map's `ready_img` ("" by default)
    std::vector<std::string> avatarIds;       // members' avatars in turn by uid ("" when empty)
    // The name the server knows a rower by (an account's nickname); unset or empty: "Rower <uid>".
    std::function<std::string(uint32_t uid)> nameOf;
  };
  // `uidOf` names the rider of a token (0: answered with 401); `nowMs` gives the servers' clock.
  RowerRoomServer(LocalHttpServer& http, std::function<uint32_t(const std::string& token)> uidOf,
                  std::function<int64_t()> nowMs = {});
  ~RowerRoomServer();

  Options& options();
  // The servers' clock in ms from now on (nullptr: the wall clock).
  void SetClock(std::function<int64_t()> nowMs);
  // A room of `owner` (open 1 public, 2 password; watch 1 allowed, 2 not); returns its number.
  int CreateRoom(uint32_t owner, const std::string& name, const std::string& password, int open, int watch,
                 int limit = 4, int did = 1, int mapId = 9);
  // The scripted members, start, failures and what the server saw: see RoomServerCore. Failing
  // actions: "checkinfo", "join", "rejoin", "status", "start", "entry", "heartbeat", "leave",
  // "addbot", "kickbot", "create", "config", "detail", "rank", "result".
  std::vector<uint32_t> Bots(int no) const;
  std::string Code(int no) const;
  int Leaves(int no, uint32_t uid) const;
  // The lane of `uid` in the room's race (1 for the first rower).
  int Track(int no, uint32_t uid) const;
  // The rowers of the room's race, by lane.
  std::vector<uint32_t> RaceRowers(int no) const;
  // A result of race `eid` as a rower's upload (POST "/event/{eid}/rank") would leave it.
  void SetResult(int eid, uint32_t uid, const std::string& name, double score, int strokes);
  // The race's ranking as GET "/event/{eid}/rank" answers it (uids by rank).
  std::vector<uint32_t> Ranking(int eid) const;

 private:
  struct Impl;
  Impl& impl() const;
};

}  // namespace quorin::testing
