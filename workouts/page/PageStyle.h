// Shared pieces of the workout pages: colours by text, the power-band colours, the step target's
// number format and builders of the page's widgets.
//
//   auto* t = page::MakeText(row, "durationText", {60, 0}, {80, 28}, 16);
//   t->color = page::Hex("#E5E5E5FF");
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace quorin::page {

// "#RRGGBB" or "#RRGGBBAA"; white for anything else.
engine::Color Hex(const std::string& hex);
// The colour of the power band of `fraction` of the reference (the ride's band table).
engine::Color FtpColor(float fraction);
// A step target as written: whole numbers without decimals, others with up to two.
std::string FormatNumber(float v);
// A child with a rectangle of `size` at `pos` from the parent's top-left corner.
engine::GameObject* MakeRect(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                             engine::Vector2 size);
engine::ui::Text* MakeText(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                           engine::Vector2 size, int fontSize);
engine::ui::Image* MakeImage(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                             engine::Vector2 size, engine::Color color);

}  // namespace quorin::page
