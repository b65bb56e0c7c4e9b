// Whether a component's complete type is exactly T, for the rectangle and canvas queries that
// test every component of every object up a UI chain each frame.
//
// typeid comparisons of two different types compare their mangled names character by character;
// the answer for one pair of type records never changes, so it is remembered by the address of
// the component's type record (a small table per T and thread; a miss asks typeid again).
#pragma once

#include <cstdint>
#include <typeinfo>

#include "engine/GameObject.h"

namespace quorin::engine::ui::detail {

template <typename T>
bool IsExactly(const Component& c) {
  struct Slot {
    const std::type_info* type = nullptr;
    bool same = false;
  };
  constexpr unsigned kSlots = 128;  // type records are 8-byte aligned, a few words each
  thread_local Slot slots[kSlots];
  const std::type_info* t = &typeid(c);
  Slot& s = slots[(reinterpret_cast<std::uintptr_t>(t) >> 3) % kSlots];
  if (s.type != t) {
    s.type = t;
    s.same = *t == typeid(T);
  }
  return s.same;
}

}  // namespace quorin::engine::ui::detail
