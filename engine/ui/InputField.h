// A text input: the text, the content rules (integer, decimal, alphanumeric, e-mail, password,
// PIN), a character limit, focus, and the value-changed, end-edit and submit events.
//
//   auto* phone = go->AddComponent<ui::InputField>();
//   phone->contentType = ui::ContentType::IntegerNumber;
//   phone->characterLimit = 11;
//   phone->Type("138-0013a8000");   // as a rider types: focus, then one character at a time
//   phone->EndEdit();               // onEndEdit("13800138000")
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"

namespace quorin::engine::ui {

enum class ContentType {
  Standard,
  Autocorrected,
  IntegerNumber,  // digits, one leading '-'
  DecimalNumber,  // digits, one leading '-', one '.'
  Alphanumeric,   // A-Z, a-z, 0-9
  Name,           // letters and single spaces
  EmailAddress,   // letters, digits, one '@' and the e-mail punctuation, no ".."
  Password,       // any character, shown as '*'
  Pin,            // digits only, shown as '*'
  Custom,
};

enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

class InputField : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  ContentType contentType = ContentType::Standard;
  LineType lineType = LineType::SingleLine;
  // Most characters (code points) the text may hold; 0 means no limit.
  int characterLimit = 0;
  bool readOnly = false;
  // The label showing the text (masked for passwords) and the hint shown while empty.
  Text* textComponent = nullptr;
  Graphic* placeholder = nullptr;
  // Replaces or refuses (returns 0) each typed character: (text, byte position, character).
  std::function<char32_t(const std::string&, int, char32_t)> onValidateInput;

  UIEvent<const std::string&> onValueChanged;
  UIEvent<const std::string&> onEndEdit;
  UIEvent<const std::string&> onSubmit;

  const std::string& text() const { return text_; }
  // Sets the text from code: the content rules and the limit apply, listeners hear of a change.
  void SetText(const std::string& t) { Assign(t, true); }
  void SetTextWithoutNotify(const std::string& t) { Assign(t, false); }
  // A rider typing: focuses the field and enters each character at the end under the rules
  // ('\n' submits a single-line field); nothing when not interactable or read-only. Returns
  // how many characters were accepted.
  int Type(const std::string& typed);
  // Deletes the grapheme cluster (a letter with its marks, an emoji sequence) before the caret
  // as the backspace key does (editable fields only).
  void Backspace();
  // Deletes the grapheme cluster after the caret as the delete key does (editable fields only).
  void Delete();
  // The caret, in characters from the start of the text (0 … length); typing enters there.
  int caretPosition() const { return caret_; }
  // Moves the caret by `delta` grapheme clusters, or to the start or the end, within the text.
  void MoveCaret(int delta);
  void MoveCaretToStart() { caret_ = 0; }
  void MoveCaretToEnd();
  // A rider pressing the return key: onSubmit then onEndEdit with the text.
  void Submit();
  // Focus, as a tap on the field gives it.
  void ActivateInputField();
  // Leaves the field: onEndEdit with the text when it was focused.
  void DeactivateInputField();
  // Same as DeactivateInputField (tests read better with it).
  void EndEdit() { DeactivateInputField(); }
  bool isFocused() const { return focused_; }
  // What the label shows: the text with the input method's pre-edit at the caret, or one '*'
  // per character for passwords and PINs.
  std::string DisplayText() const;
  // The input method's pre-edit (words being composed, not yet typed): shown at the caret,
  // with the caret `cursor` characters into it (-1: at its end); "" ends it. Focused
  // editable fields only; typed text, leaving the field and an empty pre-edit clear it.
  void SetComposition(const std::string& preedit, int cursor);
  const std::string& compositionString() const { return composition_; }
  // The caret in the characters of DisplayText (inside the pre-edit while there is one).
  int DisplayCaret() const;
  // A rider's tap through the event system; true when the field got focus.
  bool Click();
  // The character `c` entered at byte `pos` of `text` under the content rules; 0 when refused.
  char32_t Validate(const std::string& text, int pos, char32_t c) const;

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;
  // Hiding the field ends the edit (onEndEdit); destroying it ends it silently.
  void OnDisable() override;

 private:
  void Assign(const std::string& t, bool notify);
  // Appends the characters that pass the rules to `base`; returns how many did.
  int Append(std::string& base, const std::u32string& chars) const;
  // Enters `c` at the caret under the rules and the limit; false when refused.
  bool InsertAtCaret(char32_t c);
  int Length() const;
  // The characters before each grapheme cluster boundary of the text, 0 and the length included.
  std::vector<int> CaretStops() const;
  void Refresh();
  std::string text_;
  bool focused_ = false;
  int caret_ = 0;  // characters before the caret
  std::string composition_;
  int compositionCursor_ = 0;
};

}  // namespace quorin::engine::ui
