// The local real-time server's rowing races for the app's local services: the race board
// (scripted rowers, the race's positions, watchers and finishers) on the real-time server, with
// the nearby board leaving race states to it.
//
//   testing::RowRaceBoard* race = LocalRowRaceBoard();   // while the local services run
//   race->AddRower({2002, "Rower 2002", 2, 4.5f});
//
// Main thread only (the board itself works on the server's thread).
#pragma once

#include "local/servers/realtime/LocalRealtimeServer.h"
#include "local/realtime/NearbyBoard.h"
#include "local/realtime/RowRaceBoard.h"

namespace quorin::app {

testing::RowRaceBoard& MountLocalRowRace(testing::LocalRealtimeServer& server, testing::NearbyBoard& nearby);
void UnmountLocalRowRace();
// The mounted board, or nullptr.
testing::RowRaceBoard* LocalRowRaceBoard();

}  // namespace quorin::app
