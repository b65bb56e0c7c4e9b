// Off-screen drawing for previews: draws through the engine's Painter into a picture of a
// given size (transparent to begin with), for the route previews and their PNG files.
//
//   engine::Image png = PreviewPicture::Draw(512, 512, [&](engine::render::Painter& p, engine::Rect box) {
//     minimap->OnPaint(p, box);
//   });
//
// Main thread (text drawing shares the font library).
#pragma once

#include <functional>
#include <string>

#include "engine/image/Image.h"
#include "engine/render/Painter.h"

namespace quorin::PreviewPicture {

using DrawFn = std::function<void(engine::render::Painter&, engine::Rect box)>;
// A width x height picture (straight RGBA) of what `draw` paints into the box (0, 0, w, h);
// an empty picture for a size below 1.
engine::Image Draw(int width, int height, const DrawFn& draw);
// The same drawing encoded as PNG bytes; "" for a size below 1.
std::string DrawPng(int width, int height, const DrawFn& draw);

}  // namespace quorin::PreviewPicture
