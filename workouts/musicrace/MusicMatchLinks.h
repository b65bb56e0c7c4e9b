// The ways into a music race from outside its index page, each for spinning bikes only: the
// race link (jump type 5: content id 1 a single race, anything else a double race) and the
// shared "music race" action of the quick-join entries and the task centre. On another
// machine both first offer the switch to a spinning bike.
//
//   MusicMatchLinks::Install();            // the link handler of the deep-link dispatcher
//   MusicMatchLinks::SetClickMusicMatch();  // opens the race index page
//
// Main thread only.
#pragma once

#include <functional>

namespace quorin::MusicMatchLinks {

// Makes the deep-link dispatcher's type-5 handler lead into the race.
void Install();
// The link handler: `type` 1 a single race, other values a double race.
void Handle(int type);
// The device check, then the join sequence for the race type.
void Enter(bool isSingle);
// The quick-join and task-centre action: the race index page (page 20).
void SetClickMusicMatch();
// Runs `then` on a spinning bike; elsewhere offers the switch and runs `then` after it when
// `thenAfterSwitch`.
void OnSpinningBike(std::function<void()> then, bool thenAfterSwitch);

}  // namespace quorin::MusicMatchLinks
