// Builders of the page templates of the global dialogs and toasts: named child objects with a
// rectangle and one widget each (texts do not catch taps, so the buttons under them stay
// clickable).
//
//   auto* title = DialogKit::MakeText(panel, "titleText", {0, 60}, {300, 40});
//   auto [btn, label] = DialogKit::MakeButton(panel, "confirmBtn", {80, -60}, {120, 40}, "YES");
//
// Main thread only.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace quorin::DialogKit {

// A child with a rectangle of `size` centred at `pos` of the parent's centre.
engine::GameObject* MakeRect(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                             engine::Vector2 size);
// A text label that does not catch taps.
engine::ui::Text* MakeText(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                           engine::Vector2 size, const std::string& text = "", int fontSize = 20);
engine::ui::Image* MakeImage(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                             engine::Vector2 size, engine::Color color = engine::Color::White());
// What every kit button gets when it is made (the app gives it the click sound); none: nothing.
inline std::function<void(engine::GameObject* button)> buttonMade;
// A button with an image background and a label child named "Text"; `buttonMade` runs on it.
std::pair<engine::ui::Button*, engine::ui::Text*> MakeButton(engine::GameObject* parent, const std::string& name,
                                                             engine::Vector2 pos, engine::Vector2 size,
                                                             const std::string& label);
// The app's one back button: a plate at the top-left corner of `parent` with an arrow and the
// label "Back" (child "Text"), the same on every page; `buttonMade` runs on it.
std::pair<engine::ui::Button*, engine::ui::Text*> MakeBackButton(engine::GameObject* parent,
                                                                 const std::string& name);
// A page's title, centred across the top band of `parent` (level with the back button).
engine::ui::Text* MakePageTitle(engine::GameObject* parent, const std::string& name, const std::string& text);
// The size and corner margin of the back button, for pages that lay their top band out around it.
inline constexpr engine::Vector2 kBackButtonSize{168, 64};
inline constexpr engine::Vector2 kBackButtonMargin{32, 24};
// A full-screen root panel under `parent` (hidden until shown).
engine::GameObject* MakePanel(engine::GameObject* parent, const std::string& name);
// A thin light frame round `plate` (it follows the plate's size): a pop-up's edge, so that it
// stands out from what it opens over.
void AddEdge(engine::ui::Image* plate, engine::Color color = {1, 1, 1, 0.18f});
// Sizes a dialog's plate to what the dialog holds: the plate's top edge stays where it is and its
// foot comes `pad` under the lowest text or picture shown under `root` (leaving out the plate,
// the objects of `skip` and pop-ups that hang over their siblings), `minHeight` to `maxHeight`
// tall. Returns the plate's new height.
float FitPlateHeight(engine::GameObject* plate, const engine::GameObject* root, float pad, float minHeight,
                     float maxHeight, std::initializer_list<const engine::GameObject*> skip = {});
// The one look of a tab: the chosen tab on the accent plate in white, the others on a dark
// plate in grey. `tab` holds the plate (its own image, or `plate` when given) and its labels.
void SetTabLook(engine::GameObject* tab, bool selected, engine::ui::Image* plate = nullptr);
// The one look of a state shown where a button stands (waiting for the start, following each
// other): no plate, a symbol (a sprite name) before the text, both in `color`, so that it reads
// as a status and not as a button to press; it still takes a tap. `status` false gives the
// plate `plate` back and hides the symbol. The text is the button's child "Text".
void SetStatusLook(engine::ui::Button* button, bool status, engine::Color color, const std::string& symbol,
                   engine::Color plate);

}  // namespace quorin::DialogKit
