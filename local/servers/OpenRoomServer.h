// The local API server's quick-play start page and open rooms: the start page (cards of every
// type, as loaded from a fixture), the friends online per card type in pages of ten, the
// entry visit, and four-digit open rooms: create, join (a rider takes a seat while fewer than
// eight ride, then watches), leave (the owner's leave ends the room), status with strictly
// growing timestamps, start (a new event on the fixture world), the route choice from the ride
// contents served page by page, member names and the ride entry. Scripted members join, ready,
// sit, watch and leave; any action can be made to answer an error code once.
//
//   testing::OpenRoomServer rooms(http, [&](const std::string& t) { return UidOf(t); });
//   rooms.SetStartPage(json::parse(fixtureText));
//   rooms.AddMember("0420", 2001, /*ready=*/true);
//   rooms.FailNext("join", 404);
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

namespace quorin::testing {

class OpenRoomServer {
 public:
  // Event ids of open-room rides start here (their details under /api/v2/match/event/92…).
  static constexpr int kFirstEid = 92001;
  struct Options {
    uint32_t mapId = 601;             // the world the rides are on
    std::vector<int> lines = {1, 2};  // the lines of a ride (empty: a detail without one)
    int startInSeconds = 10;          // the start of a ride after the start request
    int contents = 20;                // ride contents on offer (ids 1 … contents)
    std::string voiceNode = "127.0.0.1:10001";
    std::vector<std::string> avatarIds;  // members' avatars in turn by uid ("a1" when empty)
  };
  // `uidOf` names the rider of a token (0: not signed in, answered with 401).
  OpenRoomServer(LocalHttpServer& http, std::function<uint32_t(const std::string& token)> uidOf);
  ~OpenRoomServer();

  Options& options();
  // The start page's "data" ({"mains", "subs"}).
  void SetStartPage(const nlohmann::json& data);
  // The friends online in a card type's mode ({"uid", "username", "avatar", "title", "cid",
  // "pid", "entry_type", "mode"} each; served ten a page).
  void SetFriends(int type, const std::vector<nlohmann::json>& friends);

  // A room of `owner` under `no` (replacing a finished one); returns its stamp.
  int64_t CreateRoom(const std::string& no, uint32_t owner);
  // A scripted member: rider (type 2) or watcher (3).
  void AddMember(const std::string& no, uint32_t uid, bool ready, int type = 2);
  void SetReady(const std::string& no, uint32_t uid, bool ready);
  // Moves a member to a seat (2) or to the watchers (3).
  void SetType(const std::string& no, uint32_t uid, int type);
  void RemoveMember(const std::string& no, uint32_t uid);
  // Hands the room to another member (the former owner keeps a seat).
  void SetOwner(const std::string& no, uint32_t uid);
  // Starts the room's ride as its owner would; returns the new event id.
  int Start(const std::string& no);
  // The room is gone (status answers 420, join 404).
  void Dissolve(const std::string& no);
  // The next request of `action` ("create", "join", "leave", "entry", "start", "setRoute",
  // "status", "rideContents", "usersInfo", "detail", "getStartPage", "getOlFriends") answers
  // envelope code `code`.
  void FailNext(const std::string& action, int code);
  // The next status answer repeats the timestamp of the one before.
  void RepeatNextStamp(const std::string& no);

  // What the server saw (bodies as sent; the query of GET requests as {"query": …}).
  std::vector<nlohmann::json> Bodies(const std::string& action) const;
  bool IsMember(const std::string& no, uint32_t uid) const;
  int MemberType(const std::string& no, uint32_t uid) const;  // 0: not a member
  int Eid(const std::string& no) const;
  int RouteId(const std::string& no) const;
  int64_t Stamp(const std::string& no) const;
  bool Exists(const std::string& no) const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace quorin::testing
