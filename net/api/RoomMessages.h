// Hub messages of the room endpoints: closing a room's page and stopping its status polling.
//
//   GameController::manager->tinyMsgHub.Subscribe<DateRidingStopRoomStatus>([](auto&) { StopPolling(); });
//
// Main thread only (published on the hub).
#pragma once

#include "shell/MessageHub.h"

namespace quorin {

// Closes the date-riding room view.
struct CloseDateRidingRoomMsg : HubMessage {};
// Stops the status polling of the date-riding room page.
struct DateRidingStopRoomStatus : HubMessage {};
// Stops the status polling of the online room page.
struct RoomStopRoomStatus : HubMessage {};
// Stops the status polling of the rower room page.
struct RowerRoomStopRoomStatus : HubMessage {};
// Closes the online room page / the rower room page.
struct CloseRoomRoomMsg : HubMessage {};
struct CloseRowerRoomRoomMsg : HubMessage {};
// Refreshes the online room hall / the rower room hall.
struct RoomHallStatus : HubMessage {};
struct RowerRoomHallStatus : HubMessage {};

}  // namespace quorin
