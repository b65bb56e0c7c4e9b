// The state of the three kinds of multi-rider room as the room endpoints read and change it:
// date-riding rooms (four-digit numbers), online rooms and rower rooms, with the parsers of
// their replies (join and create, status, ride contents, member info, details). Parse functions
// return "" or an error text, never throw, and leave the room unchanged on error. The room
// managers adopt these records.
//
//   api::DateRidingRoom room;
//   if (auto err = api::ParseJoinRoom(data, room); !err.empty()) Fail(err);
//   bool rides = room.IsSelfParticipant(uid);
//
// Main thread only (plain values).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorin::api {

struct RoomPlayer {
  int64_t uid = 0;
  int64_t type = 0;  // 3: watcher
  int64_t ready = 0;  // 1: ready
};
struct RoomRoute {
  int64_t id = 0;
  std::string name;
  double distance = 0, elevation = 0;
  int64_t hide_at = 0;
  bool isSteeringFeel = false;
};
struct RoomMember {
  std::string username;
  int64_t uid = 0;
  std::string avatar;
};

// What the rooms of every kind share: owner, players, member records.
struct RoomPeople {
  int64_t owner = 0;
  std::vector<RoomPlayer> players;
  std::vector<RoomMember> members;
  // The rider owns the room.
  bool IsHouseowner(int64_t uid) const { return owner != 0 && owner == uid; }
  // The rider rides (does not watch) in the room.
  bool IsSelfParticipant(int64_t uid) const;
  // 0 owner, 1 participant, 2 watcher (the entry bodies' "member_type").
  int MemberType(int64_t uid) const;
};

enum class DateRidingRoomState : int { None = 0, Init = 1, WaitingStart = 2, StartGame = 3, Gaming = 4 };
enum class RoomRoomState : int { None = 0, WaitingStart = 1, StartGame = 2, Gaming = 3, LeaveRoom = 4 };

struct DateRidingRoom : RoomPeople {
  std::string roomID;
  int64_t createRoomIDTime = 0;
  bool isKeepDateRiding = false;
  DateRidingRoomState roomState = DateRidingRoomState::None;
  int64_t curUpdateStatusTime = 0;
  int64_t Eid = 0;  // the room race's event id; 0 none
  RoomRoute room;
  std::vector<RoomRoute> routeList;
  int page = 1;
  int64_t count = 0, size = 0;
  nlohmann::json detail;
  // Forgets the room (not returning, no number, tag 0, owner 0, no members or routes, state None).
  void CleanData();
};

struct BasicRoomSettingInfo {
  int64_t id = 0;    // route or workout id
  int64_t type = 0;  // 11 race, 12 group training, 14 PK
  // The rest of an online room's settings (the room store fills them).
  std::optional<std::string> name;      // room title (null when the server sent none)
  std::optional<std::string> shopname;  // venue name (null when the server sent none)
  int32_t open = 0;                     // 1: open to everybody, else protected by the password
  int32_t watch = 0;                    // 1: watchers allowed
  int32_t limit = 0, duration = 0, distance = 0;
  float elevation = 0, IF = 0, TSS = 0;
  std::string password;  // four digits; never stored in the clear
  std::string ownername, code;
  bool _isSteeringFee = false;
  bool isSteeringFeel() const { return _isSteeringFee; }
  void isSteeringFeel(bool v) { _isSteeringFee = v; }
  bool AllowWatch() const { return watch == 1; }
  std::string Name() const { return name.value_or(""); }
};
// The race figures of a room race.
struct DateRidingMatchDetailInfo {
  float overDistance = 0, distance = 0, elevation = 0, leastTime = 0, startDistance = 0;
};
// The group workout of a room ride.
struct RegimentDetailInfo {
  uint32_t coach = 0;
  uint32_t virtualCoachID = 0;
  int32_t wid = 0, mwid = 0;
  std::string type;
  int32_t difficulty = 0;
  std::string chartUrl;
};
struct RoomDetailInfo {
  int64_t eid = 0;
  std::string type;  // "room_match", "room_regiment", ...
  int64_t wid = 0;   // regimentInfo.wid
  nlohmann::json raw;
  // The rest of an online room's ride detail (the room store fills them).
  bool reConnect = false;
  int32_t rid = 0;
  std::string name;
  int64_t duration = 0, time = 0, start_at = 0;
  int32_t enroll_num = 0;
  bool allowSpeedDevice = false;
  uint32_t map_id = 0;
  std::string gvoice_node;
  std::vector<int32_t> lines;
  std::vector<bool> directions;
  bool isFitLine = false;
  std::string fitLineUrl, fitLineHash;
  std::optional<DateRidingMatchDetailInfo> matchInfo;
  std::optional<RegimentDetailInfo> regimentInfo;
  bool isSteeringFeel = false;
  std::string steeringFeel;
};

// Online rooms and rower rooms.
struct OnlineRoom : RoomPeople {
  int32_t roomID = 0;
  RoomRoomState roomState = RoomRoomState::None;
  int64_t serverStatusTime = 0;
  int64_t eid = 0;
  BasicRoomSettingInfo basicRoomSettingInfo;
  RoomDetailInfo detailInfo;
  nlohmann::json routes;  // the last ride-contents reply
};

// "owner", "eid", "tag", "room", "players" of a create or join answer.
std::string ParseJoinRoom(const nlohmann::json& data, DateRidingRoom& room);
// A date-riding status answer; nothing changes while the room's race is starting.
std::string ParseRoomState(const nlohmann::json& data, DateRidingRoom& room);
// An online or rower status answer; nothing changes in StartGame or LeaveRoom.
std::string ParseRoomState(const nlohmann::json& data, OnlineRoom& room);
// A page of ride contents ("count", "size", "list"); `add` false starts at page 1.
std::string ParseMatchList(const nlohmann::json& data, bool add, DateRidingRoom& room);
// Adds each {"username", "uid", "avatar"} whose uid is not yet listed.
std::string ParseMemberInfo(const nlohmann::json& list, std::vector<RoomMember>& members);
// The detail of a room's event ("eid", "type", "regiment"/"regimentInfo" {"wid"}).
std::string ParseRoomDetail(const nlohmann::json& data, RoomDetailInfo& out);

}  // namespace quorin::api
