#include "foundation/DialogKit.h"

#include "engine/ui/RectTransform.h"

namespace quorin::DialogKit {

engine::GameObject* MakeRect(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                             engine::Vector2 size) {
  auto go = engine::GameObject::Create(name, parent);
  auto* rt = engine::ui::RectTransform::Of(go.get());
  rt->sizeDelta = size;
  rt->SetAnchoredPosition(pos);
  return go.get();
}

engine::ui::Text* MakeText(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                           engine::Vector2 size, const std::string& text, int fontSize) {
  auto* t = MakeRect(parent, name, pos, size)->AddComponent<engine::ui::Text>();
  t->raycastTarget = false;
  t->text = text;
  t->fontSize = fontSize;
  t->alignment = engine::ui::TextAnchor::MiddleCenter;
  return t;
}

engine::ui::Image* MakeImage(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                             engine::Vector2 size, engine::Color color) {
  auto* img = MakeRect(parent, name, pos, size)->AddComponent<engine::ui::Image>();
  img->color = color;
  return img;
}

std::pair<engine::ui::Button*, engine::ui::Text*> MakeButton(engine::GameObject* parent, const std::string& name,
                                                             engine::Vector2 pos, engine::Vector2 size,
                                                             const std::string& label) {
  auto* go = MakeRect(parent, name, pos, size);
  // The kit's button plate: a dark slate under its white caption (pages colour their own).
  go->AddComponent<engine::ui::Image>()->color = {0.23f, 0.25f, 0.31f, 1};
  auto* button = go->AddComponent<engine::ui::Button>();
  auto* text = MakeText(go, "Text", {0, 0}, size, label);
  if (buttonMade) buttonMade(go);
  return {button, text};
}

engine::GameObject* MakePanel(engine::GameObject* parent, const std::string& name) {
  auto go = engine::GameObject::Create(name, parent);
  engine::ui::RectTransform::Of(go.get())->SetStretch();
  go->SetActive(false);
  return go.get();
}

}  // namespace quorin::DialogKit
