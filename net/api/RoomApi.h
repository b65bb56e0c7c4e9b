// The room endpoints of the three kinds of multi-rider room: date-riding rooms (create, join,
// leave, entry, start, route choice, status, ride contents, members, detail, the entry visit),
// online rooms (leave, entry, start, status, members, detail, ride contents) and rower rooms
// (entry, start, status, members, detail). Replies change the room records, show the room
// dialogs and toasts and publish the room hub messages; every failure reaches a callback or the
// session's handler, and a reply that cannot be read is a failure. Methods whose design had no
// failure callback take an optional last `fail` that receives the code.
//
//   net->DateRidingJoinRoom("1234", [] { ShowWaitingRoom(); }, [] { EnterRide(); });
//   net->RoomGetRoomStatus("88", [] { Refresh(); });
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/UtilCallbacks.h"
#include "net/api/records/RoomRecords.h"

namespace quorin {

class RoomApi {
 public:
  using Fail = Util::LongParamFunction;
  using EidCallback = std::function<void(int eid)>;

  // The room records (DateRidingManager, RoomManager, RowerRoomManager of the design).
  static inline api::DateRidingRoom dateRidingMan;
  static inline api::OnlineRoom roomManager;
  static inline api::OnlineRoom rowerRoomManager;
  static inline nlohmann::json rowerMatchDetail;

  // Reads an online room's status answer in place of the plain reader (the room store installs
  // it); returns "" or why the answer cannot be used.
  static inline std::function<std::string(const nlohmann::json& data)> parseOnlineRoomState;

  // Page changes of a dissolved room (hide page, show page; UIPageType numbers).
  static inline std::function<void(int hidePage, int showPage)> switchPage;

  // Closes the date-riding page and shows the quick-play page.
  static void DissolveDateRidingRoom();
  // Closes the online / rower room page and shows its hall.
  static void DissolveRoom();
  static void DissolveRowerRoom();

  // --- date-riding rooms ---
  void DateRidingCreateRoom(std::string roomID, Util::NoneParamFunction joinRoom, Util::NoneParamFunction enterGame);
  void DateRidingJoinRoom(std::string roomID, Util::NoneParamFunction joinRoom, Util::NoneParamFunction enterGame);
  void DateRidingLeaveRoom(std::string roomID, Util::NoneParamFunction succ, Fail fail = {});
  void DateRidingEntryGame(std::string roomID, int eid, Fail fail = {});
  void DateRidingStartGame(std::string roomID, EidCallback succ, Util::NoneParamFunction fail);
  void DateRidingSetRoutes(std::string roomID, int id, int type, Util::NoneParamFunction succ, Fail fail = {});
  // Applies only answers newer than the last one applied; then `succ`.
  void DateRidingGetRoomStatus(std::string roomID, Util::NoneParamFunction succ, Fail fail = {});
  void DateRidingGetRideContents(std::string url, int add, Util::JsonDataParamFunction success,
                                 Util::NoneParamFunction fail);
  void DateRidingGetUserInfo(uint32_t uids, Util::NoneParamFunction succ, Fail fail = {});
  void DateRidingGetDetail(int eid, Util::NoneParamFunction succ, Util::NoneParamFunction error);
  // Records a visit of the date-riding entry (type 7).
  void DateRidingClickBtn(Util::NoneParamFunction succ, Fail fail = {});

  // --- online rooms ---
  void RoomLeaveRoom(int roomID, Util::NoneParamFunction succ, Fail fail = {});
  void RoomEntryGame(std::string roomID, int eid, Util::NoneParamFunction succ, Util::NoneParamFunction fail);
  void RoomStartGame(std::string roomID, EidCallback succ, Util::NoneParamFunction fail);
  void RoomGetRoomStatus(std::string roomID, Util::NoneParamFunction succ, Fail fail = {});
  void RoomGetUserInfo(uint32_t uids, Util::NoneParamFunction succ, Fail fail = {});
  // The room's event detail, with the workout of a group workout room when not cached.
  void RoomGetDetail(int eid, Util::NoneParamFunction succ, Util::NoneParamFunction error);
  void RoomGetRideContents(std::string url, int add, Util::JsonDataParamFunction success,
                           Util::NoneParamFunction fail);

  // --- rower rooms ---
  void RowerRoomEntryGame(std::string roomId, int eid, Fail fail = {});
  void RowerRoomStartGame(std::string roomID, EidCallback succ, Util::NoneParamFunction fail);
  void RowerRoomGetRoomStatus(std::string roomID, Util::NoneParamFunction succ, Fail fail = {});
  void RowerRoomGetUserInfo(uint32_t uids, Util::NoneParamFunction succ, Fail fail = {});
  void RowerRoomGetDetail(int eid, Util::NoneParamFunction succ, Util::NoneParamFunction error);
};

}  // namespace quorin
