#include "results/finish/ResultWidgets.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace quorin {

namespace ResultWidgets {

engine::GameObject* MakeObject(engine::GameObject* parent, const std::string& name, engine::Vector2 size) {
  auto go = engine::GameObject::Create(name, parent);
  engine::ui::RectTransform::Of(go.get())->sizeDelta = size;
  return go.get();
}

engine::ui::Text* MakeText(engine::GameObject* parent, const std::string& name) {
  return MakeObject(parent, name)->AddComponent<engine::ui::Text>();
}

engine::ui::Button* MakeButton(engine::GameObject* parent, const std::string& name) {
  auto* go = MakeObject(parent, name);
  go->AddComponent<engine::ui::Image>();
  return go->AddComponent<engine::ui::Button>();
}

engine::ui::Image* MakeImage(engine::GameObject* parent, const std::string& name) {
  return MakeObject(parent, name)->AddComponent<engine::ui::Image>();
}

namespace {
engine::Task<void> Later(int frames, std::function<void()> fn) {
  co_await engine::WaitFrames{frames};
  fn();
}
}  // namespace

void AfterFrames(engine::GameObject* host, int frames, std::function<void()> fn) {
  engine::StartRoutine(Later(frames, std::move(fn)), host ? host->Handle() : std::weak_ptr<engine::GameObject>{});
}

}  // namespace ResultWidgets

void RingChart::OnPaint(engine::render::Painter& painter, engine::Rect box) {
  float r = std::min(box.width, box.height) / 2;
  engine::Vector2 c{box.x + box.width / 2, box.y + box.height / 2};
  float inner = r * 0.7f;
  painter.Ring(c, inner, r, 0, 360, trackColor);
  if (max <= 0 || value <= 0) return;
  // Angles run clockwise from the top of the ring, as a pedal stroke does.
  float from = startAngle - 90, sweep = std::min(value, max) / max * 360;
  painter.Ring(c, inner, r, from, from + sweep, color);
}

}  // namespace quorin
