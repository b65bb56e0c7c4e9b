/*
 * Opens the key list with F1, checks the layout of its cells with real font metrics, and closes it
 * again. RiderKeys handles F1 before it looks for a simulated device or a ride, so the test sets
 * up neither.
 */
#include "app/PersonRun.h"

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/render/FontLibrary.h"
#include "engine/ui/Font.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "testing/EngineTest.h"

namespace quorin::app {
namespace {

using Anchor = engine::ui::TextAnchor;
using RiderKeysTest = quorin::testing::EngineTest;

// F1's key list is a table: each key and what it does are texts of their own, the keys one
// column, what they do another, every row on one line (none wraps onto the next); a second F1
// hides it.
TEST_F(RiderKeysTest, TheKeyListIsATableOfKeysAndWhatTheyDo) {
  // Measured as the window draws them.
  ASSERT_NE(engine::render::FontLibrary::Get(), nullptr);
  engine::ui::Font::SetSystemMetrics(engine::render::FontLibrary::Get());
  // A failed ASSERT returns from the test at once, so a destructor resets the metrics for the
  // tests that follow.
  struct Headless {
    ~Headless() { engine::ui::Font::SetSystemMetrics(nullptr); }
  } restore;
  auto go = engine::GameObject::Create("Keys");
  auto* keys = go->AddComponent<RiderKeys>();
  engine::ui::Input::PressKey(engine::ui::KeyCode::F1);
  loop().RunFrames(2);
  ASSERT_TRUE(keys->helpShown());
  engine::GameObject* help = engine::GameObject::FindObject("RiderKeysHelp");
  ASSERT_NE(help, nullptr);
  const auto& rows = RiderKeys::HelpRows();
  // Keeps the loop below from passing on an empty table.
  ASSERT_GE(rows.size(), 5u);
  float lastY = 1e9f, keyX = 0, doesX = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    engine::GameObject* key = help->FindDeep("Key" + std::to_string(i));
    engine::GameObject* does = help->FindDeep("Does" + std::to_string(i));
    ASSERT_TRUE(key && does) << i;
    // The cells hold Tr(keys) and Tr(does), so these two checks need Tr to return the words
    // unchanged.
    EXPECT_EQ(key->GetComponent<engine::ui::Text>()->text, rows[i].keys);
    EXPECT_EQ(does->GetComponent<engine::ui::Text>()->text, rows[i].does);
    EXPECT_EQ(key->GetComponent<engine::ui::Text>()->text.find("  "), std::string::npos) << "padded with blanks";
    const engine::Rect k = engine::ui::RectTransform::WorldRectOf(key), d = engine::ui::RectTransform::WorldRectOf(does);
    EXPECT_FLOAT_EQ(k.y, d.y) << "one row, one line: " << rows[i].keys;
    // In panel units, with centred rects, a key cell spans -470 to -170 and its description -150
    // to 470, which leaves a gap of 20.
    EXPECT_LE(k.x + k.width, d.x) << "the key's column before what it does";
    EXPECT_LT(k.y, lastY) << "each row under the one before";
    if (i == 0) keyX = k.x, doesX = d.x;
    EXPECT_FLOAT_EQ(k.x, keyX);
    EXPECT_FLOAT_EQ(d.x, doesX);
    EXPECT_EQ(key->GetComponent<engine::ui::Text>()->alignment, Anchor::MiddleLeft);
    EXPECT_EQ(key->GetComponent<engine::ui::Text>()->Lines().size(), 1u) << "wraps onto the next row: " << rows[i].keys;
    EXPECT_EQ(does->GetComponent<engine::ui::Text>()->Lines().size(), 1u) << "wraps onto the next row: " << rows[i].does;
    lastY = k.y;
  }
  // The list exists by now, so this press only flips its active flag.
  engine::ui::Input::PressKey(engine::ui::KeyCode::F1);
  loop().RunFrames(2);
  EXPECT_FALSE(keys->helpShown());
  // The list is a root object marked DontDestroyOnLoad, not a child of go, so it is removed here
  // explicitly.
  engine::GameObject::DestroyImmediate(help);
}

}  // namespace
}  // namespace quorin::app
