// Small builders for the finish page's headless widgets, and the ring chart of the pedalling
// analysis (drawn through the engine's Painter like the line charts).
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

namespace quorin {

namespace ResultWidgets {
engine::GameObject* MakeObject(engine::GameObject* parent, const std::string& name, engine::Vector2 size = {100, 40});
engine::ui::Text* MakeText(engine::GameObject* parent, const std::string& name);
engine::ui::Button* MakeButton(engine::GameObject* parent, const std::string& name);
engine::ui::Image* MakeImage(engine::GameObject* parent, const std::string& name);
// Runs `fn` `frames` frames from now, unless `host` is destroyed or deactivated first.
void AfterFrames(engine::GameObject* host, int frames, std::function<void()> fn);
}  // namespace ResultWidgets

// One ring: a grey full circle and the data arc from `startAngle` over `value` of `max` degrees.
class RingChart : public engine::Component, public engine::render::Paintable {
 public:
  float startAngle = 0;
  float value = 0;
  float max = 360;
  engine::Color color{1.0f, 0.41f, 0.29f, 1};
  engine::Color trackColor{0.26f, 0.27f, 0.29f, 1};
  int refreshCount = 0;

  void ClearData() { value = 0, startAngle = 0; }
  void RefreshChart() { ++refreshCount; }
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;
};

}  // namespace quorin
