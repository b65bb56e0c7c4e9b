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

// The rows of the login dialogs (their centre 0, 800 by 600): a view's column from the top
// down, one control a row; the two consent rows under the columns; the linked sign-ins at the
// foot. A control taller than a row never meets the next one.
constexpr float kColumnTop = 180, kRowStep = 60, kPolicyRowY = -90, kAdultRowY = -140, kLinkedRowY = -220;
// The width of a view's column (fields and main buttons).
constexpr float kColumnWidth = 460;
// The height of row `i` (0 at the top) of a view's column.
constexpr float RowY(int i) { return kColumnTop - kRowStep * static_cast<float>(i); }

// An input field child named `name`, centred at `pos` of the parent: its field drawn, its text
// component, and (when given) the hint shown while it is empty (the language text of the key).
engine::ui::InputField* MakeInput(engine::GameObject* parent, const std::string& name, engine::Vector2 pos = {},
                                  const std::string& placeholder = "");
// A check box child named `name`, off, centred at `pos`: its box drawn, the tick in it while on.
engine::ui::Toggle* MakeToggle(engine::GameObject* parent, const std::string& name, engine::Vector2 pos = {});
// A button child named `name` with a label, centred at `pos`.
engine::ui::Button* MakeButton(engine::GameObject* parent, const std::string& name, const std::string& label = "",
                               engine::Vector2 pos = {});
// A text child named `name`, centred at `pos`.
engine::ui::Text* MakeText(engine::GameObject* parent, const std::string& name, engine::Vector2 pos = {});
// Puts a widget of the kit (made at the page's centre) at `pos`, `width` wide when given (its
// caption widens with it).
void At(engine::Component* c, engine::Vector2 pos, float width = 0);
// The phone row at height `y` of a view's column: the dialling-code button (its code text in it)
// at the left, the number input beside it. Returns the foot of the button (where its list hangs).
engine::Vector2 PlacePhoneRow(engine::ui::Button* head, engine::ui::Text* headText, engine::ui::InputField* phone, float y);
// A code row at height `y`: the code input, and its send button at the right (the count-down
// text and the background fill the button).
void PlaceCodeRow(engine::ui::InputField* code, engine::ui::Button* send, engine::Component* sendBackground,
                  engine::ui::Text* sendText, float y);
// Puts an input field at `pos`, `width` wide, its text and hint with it.
void FieldAt(engine::ui::InputField* field, engine::Vector2 pos, float width = kColumnWidth);
// The view's title at the dialog's top: the language text of `key`, large, over the column.
engine::ui::Text* MakeTitle(engine::GameObject* parent, const std::string& key);
// The view's main action at height `y`: the whole column wide, in the accent.
void Primary(engine::ui::Button* button, float y);
// A page object (a child with a rectangle), active.
engine::GameObject* MakePage(engine::GameObject* parent, const std::string& name);
// The language text of `key` (the key itself when it has none).
std::string Label(const std::string& key);
// Shows the language text of `key` on the root's full-screen toast.
void Toast(const std::string& key);
// Shows `text` as it is on the root's full-screen toast.
void ToastText(const std::string& text);
// The colour of "#RRGGBB" with `alpha` (white for a text of another form).
engine::Color HexColor(const std::string& hex, float alpha = 1);
// Leading and trailing blanks removed.
std::string Trim(const std::string& text);

}  // namespace quorin::LoginWidgets
