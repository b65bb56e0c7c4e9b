// The canvas-space rectangles of an object and of one of its children in one walk up the
// chain (a scroll view and its content, asked every frame).
#pragma once

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace quorin::engine::ui::detail {

// RectTransform::WorldRectOf(go), and WorldRectOf(child) into *childRect; the chain above `go`
// is walked once when `child` is a child of `go`.
Rect WorldRectWithChild(const GameObject* go, const GameObject* child, Rect* childRect);

// Whether the rectangle queries keep what each object is to them (its rectangle, whether it is
// a root canvas) and the chain of objects above it between queries; off, they look at every
// object's components and walk up its parents every time (tests).
void KeepRectLevels(bool keep);

// Whether WorldRectWithChild keeps its last pairs of rectangles with what they were composed of
// and gives them again while none of it changed; off, each pair is composed afresh (tests).
void KeepRectPairs(bool keep);

}  // namespace quorin::engine::ui::detail
