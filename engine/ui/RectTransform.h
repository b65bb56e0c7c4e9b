// The rectangle of a UI object: anchors in its parent's rectangle, pivot, size and anchored
// position, and the rectangle that results in canvas space (used by layout and raycasts).
//
//   auto* rt = ui::RectTransform::Of(panel);      // adds one when missing
//   rt->SetStretch();                              // fill the parent
//   rt->sizeDelta = {200, 60}; rt->SetAnchoredPosition({0, -40});
//   engine::Rect r = rt->WorldRect();              // canvas space, y up, origin bottom-left
//
// Main thread only. The anchored position is the object's local position (x, y), so moving the
// transform moves the rectangle. Local scale (x, y) scales the rectangle and its subtree around
// the pivot in WorldRect; rotation is not applied. rect() and sizes are unscaled.
#pragma once

#include <cstdint>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/detail/ComponentsGeneration.h"

namespace quorin::engine::ui {

class RectTransform final : public Component {
 public:
  // The object's RectTransform, added when missing; nullptr for nullptr.
  static RectTransform* Of(GameObject* go);
  // The object's RectTransform or nullptr, without adding one (cheaper than GetComponent).
  static RectTransform* Find(const GameObject* go);
  // The rectangle of any object in canvas space: its RectTransform's, else its parent's moved
  // by its local position (an object without one fills its parent); root canvases fill the
  // screen.
  static Rect WorldRectOf(const GameObject* go);
  // How much the object's own scale and its parents' scale it on screen ({1, 1}: not at all).
  static Vector2 WorldScaleOf(const GameObject* go);

  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100, 100};
  // Drawn over its siblings by design (badges, pop-ups, dimmers): the layout check lets it
  // overlap them.
  bool overlay = false;

  // Position of the pivot relative to the anchors' reference point.
  Vector2 anchoredPosition() const;
  void SetAnchoredPosition(Vector2 p);
  // The rectangle in local coordinates around the pivot (x, y = lower-left corner).
  Rect rect() const;
  // The rectangle in canvas space.
  Rect WorldRect() const { return WorldRectOf(gameObject()); }
  // Sets the width or height keeping the anchors (changes sizeDelta).
  void SetWidth(float width);
  void SetHeight(float height);
  // Anchors at the parent's corners with no size delta: the object fills its parent.
  void SetStretch();
  // Anchors and pivot at the parent's top-left corner (what layout groups use).
  void SetTopLeft();

  void OnDestroy() override { removed_ = true; }

 private:
  Vector2 ParentSize() const;
  // Find's look at the object's components.
  static RectTransform* PlainFind(const GameObject* go);
  bool removed_ = false;
};

// RectTransform::Of(object) for a caller that asks about the same object every frame: the
// answer is kept with the object's address and the count of component and parent changes it
// was found at. While both stand no object was freed and none got or lost a component, so the
// same address is the same object and the rectangle is still its own.
class KeptRect {
 public:
  RectTransform* Of(GameObject* go) {
    if (go != object_ || object_ == nullptr || generation_ != engine::detail::ComponentsGeneration()) {
      rect_ = RectTransform::Of(go);
      object_ = go;
      generation_ = engine::detail::ComponentsGeneration();
    }
    return rect_;
  }

 private:
  const GameObject* object_ = nullptr;
  uint64_t generation_ = 0;
  RectTransform* rect_ = nullptr;
};

}  // namespace quorin::engine::ui
