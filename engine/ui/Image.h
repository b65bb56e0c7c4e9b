// An image: the sprite it shows (by name), colour, fill amount for filled images, and
// RawImage for a texture shown as is.
//
//   auto* icon = go->AddComponent<ui::Image>();
//   icon->sprite = "Icons/bike";
//   icon->type = ui::ImageType::Filled; icon->SetFillAmount(0.25f);
//
// Main thread only.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"

namespace quorin::engine::ui {

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// An image takes part in layout (with no size of its own: sprites have no pixels here).
class Image : public Graphic, public ILayoutElement {
 public:
  // Name or address of the sprite shown; empty shows a plain rectangle of `color`.
  std::string sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  bool fillClockwise = true;
  int fillOrigin = 0;
  bool preserveAspect = false;
  // Keeps the sprite's aspect and covers the whole box, cutting off what sticks out (a cover
  // picture in a card of another shape).
  bool coverAspect = false;

  float fillAmount() const { return fillAmount_; }
  // Sets the filled share, clamped to [0, 1].
  void SetFillAmount(float v) { fillAmount_ = Clamp01(v); }
  void SetSprite(std::string s) { sprite = std::move(s); }

 private:
  float fillAmount_ = 1;
};

// A texture shown without sprite slicing; `texture` names it, `uvRect` picks the part shown.
class RawImage : public Graphic {
 public:
  std::string texture;
  Rect uvRect{0, 0, 1, 1};
};

}  // namespace quorin::engine::ui
