#include "engine/ui/Keyboard.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"

namespace quorin::engine::ui {

InputField* Keyboard::FocusedField() {
  GameObject* go = EventSystem::currentSelectedGameObject();
  if (!go || go->destroyed() || !go->activeInHierarchy()) return nullptr;
  auto* field = go->GetComponent<InputField>();
  return field && field->enabled() && field->isFocused() ? field : nullptr;
}

bool Keyboard::KeyDown(KeyCode key, bool repeat) {
  if (InputField* field = FocusedField()) {
    switch (key) {
      case KeyCode::Backspace: field->Backspace(); return true;
      case KeyCode::Delete: field->Delete(); return true;
      case KeyCode::LeftArrow: field->MoveCaret(-1); return true;
      case KeyCode::RightArrow: field->MoveCaret(1); return true;
      case KeyCode::Home: field->MoveCaretToStart(); return true;
      case KeyCode::End: field->MoveCaretToEnd(); return true;
      case KeyCode::Escape:
        if (!repeat) field->DeactivateInputField();
        return true;
      case KeyCode::Return:
      case KeyCode::KeypadEnter:
        // A field of several lines takes the line break; otherwise the key is the page's
        // (its default button) and the field's submit.
        if (field->lineType == LineType::MultiLineNewline) {
          field->Type("\n");
          return true;
        }
        break;
      default:
        // Letters, digits and space arrive as text; they are not the page's keys while typing.
        if (key == KeyCode::Space || (key >= KeyCode::Alpha0 && key <= KeyCode::Z)) return true;
        break;
    }
  }
  if (repeat) return false;  // a held key stays down; pages look at the edge only
  Input::KeyDown(key);
  if ((key == KeyCode::Return || key == KeyCode::KeypadEnter))
    if (InputField* field = FocusedField()) field->Submit();
  return false;
}

void Keyboard::KeyUp(KeyCode key) {
  if (Input::GetKey(key)) Input::KeyUp(key);
}

void Keyboard::Text(const std::string& utf8) {
  if (utf8.empty()) return;
  if (InputField* field = FocusedField()) field->Type(utf8);
}

void Keyboard::Editing(const std::string& utf8, int cursor) {
  if (InputField* field = FocusedField()) field->SetComposition(utf8, cursor);
}

}  // namespace quorin::engine::ui
