// The layout check of drawn canvases: texts whose lines do not fit their rectangle (or break
// inside a word), images whose sprite name has no picture (or that, without a sprite, fill a
// block in the default white), siblings with readable or clickable
// content that overlap where neither is an overlay by design (a pop-up or dimmer covering its
// whole parent, a nested canvas, or a rect transform marked `overlay`), content mostly covered by
// a picture drawn after it, pictures and texts that run past their canvas's edge, and button or
// toggle captions that fill their widget but sit at its top or bottom instead of its middle.
// Over a drawn frame, what a person sees: texts that barely stand out from the ground under them
// (a list's rows held to more), controls that draw nothing distinguishable from that ground,
// texts or controls of one page seen through a page or dialog drawn over it, texts and controls
// drawn across each other, and figures with nothing beside them to say what they are. Texts with
// a format slot left unfilled or a doubled space where a value belongs. Designed exceptions are
// given to the check as a list, each with its reason (`SetExceptions`).
//
//   for (const render::LayoutFinding& f : render::LayoutCheck::Run())
//     std::printf("%s\n", f.Describe().c_str());
//
// Main thread only; reads the objects as the renderer would draw them now.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorin::engine {
class GameObject;
class Image;
}

namespace quorin::engine::render {

struct LayoutFinding {
  enum class Kind {
    TextOverflow, MissingPicture, Overlap, OffCanvas, Caption, Contrast,
    ShowsThrough,      // a page lets another page's texts or controls be seen through it
    InvisibleControl,  // a control draws nothing that differs from the ground around it
    UnfilledText,      // a text shows a format slot or a doubled space where a value belongs
    OutsidePanel,      // a control stands past the ground of the panel that holds it
    Language,          // a text of the other language, a key shown raw or a code name shown as a text
    UnderControl,      // a text and a control of another panel drawn across each other
    BareValue,         // a figure shown with no caption or unit beside it
  };
  Kind kind = Kind::TextOverflow;
  std::string path;    // the object's path from its canvas ("HomePage/setBtn/Text")
  std::string other;   // Overlap: the sibling's path (the covering picture's when covered);
                       // ShowsThrough: the page whose texts and controls are seen
  std::string sprite;  // MissingPicture: the sprite (or texture) name
  std::string detail;  // what does not fit, in canvas units
  // One line: "overflow HomePage/setBtn/Text: ...".
  std::string Describe() const;
};

// A finding left out by design: one of `kind` whose path (or other path) starts with `path`.
struct LayoutException {
  LayoutFinding::Kind kind;
  std::string path;
  std::string reason;  // why it is so by design
};

// What the language check holds shown texts to: the chosen language, each key of the language
// tables with its text in that language and in English, and the texts the services sent (names,
// titles, broadcasts: shown as they come, in whatever language they are).
struct LanguageTables {
  std::string language;                                  // "en", "zh-cn"
  std::unordered_map<std::string, std::string> texts;    // key -> its text in `language`
  std::unordered_map<std::string, std::string> english;  // key -> its English text
  std::unordered_set<std::string> served;
};
// What is wrong with `shown` in the language of `t`, "" when nothing: with English chosen a
// Chinese character outside the services' texts; a table key whose text differs shown in its
// place ("WaitMatchBegin"); a code name (CamelCase or snake_case, no space) no table has as a
// text; with Chinese chosen the English text of a key whose Chinese differs.
std::string LanguageFault(const std::string& shown, const LanguageTables& t);

namespace LayoutCheck {
// The contrast a text needs against its ground.
constexpr float kMinContrast = 3;
// The contrast a list's row (an entry of a scroll list, a layout group's list or an open
// drop-down) needs against its own ground.
constexpr float kMinRowContrast = 4.5f;
// The findings of every active canvas the renderer draws, in drawing order (excepted ones left
// out).
std::vector<LayoutFinding> Run();
// Over `frame` (the screen as just drawn, e.g. a screenshot), what a person sees: texts that
// stand out from the ground under them by a luminance contrast under kMinContrast, controls
// that draw nothing distinguishable from the ground around them, and texts and controls drawn
// before a page (an object `SetPages` names) that neither its pictures cover nor a dimmer
// over the whole screen dims.
std::vector<LayoutFinding> Seen(const Image& frame);
// Only the contrast findings of `Seen`.
std::vector<LayoutFinding> Contrast(const Image& frame);
// Which objects are pages or dialogs of their own (the page manager's pages, pop-ups and panels
// opened over a screen): what is drawn before one is covered by its ground or dimmed, never seen
// through it. None by default.
void SetPages(std::function<bool(const GameObject*)> isPage);
// True when `frame` shows something in `go`'s rectangle that a person can tell from the ground
// around it (what a person looks for before tapping a control).
bool ShowsItself(const Image& frame, const GameObject* go);
// The rule every shown text of a later run is held to: "" when a text passes, else what is
// wrong with it (Kind::Language). None by default.
void SetTextRule(std::function<std::string(const std::string& text)> rule);
// The designed exceptions every later run leaves out (replacing those given before).
void SetExceptions(std::vector<LayoutException> exceptions);
// True when `f` is one of the exceptions; `reason` (when given) gets its reason.
bool Excepted(const LayoutFinding& f, std::string* reason = nullptr);
// Buttons and toggles of one page under different parents that overlap (two panels' controls
// run into each other), outside layers that cover the screen and overlays by design.
std::vector<LayoutFinding> ControlsAcrossPanels();
// Over `frame`, what lies across panels: the letters of two shown texts of different panels
// drawn over each other (Overlap), and controls that stand past the ground of the panel that
// holds them (OutsidePanel), outside overlays by design. The sibling checks of Run see texts
// and controls of one parent.
std::vector<LayoutFinding> AcrossPanels(const Image& frame);
// Over `frame`, what lies on top of what on any screen, panels of one page and layers over it
// alike: a text and a control of another panel drawn across each other with no ground of either
// between them (UnderControl: a message under or over a button), the letters of two texts of
// different panels drawn over each other (Overlap), and a figure ("290.2", "--") with no caption
// or unit within reach of it (BareValue). The sibling checks of Run see texts and controls of
// one parent.
std::vector<LayoutFinding> Stacked(const Image& frame);
// The findings of one object's subtree (as drawn when its canvas is active).
std::vector<LayoutFinding> RunOn(const GameObject* root);
}  // namespace LayoutCheck

}  // namespace quorin::engine::render
