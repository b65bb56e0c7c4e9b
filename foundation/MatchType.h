// The ride modes (`MatchType`) that tag the current activity; there is no value 6.
//
//   if (type == MatchType::FreeRide) ...
//   int code = static_cast<int>(MatchType::Match);   // 4
//
// A plain value type; any thread.
#pragma once

namespace quorin {

enum class MatchType : int {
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

}  // namespace quorin
