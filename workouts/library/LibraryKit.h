// What the workout library pages share: the rider's machine and flywheel, authorised GETs of
// API paths that belong to a page object (dropped with it), the busy overlay, language texts
// with their key as fallback, server pictures through the picture cache, and the widget
// builders of the pages.
//
//   library::Get("/api/v2/match/workout/class/88", self, [](const json& d) { ... }, {});
//   library::ShowPicture(workout->chartUrl, chartImage, [] { Fade(); });
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "devices/DeviceTypes.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace quorin::library {

ConnectMode Machine();
DeviceFlywheel Flywheel();
// The language text of `key` with "{0}" replaced by `arg`.
std::string Format(const std::string& key, const std::string& arg);

// GET of `path` under the API base with the rider's token; with a `host`, no callback runs
// once the host object is gone. False when nothing was sent.
bool Get(const std::string& path, std::weak_ptr<engine::GameObject> host,
         std::function<void(const nlohmann::json& data)> succ, std::function<void(int64_t code)> fail);
// The busy overlay with an empty text / hidden.
void Busy(bool show);

// Shows the picture at `url` in `image` through the picture cache (which sends no token) and
// runs `done` once it is shown; a later call for the same image wins. Only http and https
// addresses load; false for any other.
bool ShowPicture(const std::string& url, engine::ui::Image* image, std::function<void()> done = {});

// Widgets: a rectangle at `pos` (from the parent's top-left) of `size`, and parts on it; labels
// let taps through.
engine::GameObject* Rect(engine::GameObject* parent, const std::string& name, float x, float y, float w, float h);
engine::ui::Text* Label(engine::GameObject* parent, const std::string& name, float x, float y, float w, float h,
                        int fontSize);
engine::ui::Image* Box(engine::GameObject* parent, const std::string& name, float x, float y, float w, float h,
                       const std::string& colour);
engine::ui::Button* Press(engine::GameObject* parent, const std::string& name, float x, float y, float w, float h,
                          const std::string& colour);
// "#RRGGBB[AA]" as a colour.
engine::Color Colour(const std::string& hex, float alpha = 1);

}  // namespace quorin::library
