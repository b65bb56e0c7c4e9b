// Clipping of a subtree to its object's rectangle (a scroll view's viewport): children are
// drawn, and hit by raycasts, only inside it.
//
//   viewport->AddComponent<ui::RectMask2D>();   // rows scrolled out of view take no taps
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"

namespace quorin::engine::ui {

// RectMask2D clips to the rectangle. Mask does too for raycasts; when drawn, a Mask whose object
// shows a picture lets its children through the picture's shape, and it may hide its own graphic.
class RectMask2D : public Component {};

class Mask : public Component {
 public:
  bool showMaskGraphic = true;
};

}  // namespace quorin::engine::ui
