/*
 * Checks how a rank text is split into laurels and digits, then renders it in a small frame and
 * counts coloured pixels in column bands to tell branches, digit and letters apart.
 */
#include "events/raceday/RankOrnament.h"

#include <gtest/gtest.h>

#include "engine/MainLoop.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace quorin {
namespace {

TEST(RankOrnamentTest, SplitsTheBranchesFromTheDigits) {
  // An "A" counts at the front alone and a "B" at the end alone, so "B7" stays whole, while "A" by
  // itself leaves an empty middle.
  struct Case {
    const char* text;
    bool left, right;
    const char* middle;
  } cases[] = {{"A3B", true, true, "3"}, {"A12B", true, true, "12"}, {"3", false, false, "3"},
               {"A", true, false, ""}, {"", false, false, ""}, {"B7", false, false, "B7"}};
  for (const Case& c : cases) {
    RankOrnament::Parts p = RankOrnament::Split(c.text);
    EXPECT_EQ(p.left, c.left) << c.text;
    EXPECT_EQ(p.right, c.right) << c.text;
    EXPECT_EQ(p.middle, c.middle) << c.text;
  }
}

// Gold pixels in a column band of the frame, and white ones.
struct Counts {
  int gold = 0, white = 0;
};
Counts Count(const engine::Image& img, int x0, int x1) {
  Counts n;
  for (int y = 0; y < img.height(); ++y)
    for (int x = x0; x < x1; ++x) {
      engine::Color32 c = img.GetPixel(x, y);
      // The branch colour is about (242, 189, 46) in bytes: it passes here, and its green of 189
      // keeps it out of the white count below.
      if (c.r > 180 && c.g > 120 && c.b < 100) ++n.gold;
      if (c.r > 200 && c.g > 200 && c.b > 200) ++n.white;
    }
  return n;
}

// The strip's rank drawn: the digits in white with a gold branch on each side, none of the
// letters; a plain rank has no branches.
TEST(RankOrnamentTest, DrawsTheDigitsBetweenTwoBranches) {
  engine::ui::Canvas::SetScreenSize(200, 60);
  auto canvas = engine::GameObject::Create("Canvas");
  canvas->AddComponent<engine::ui::Canvas>();
  auto go = engine::GameObject::Create("Rank", canvas.get());
  engine::ui::RectTransform::Of(go.get())->SetStretch();
  auto* text = go->AddComponent<engine::ui::Text>();
  text->fontSize = 36;
  text->alignment = engine::ui::TextAnchor::MiddleCenter;
  // Added after the Text, because Awake looks for that component to clear its alpha.
  go->AddComponent<RankOrnament>();
  EXPECT_EQ(text->color.a, 0) << "the text itself is not drawn";
  engine::render::Renderer renderer(200, 60);
  for (const char* shown : {"A3B", "3"}) {
    text->text = shown;
    renderer.DrawFrame();
    const engine::Image img = renderer.FrameImage();
    // A branch is 0.45 x 60 = 27 wide and stands 0.2 x 36 = 7.2 off the digit; beside a digit 20
    // wide the left one spans x 55.8 to 82.8.
    const Counts left = Count(img, 40, 88), middle = Count(img, 88, 112), right = Count(img, 112, 160);
    EXPECT_GT(middle.white, 20) << shown << ": the digit";
    if (std::string(shown) == "A3B") {
      EXPECT_GT(left.gold, 30) << "the left branch";
      EXPECT_GT(right.gold, 30) << "the right branch";
      EXPECT_LT(left.white + right.white, 5) << "no letters beside the digit";
    } else {
      EXPECT_EQ(left.gold + right.gold, 0) << "a plain rank has no branches";
    }
  }
  // The screen size is static, so it is put back for tests that run later.
  engine::ui::Canvas::SetScreenSize(1920, 1080);
}

}  // namespace
}  // namespace quorin
