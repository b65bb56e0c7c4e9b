/*
 * Keeps a value inside a range and shows it through the anchors of a fill and a handle. A press or
 * drag becomes a fraction of the slider's length, and the range setters submit the current value
 * again so that it fits the new limits. Set stores and redraws before it notifies, so listeners
 * see the finished state.
 */
#include "engine/ui/Slider.h"

#include <cmath>

namespace quorin::engine::ui {

float Slider::Clamp(float v) const {
  // The limits may be given in either order. NaN becomes the lower one, because clamp would let it
  // through.
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (whole_) v = std::round(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  float c = Clamp(v);
  if (c == value_) {
    // The value can stay while its place changes: 5 moves from 0.5 to 0.25 when the range grows
    // from 0..10 to 0..20.
    UpdateVisuals();
    return;
  }
  value_ = c;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetMinValue(float v) {
  min_ = v;
  SetValue(value_);
}
void Slider::SetMaxValue(float v) {
  max_ = v;
  SetValue(value_);
}
void Slider::SetRange(float lo, float hi) {
  min_ = lo;
  max_ = hi;
  SetValue(value_);
}
void Slider::SetWholeNumbers(bool whole) {
  whole_ = whole;
  SetValue(value_);
}

float Slider::normalizedValue() const {
  if (min_ == max_) return 0;
  // Also holds for a range that runs downwards: 7 between 10 and 0 gives -3 / -10 = 0.3.
  return Clamp01((value_ - min_) / (max_ - min_));
}

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  int axis = vertical ? 1 : 0;
  auto setAxis = [axis](Vector2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
  if (fillRect) {
    Vector2 amin{0, 0}, amax{1, 1};
    // A reversed fill grows from the far end: at n = 0.25 it covers 0.75 to 1.
    if (reversed) setAxis(amin, 1 - n);
    else setAxis(amax, n);
    fillRect->anchorMin = amin;
    fillRect->anchorMax = amax;
  }
  if (handleRect) {
    Vector2 amin{0, 0}, amax{1, 1};
    float at = reversed ? 1 - n : n;
    // Both anchors meet at one point on the axis, so the handle keeps its own size there.
    setAxis(amin, at);
    setAxis(amax, at);
    handleRect->anchorMin = amin;
    handleRect->anchorMax = amax;
  }
}

void Slider::SetFromPointer(Vector2 pos) {
  Rect r = RectTransform::WorldRectOf(gameObject());
  bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  float len = vertical ? r.height : r.width;
  if (len <= 0) return;
  float n = vertical ? (pos.y - r.y) / len : (pos.x - r.x) / len;
  // A pointer 50 along a length of 200 gives 0.25, or 0.75 when reversed.
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) n = 1 - n;
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

}  // namespace quorin::engine::ui
