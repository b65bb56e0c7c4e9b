// The records of rower rooms: the room's race, its members and seats, its settings (as answered
// and as edited), the hall rows, the room check, the bodies of join and bot requests, the
// configuration lists and the race ranks, each read from and written to JSON field by field
// under its field names; and the hub messages of rower rooms.
//
//   RowerRoomRaceDetail d;
//   std::string err = ReadRowerRoomDetail(json, d);   // "" or why; `d` is whole or untouched
//   std::string body = roomJoin.Body();
//
// Plain values; main thread only.
#pragma once

#include "foundation/Shown.h"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/MessageHub.h"
#include "shell/RideTypes.h"  // RowerRoomDetailInfo
#include "rooms/RoomManager.h"  // RoomShowType and UnlimitSceneRankInfo, shared with the online rooms
#include "services/SystemCopyBuffer.h"  // RoomJoinType, shared with the online rooms

namespace quorin {

enum class RowerRoomRoomState : int { None = 0, WaitingStart = 1, StartGame = 2, Gaming = 3, LeaveRoom = 4 };
enum class RowerRoomMemberType : int {
  Houseowner = 1, Participant = 2, WatchingPeople = 3, Machine = 4, WaitBlank = 5, Disable = 6
};
// Which view the room page shows: the online rooms' RoomShowType (HomePage, InputPassword,
// CreateRoom, ModifySetting).

// The room's race: the ride's selection (the shell's RowerRoomDetailInfo: name and race id) with
// the rest of the race detail.
struct RowerRoomRaceDetail : RowerRoomDetailInfo {
  int64_t duration = 0;   // s the race stays open, from start_at
  int distance = 0;       // m
  int64_t start_at = 0;   // s since 1970 on the server clock
  uint32_t map_id = 0;    // the rowing map (bank scenery)
  std::string gvoice_node = "udp://voice.quorin.local:10001";  // the race's voice node
  std::vector<int> left_side, right_side;  // bank-scenery pieces
  bool reConnect = false;                  // restored after a crash
  float overDistance = 0;                  // m beyond `distance` before the race is complete
};
// Its answer and the crash record's stored form; `out` changes only when the whole answer reads.
std::string ReadRowerRoomDetail(const nlohmann::json& j, RowerRoomRaceDetail& out);
nlohmann::json StoredRowerRoomDetail(const RowerRoomRaceDetail& d);
std::string RestoreRowerRoomDetail(const nlohmann::json& j, RowerRoomRaceDetail& out);

struct RowerRoomPlayerInfo {
  uint32_t uid = 0;
  std::string memberName;
  std::string aid;
  bool isReady = false;
  RowerRoomMemberType memberType = RowerRoomMemberType::Participant;
  int order = 0;

  nlohmann::json ToJson() const;
  static std::string FromStored(const nlohmann::json& j, RowerRoomPlayerInfo& out);
};

struct RoomSettingInfo {
  std::string name;
  int type = 1, map_id = 0, did = 0, open = 1, watch = 1, limit = 0, duration = 0, distance = 0;
  std::string password;
  std::string code;
  bool AllowWatch() const { return watch == 1; }
  const std::string& Name() const { return name; }
};

// The settings being edited: the body of create and change requests, in field order.
struct RoomSettingBefore {
  int type = 1, map_id = 0, did = 0, open = 0, watch = 0, limit = 0;
  void Reset() { map_id = did = 0; }
  // The request body, fields in declaration order.
  std::string Body() const;
};

struct HallItemData {
  int no = 0, map_id = 0, open = 0, watch = 0, type = 0, distance = 0;
  std::string name;
  int ownerid = 0;
  std::string ownername;
  int limit = 0, num = 0, status = 0;
  std::string img;
  static std::string Read(const nlohmann::json& j, HallItemData& out);
};

struct RoomCheckState {
  int no = 0;
  std::string name;
  int open = 0, watch = 0;
  std::string password;
  bool full = false, isGaming = false;
  int eid = 0, owner = 0;
  static std::string Read(const nlohmann::json& j, RoomCheckState& out);
};

// The body of join and rejoin: the password is only what the rider typed.
struct RoomJoin {
  int eid = 0;
  std::string password;
  int cmd = 0;
  // The request body, fields in declaration order.
  std::string Body() const;
};
struct AddRebot {
  int level = 0;
  std::string Body() const { return "{\"level\":" + std::to_string(level) + "}"; }
};
struct RemoveRebot {
  int uid = 0;
  std::string Body() const { return "{\"uid\":" + std::to_string(uid) + "}"; }
};

struct DistanceItem {
  int id = 0, value = 0;
  std::string Name() const { return Shown::With(std::to_string(value), "m"); }
};
struct MapItem {
  int id = 0;
  std::string name, list_img, ready_img;
  bool blank = false;
};
struct RowerRoomSettingParse {
  int rank = 0;
  std::vector<DistanceItem> distance;
  std::vector<MapItem> map;
  static std::string Read(const nlohmann::json& j, RowerRoomSettingParse& out);
};

// One race rank row ({rank, uid, name, aid, score, strokes}); `out` changes only when it reads.
std::string ReadUnlimitSceneRank(const nlohmann::json& j, UnlimitSceneRankInfo& out);

// Hub messages of rower rooms (sender only).
struct ShowRowerRoomRoomMsg : HubMessage {};
struct RowerRoomStartRoomStatus : HubMessage {};
struct RowerRoomHallStatusClose : HubMessage {};
struct UpdateRowerRoomRoomMsg : HubMessage {};
struct ChangeRowRoomTextStatus : HubMessage {};

}  // namespace quorin
