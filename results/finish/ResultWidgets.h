// Small builders for the finish page's headless widgets (the pedalling analysis's ring chart is
// foundation's RingChart).
//
//   auto* t = ResultWidgets::MakeText(parent, "DistanceText");
//   auto* ring = ResultWidgets::MakeObject(parent, "LeftRing")->AddComponent<RingChart>();
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/render/Painter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/widgets/RingChart.h"

namespace quorin {

namespace ResultWidgets {
engine::GameObject* MakeObject(engine::GameObject* parent, const std::string& name, engine::Vector2 size = {100, 40});
engine::ui::Text* MakeText(engine::GameObject* parent, const std::string& name);
engine::ui::Button* MakeButton(engine::GameObject* parent, const std::string& name);
engine::ui::Image* MakeImage(engine::GameObject* parent, const std::string& name);
// Runs `fn` `frames` frames from now, unless `host` is destroyed or deactivated first.
void AfterFrames(engine::GameObject* host, int frames, std::function<void()> fn);
}  // namespace ResultWidgets

}  // namespace quorin
