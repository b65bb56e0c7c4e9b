// What the local API server's room servers share: the rooms and their members, the hall, create,
// the room check, join and rejoin, status with its rising timestamp, member names, start,
// heartbeats and leaving, the requests' bodies kept by action and an error code answered once
// on demand. A room server names its routes and numbers as data and answers what differs
// (the room answer, the hall row, who may join, its own actions) in its hooks.
//
//   class MyRoomServer : public RoomServerCore {   // see OnlineRoomServer, RowerRoomServer
//     struct Impl : State { json RoomAnswer(const Room& r, uint32_t uid) const override; … };
//   };
//   rooms.AddMember(no, 2002, /*ready=*/true);
//   rooms.FailNext("join", 423);
//
// Handlers run on the server's threads; the other calls may come from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "local/servers/LocalHttpServer.h"
#include "local/servers/LocalStore.h"
#include "local/servers/RaceResults.h"

namespace quorin::testing {

class RoomServerCore {
 public:
  // A scripted member: rider or rower (type 2) or watcher (3).
  void AddMember(int no, uint32_t uid, bool ready, int type = 2);
  void SetReady(int no, uint32_t uid, bool ready);
  void RemoveMember(int no, uint32_t uid);
  // Starts the room's race as its owner would; returns the new event id.
  int Start(int no);
  // The room is gone (answers 420 from then on).
  void Dissolve(int no);
  // The next request of `action` answers envelope code `code`.
  void FailNext(const std::string& action, int code);

  // What the server saw.
  int Heartbeats(int no, uint32_t uid) const;
  std::vector<nlohmann::json> Bodies(const std::string& action) const;
  int MemberType(int no, uint32_t uid) const;  // 0: not a member
  int Eid(int no) const;
  std::string Password(int no) const;
  std::vector<int> Rooms() const;

 protected:
  using json = nlohmann::json;
  using Request = LocalHttpServer::Request;
  using Reply = LocalHttpServer::Reply;

  struct Member {
    uint32_t uid = 0;
    int type = 2;  // 1 owner, 2 rider, 3 watcher, 4 bot
    bool ready = false;
    int level = 0;  // a bot's
  };

  struct Room {
    int no = 0;
    uint32_t owner = 0;
    int type = 11;
    std::string name, password, code;
    int open = 0, watch = 1, limit = 8, routeId = 1, did = 1, mapId = 9;
    int eid = 0;
    int64_t startAt = 0;
    int64_t timestamp = 1;
    bool gone = false;
    std::vector<Member> members;
    std::map<uint32_t, int> heartbeats, leaves;
    std::map<uint32_t, int> tracks;  // the lanes of a running race
    int Seated() const;              // the members who are not watchers
    Member* Find(uint32_t uid);
    void Remove(uint32_t uid);
  };

  // A race a room has started: its room, start and lanes. Kept for as long as the server is, so
  // that a race's ranks are answered after the room has raced again or the server restarted.
  struct Race {
    int eid = 0, no = 0;
    int64_t startAt = 0;
    std::map<uint32_t, int> tracks;
  };

  // What sets one room server apart, as data.
  struct Shape {
    std::string prefix;  // the rooms' routes: <prefix>index, config, create, <no>/<action>
    int firstNo = 1;
    int firstEid = 1;
    int codeBase = 0;      // a room's code is codeBase + its number
    int passwordBase = 0;  // a created room's password: passwordBase + (no * 7919) % passwordSpan
    int passwordSpan = 1;
  };

  // The rooms, guarded by `mu`; the hooks run under it.
  struct State {
    explicit State(Shape s) : shape(std::move(s)), nextNo(shape.firstNo), nextEid(shape.firstEid) {}
    virtual ~State() = default;

    const Shape shape;
    std::function<uint32_t(const std::string&)> uidOf;
    std::function<int64_t()> nowMs;
    mutable std::mutex mu;
    std::map<int, Room> rooms;
    int nextNo;
    int nextEid;
    std::map<std::string, int> failNext;
    std::map<std::string, std::vector<json>> bodies;
    // Every race the rooms started, by event id, and the results their riders posted (kept in
    // the store beside the rooms).
    std::map<int, Race> races;
    std::unique_ptr<RaceResults> results;
    // The rooms as the server's store keeps them (their members, settings and races), taken
    // up when the first route is served.
    StoreMirror kept{nullptr, ""};
    bool keptTakenUp = false;
    void TakeUpKept(LocalStore* store);
    void Persist();

    int64_t Now() const;
    // Takes a pending failure of `action` (0: none).
    int TakeFailure(const std::string& action);
    void Touch(Room& r) { r.timestamp = std::max(r.timestamp + 1, Now()); }
    // Keeps the race room `r` has just started.
    void Began(const Room& r) { races[r.eid] = {r.eid, r.no, r.startAt, r.tracks}; }
    // The race of event `eid` (nullptr when no room has raced it).
    const Race* FindRace(int eid) const;
    // The posted results of the rooms' races (created with the rooms taken up).
    RaceResults& Results();
    // Numbers the room, seats its owner and keeps it; returns its number.
    int Keep(Room r);
    const Room* FindRoom(int no) const;
    static Reply Envelope(int code, const json& data = nullptr, const std::string& error = "");

    // The rooms' routes (`path` starts with shape.prefix).
    Reply Handle(const std::string& method, const std::string& path, const Request& req);

    // The room as `uid` sees it.
    virtual json RoomAnswer(const Room& r, uint32_t uid) const = 0;
    virtual json HallRow(const Room& r) const = 0;
    virtual json Configuration() const = 0;
    virtual json CheckInfo(const Room& r) const = 0;
    // Fills a room `uid` creates from the create body (its number is set); false: the body is
    // unreadable.
    virtual bool NewRoom(Room& r, const json& body) const = 0;
    // Seats `uid`, who is not a member yet, or answers the refusal.
    virtual std::optional<Reply> Join(Room& r, uint32_t uid, const json& body) = 0;
    virtual std::string UserName(int64_t uid) const = 0;
    virtual std::string Avatar(int64_t) const { return ""; }
    // Why the owner may not start yet (none: the race starts).
    virtual std::optional<Reply> StartRefused(const Room&) const { return std::nullopt; }
    // Starts the room's race: a new event id and its start time.
    virtual int StartRace(Room& r);
    virtual int StartInSeconds() const = 0;
    // The room's own actions of a member; nothing: no such action.
    virtual std::optional<Reply> Action(const std::string& action, Room& r, uint32_t uid, const json& body) = 0;
  };

  explicit RoomServerCore(std::shared_ptr<State> state);
  ~RoomServerCore();

  // Routes `method` requests under `prefix` to `handler` for as long as the server lives.
  void Serve(LocalHttpServer& http, const std::string& method, const std::string& prefix,
             std::function<Reply(State&, const std::string& method, const Request&)> handler);

  std::shared_ptr<State> core_;
};

}  // namespace quorin::testing
