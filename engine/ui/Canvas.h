// The root of a UI tree: widgets under a canvas are drawn (and hit by raycasts) in the
// canvas's sort order, then in tree order (later siblings on top).
//
//   auto root = engine::GameObject::Create("PageCanvas");
//   auto* canvas = root->AddComponent<ui::Canvas>();
//   canvas->sortingOrder = 10;                 // above canvases with lower orders
//
// Main thread only.
#pragma once

#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace quorin::engine::ui {

class Canvas final : public Component {
 public:
  Canvas();
  ~Canvas() override;

  // Drawing order among canvases: higher is on top. A nested canvas uses its own order only
  // with overrideSorting; otherwise it draws with its parent canvas.
  int sortingOrder = 0;
  bool overrideSorting = false;
  // Drawn into the pictures cameras take (a video's frames) as well as onto the screen, as a
  // canvas bound to a camera is; other canvases are on the screen only.
  bool inCameraPictures = false;

  // True when no canvas sits above this one.
  bool isRootCanvas() const;
  // The canvas whose order this one draws with (itself when root or overriding).
  const Canvas* SortingCanvas() const;
  // Every canvas that exists, in creation order.
  static const std::vector<Canvas*>& All();

  // The screen in UI units (default 1920 x 1080); root canvases fill it.
  static void SetScreenSize(float width, float height);
  static Rect ScreenRect();
};

}  // namespace quorin::engine::ui
