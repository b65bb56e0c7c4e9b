// Small shared pieces of the activity history pages: number texts, widget builders over the
// home kit, the language texts, the toast and the confirm dialog of the root, and the hub.
//
//   HistoryKit::Fixed(12.345, 1);                       // "12.3"
//   auto* t = HistoryKit::Label(row, "nameText", {0, 0});
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/MessageHub.h"

namespace quorin::HistoryKit {

// `v` with exactly `decimals` decimals ("0.0" style).
std::string Fixed(double v, int decimals);
engine::GameObject* Group(engine::GameObject* parent, const std::string& name,
                          engine::Vector2 pos = {0, 0}, engine::Vector2 size = {200, 40});
engine::ui::Text* Label(engine::GameObject* parent, const std::string& name,
                        engine::Vector2 pos = {0, 0}, engine::Vector2 size = {200, 40});
engine::ui::Image* Picture(engine::GameObject* parent, const std::string& name,
                           engine::Vector2 pos = {0, 0}, engine::Vector2 size = {40, 40});
// The pages' colours: the dark ground of a full page, the plate of a list row, the tint over
// the row that is chosen.
inline constexpr engine::Color kPageGround{27 / 255.f, 30 / 255.f, 39 / 255.f, 1};
inline constexpr engine::Color kRowPlate{42 / 255.f, 47 / 255.f, 58 / 255.f, 1};
inline constexpr engine::Color kChosenTint{58 / 255.f, 109 / 255.f, 1, 0.35f};
// A full page's ground that takes the taps meant for the pages under it.
engine::ui::Image* PageGround(engine::GameObject* parent);
engine::ui::Button* Press(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                          engine::Vector2 size, const std::string& label = "");
void Show(engine::GameObject* go, bool on);
void Show(engine::Component* c, bool on);
// The language text of `key`.
std::string Text(const std::string& key);
// The language text of `key`, or `words` while the language has none (a caption or line that
// must never show empty).
std::string TextOr(const std::string& key, const std::string& words);
// The full-screen toast.
void Toast(const std::string& text);
// The root's confirm dialog: two buttons unless `single`.
void Confirm(const std::string& title, const std::string& content, const std::string& ok,
             const std::string& cancel, std::function<void()> yes, std::function<void()> no = {},
             bool single = false);
// The root's hub, or nullptr without a root.
MessageHub* Hub();

}  // namespace quorin::HistoryKit
