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
  EXPECT_FLOAT_EQ(f.MeasureWidth("한アｱ", 10), 25);         // Hangul and kana wide, half-width kana not
  EXPECT_FLOAT_EQ(f.MeasureWidth("Jose\u0301", 10), 20);   // a mark rides on its letter
}

TEST_F(TextTest, LinesBreakAtUnicodeOpportunitiesAndCutBetweenClusters) {
  const Font& f = Font::Default();
  // Six ideographs fit; the full stop may not open a line, so the sixth goes down with it.
  EXPECT_EQ(f.WrapLines("一二三四五六。七八", 10, 60), (std::vector<std::string>{"一二三四五", "六。七八"}));
  EXPECT_EQ(f.WrapLines("「骑行」到了", 10, 25), (std::vector<std::string>{"「骑", "行」", "到了"}));
  EXPECT_EQ(f.WrapLines("ride well-known roads", 10, 40), (std::vector<std::string>{"ride", "well-", "known", "roads"}));
  // A word wider than the box is cut between grapheme clusters, never between a letter and its mark.
  bool split = false;
  EXPECT_EQ(f.WrapLines("e\u0301e\u0301e\u0301", 10, 10, false, &split),
            (std::vector<std::string>{"e\u0301e\u0301", "e\u0301"}));
  EXPECT_TRUE(split);
  EXPECT_EQ(f.FitPrefix("e\u0301e\u0301", 10, 7), 3u);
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

TEST_F(TextTest, AnEllipsisNeverCutsACluster) {
  GameObject* canvas = MakeCanvas("Page");
  GameObject* go = MakeRect(canvas, "Name", {}, {25, 24});
  auto* text = go->AddComponent<Text>();
  text->fontSize = 10;  // 5 per letter
  text->wrap = false;
  text->overflow = TextOverflow::Ellipsis;
  text->text = "Jose\u0301 Ramos";
  // Four letters and the ellipsis fit 25: the mark stays with its "e".
  EXPECT_EQ(text->Lines(), (std::vector<std::string>{"Jose\u0301\u2026"}));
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
