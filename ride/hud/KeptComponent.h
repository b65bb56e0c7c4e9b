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
#pragma once

#include <memory>
#include <typeinfo>

#include "engine/GameObject.h"

namespace quorin {

template <typename T>
class KeptComponent {
 public:
  T* Of(const std::shared_ptr<engine::GameObject>& go) {
    const bool same = go && !object_.owner_before(go) && !go.owner_before(object_) && !object_.expired();
    if (same && Holds(*go)) return item_;
    return Look(go);
  }
  T* Of(engine::GameObject* go) {
    if (!go) return Look(nullptr);
    // The kept object still lives, so no other live object can sit at its address.
    const bool same = raw_ == go && !object_.expired();
    if (same && Holds(*go)) return item_;
    return Look(go->shared_from_this());
  }

 private:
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
    return item_;
  }
  std::weak_ptr<engine::GameObject> object_;
  const engine::GameObject* raw_ = nullptr;  // object_'s address while it lives
  T* item_ = nullptr;
  const std::type_info* type_ = nullptr;
};

}  // namespace quorin
