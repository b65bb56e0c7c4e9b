/*
 * Owns the one race board and ties it to the real-time server and the nearby board.
 */
#include "local/LocalRowRace.h"

#include <memory>

namespace quorin::app {
namespace {

std::unique_ptr<testing::RowRaceBoard>& Current() {
  static std::unique_ptr<testing::RowRaceBoard> board;
  return board;
}

}  // namespace

testing::RowRaceBoard& MountLocalRowRace(testing::LocalRealtimeServer& server, testing::NearbyBoard& nearby) {
  auto& board = Current();
  // Destroys the old board first; assignment alone would briefly keep two on the server.
  board.reset();
  board = std::make_unique<testing::RowRaceBoard>(server);
  nearby.SetSkip(&testing::RowRaceBoard::IsRaceState);
  return *board;
}

void UnmountLocalRowRace() { Current().reset(); }

testing::RowRaceBoard* LocalRowRaceBoard() { return Current().get(); }

}  // namespace quorin::app
