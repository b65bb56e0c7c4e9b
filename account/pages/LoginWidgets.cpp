#include "account/pages/LoginWidgets.h"

#include "foundation/DialogKit.h"
#include "foundation/WarningAlert.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin::LoginWidgets {

engine::ui::InputField* MakeInput(engine::GameObject* parent, const std::string& name) {
  auto* go = DialogKit::MakeRect(parent, name, {0, 0}, {300, 40});
  auto* input = go->AddComponent<engine::ui::InputField>();
  input->textComponent = DialogKit::MakeText(go, "Text", {0, 0}, {300, 40});
  return input;
}

engine::ui::Toggle* MakeToggle(engine::GameObject* parent, const std::string& name) {
  auto* go = DialogKit::MakeRect(parent, name, {0, 0}, {40, 40});
  return go->AddComponent<engine::ui::Toggle>();
}

engine::ui::Button* MakeButton(engine::GameObject* parent, const std::string& name, const std::string& label) {
  return DialogKit::MakeButton(parent, name, {0, 0}, {160, 40}, label).first;
}

engine::ui::Text* MakeText(engine::GameObject* parent, const std::string& name) {
  return DialogKit::MakeText(parent, name, {0, 0}, {300, 40});
}

engine::GameObject* MakePage(engine::GameObject* parent, const std::string& name) {
  return DialogKit::MakeRect(parent, name, {0, 0}, {800, 600});
}

void ToastText(const std::string& text) {
  auto* gc = GameController::manager;
  if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text, {}, 16);
}

void Toast(const std::string& key) {
  std::string text = I18N::GetText(key);
  ToastText(text.empty() ? key : text);
}

std::string Trim(const std::string& text) {
  size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = text.find_last_not_of(" \t\r\n");
  return text.substr(b, e - b + 1);
}

}  // namespace quorin::LoginWidgets
