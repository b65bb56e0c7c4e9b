// A component lookup a page makes every frame, kept between frames while its answer cannot have
// changed:
//
//   KeptComponent<ChatItem> row;
//   if (ChatItem* item = row.Of(child)) ...   // what child->GetComponent<ChatItem>() answers
//
// The kept answer is taken again while the object is the same live one (its weak handle is kept,
// so no later object can share its identity), the object is not destroyed, and the component is
// still one of the object's own, of the same complete type. Components are added at the end of
// an object's list, so the first component of a type stays the first while it is there. An
// answer of "none" is always looked up again (a component may have been added since).
// While the count of component and parent changes (ComponentsGeneration) stands since the answer
// was last found or confirmed, no object was freed and no object's components changed, so the
// same live, not destroyed object gets the same answer without its components being walked.
// While the count of active flags (which a destroy moves the moment the object is marked) stands
// since the object was last seen not destroyed, it is not destroyed, and is not read for it.
#pragma once

#include <cstdint>
#include <memory>
#include <typeinfo>

#include "engine/GameObject.h"
#include "engine/detail/ActiveFlagsGeneration.h"
#include "engine/detail/ComponentsGeneration.h"

namespace quorin {

template <typename T>
class KeptComponent {
 public:
  T* Of(const std::shared_ptr<engine::GameObject>& go) {
    if (Stands(go.get())) return item_;
    const bool same = go && !object_.owner_before(go) && !go.owner_before(object_) && !object_.expired();
    if (same && Holds(*go)) return Confirmed();
    return Look(go);
  }
  T* Of(engine::GameObject* go) {
    if (!go) return Look(nullptr);
    if (Stands(go)) return item_;
    // The kept object still lives, so no other live object can sit at its address.
    const bool same = raw_ == go && !object_.expired();
    if (same && Holds(*go)) return Confirmed();
    return Look(go->shared_from_this());
  }

 private:
  // The kept answer for `go` with nothing changed since it was found: the kept object has not
  // been freed (so `go` at its address is it) and its components are as they were.
  bool Stands(const engine::GameObject* go) {
    return go && item_ && go == raw_ && generation_ == engine::detail::ComponentsGeneration() && Alive(*go);
  }
  // Not destroyed: known so while the count of active flags stands, else read (and kept).
  bool Alive(const engine::GameObject& go) {
    if (alive_ == engine::detail::ActiveFlagsGeneration()) return true;
    if (go.destroyed()) return false;
    alive_ = engine::detail::ActiveFlagsGeneration();
    return true;
  }
  T* Confirmed() {
    generation_ = engine::detail::ComponentsGeneration();
    alive_ = engine::detail::ActiveFlagsGeneration();  // Holds found the object not destroyed
    return item_;
  }
  bool Holds(const engine::GameObject& go) const {
    if (!item_ || go.destroyed()) return false;
    for (const auto& c : go.components())
      if (c.get() == item_) {
        const auto& component = *c;
        return typeid(component) == *type_;
      }
    return false;
  }
  T* Look(const std::shared_ptr<engine::GameObject>& go) {
    object_ = go;
    raw_ = go.get();
    item_ = go ? go->GetComponent<T>() : nullptr;
    type_ = item_ ? &typeid(*item_) : nullptr;
    generation_ = engine::detail::ComponentsGeneration();
    alive_ = go && !go->destroyed() ? engine::detail::ActiveFlagsGeneration() : 0;
    return item_;
  }
  std::weak_ptr<engine::GameObject> object_;
  const engine::GameObject* raw_ = nullptr;  // object_'s address while it lives
  T* item_ = nullptr;
  const std::type_info* type_ = nullptr;
  uint64_t generation_ = 0;  // the count when item_ was last found or confirmed (never 0)
  uint64_t alive_ = 0;       // the count of active flags when the object was last seen not destroyed
};

}  // namespace quorin
