// A slider: a value between minValue and maxValue (whole numbers when asked), set from code or
// by a rider pressing and dragging along it; the fill and handle rectangles follow the value.
//
//   auto* volume = go->AddComponent<ui::Slider>();
//   volume->SetRange(0, 10); volume->wholeNumbers = true;
//   volume->SetValue(3.6f);            // 4, onValueChanged(4)
//   ui::EventSystem::DragBy(go, {50, 0});
//
// Main thread only.
#pragma once

#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace quorin::engine::ui {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public IDragHandler {
 public:
  SliderDirection direction = SliderDirection::LeftToRight;
  // The fill grows from the start to the value; the handle sits at the value (both optional).
  RectTransform* fillRect = nullptr;
  RectTransform* handleRect = nullptr;
  UIEvent<float> onValueChanged;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return whole_; }
  // Changing the range or whole numbers re-clamps the value (notifying a change).
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetRange(float minValue, float maxValue);
  void SetWholeNumbers(bool whole);
  float value() const { return value_; }
  // Clamps to the range (rounds with whole numbers); listeners hear of a change.
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  // The value as a share of the range, 0 .. 1.
  float normalizedValue() const;
  void SetNormalizedValue(float n) { SetValue(Lerp(min_, max_, Clamp01(n))); }

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;

 private:
  void Set(float v, bool notify);
  float Clamp(float v) const;
  void UpdateVisuals();
  void SetFromPointer(Vector2 pos);
  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
};

}  // namespace quorin::engine::ui
