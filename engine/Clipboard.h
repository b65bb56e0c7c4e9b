// The system clipboard: one text shared with the other apps of the device. Headless, the text
// lives in the engine; a test or the runner puts what another app copied there.
//
//   engine::Clipboard::SetText("[Room code 123456]");
//   std::string t = engine::Clipboard::GetText();   // "" when empty
//
// Any thread.
#pragma once

#include <string>

namespace quorin::engine {

class Clipboard {
 public:
  // The text on the clipboard ("" when empty).
  static std::string GetText();
  // Replaces the clipboard's text ("" empties it).
  static void SetText(const std::string& text);
  // How many times the clipboard was written since the start (or the last Reset).
  static int Writes();
  // Empties the clipboard and the write count.
  static void Reset();
};

}  // namespace quorin::engine
