/*
 * Builds the finish page's widgets as children of a given parent and hands back non-owning
 * pointers to the object or to the component just added. The component builders go through
 * MakeObject, so they get its default size.
 */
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
// `fn` is taken by value because a coroutine keeps its parameters in its own frame; a reference
// would dangle once AfterFrames returns, while the wait still runs.
engine::Task<void> Later(int frames, std::function<void()> fn) {
  co_await engine::WaitFrames{frames};
  fn();
}
}  // namespace

void AfterFrames(engine::GameObject* host, int frames, std::function<void()> fn) {
  engine::StartRoutine(Later(frames, std::move(fn)), host ? host->Handle() : std::weak_ptr<engine::GameObject>{});
}

}  // namespace ResultWidgets

}  // namespace quorin
