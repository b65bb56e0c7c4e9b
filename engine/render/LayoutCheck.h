// The layout check of drawn canvases: texts whose lines do not fit their rectangle (or break
// inside a word), images whose sprite name has no picture (or that, without a sprite, fill a
// block in the default white), siblings with readable or clickable
// content that overlap where neither is an overlay by design (a pop-up or dimmer covering its
// whole parent, a nested canvas, or a rect transform marked `overlay`), content mostly covered by
// a picture drawn after it, pictures and texts that run past their canvas's edge, and button or
// toggle captions that fill their widget but sit at its top or bottom instead of its middle.
// Over a drawn frame, texts that barely stand out from the ground under them.
//
//   for (const render::LayoutFinding& f : render::LayoutCheck::Run())
//     std::printf("%s\n", f.Describe().c_str());
//
// Main thread only; reads the objects as the renderer would draw them now.
#pragma once

#include <string>
#include <vector>

namespace quorin::engine {
class GameObject;
class Image;
}

namespace quorin::engine::render {

struct LayoutFinding {
  enum class Kind { TextOverflow, MissingPicture, Overlap, OffCanvas, Caption, Contrast };
  Kind kind = Kind::TextOverflow;
  std::string path;    // the object's path from its canvas ("HomePage/setBtn/Text")
  std::string other;   // Overlap: the sibling's path (the covering picture's when covered)
  std::string sprite;  // MissingPicture: the sprite (or texture) name
  std::string detail;  // what does not fit, in canvas units
  // One line: "overflow HomePage/setBtn/Text: ...".
  std::string Describe() const;
};

namespace LayoutCheck {
// The findings of every active canvas the renderer draws, in drawing order.
std::vector<LayoutFinding> Run();
// The texts of every active canvas that stand out from the ground `frame` shows under them by
// a luminance contrast under 2:1 (`frame`: the screen as just drawn, e.g. a screenshot).
std::vector<LayoutFinding> Contrast(const Image& frame);
// Buttons and toggles of one page under different parents that overlap (two panels' controls
// run into each other), outside layers that cover the screen and overlays by design.
std::vector<LayoutFinding> ControlsAcrossPanels();
// The findings of one object's subtree (as drawn when its canvas is active).
std::vector<LayoutFinding> RunOn(const GameObject* root);
}  // namespace LayoutCheck

}  // namespace quorin::engine::render
