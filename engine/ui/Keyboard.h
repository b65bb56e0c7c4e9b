// The keyboard of a desktop: key presses and typed text routed as a rider expects. Every key
// reaches ui::Input (the pages' per-frame key checks: Tab to the next field, Return on the
// default button, Escape as the back key, the ride keys); while an input field has focus the
// editing keys (Backspace, Delete, Left, Right, Home, End) and typed text go to that field, and
// Escape only ends the edit.
//
//   ui::Keyboard::KeyDown(ui::KeyCode::A, /*repeat=*/false);   // as the window reports it
//   ui::Keyboard::Text("a");                                    // the text the key typed
//   ui::Keyboard::KeyUp(ui::KeyCode::A);
//
// Main thread only.
#pragma once

#include <string>

#include "engine/ui/Input.h"

namespace quorin::engine::ui {

class InputField;

class Keyboard {
 public:
  // A key went down (`repeat`: held down and repeating). Returns true when a focused input field
  // took it as an editing key.
  static bool KeyDown(KeyCode key, bool repeat = false);
  static void KeyUp(KeyCode key);
  // Text typed (UTF-8): entered at the focused field's caret; nothing without a focused field.
  static void Text(const std::string& utf8);
  // The input method's pre-edit (UTF-8, `cursor` characters in; "" when it ends): shown at the
  // focused field's caret until the method commits it as Text.
  static void Editing(const std::string& utf8, int cursor);
  // The input field that has focus (the selected object's), or nullptr.
  static InputField* FocusedField();
};

}  // namespace quorin::engine::ui
