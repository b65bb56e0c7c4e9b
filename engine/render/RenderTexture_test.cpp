// Render textures: what a camera draws lands in the texture's pixels, a copy takes the pixels
// and stays apart from its source, mismatched copies are refused, released pixels are counted
// free, and a raw image shows a registered texture on screen.
#include "engine/render/RenderTexture.h"

#include <gtest/gtest.h>

#include "engine/render/RenderTestSupport.h"
#include "engine/ui/Image.h"

namespace quorin::engine::render {
namespace {

constexpr Color kBlue{0, 0, 1, 1}, kRed{1, 0, 0, 1};

void RedDisc(Painter& p, Rect box) { p.FillCircle({box.width / 2, box.height / 2}, 10, kRed); }

TEST(RenderTextureTest, DrawingLandsInThePixelsAndACopyKeepsThemApart) {
  const int live = RenderTexture::LiveCount();
  auto src = std::make_shared<RenderTexture>(64, 32, 24, RenderTextureFormat::ARGB32, true);
  src->wrapMode = TextureWrapMode::Repeat;
  EXPECT_FALSE(src->IsCreated());
  ASSERT_TRUE(src->Render(RedDisc, kBlue));
  EXPECT_EQ(RenderTexture::LiveCount(), live + 1);
  const Image& px = src->texture()->image();
  EXPECT_EQ(px.GetPixel(32, 16), (Color32{255, 0, 0, 255}));  // the disc
  EXPECT_EQ(px.GetPixel(2, 2), (Color32{0, 0, 255, 255}));    // the cleared background
  const uint64_t revision = src->texture()->revision();

  RenderTexture copy(src->descriptor());
  EXPECT_EQ(copy.width(), 64);
  EXPECT_EQ(copy.depth(), 24);
  EXPECT_TRUE(copy.sRGB());
  ASSERT_TRUE(RenderTexture::CopyTexture(*src, copy));
  EXPECT_EQ(copy.texture()->image(), px);
  EXPECT_NE(copy.texture(), src->texture());
  // The source draws on; the copy keeps what it got.
  ASSERT_TRUE(src->Render([](Painter&, Rect) {}, kRed));
  EXPECT_GT(src->texture()->revision(), revision);
  EXPECT_EQ(copy.texture()->image().GetPixel(2, 2), (Color32{0, 0, 255, 255}));

  // Copies between different sizes or from nothing are refused and change nothing.
  RenderTexture small(32, 32, 24);
  EXPECT_FALSE(RenderTexture::CopyTexture(*src, small));
  EXPECT_FALSE(small.IsCreated());
  RenderTexture empty(64, 32, 24);
  EXPECT_FALSE(RenderTexture::CopyTexture(empty, copy));
  EXPECT_EQ(copy.texture()->image().GetPixel(2, 2), (Color32{0, 0, 255, 255}));
  RenderTexture none(0, 10, 24);
  EXPECT_FALSE(none.Render(RedDisc));

  copy.Release();
  EXPECT_FALSE(copy.IsCreated());
  EXPECT_EQ(copy.texture(), nullptr);
  src.reset();
  EXPECT_EQ(RenderTexture::LiveCount(), live);
}

class RenderTextureScreenTest : public test::RenderTest {};

TEST_F(RenderTextureScreenTest, ARawImageShowsARegisteredTexture) {
  RenderTexture target(40, 40, 24);
  ASSERT_TRUE(target.Render(RedDisc, kBlue));
  Renderer::RegisterSprite("preview", Sprite::Create(target.texture()));
  GameObject* canvas = MakeCanvas("Page");
  auto* raw = MakeRect(canvas, "Thumb", {}, {40, 40})->AddComponent<ui::RawImage>();  // x 80..120, y 30..70
  raw->texture = "preview";
  Image f = Draw();
  EXPECT_EQ(f.GetPixel(100, 50), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(f.GetPixel(82, 32), (Color32{0, 0, 255, 255}));
  EXPECT_EQ(f.GetPixel(70, 50), (Color32{0, 0, 0, 255}));  // outside the picture
}

}  // namespace
}  // namespace quorin::engine::render
