/*
 * Runs a phone field on a canvas through typing, setting text, taps, selection changes and the
 * input method's calls. The fixture's listeners record every event, so the tests check both the
 * resulting text and which notifications came, in which order and how often. Most input goes
 * through the public entry points a rider's actions would reach, with the label compared where
 * masking or the pre-edit matters.
 */
#include "engine/ui/InputField.h"

#include "engine/ui/Button.h"
#include "engine/ui/Keyboard.h"
#include "engine/ui/UiTestSupport.h"

namespace quorin::engine::ui::test {
namespace {

class InputFieldTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas("Login");
    GameObject* go = MakeRect(canvas, "Phone", {0, 100}, {400, 60});
    go->AddComponent<Image>();
    input = go->AddComponent<InputField>();
    GameObject* label = MakeRect(go, "Text", {}, {380, 50});
    input->textComponent = label->AddComponent<Text>();
    // Keeps the label from catching taps meant for the field's own Image beneath it.
    input->textComponent->raycastTarget = false;
    input->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
    input->onEndEdit.AddListener([this](const std::string& s) { ended.push_back(s); });
    input->onSubmit.AddListener([this](const std::string& s) { submitted.push_back(s); });
  }
  GameObject* canvas = nullptr;
  InputField* input = nullptr;
  // The listeners get references, so the strings are copied here in the order the calls came.
  std::vector<std::string> changes, ended, submitted;
};

