/*
 * Works out a drawable's rectangle, material and effective alpha, on which its visibility depends.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace quorin::engine::ui {

RectTransform* Graphic::rectTransform() const { return RectTransform::Of(gameObject()); }

Material& Graphic::GetMaterial() {
  // Made on first use, so SharedMaterial() can return null before this call.
  if (!material_) material_ = std::make_shared<Material>();
  return *material_;
}

float Graphic::VisibleAlpha() const { return color.a * CanvasGroup::EffectiveAlpha(gameObject()); }

bool Graphic::IsVisible() const { return IsActiveAndEnabled() && VisibleAlpha() > 0; }

}  // namespace quorin::engine::ui
