// Small enums the ride shares with the rest of the app: the ride mode and the rider's machine.
//
//   if (mode == MatchType::FreeRide && machine != ConnectMode::Rower) { ... }
//
// Plain values; any thread.
#pragma once

namespace quorin {

// The ride mode (there is no value 6).
enum class MatchType {
  None = -1,
  Relax = 0,
  Workout = 1,
  FreeRide = 2,
  Competition = 3,
  Match = 4,
  TeamWorkout = 5,
  MusicWorkout = 7,
  MusicFreeRide = 8,
  MusicTeam = 9,
  MusicMatch = 10,
  DateRidingMatch = 11,
  FreeRow = 12,
  RowMusicWorkout = 13,
  ExploreFreeRide = 14,
  RowerRoomMatch = 15,
  DateRidingWorkout = 16,
  FitRoute = 17,
};

// The rider's machine.
enum class ConnectMode { Bicycle = 0, SpinningBike = 1, Rower = 2 };

}  // namespace quorin
