/*
 * Drives Keyboard's static entry points against one real InputField and checks both sides of the
 * routing: what the field holds afterwards and what Input reports to pages. The fixture builds the
 * field with a visible Text and records its submits. The table tests replay short key sequences on
 * that same field, so each case first resets the state it depends on. Focus decides the route,
 * which is why cases activate or deactivate the field before any key is sent.
 */
#include "engine/ui/Keyboard.h"

#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestSupport.h"

namespace quorin::engine::ui::test {
namespace {

class KeyboardTest : public UiTest {
 protected:
  // The base SetUp runs first because the canvas and objects are built on what it prepares. The
  // listener captures this, so submits land in the fixture's own list.
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas("Login");
    GameObject* go = MakeRect(canvas, "Account", {0, 100}, {400, 60});
    go->AddComponent<Image>();
    field = go->AddComponent<InputField>();
    field->textComponent = MakeRect(go, "Text", {}, {380, 50})->AddComponent<Text>();
    field->onSubmit.AddListener([this](const std::string& s) { submitted.push_back(s); });
  }
  // Types `keys` into the field that holds `start` with focus: each entry a key or, when it
  // is not one, text typed.
  struct Stroke {
    // When text is set, Play never reads key, so {{}, "X"} types X and {K::Home} presses a key.
    KeyCode key = KeyCode::None;
    const char* text = nullptr;
  };
  // Each key is pressed and released before the next stroke, so the same key twice in a row counts
  // as two presses, not a held key repeating.
  void Play(const std::vector<Stroke>& strokes) {
    for (const Stroke& s : strokes) {
      if (s.text) {
        Keyboard::Text(s.text);
      } else {
        Keyboard::KeyDown(s.key);
        Keyboard::KeyUp(s.key);
      }
    }
  }
  GameObject* canvas = nullptr;
  InputField* field = nullptr;
  std::vector<std::string> submitted;
};

TEST_F(KeyboardTest, EditingKeysActOnTheFocusedFieldAtItsCaret) {
  struct Case {
    const char* name;
    ContentType type;
    const char* start;
    std::vector<Stroke> strokes;
    const char* text;
    int caret;
  };
  using K = KeyCode;
  // The caret starts behind the last character, which is why Backspace on "abc" leaves "ab" with
  // the caret at 2. In the sign case Home puts the caret at 0, "-" enters to give "-12", End moves
  // to 3, and the second "-" is refused. Filtering works per character: "a2" typed into "1" loses
  // the a but keeps the 2.
  const Case cases[] = {
      {"backspace at the end", ContentType::Standard, "abc", {{K::Backspace}}, "ab", 2},
      {"backspace after moving left", ContentType::Standard, "abc", {{K::LeftArrow}, {K::Backspace}}, "ac", 1},
      {"delete at the start", ContentType::Standard, "abc", {{K::Home}, {K::Delete}}, "bc", 0},
      {"delete at the end does nothing", ContentType::Standard, "abc", {{K::Delete}}, "abc", 3},
      {"text enters at the caret", ContentType::Standard, "abc", {{K::LeftArrow}, {K::LeftArrow}, {{}, "X"}}, "aXbc", 2},
      {"end goes back to the end", ContentType::Standard, "abc", {{K::Home}, {K::End}, {{}, "d"}}, "abcd", 4},
      {"the caret stops at both ends", ContentType::Standard, "ab", {{K::RightArrow}, {K::Home}, {K::LeftArrow}, {{}, "<"}}, "<ab", 1},
      {"characters, not bytes", ContentType::Standard, "骑行", {{K::LeftArrow}, {K::Backspace}}, "行", 0},
      {"backspace at the start does nothing", ContentType::Standard, "abc", {{K::Home}, {K::Backspace}}, "abc", 0},
      {"a sign only in front", ContentType::IntegerNumber, "12", {{K::Home}, {{}, "-"}, {K::End}, {{}, "-"}}, "-12", 3},
      {"a sign is not let in behind the first digit", ContentType::IntegerNumber, "12", {{K::LeftArrow}, {{}, "-"}}, "12", 1},
      {"one at-sign, wherever typed", ContentType::EmailAddress, "a@b", {{K::Home}, {{}, "@"}}, "a@b", 0},
      {"letters kept out of a number field", ContentType::IntegerNumber, "1", {{{}, "a2"}}, "12", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ending the previous edit first makes ActivateInputField start a new one, so the caret left
    // by the last case doesn't carry over. The content type is set before the text and the
    // activation so that the strokes meet the right filter.
    field->DeactivateInputField();
    field->contentType = c.type;
    field->SetTextWithoutNotify(c.start);
    field->ActivateInputField();
    ASSERT_EQ(Keyboard::FocusedField(), field);
    Play(c.strokes);
    EXPECT_EQ(field->text(), c.text);
    EXPECT_EQ(field->caretPosition(), c.caret);
    // The visible Text has to follow the stored text after the strokes, not just the field's own
    // value.
    EXPECT_EQ(field->textComponent->text, c.text);
  }
}

// Return is the one key here with two effects: Input records it first, then the field submits and
// loses focus. Tab leaves the field focused because KeyDown merely passes it on; moving the focus
// is up to the page.
TEST_F(KeyboardTest, PageKeysReachTheFrameOnlyWhenNoFieldTakesThem) {
  using K = KeyCode;
  struct Case {
    const char* name;
    bool focused;
    K key;
    bool pageSeesIt;    // the frame's Input edge
    bool stillFocused;  // the field after the key
  };
  const Case cases[] = {
      {"escape while typing ends the edit, not the page", true, K::Escape, false, false},
      {"escape without a field is the back key", false, K::Escape, true, false},
      {"tab moves to the next field", true, K::Tab, true, true},
      {"return submits the field and presses the default button", true, K::Return, true, false},
      {"a letter while typing is text, not a page key", true, K::A, false, true},
      {"a letter without a field is a key", false, K::A, true, false},
      {"up while typing is the page's", true, K::UpArrow, true, true},
      {"left while typing moves the caret only", true, K::LeftArrow, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears key state and earlier submits, since an edge left from the previous case would look
    // like this one's.
    Input::Reset();
    submitted.clear();
    field->SetTextWithoutNotify("ab");
    if (c.focused) field->ActivateInputField();
    else field->DeactivateInputField();
    Keyboard::KeyDown(c.key);
    EXPECT_EQ(Input::GetKeyDown(c.key), c.pageSeesIt);
    EXPECT_EQ(field->isFocused(), c.stillFocused);
    EXPECT_EQ(submitted.size(), c.key == K::Return && c.focused ? 1u : 0u);
    // For a key the field swallowed, Input never saw a press, so KeyUp finds nothing held and
    // passes nothing on.
    Keyboard::KeyUp(c.key);
    loop().RunFrames(2);
    EXPECT_FALSE(Input::GetKey(c.key));
  }
}

TEST_F(KeyboardTest, TextWithoutAFocusedFieldIsDropped) {
  field->SetTextWithoutNotify("ab");
  Keyboard::Text("cd");
  EXPECT_EQ(field->text(), "ab");
  // A hidden field keeps nothing either, though it was the last one selected.
  field->ActivateInputField();
  // The field stays selected here, but FocusedField also demands that its object is active in the
  // hierarchy, so the text has no target.
  field->gameObject()->SetActive(false);
  Keyboard::Text("cd");
  EXPECT_EQ(field->text(), "ab");
  EXPECT_EQ(Keyboard::FocusedField(), nullptr);
}

TEST_F(KeyboardTest, AHeldKeyRepeatsEditsButGoesDownOnce) {
  field->SetTextWithoutNotify("abcd");
  field->ActivateInputField();
  Keyboard::KeyDown(KeyCode::Backspace);
  // The field handles editing keys before KeyDown looks at repeat, so the repeat deletes as well:
  // "abcd", "abc", "ab".
  Keyboard::KeyDown(KeyCode::Backspace, /*repeat=*/true);
  EXPECT_EQ(field->text(), "ab");
  field->DeactivateInputField();
  Keyboard::KeyDown(KeyCode::UpArrow);
  loop().RunFrame();
  // The frame in between has used up the press edge. The repeat returns before it reaches Input,
  // so no second edge appears while the key still reads as held.
  Keyboard::KeyDown(KeyCode::UpArrow, /*repeat=*/true);
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::UpArrow));
  EXPECT_TRUE(Input::GetKey(KeyCode::UpArrow));
}

}  // namespace
}  // namespace quorin::engine::ui::test
