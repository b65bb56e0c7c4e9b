/*
 * Keeps a typed text as UTF-8 with a caret counted in characters, and holds the label, focus and
 * listeners in step with it. Typed characters pass from Type to InsertAtCaret, Validate and then
 * onValidateInput; text set from code goes through Assign, which uses Append for the content types
 * with rules. A change of text_ is followed by Refresh and then onValueChanged, so listeners find
 * the label current. Focus starts in ActivateInputField or OnSelect and ends in
 * DeactivateInputField, where onEndEdit fires. The pre-edit stays out of text_ and is merged in
 * only for display.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <string_view>

#include "engine/ui/Font.h"
#include "engine/text/TextSegments.h"
#include "engine/text/Utf8.h"

namespace quorin::engine::ui {
namespace {
bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
// From U+00C0 on, every code point but the two excluded ones counts as a letter, so a name may
// hold 骑 (U+9A91) as well as é.
bool IsLetter(char32_t c) { return IsAsciiLetter(c) || (c >= 0xC0 && c != 0xD7 && c != 0xF7) ; }
}  // namespace

char32_t InputField::Validate(const std::string& text, int pos, char32_t c) const {
  if (c == 0) return 0;
  // After the clamp, pos > 0 guarantees that text[pos - 1] below is a byte of the text.
  pos = std::clamp(pos, 0, static_cast<int>(text.size()));
  if (lineType == LineType::SingleLine && (c == U'\n' || c == U'\r' || c == U'\t')) return 0;
  // '\r' is refused here for the multi-line types too; of the control characters only '\n' and
  // '\t' get past this line.
  if ((c < 0x20 && c != U'\n' && c != U'\t') || c == 0x7F) return 0;
  switch (contentType) {
    case ContentType::IntegerNumber:
      // A digit may not go before the sign: with "-5" and pos 0, '3' is refused, while at pos 1 it
      // gives "-35".
      if (IsDigit(c)) return (pos == 0 && !text.empty() && text[0] == '-') ? 0 : c;
      if (c == U'-' && pos == 0 && (text.empty() || text[0] != '-')) return c;
      return 0;
    case ContentType::DecimalNumber: {
      if (pos == 0 && !text.empty() && text[0] == '-') return 0;  // nothing before the sign
      if (IsDigit(c)) return c;
      if (c == U'-' && pos == 0 && (text.empty() || text[0] != '-')) return c;
      if (c == U'.' && text.find('.') == std::string::npos) return c;
      return 0;
    }
    case ContentType::Pin:
      return IsDigit(c) ? c : 0;
    case ContentType::Alphanumeric:
      return (IsDigit(c) || IsAsciiLetter(c)) ? c : 0;
    case ContentType::Name: {
      if (IsLetter(c)) return c;
      // Comparing one byte is enough, because in UTF-8 a byte equal to ' ' is not part of a longer
      // character. The same holds for the '.' test below.
      if (c == U' ' && pos > 0 && text[static_cast<size_t>(pos) - 1] != ' ') return c;
      return 0;
    }
    case ContentType::EmailAddress: {
      if (IsDigit(c) || IsAsciiLetter(c)) return c;
      if (c == U'@') return text.find('@') == std::string::npos ? c : 0;
      static constexpr std::u32string_view kAllowed = U"!#$%&'*+-/=?^_`{|}~";
      if (kAllowed.find(c) != std::u32string_view::npos) return c;
      if (c == U'.') {
        // Only the character before is looked at. A '.' typed in front of another one is caught by
        // the second pass in InsertAtCaret.
        bool afterDot = pos > 0 && text[static_cast<size_t>(pos) - 1] == '.';
        return afterDot ? 0 : c;
      }
      return 0;
    }
    default:
      return c;
  }
}

int InputField::Append(std::string& base, const std::u32string& chars) const {
  int accepted = 0;
  // The limit covers what `base` already holds, so counting starts from its characters rather than
  // from 0.
  int count = static_cast<int>(Utf8::Decode(base).size());
  for (char32_t c : chars) {
    if (characterLimit > 0 && count >= characterLimit) break;
    int pos = static_cast<int>(base.size());
    char32_t v = Validate(base, pos, c);
    // The callback sees only characters the content rules let through; what it returns is appended
    // as it is, and 0 drops the character.
    if (v != 0 && onValidateInput) v = onValidateInput(base, pos, v);
    if (v == 0) continue;
    Utf8::Append(base, v);
    ++count;
    ++accepted;
  }
  return accepted;
}

void InputField::Assign(const std::string& t, bool notify) {
  std::string next;
  if (contentType == ContentType::Standard || contentType == ContentType::Autocorrected ||
      contentType == ContentType::Password || contentType == ContentType::Custom) {
    // Free text keeps every character but line breaks of a single-line field; the limit cuts it.
    std::u32string chars = Utf8::Decode(t);
    int count = 0;
    for (char32_t c : chars) {
      // Skipped line breaks come before the limit test and use up no place: "a\nbc" with a limit
      // of 2 becomes "ab".
      if (lineType == LineType::SingleLine && (c == U'\n' || c == U'\r')) continue;
      if (characterLimit > 0 && count >= characterLimit) break;
      Utf8::Append(next, c);
      ++count;
    }
  } else {
    Append(next, Utf8::Decode(t));
  }
  // Equal text leaves the caret alone and tells no listener, but the label is still redrawn, since
  // contentType may have changed and with it the masking.
  if (next == text_) {
    Refresh();
    return;
  }
  text_ = std::move(next);
  caret_ = Length();
  Refresh();
  if (notify) onValueChanged.Invoke(text_);
}

int InputField::Length() const { return static_cast<int>(Utf8::Decode(text_).size()); }

// One pass over the bytes, as `bytes` and `chars` run on from one boundary to the next. "Jose"
// with a combining accent on the e, then "!", gives 0, 1, 2, 3, 5, 6: there is no stop at 4,
// between the letter and its mark.
std::vector<int> InputField::CaretStops() const {
  // The grapheme boundaries of the text, counted in characters.
  std::vector<int> stops;
  size_t bytes = 0;
  int chars = 0;
  for (size_t cut : TextSegments::GraphemeBoundaries(text_)) {
    while (bytes < cut) {
      Utf8::Next(text_, bytes);
      ++chars;
    }
    stops.push_back(chars);
  }
  return stops;
}

void InputField::MoveCaret(int delta) {
  std::vector<int> stops = CaretStops();
  // The stop at or before the caret, then `delta` stops on.
  auto at = std::upper_bound(stops.begin(), stops.end(), caret_) - stops.begin() - 1;
  // With the stops 0, 1, 2, 3, 5, 6, caret 5 and delta -1, `at` is 4 and the caret lands on
  // stops[3], which is 3. Larger steps end at the first or last stop.
  caret_ = stops[static_cast<size_t>(std::clamp<long>(at + delta, 0, static_cast<long>(stops.size()) - 1))];
}
void InputField::MoveCaretToEnd() { caret_ = Length(); }

// Changes only text_ and caret_; the caller has to call Refresh and notify.
bool InputField::InsertAtCaret(char32_t c) {
  std::u32string chars = Utf8::Decode(text_);
  if (characterLimit > 0 && static_cast<int>(chars.size()) >= characterLimit) return false;
  caret_ = std::clamp(caret_, 0, static_cast<int>(chars.size()));
  std::string before;
  // The caret counts characters but Validate wants a byte offset, so the text before the caret is
  // encoded again and measured: caret 1 in "骑a" gives pos 3.
  for (int i = 0; i < caret_; ++i) Utf8::Append(before, chars[static_cast<size_t>(i)]);
  // The rules look at the text before the caret, as they would at the end of a shorter text.
  int pos = static_cast<int>(before.size());
  // The whole text goes in, not just the part before the caret, so a second '@' is refused
  // wherever the first one stands.
  char32_t v = Validate(text_, pos, c);
  if (v != 0 && onValidateInput) v = onValidateInput(text_, pos, v);
  if (v == 0) return false;
  std::string next = before;
  Utf8::Append(next, v);
  next.append(text_, before.size(), std::string::npos);
  // A character that is fine at the end can break a rule in the middle (a second '-' or '@'):
  // the whole text must still pass the rules as typed from the start.
  if (caret_ < static_cast<int>(chars.size()) && contentType != ContentType::Standard &&
      contentType != ContentType::Autocorrected && contentType != ContentType::Password &&
      contentType != ContentType::Custom) {
    // Replays the new text from empty and expects every character to be kept. A '.' put after the
    // "a" of "a.b" gives "a..b", of which only 3 of the 4 needed pass, so it is refused.
    // onValidateInput runs again during the replay.
    std::string check;
    if (Append(check, Utf8::Decode(next)) != static_cast<int>(chars.size()) + 1) return false;
  }
  text_ = std::move(next);
  ++caret_;
  return true;
}

int InputField::Type(const std::string& typed) {
  if (readOnly || !IsInteractable()) return 0;
  if (!focused_) ActivateInputField();
  // Committed text replaces the words being composed.
  if (!composition_.empty()) {
    composition_.clear();
    compositionCursor_ = 0;
    // Redrawn at once, because every typed character may be refused below and the label would then
    // keep the old pre-edit.
    Refresh();
  }
  int accepted = 0;
  for (char32_t c : Utf8::Decode(typed)) {
    // Whatever follows the line break is dropped: "12\n34" enters "12", submits and returns 2.
    if ((c == U'\n' || c == U'\r') && lineType != LineType::MultiLineNewline) {
      Submit();
      return accepted;
    }
    if (!InsertAtCaret(c)) continue;
    ++accepted;
    Refresh();
    onValueChanged.Invoke(text_);
  }
  return accepted;
}

void InputField::Backspace() {
  if (readOnly || !IsInteractable() || text_.empty()) return;
  std::u32string chars = Utf8::Decode(text_);
  caret_ = std::clamp(caret_, 0, static_cast<int>(chars.size()));
  if (caret_ == 0) return;
  // The whole cluster before the caret goes (a letter with its marks, an emoji sequence).
  std::vector<int> stops = CaretStops();
  // lower_bound gives the first stop at or after the caret, so the one before it starts the
  // cluster. With the stops 0, 1, 2, 3, 5, 6 and caret 5 this is 3, and two characters go.
  // Stepping back needs the check above for caret 0.
  int from = *(std::lower_bound(stops.begin(), stops.end(), caret_) - 1);
  chars.erase(static_cast<size_t>(from), static_cast<size_t>(caret_ - from));
  caret_ = from;
  std::string next;
  for (char32_t c : chars) Utf8::Append(next, c);
  text_ = std::move(next);
  Refresh();
  onValueChanged.Invoke(text_);
}

void InputField::Delete() {
  if (readOnly || !IsInteractable() || text_.empty()) return;
  std::u32string chars = Utf8::Decode(text_);
  caret_ = std::clamp(caret_, 0, static_cast<int>(chars.size()));
  if (caret_ >= static_cast<int>(chars.size())) return;
  std::vector<int> stops = CaretStops();
  // A stop past the caret exists because the text length is itself a stop and the caret is below
  // it. The caret stays where it is, as only text after it goes.
  int to = *std::upper_bound(stops.begin(), stops.end(), caret_);
  chars.erase(static_cast<size_t>(caret_), static_cast<size_t>(to - caret_));
  std::string next;
  for (char32_t c : chars) Utf8::Append(next, c);
  text_ = std::move(next);
  Refresh();
  onValueChanged.Invoke(text_);
}

void InputField::Submit() {
  // A copy, so every listener gets the submitted text even if one of them sets the field's text.
  std::string t = text_;
  onSubmit.Invoke(t);
  DeactivateInputField();
}

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  // Only gaining focus moves the caret to the end; a tap on a field being edited leaves it in
  // place.
  if (!focused_) caret_ = Length();
  if (EventSystem::currentSelectedGameObject() != gameObject()) Select();
  focused_ = true;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the selection is dropped below: OnDeselect calls this method too, and that
  // inner call must return at once or onEndEdit would fire twice.
  focused_ = false;
  if (!composition_.empty()) {
    composition_.clear();  // what the input method had not committed is dropped
    compositionCursor_ = 0;
    Refresh();
  }
  // The selection is cleared only while it is this field, so an object selected in the meantime
  // keeps it.
  if (EventSystem::currentSelectedGameObject() == gameObject()) EventSystem::SetSelectedGameObject(nullptr);
  std::string t = text_;
  onEndEdit.Invoke(t);
}

std::string InputField::DisplayText() const {
  bool masked = contentType == ContentType::Password || contentType == ContentType::Pin;
  if (composition_.empty()) return masked ? std::string(Utf8::Length(text_), '*') : text_;
  // The words being composed stand at the caret until the input method commits them.
  std::u32string chars = Utf8::Decode(text_);
  std::u32string pending = Utf8::Decode(composition_);
  size_t at = static_cast<size_t>(std::clamp(caret_, 0, static_cast<int>(chars.size())));
  chars.insert(at, pending);
  // The pre-edit is masked together with the text, one '*' per character.
  return masked ? std::string(chars.size(), '*') : Utf8::Encode(chars);
}

void InputField::SetComposition(const std::string& preedit, int cursor) {
  if (readOnly || !IsInteractable() || !focused_) return;
  composition_ = Utf8::Encode(Utf8::Decode(preedit));
  // Removing single bytes cannot split a character, since these two values do not occur inside a
  // multi-byte UTF-8 sequence. The length for the cursor is taken afterwards.
  if (lineType == LineType::SingleLine) std::erase_if(composition_, [](char c) { return c == '\n' || c == '\r'; });
  int length = static_cast<int>(Utf8::Length(composition_));
  compositionCursor_ = cursor < 0 || cursor > length ? length : cursor;
  Refresh();
}

int InputField::DisplayCaret() const {
  return std::clamp(caret_, 0, Length()) + (composition_.empty() ? 0 : compositionCursor_);
}

bool InputField::Click() {
  if (!gameObject()->activeInHierarchy()) return false;
  // A listener run by the click may destroy the field, so the handle is checked before focused_ is
  // read.
  auto alive = gameObject()->Handle();
  EventSystem::Click(gameObject());
  return alive.lock() && focused_;
}

// Both pointers are optional. The hint follows text_ alone, not the pre-edit.
void InputField::Refresh() {
  if (textComponent) textComponent->text = DisplayText();
  if (placeholder) placeholder->SetEnabled(text_.empty());
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }
// The submit event has two meanings: it submits a field being edited and starts the edit on one
// that is not.
void InputField::OnSubmit(BaseEventData&) {
  if (focused_) Submit();
  else ActivateInputField();
}

// Takes focus as ActivateInputField does, but without calling Select, as the selection has already
// been made.
void InputField::OnSelect(BaseEventData& e) {
  Selectable::OnSelect(e);
  if (!IsInteractable()) return;
  if (!focused_) caret_ = Length();
  focused_ = true;
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  if (gameObject()->destroyed()) {
    focused_ = false;  // being destroyed: listeners may already be gone
    return;
  }
  DeactivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
  Selectable::OnDeselect(e);
  DeactivateInputField();
}

}  // namespace quorin::engine::ui
