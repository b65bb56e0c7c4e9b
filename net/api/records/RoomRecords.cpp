/*
 * Reads room replies into the room records and tells owners, riders and watchers apart. The
 * parsers fill copies or locals and assign to the caller's room after the last check, which is
 * what keeps it unchanged on error. Join and status answers share ParseRoomInfo for owner, route
 * and players; the status parsers then decide from the event id whether the room's race starts.
 */
#include "net/api/records/RoomRecords.h"

#include <algorithm>

#include "net/api/records/FieldReader.h"

namespace quorin::api {

bool RoomPeople::IsSelfParticipant(int64_t uid) const {
  return std::any_of(players.begin(), players.end(), [uid](const RoomPlayer& p) { return p.uid == uid && p.type != 3; });
}

// Ownership is tested first, so an owner gets 0 even when listed as a watcher. A uid that isn't
// among the players gets 2, the same as a watcher.
int RoomPeople::MemberType(int64_t uid) const {
  if (IsHouseowner(uid)) return 0;
  return IsSelfParticipant(uid) ? 1 : 2;
}

// Assigning a fresh room resets the fields to their declared defaults, so a field added later is
// covered too.
void DateRidingRoom::CleanData() { *this = DateRidingRoom{}; }

namespace {

std::string ParseRoute(const nlohmann::json& v, const std::string& where, RoomRoute& out) {
  FieldReader r(v, where);
  RoomRoute route;
  route.id = r.OptInt("id");
  route.name = r.OptText("name");
  route.distance = r.OptNumber("distance");
  route.elevation = r.OptNumber("elevation");
  route.hide_at = r.OptInt("hide_at");
  // The Has test must come first, since operator[] on a const json needs the key to exist. A
  // boolean is taken as it is, an integer by being non-zero: 2 gives true, 0 gives false.
  if (r.Has("isSteeringFeel")) {
    const auto& f = v["isSteeringFeel"];
    int64_t n = 0;
    if (f.is_boolean()) route.isSteeringFeel = f.get<bool>();
    else if (ReadInteger(f, n)) route.isSteeringFeel = n != 0;
    else r.Fail("isSteeringFeel: not a flag");
  }
  if (!r.ok()) return r.error();
  out = route;
  return "";
}

std::string ParsePlayers(const nlohmann::json& list, std::vector<RoomPlayer>& out) {
  std::vector<RoomPlayer> players;
  for (size_t i = 0; i < list.size(); ++i) {
    FieldReader r(list[i], "players[" + std::to_string(i) + "]");
    RoomPlayer p{r.Int("uid"), r.OptInt("type"), r.OptInt("ready")};
    if (!r.ok()) return r.error();
    // A uid may appear once; a repeat rejects the whole list and the old players stay.
    for (const auto& q : players)
      if (q.uid == p.uid) return "players[" + std::to_string(i) + "]: uid " + std::to_string(p.uid) + " repeated";
    players.push_back(p);
  }
  out = std::move(players);
  return "";
}

// The members create, join and status answers share: owner, room, players.
std::string ParseRoomInfo(const nlohmann::json& data, RoomPeople& people, RoomRoute* route) {
  FieldReader r(data, "room");
  int64_t owner = r.OptInt("owner", people.owner);
  const auto& room = r.OptObject("room");
  const auto& players = r.OptArray("players");
  if (!r.ok()) return r.error();
  // Parts the answer leaves out keep their present values. A "room" object that is sent replaces
  // the whole route, because ParseRoute starts from an empty one, and an empty "players" array
  // clears the players. A null `route` means the caller keeps no route.
  RoomRoute parsedRoute = route ? *route : RoomRoute{};
  if (route && room.is_object())
    if (auto err = ParseRoute(room, "room.room", parsedRoute); !err.empty()) return err;
  std::vector<RoomPlayer> parsedPlayers = people.players;
  if (players.is_array())
    if (auto err = ParsePlayers(players, parsedPlayers); !err.empty()) return err;
  people.owner = owner;
  people.players = std::move(parsedPlayers);
  if (route) *route = parsedRoute;
  return "";
}

}  // namespace

std::string ParseJoinRoom(const nlohmann::json& data, DateRidingRoom& room) {
  FieldReader r(data, "join answer");
  int64_t eid = r.OptInt("eid");
  // Without a "tag" the present one is kept, whereas a missing "eid" sets Eid to 0.
  int64_t tag = r.OptInt("tag", room.createRoomIDTime);
  if (!r.ok()) return r.error();
  DateRidingRoom next = room;
  if (auto err = ParseRoomInfo(data, next, &next.room); !err.empty()) return err;
  next.Eid = eid;
  next.createRoomIDTime = tag;
  room = std::move(next);
  return "";
}

std::string ParseRoomState(const nlohmann::json& data, DateRidingRoom& room) {
  if (room.roomState == DateRidingRoomState::StartGame) return "";
  FieldReader r(data, "room status");
  int64_t ts = r.Int("timestamp");
  int64_t eid = r.OptInt("eid");
  if (!r.ok()) return r.error();
  DateRidingRoom next = room;
  if (auto err = ParseRoomInfo(data, next, &next.room); !err.empty()) return err;
  next.curUpdateStatusTime = ts;
  // Only a new non-zero id starts the race. With Eid 0, a reply carrying 77 gives StartGame and
  // Eid 77; a reply with 0 or the id already held gives WaitingStart and leaves Eid alone.
  if (eid != 0 && eid != next.Eid) {
    next.roomState = DateRidingRoomState::StartGame;
    next.Eid = eid;
  } else {
    next.roomState = DateRidingRoomState::WaitingStart;
  }
  room = std::move(next);
  return "";
}

std::string ParseRoomState(const nlohmann::json& data, OnlineRoom& room) {
  if (room.roomState == RoomRoomState::StartGame || room.roomState == RoomRoomState::LeaveRoom) return "";
  FieldReader r(data, "room status");
  int64_t ts = r.Int("timestamp");
  int64_t eid = r.OptInt("eid");
  if (!r.ok()) return r.error();
  OnlineRoom next = room;
  // An online room has no single route record, so null is passed and only owner and players are
  // taken over.
  if (auto err = ParseRoomInfo(data, next, nullptr); !err.empty()) return err;
  next.serverStatusTime = ts;
  if (eid != 0 && eid != next.eid) {
    next.roomState = RoomRoomState::StartGame;
    next.eid = eid;
  } else {
    next.roomState = RoomRoomState::WaitingStart;
  }
  room = std::move(next);
  return "";
}

std::string ParseMatchList(const nlohmann::json& data, bool add, DateRidingRoom& room) {
  FieldReader r(data, "ride contents");
  int64_t count = r.OptInt("count");
  int64_t size = r.OptInt("size");
  const auto& list = r.Array("list");
  if (!r.ok()) return r.error();
  std::vector<RoomRoute> routes;
  for (size_t i = 0; i < list.size(); ++i) {
    RoomRoute route;
    if (auto err = ParseRoute(list[i], "list[" + std::to_string(i) + "]", route); !err.empty()) return err;
    routes.push_back(route);
  }
  // The routes are parsed in full before the room is touched. `page` ends as the next page to ask
  // for: a fresh list goes to 1 and then 2, and an added page moves 2 to 3.
  if (!add) {
    room.routeList.clear();
    room.page = 1;
  }
  room.count = count;
  room.size = size;
  room.routeList.insert(room.routeList.end(), routes.begin(), routes.end());
  ++room.page;
  return "";
}

std::string ParseMemberInfo(const nlohmann::json& list, std::vector<RoomMember>& members) {
  if (!list.is_array()) return "u_info: not an array";
  std::vector<RoomMember> next = members;
  for (size_t i = 0; i < list.size(); ++i) {
    FieldReader r(list[i], "u_info[" + std::to_string(i) + "]");
    RoomMember m{r.OptText("username"), r.Int("uid"), r.OptText("avatar")};
    if (!r.ok()) return r.error();
    // The check runs on the growing copy, so a uid repeated within the same reply is also added
    // once. The first record wins: a later name or avatar doesn't update it.
    bool known = std::any_of(next.begin(), next.end(), [&](const RoomMember& o) { return o.uid == m.uid; });
    if (!known) next.push_back(m);
  }
  members = std::move(next);
  return "";
}

std::string ParseRoomDetail(const nlohmann::json& data, RoomDetailInfo& out) {
  FieldReader r(data, "room detail");
  RoomDetailInfo d;
  d.eid = r.Int("eid");
  d.type = r.OptText("type");
  // "regiment" is preferred and "regimentInfo" is read only without it. If neither gives an
  // object, wid stays 0.
  const auto& regiment = r.Has("regiment") ? r.OptObject("regiment") : r.OptObject("regimentInfo");
  if (!r.ok()) return r.error();
  if (regiment.is_object()) {
    FieldReader g(regiment, "room detail.regiment");
    d.wid = g.OptInt("wid");
    if (!g.ok()) return g.error();
  }
  d.raw = data;
  // The whole record is replaced, so the fields not read here return to their defaults.
  out = std::move(d);
  return "";
}

}  // namespace quorin::api
