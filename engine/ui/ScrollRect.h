// A scroll view: a content rectangle moved inside a viewport by drags, with clamped or elastic
// edges, inertia after a flick, and the normalised scroll position (vertical 1 = top, 0 =
// bottom; horizontal 0 = left, 1 = right).
//
//   auto* list = go->AddComponent<ui::ScrollRect>();
//   list->content = ui::RectTransform::Of(contentGo);
//   list->SetVerticalNormalizedPosition(1);       // back to the top
//   ui::EventSystem::DragBy(go, {0, 300});        // a rider pulls the list up
//
// Main thread only. Subclasses may override the drag handlers and call the base ones.
#pragma once

#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEvent.h"

namespace quorin::engine::ui {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  RectTransform* content = nullptr;
  // The visible area; nullptr means the scroll view's own rectangle.
  RectTransform* viewport = nullptr;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;  // seconds to settle back inside
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the speed left after one second
  float scrollSensitivity = 1;  // units moved per wheel step
  // Normalised position after each move of the content.
  UIEvent<Vector2> onValueChanged;

  Vector2 velocity() const { return velocity_; }
  void SetVelocity(Vector2 v) { velocity_ = v; }
  // Stops any inertia or elastic movement at once.
  void StopMovement() { velocity_ = {}; }
  bool IsDragging() const { return dragging_; }

  Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
  void SetNormalizedPosition(Vector2 p);
  float horizontalNormalizedPosition() const { return NormalizedOnAxis(0); }
  float verticalNormalizedPosition() const { return NormalizedOnAxis(1); }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedOnAxis(0, v); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedOnAxis(1, v); }

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  // The wheel moves the content; the edges hold (elastic views do not overshoot by wheel).
  void OnScroll(PointerEventData& e) override;
  void LateUpdate() override;
  void OnDisable() override;

 protected:
  // How far the content must move to be back inside the viewport (zero when inside).
  Vector2 CalculateOffset(Vector2 delta) const;

 private:
  Rect ViewRect() const;
  float NormalizedOnAxis(int axis) const;
  void SetNormalizedOnAxis(int axis, float v);
  void SetContentPosition(Vector2 p);
  void NotifyIfMoved();
  Vector2 ContentPosition() const { return content ? content->anchoredPosition() : Vector2{}; }

  Vector2 velocity_;
  bool dragging_ = false;
  Vector2 pointerStart_, contentStart_, prevPosition_;
  bool hasPrev_ = false;
};

}  // namespace quorin::engine::ui
