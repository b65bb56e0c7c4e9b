// Show/hide calls a panel makes every frame with the same wish. An object's own active flag
// changes only through SetActive, which moves the engine's count of active flags (so do a
// destroy, a free and a component's destroy): while the count stands where it stood when a call
// last found its object in the state asked, the object is still in it, and the call is passed by
// without looking at the object (on a busy frame the panels' objects are no longer in the
// processor's nearest cache, and a look at each costs more than the call's own work).
#pragma once

#include <cstdint>

#include "engine/GameObject.h"
#include "engine/detail/ActiveFlagsGeneration.h"

namespace quorin {

// engine::SetActiveFast for one call site.
class KeptActive {
 public:
  void Set(engine::GameObject* go, bool active) {
    if (go == key_ && active == active_ && seen_ == engine::detail::ActiveFlagsGeneration()) return;
    engine::SetActiveFast(go, active);
    Saw(go, go, active);
  }
  // The same for the object of `c`, which is not read while the call is passed by (a
  // component never changes its object).
  void Set(const engine::Component* c, bool active) {
    if (c == key_ && active == active_ && seen_ == engine::detail::ActiveFlagsGeneration()) return;
    engine::GameObject* go = c->gameObject();
    engine::SetActiveFast(go, active);
    Saw(c, go, active);
  }

 private:
  void Saw(const void* key, const engine::GameObject* go, bool active) {
    key_ = key;
    active_ = active;
    // A destroyed object is left as it is, and is not taken for one in the state asked.
    seen_ = !go || go->activeSelf() == active ? engine::detail::ActiveFlagsGeneration() : 0;
  }

  const void* key_ = nullptr;
  uint64_t seen_ = 0;  // the count when the object was last found as asked (0: not so found)
  bool active_ = false;
};

}  // namespace quorin
