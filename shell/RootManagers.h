// The current root's manager of a type, looked up once per root instead of on every call:
//
//   MedalManager* mm = CurrentRootManager<MedalManager>();   // nullptr without a root or slot
//
// A root builds its managers once, when it wakes, and keeps them until it ends; the generation
// counts roots woken and ended, so a manager kept from a root that ended is never handed out,
// even when a new root takes the old one's address. Main thread only.
#pragma once

#include <cstdint>

#include "shell/GameController.h"

namespace quorin {

// Changes whenever a root builds its managers or ends.
uint64_t RootGeneration();

template <typename T>
T* CurrentRootManager() {
  struct Kept {
    GameController* root = nullptr;
    uint64_t generation = 0;
    T* manager = nullptr;
  };
  thread_local Kept kept;
  GameController* root = GameController::manager;
  const uint64_t generation = RootGeneration();
  if (root != kept.root || generation != kept.generation)
    kept = {root, generation, root ? root->Get<T>() : nullptr};
  return kept.manager;
}

}  // namespace quorin