TEST_F(InputFieldTest, ContentRulesFilterTypedCharacters) {
  struct Case {
    ContentType type;
    const char* typed;
    const char* kept;
  };
  const Case cases[] = {
      {ContentType::Standard, "Ride 骑行!", "Ride 骑行!"},
      {ContentType::IntegerNumber, "-12-3a4.5", "-12345"},
      {ContentType::DecimalNumber, "-1.2.3x", "-1.23"},
      {ContentType::Alphanumeric, "ab_C 9!", "abC9"},
      {ContentType::Pin, "-12a34", "1234"},
      {ContentType::EmailAddress, "a..b@@c.d e", "a.b@c.de"},
      {ContentType::Name, "Ann  Lee1", "Ann Lee"},
      {ContentType::Password, "pa ss", "pa ss"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The field stays focused from one case to the next, so typing would not move the caret;
    // emptying the text puts it back to 0. For "-1.2.3x" the second '.' and the 'x' are then
    // refused and "-1.23" remains.
    input->SetTextWithoutNotify("");
    input->contentType = c.type;
    input->Type(c.typed);
    EXPECT_EQ(input->text(), c.kept);
  }
  // The last case left the type at Password with "pa ss": five characters, the space masked like
  // the others.
  EXPECT_EQ(input->DisplayText(), "*****");
  EXPECT_EQ(input->textComponent->text, "*****");
}

TEST_F(InputFieldTest, CharacterLimitCountsCharactersNotBytes) {
  input->characterLimit = 4;
  // The four characters kept take 8 bytes, 3 for each Chinese one, so a limit counted in bytes
  // would have stopped earlier.
  EXPECT_EQ(input->Type("骑行abc"), 4);
  EXPECT_EQ(input->text(), "骑行ab");
  // Code that sets the text is held to the same limit and rules.
  input->contentType = ContentType::IntegerNumber;
  // The refused 'a' uses up no place: 1, 2, 3 and 4 fill the limit and 5 is cut.
  input->SetText("12a345");
  EXPECT_EQ(input->text(), "1234");
  EXPECT_EQ(changes.back(), "1234");
}

TEST_F(InputFieldTest, TypingNotifiesEachAcceptedCharacterAndReturnSubmits) {
  input->contentType = ContentType::IntegerNumber;
  input->Type("1x2");
  EXPECT_EQ(changes, (std::vector<std::string>{"1", "12"}));
  EXPECT_TRUE(input->isFocused());
  // A line break in a single-line field submits and ends the edit without entering the text, so
  // `changes` does not grow.
  input->Type("\n");
  EXPECT_EQ(submitted, std::vector<std::string>{"12"});
  EXPECT_EQ(ended, std::vector<std::string>{"12"});
  EXPECT_FALSE(input->isFocused());
  // Setting the same text again is no change.
  input->SetText("12");
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(InputFieldTest, TheCaretAndDeletionStepOverWholeClusters) {
  input->SetText("Jose\u0301!");  // six characters, five clusters
  input->ActivateInputField();
  EXPECT_EQ(input->caretPosition(), 6);
  input->MoveCaret(-1);
  EXPECT_EQ(input->caretPosition(), 5);
  input->MoveCaret(-1);  // over "e" and its mark together
  EXPECT_EQ(input->caretPosition(), 3);
  // With the caret at 3, the letter and its mark (characters 3 and 4) go together.
  input->Delete();
  EXPECT_EQ(input->text(), "Jos!");
  input->SetText("\U0001F6B4\u200D\u2640\uFE0Fa");  // one emoji sequence of four characters
  // SetText left the caret at 5, behind the "a". One step back lands on 4, the end of the emoji
  // sequence, and Backspace then removes all four characters.
  input->MoveCaret(-1);
  input->Backspace();
  EXPECT_EQ(input->text(), "a");
  EXPECT_EQ(input->caretPosition(), 0);
}

TEST_F(InputFieldTest, ThePreEditShowsAtTheCaretUntilTheInputMethodCommits) {
  input->SetText("Ride ");
  Keyboard::Editing("qi", 2);  // no focused field: nothing
  EXPECT_EQ(input->compositionString(), "");
  input->ActivateInputField();
  Keyboard::Editing("qi", 2);
  EXPECT_EQ(input->text(), "Ride ");  // not typed yet
  EXPECT_EQ(input->DisplayText(), "Ride qi");
  EXPECT_EQ(input->textComponent->text, "Ride qi");
  // Five characters of text before the caret plus the cursor 2 inside the pre-edit.
  EXPECT_EQ(input->DisplayCaret(), 7);
  EXPECT_EQ(changes.size(), 1u);  // only the SetText
  Keyboard::Text("骑");  // the method commits its choice
  EXPECT_EQ(input->text(), "Ride 骑");
  EXPECT_EQ(input->DisplayText(), "Ride 骑");
  // The field is still focused after the commit, so a new pre-edit is taken; -1 puts its cursor at
  // the end.
  Keyboard::Editing("xing", -1);
  input->DeactivateInputField();  // leaving drops what was not committed
  EXPECT_EQ(input->textComponent->text, "Ride 骑");
  EXPECT_EQ(ended.back(), "Ride 骑");
}

TEST_F(InputFieldTest, TappingElsewhereEndsTheEdit) {
  EXPECT_TRUE(input->Click());
  input->Type("abc");
  GameObject* okGo = MakeRect(canvas, "Ok", {0, -200}, {200, 80});
  okGo->AddComponent<Image>();
  auto* ok = okGo->AddComponent<Button>();
  // Nothing ends the edit directly here: the tap moves the selection to the button, and the
  // field's OnDeselect does it.
  EXPECT_TRUE(ok->Click());
  EXPECT_FALSE(input->isFocused());
  EXPECT_EQ(ended, std::vector<std::string>{"abc"});
}

TEST_F(InputFieldTest, ReadOnlyOrDisabledFieldTakesNoInput) {
  input->readOnly = true;
  // Type returns before it would take focus, so a refused call leaves the field as it was.
  EXPECT_EQ(input->Type("a"), 0);
  input->readOnly = false;
  input->SetInteractable(false);
  EXPECT_EQ(input->Type("a"), 0);
  // The tap gives a disabled field no focus, and Click reports that.
  EXPECT_FALSE(input->Click());
  EXPECT_TRUE(input->text().empty());
  EXPECT_TRUE(changes.empty());
}

TEST_F(InputFieldTest, HidingEndsTheEditAndDestroyingStaysSilent) {
  input->Type("ab");
  input->gameObject()->SetActive(false);
  EXPECT_EQ(ended, std::vector<std::string>{"ab"});
  EXPECT_FALSE(input->isFocused());
  input->gameObject()->SetActive(true);
  // Typing focuses the shown field again, so there is an open edit for the destruction to end.
  input->Type("c");
  GameObject::DestroyImmediate(input->gameObject());
  // Still only the entry from hiding; an onEndEdit on destruction would have added "abc".
  EXPECT_EQ(ended.size(), 1u);
  EXPECT_EQ(EventSystem::currentSelectedGameObject(), nullptr);
}

}  // namespace
}  // namespace quorin::engine::ui::test
