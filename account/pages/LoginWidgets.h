// Small builders shared by the login pages: text inputs, toggles and buttons with a rectangle
// under a page object, and the full-screen toast with a language text.
//
//   auto* input = LoginWidgets::MakeInput(page, "accountInput");
//   LoginWidgets::Toast("accountorpwerror");
//
// Main thread only.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace quorin::LoginWidgets {

// An input field child named `name` (with its text component), centred at `pos` of the parent.
engine::ui::InputField* MakeInput(engine::GameObject* parent, const std::string& name, engine::Vector2 pos = {});
// A toggle child named `name`, off, centred at `pos`.
engine::ui::Toggle* MakeToggle(engine::GameObject* parent, const std::string& name, engine::Vector2 pos = {});
// A button child named `name` with a label, centred at `pos`.
engine::ui::Button* MakeButton(engine::GameObject* parent, const std::string& name, const std::string& label = "",
                               engine::Vector2 pos = {});
// A text child named `name`, centred at `pos`.
engine::ui::Text* MakeText(engine::GameObject* parent, const std::string& name, engine::Vector2 pos = {});
// Puts a widget of the kit (made at the page's centre) at `pos`, `width` wide when given (its
// caption widens with it).
void At(engine::Component* c, engine::Vector2 pos, float width = 0);
// A page object (a child with a rectangle), active.
engine::GameObject* MakePage(engine::GameObject* parent, const std::string& name);
// Shows the language text of `key` on the root's full-screen toast.
void Toast(const std::string& key);
// Shows `text` as it is on the root's full-screen toast.
void ToastText(const std::string& text);
// The colour of "#RRGGBB" with `alpha` (white for a text of another form).
engine::Color HexColor(const std::string& hex, float alpha = 1);
// Leading and trailing blanks removed.
std::string Trim(const std::string& text);

}  // namespace quorin::LoginWidgets
