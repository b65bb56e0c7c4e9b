// The app's joins of the music races (see AppMusicRace.cpp).
//
//   InstallMusicRace();   // with the music classes, before the root is made
//
// Main thread only.
#pragma once

namespace quorin::app {

// Installs the race manager, its pages and links, the ride's race parts and the result panels;
// a later call replaces the joins of an earlier one.
void InstallMusicRace();

// Whether a music race is set (paired, confirmed and its start named by the server).
bool MusicRaceSet();

}  // namespace quorin::app
