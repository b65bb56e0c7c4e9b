#include "engine/ui/Text.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiTestSupport.h"

namespace quorin::engine::ui::test {
namespace {

class TextTest : public UiTest {};

TEST_F(TextTest, FullWidthCharactersCountDouble) {
  const Font& f = Font::Default();
  EXPECT_FLOAT_EQ(f.MeasureWidth("Ride", 20), 40);
  EXPECT_FLOAT_EQ(f.MeasureWidth("骑行", 20), 40);
  EXPECT_FLOAT_EQ(f.MeasureWidth("骑行 Ride", 20), 90);
  EXPECT_FLOAT_EQ(f.MeasureWidth("ＡＢ", 10), 20);          // full-width forms
  EXPECT_FLOAT_EQ(f.MeasureWidth("ab\nabcd", 10), 20);     // the widest line
  EXPECT_FLOAT_EQ(f.MeasureWidth("\xFF", 10), 5);          // a bad byte counts once
}

TEST_F(TextTest, PreferredSizesWrapAtTheBoxWidth) {
  GameObject* canvas = MakeCanvas("Toast");
  GameObject* go = MakeRect(canvas, "Tip", {}, {100, 30});
  auto* text = go->AddComponent<Text>();
  text->fontSize = 20;  // 10 per letter, 24 per line
  text->text = "<color=#FF0000>ride</color> hard today";
  EXPECT_EQ(text->VisibleText(), "ride hard today");
  EXPECT_FLOAT_EQ(text->PreferredWidth(), 150);
  EXPECT_EQ(text->Lines(), (std::vector<std::string>{"ride hard", "today"}));
  EXPECT_FLOAT_EQ(text->PreferredHeight(), 48);
  text->text = "骑行骑行骑行骑行";  // CJK breaks anywhere
  EXPECT_EQ(text->Lines(), (std::vector<std::string>{"骑行骑行骑", "行骑行"}));
  text->wrap = false;
  EXPECT_FLOAT_EQ(text->PreferredHeight(), 24);
}

TEST_F(TextTest, CanvasGroupsMultiplyAlphaAndStopAtIgnoreParentGroups) {
  GameObject* canvas = MakeCanvas("Page");
  GameObject* panel = MakeRect(canvas, "Panel");
  GameObject* go = MakeRect(panel, "Label");
  auto* text = go->AddComponent<Text>();
  text->color.a = 0.5f;
  canvas->AddComponent<CanvasGroup>()->alpha = 0.5f;
  auto* inner = panel->AddComponent<CanvasGroup>();
  inner->alpha = 0.5f;
  EXPECT_FLOAT_EQ(text->VisibleAlpha(), 0.125f);
  inner->ignoreParentGroups = true;
  EXPECT_FLOAT_EQ(text->VisibleAlpha(), 0.25f);
  inner->alpha = 0;
  EXPECT_FALSE(text->IsVisible());
}

TEST_F(TextTest, BestFitPicksTheLargestSizeThatFits) {
  GameObject* canvas = MakeCanvas("Page");
  GameObject* go = MakeRect(canvas, "Name", {}, {100, 30});
  auto* text = go->AddComponent<Text>();
  text->text = "Ride on";  // 7 characters
  text->resizeTextForBestFit = true;
  text->resizeTextMinSize = 10;
  text->resizeTextMaxSize = 40;
  text->wrap = false;
  EXPECT_EQ(text->EffectiveFontSize(), 25);  // 7 * 12.5 <= 100 and 25 * 1.2 <= 30
  text->text = "A much longer rider name";
  EXPECT_EQ(text->EffectiveFontSize(), 10);  // nothing fits: the smallest size
  text->resizeTextForBestFit = false;
  EXPECT_EQ(text->EffectiveFontSize(), text->fontSize);
}

}  // namespace
}  // namespace quorin::engine::ui::test
