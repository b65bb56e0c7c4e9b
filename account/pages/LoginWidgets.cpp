#include "account/pages/LoginWidgets.h"

#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilColor.h"
#include "foundation/WarningAlert.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin::LoginWidgets {

namespace {
// The field's ground (a shade lighter than the dialogs'), its frame, and the hint's grey.
constexpr engine::Color kFieldGround{0.2f, 0.22f, 0.28f, 1}, kHint{0.62f, 0.64f, 0.7f, 1};
// The check box: a light box, and the dark tick in it while on.
constexpr engine::Color kBox{0.9f, 0.91f, 0.93f, 1}, kTick{0.106f, 0.118f, 0.153f, 1};
// The blank between a field's edge and its text.
constexpr float kFieldMargin = 12;
}  // namespace

engine::ui::InputField* MakeInput(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                                  const std::string& placeholder) {
  auto* go = DialogKit::MakeRect(parent, name, pos, {300, 40});
  // The field a person types in: its ground fills the rectangle (and takes the tap), the text
  // and the hint sit inside it from its left edge, with a margin.
  auto* ground = go->AddComponent<engine::ui::Image>();
  ground->color = kFieldGround;
  auto* input = go->AddComponent<engine::ui::InputField>();
  input->targetGraphic = ground;
  input->textComponent = DialogKit::MakeText(go, "Text", {0, 0}, {300 - 2 * kFieldMargin, 40});
  input->textComponent->color = engine::Color::White();
  input->textComponent->alignment = engine::ui::TextAnchor::MiddleLeft;
  if (!placeholder.empty()) {
    auto* hint = DialogKit::MakeText(go, "Placeholder", {0, 0}, {300 - 2 * kFieldMargin, 40}, Label(placeholder));
    hint->color = kHint;
    hint->alignment = engine::ui::TextAnchor::MiddleLeft;
    input->placeholder = hint;
  }
  return input;
}

engine::ui::Toggle* MakeToggle(engine::GameObject* parent, const std::string& name, engine::Vector2 pos) {
  auto* go = DialogKit::MakeRect(parent, name, pos, {40, 40});
  auto* toggle = go->AddComponent<engine::ui::Toggle>();
  // A check box a person can see: the light box, with the tick drawn in it exactly while on.
  auto* box = DialogKit::MakeImage(go, "Background", {0, 0}, {28, 28}, kBox);
  toggle->targetGraphic = box;
  auto* tick = DialogKit::MakeText(box->gameObject(), "Checkmark", {0, 0}, {28, 28}, "\u2713", 24);
  tick->color = kTick;
  tick->fontStyle = engine::ui::FontStyle::Bold;
  toggle->graphic = tick;
  tick->SetEnabled(false);
  return toggle;
}

engine::ui::Button* MakeButton(engine::GameObject* parent, const std::string& name, const std::string& label,
                               engine::Vector2 pos) {
  return DialogKit::MakeButton(parent, name, pos, {160, 40}, label.empty() ? label : Label(label)).first;
}

engine::ui::Text* MakeText(engine::GameObject* parent, const std::string& name, engine::Vector2 pos) {
  return DialogKit::MakeText(parent, name, pos, {300, 40});
}

engine::ui::Text* MakeTitle(engine::GameObject* parent, const std::string& key) {
  auto* title = DialogKit::MakeText(parent, "titleText", {0, 250}, {kColumnWidth + 100, 50}, Label(key), 30);
  title->fontStyle = engine::ui::FontStyle::Bold;
  return title;
}

void Primary(engine::ui::Button* button, float y) {
  At(button, {0, y}, kColumnWidth);
  if (auto* ground = button->gameObject()->GetComponent<engine::ui::Image>()) ground->color = Util::AccentColor();
}

engine::GameObject* MakePage(engine::GameObject* parent, const std::string& name) {
  return DialogKit::MakeRect(parent, name, {0, 0}, {800, 600});
}

void ToastText(const std::string& text) {
  auto* gc = GameController::manager;
  if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text, {}, 16);
}

std::string Label(const std::string& key) {
  return Tr(key);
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
    // The caption fills its button; a field's text and hint keep their margin inside it.
    const bool field = c->gameObject()->GetComponent<engine::ui::InputField>() != nullptr;
    for (auto& child : c->gameObject()->children())
      if (child->name() == "Text" || (field && child->name() == "Placeholder"))
        engine::ui::RectTransform::Of(child.get())->sizeDelta.x = field ? width - 2 * kFieldMargin : width;
  }
  rt->SetAnchoredPosition(pos);
}

namespace {
void Width(engine::Component* c, float width) { engine::ui::RectTransform::Of(c->gameObject())->sizeDelta.x = width; }

}  // namespace

void FieldAt(engine::ui::InputField* field, engine::Vector2 pos, float width) {
  At(field, pos, width);
  for (auto& child : field->gameObject()->children())
    engine::ui::RectTransform::Of(child.get())->sizeDelta.x = width - 2 * kFieldMargin;
}

namespace {
// The column's left edge; a row's parts stand from it, a gap apart.
constexpr float kLeft = -kColumnWidth / 2, kGap = 10;
}  // namespace

engine::Vector2 PlacePhoneRow(engine::ui::Button* head, engine::ui::Text* headText, engine::ui::InputField* phone, float y) {
  constexpr float headWidth = 130, phoneWidth = kColumnWidth - headWidth - kGap;
  At(head, {kLeft + headWidth / 2, y}, headWidth);
  Width(headText, headWidth);
  FieldAt(phone, {kLeft + headWidth + kGap + phoneWidth / 2, y}, phoneWidth);
  return {kLeft + headWidth / 2, y - 22};
}

void PlaceCodeRow(engine::ui::InputField* code, engine::ui::Button* send, engine::Component* sendBackground,
                  engine::ui::Text* sendText, float y) {
  constexpr float sendWidth = 150, codeWidth = kColumnWidth - sendWidth - kGap;
  FieldAt(code, {kLeft + codeWidth / 2, y}, codeWidth);
  At(send, {kLeft + codeWidth + kGap + sendWidth / 2, y}, sendWidth);
  Width(sendBackground, sendWidth);
  Width(sendText, sendWidth);
}

}  // namespace quorin::LoginWidgets
