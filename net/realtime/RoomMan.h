// The room of the real-time session, the grid placement of the enter-room reply and one
// real-time server node.
//
//   RoomMan room;  room.SetSelectedRoom(12, 3);
//   room.LeaveRoom(&sessionStatus);      // 4 (PositionInit) becomes 3 (TimeSynced)
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quorin {

// The selected room. Main thread.
struct RoomMan {
  int32_t roomId = -1;  // -1: none
  int32_t mapId = 0;

  // Stores both ids.
  void SetSelectedRoom(int32_t room, int32_t map) {
    roomId = room;
    mapId = map;
  }
  // Forgets the room; a session status of PositionInit (4) steps back to TimeSynced (3).
  void LeaveRoom(int32_t* sessionStatus = nullptr) {
    roomId = -1;
    mapId = 0;
    if (sessionStatus && *sessionStatus == 4) *sessionStatus = 3;
  }
};

// The rider's place on the start grid from the enter-room reply. Main thread.
struct EnterRoomInfo {
  int32_t position = 0;
  int32_t row = 0;
  float space = 0;
  float distanceAfterCoach = 0;  // distance kept behind the coach in group workouts
};

// One real-time node of the server list. Main thread.
struct ServerStatus {
  int32_t nid = 0, pnid = 0;
  std::string name, type, domain, capacity, nums;
  int32_t port = 0;
  std::string timezone;
  bool enable = false;
  float delay = 0;  // measured ping; 0 when parsed
  bool isRecommend = false, isContest = false;
  std::shared_ptr<ServerStatus> relayServer;
};

}  // namespace quorin
