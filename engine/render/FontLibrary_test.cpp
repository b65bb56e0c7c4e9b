#include "engine/render/FontLibrary.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include "engine/render/CairoPainter.h"

namespace quorin::engine::render {
namespace {

class FontLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fonts = FontLibrary::Get();
    ASSERT_NE(fonts, nullptr) << "the DejaVu fonts are missing (fonts-dejavu-core)";
  }
  FontLibrary* fonts = nullptr;
};

TEST_F(FontLibraryTest, ANameWithACombiningMarkDrawsOneCluster) {
  // "q" has no precomposed form with the acute: the mark is its own glyph on the letter.
  auto q = fonts->Shape("q", false);
  auto marked = fonts->Shape("q\u0301", false);
  ASSERT_EQ(marked->glyphs.size(), 2u);
  EXPECT_FLOAT_EQ(marked->width, q->width);  // the mark takes no room of its own
  for (const ShapedGlyph& g : marked->glyphs) {
    EXPECT_EQ(g.cluster, 0u) << "one cluster";
    EXPECT_NE(g.glyph, 0u);
    EXPECT_GE(g.x, 0);
    EXPECT_LT(g.x, q->width);  // above its letter, not after it
  }
  // A decomposed name measures as its precomposed spelling.
  EXPECT_FLOAT_EQ(fonts->LineWidth("Jose\u0301", false), fonts->LineWidth("Jos\u00E9", false));
}

TEST_F(FontLibraryTest, RightToLeftNamesComeOutInVisualOrder) {
  // Hebrew: the first letter stands rightmost.
  auto hebrew = fonts->Shape("\u05E9\u05DC\u05D5\u05DD", false);
  ASSERT_EQ(hebrew->glyphs.size(), 4u);
  for (size_t i = 1; i < hebrew->glyphs.size(); ++i) {
    EXPECT_GT(hebrew->glyphs[i].x, hebrew->glyphs[i - 1].x);
    EXPECT_LT(hebrew->glyphs[i].cluster, hebrew->glyphs[i - 1].cluster);
  }
  // A Latin name then a Hebrew one: Latin left to right, then the Hebrew reversed.
  auto mixed = fonts->Shape("Ana \u05E9\u05DC\u05D5\u05DD", false);
  std::vector<size_t> clusters;
  for (const ShapedGlyph& g : mixed->glyphs) clusters.push_back(g.cluster);
  EXPECT_EQ(clusters, (std::vector<size_t>{0, 1, 2, 3, 10, 8, 6, 4}));
  // Arabic letters join: the first letter of a word takes another form than alone.
  auto word = fonts->Shape("\u0633\u0644\u0627\u0645", false);
  auto alone = fonts->Shape("\u0633", false);
  ASSERT_FALSE(word->glyphs.empty());
  EXPECT_EQ(word->glyphs.back().cluster, 0u);  // rightmost
  EXPECT_NE(word->glyphs.back().glyph, alone->glyphs[0].glyph);
}

TEST_F(FontLibraryTest, ACharacterMissingFromTheFirstFaceComesFromAFallbackFace) {
  const std::string first = fonts->FacePath(FontLibrary::kRegular);
  EXPECT_EQ(fonts->FaceFor(U'A', false), FontLibrary::kRegular);
  // The configured fallback file, for Chinese.
  int cjk = fonts->FaceFor(U'骑', false);
  ASSERT_GT(cjk, FontLibrary::kBold) << "no face with Chinese (fonts-wqy-microhei)";
  // A sign neither DejaVu Sans nor the Chinese file has: a system face fontconfig finds.
  int sign = fonts->FaceFor(U'\u2313', false);
  ASSERT_GT(sign, FontLibrary::kBold);
  EXPECT_NE(fonts->FacePath(sign), first);
  EXPECT_NE(sign, cjk);
  auto shaped = fonts->Shape("A\u2313骑", false);
  ASSERT_EQ(shaped->glyphs.size(), 3u);
  EXPECT_EQ(shaped->glyphs[0].face, FontLibrary::kRegular);
  EXPECT_EQ(shaped->glyphs[1].face, sign);
  EXPECT_EQ(shaped->glyphs[2].face, cjk);
  for (const ShapedGlyph& g : shaped->glyphs) EXPECT_NE(g.glyph, 0u) << "not a box";
  // A character no face has stays a box of the box's advance.
  auto none = fonts->Shape("\u0378", false);
  ASSERT_EQ(none->glyphs.size(), 1u);
  EXPECT_EQ(none->glyphs[0].glyph, 0u);
  EXPECT_FLOAT_EQ(none->width, FontLibrary::BoxAdvance(U'\u0378'));
}

TEST_F(FontLibraryTest, AKernedPairIsNarrowerThanItsTwoAdvances) {
  float pair = fonts->LineWidth("AV", false);
  EXPECT_LT(pair, fonts->LineWidth("A", false) + fonts->LineWidth("V", false));
  // The text widgets measure with the same shaped line.
  ui::Font font;
  font.metrics = fonts;
  EXPECT_FLOAT_EQ(font.MeasureWidth("AV", 20), pair * 20);
  // And the painter draws the second glyph where the shaped line puts it: the ink of "AV"
  // ends before that of a "V" drawn one advance of "A" on.
  auto inkRight = [&](const std::string& text) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 60);
    cairo_t* cr = cairo_create(s);
    {
      CairoPainter painter(cr, 1, 1);
      TextStyle st;
      st.size = 40;
      st.color = Color::White();
      painter.TextWithFont(font, text, {0, 0, 200, 60}, st);
    }
    cairo_surface_flush(s);
    int right = -1;
    const unsigned char* d = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 200; ++x)
        if (d[y * stride + x * 4 + 3] > 128) right = std::max(right, x);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return right;
  };
  int kerned = inkRight("AV");
  float gap = (fonts->LineWidth("A", false) + fonts->LineWidth("V", false) - pair) * 40;
  ASSERT_GT(gap, 1.5f);
  float unkerned = fonts->LineWidth("A", false) * 40 + static_cast<float>(inkRight("V"));
  EXPECT_LT(static_cast<float>(kerned), unkerned - gap / 2);
}

}  // namespace
}  // namespace quorin::engine::render
