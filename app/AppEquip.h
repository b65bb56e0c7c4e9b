// The app's joins of the equipment: the equipment store in its slot with the boot
// configuration's local tables, the equipment page in the page table, each ride's equipment
// code (the own rider's code and the decoding of every rider's), the outfits' effects on every
// rider model and their play flag once a second.
//
//   InstallAppEquip();   // once with the app's services (before the root is made)
//
// Main thread only.
#pragma once

namespace quorin::app {

// Installs the joins above; safe to call more than once.
void InstallAppEquip();

}  // namespace quorin::app
