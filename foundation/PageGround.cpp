/*
 * Makes the plates behind pages and pop-ups: Backdrop does the shared work for grounds and shades,
 * and MakePopup stacks a panel on a shade.
 */
#include "foundation/PageGround.h"

#include "foundation/DialogKit.h"

namespace quorin::PageGround {
namespace {
engine::ui::Image* Backdrop(engine::GameObject* host, const char* name, engine::Color color) {
  auto* img = DialogKit::MakeImage(host, name, {0, 0}, {1920, 1080}, color);
  img->raycastTarget = true;
  img->gameObject()->SetSiblingIndex(0);
  return img;
}
}  // namespace

engine::ui::Image* MakeGround(engine::GameObject* page, engine::Color color) {
  // Forces full opacity, so a translucent colour passed in still hides the page below.
  color.a = 1;
  return Backdrop(page, "PageGround", color);
}

engine::ui::Image* MakeShade(engine::GameObject* popup, float alpha) { return Backdrop(popup, "Shade", {0, 0, 0, alpha}); }

engine::ui::Image* MakePopup(engine::GameObject* popup, engine::Vector2 size) {
  MakeShade(popup);
  auto* panel = DialogKit::MakeImage(popup, "Panel", {0, 0}, size, kPopupPanel);
  // Index 1 puts the panel directly above the shade, under any controls the pop-up already had.
  panel->gameObject()->SetSiblingIndex(1);
  DialogKit::AddEdge(panel);
  return panel;
}

}  // namespace quorin::PageGround
