// Show/hide calls a panel makes every frame with the same wish. An object's own active flag
// changes only through SetActive, which moves the engine's count of active flags (so do a
// destroy and a free): while the count stands where it stood when a call last found its object
// in the state asked, the object is still in it, and the call is passed by without looking at
// the object (on a busy frame the panels' objects are no longer in the processor's nearest
// cache, and a look at each costs more than the call's own work).
#pragma once

#include <cstdint>

#include "engine/GameObject.h"
#include "engine/detail/ActiveFlagsGeneration.h"

namespace quorin {

// engine::SetActiveFast for one call site.
class KeptActive {
 public:
  void Set(engine::GameObject* go, bool active) {
    if (go == go_ && active == active_ && seen_ == engine::detail::ActiveFlagsGeneration()) return;
    engine::SetActiveFast(go, active);
    go_ = go;
    active_ = active;
    // A destroyed object is left as it is, and is not taken for one in the state asked.
    seen_ = !go || go->activeSelf() == active ? engine::detail::ActiveFlagsGeneration() : 0;
  }

 private:
  engine::GameObject* go_ = nullptr;
  uint64_t seen_ = 0;  // the count when the object was last found as asked (0: not so found)
  bool active_ = false;
};

}  // namespace quorin
