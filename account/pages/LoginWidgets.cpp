#include "account/pages/LoginWidgets.h"

#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/WarningAlert.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin::LoginWidgets {

engine::ui::InputField* MakeInput(engine::GameObject* parent, const std::string& name, engine::Vector2 pos) {
  auto* go = DialogKit::MakeRect(parent, name, pos, {300, 40});
  auto* input = go->AddComponent<engine::ui::InputField>();
  input->textComponent = DialogKit::MakeText(go, "Text", {0, 0}, {300, 40});
  return input;
}

engine::ui::Toggle* MakeToggle(engine::GameObject* parent, const std::string& name, engine::Vector2 pos) {
  auto* go = DialogKit::MakeRect(parent, name, pos, {40, 40});
  return go->AddComponent<engine::ui::Toggle>();
}

engine::ui::Button* MakeButton(engine::GameObject* parent, const std::string& name, const std::string& label,
                               engine::Vector2 pos) {
  return DialogKit::MakeButton(parent, name, pos, {160, 40}, label).first;
}

engine::ui::Text* MakeText(engine::GameObject* parent, const std::string& name, engine::Vector2 pos) {
  return DialogKit::MakeText(parent, name, pos, {300, 40});
}

engine::GameObject* MakePage(engine::GameObject* parent, const std::string& name) {
  return DialogKit::MakeRect(parent, name, {0, 0}, {800, 600});
}

void ToastText(const std::string& text) {
  auto* gc = GameController::manager;
  if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text, {}, 16);
}

std::string Label(const std::string& key) {
  std::string text = I18N::GetText(key);
  return text.empty() ? key : text;
}

void Toast(const std::string& key) { ToastText(Label(key)); }

engine::Color HexColor(const std::string& hex, float alpha) {
  if (hex.size() != 7 || hex[0] != '#') return engine::Color::White();
  auto part = [&](size_t at) -> float {
    int v = 0;
    for (size_t i = at; i < at + 2; ++i) {
      char c = hex[i];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return -1;
      v = v * 16 + d;
    }
    return static_cast<float>(v) / 255.0f;
  };
  float r = part(1), g = part(3), b = part(5);
  if (r < 0 || g < 0 || b < 0) return engine::Color::White();
  return {r, g, b, alpha};
}

std::string Trim(const std::string& text) {
  size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = text.find_last_not_of(" \t\r\n");
  return text.substr(b, e - b + 1);
}

void At(engine::Component* c, engine::Vector2 pos, float width) {
  auto* rt = engine::ui::RectTransform::Of(c->gameObject());
  if (width > 0) {
    rt->sizeDelta.x = width;
    for (auto& child : c->gameObject()->children())  // the caption fills its button
      if (child->name() == "Text") engine::ui::RectTransform::Of(child.get())->sizeDelta.x = width;
  }
  rt->SetAnchoredPosition(pos);
}

namespace {
void Width(engine::Component* c, float width) { engine::ui::RectTransform::Of(c->gameObject())->sizeDelta.x = width; }
}  // namespace

engine::Vector2 PlacePhoneRow(engine::ui::Button* head, engine::ui::Text* headText, engine::ui::InputField* phone, float y) {
  At(head, {-230, y}, 140);
  Width(headText, 140);
  At(phone, {80, y});
  return {-230, y - 20};
}

void PlaceCodeRow(engine::ui::InputField* code, engine::ui::Button* send, engine::Component* sendBackground,
                  engine::ui::Text* sendText, float y) {
  At(code, {-80, y});
  At(send, {170, y}, 160);
  Width(sendBackground, 160);
  Width(sendText, 160);
}

}  // namespace quorin::LoginWidgets
