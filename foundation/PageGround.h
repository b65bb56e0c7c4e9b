// The grounds pages and pop-ups stand on: a page covers the screen with its own opaque ground,
// a pop-up dims what is under it; both take the taps nothing above them takes, so nothing of
// the page below shows or answers. Made first, they are drawn under the page's own controls.
//
//   auto page = engine::GameObject::Create("RoomHallUI", parent);
//   PageGround::MakeGround(page.get());
//   PageGround::MakeShade(helpPopup);
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Image.h"

namespace quorin::PageGround {

// The colour of a page's own ground: darker than the home page's, so a page never reads as
// drawn on it.
constexpr engine::Color kPageGround{18 / 255.f, 20 / 255.f, 27 / 255.f, 1};
// The plate of a pop-up's own panel.
constexpr engine::Color kPopupPanel{0.15f, 0.16f, 0.2f, 1};

// A page's own ground: an opaque full-screen plate, the page's first child.
engine::ui::Image* MakeGround(engine::GameObject* page, engine::Color color = kPageGround);
// The shade under a pop-up: the screen dimmed by `alpha`, the pop-up's first child.
engine::ui::Image* MakeShade(engine::GameObject* popup, float alpha = 0.7f);
// A pop-up's shade and its own panel of `size` at its centre.
engine::ui::Image* MakePopup(engine::GameObject* popup, engine::Vector2 size);

}  // namespace quorin::PageGround
