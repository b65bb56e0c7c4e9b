// Start-up registration of trainer control: installs the root's trainer managers in their slots
// (26 "slopeTransMan", 55 "roadFeelManager") and wires the device hub's hooks that trainer
// control answers (FTMS start-up, the Merach keep-alive, bike-computer replies, power checks,
// network trainers). The app calls it once before the root object is created.
//
//   RegisterTrainerControl();
//   // ... GameController::manager->Get<SlopeTransMan>() exists once the root is built.
//
// Main thread only.
#pragma once

namespace quorin {

void RegisterTrainerControl();
// Removes what RegisterTrainerControl installed (tests).
void UnregisterTrainerControl();

}  // namespace quorin
