// Render textures: what a camera draws lands in the texture's pixels, a copy takes the pixels
// and stays apart from its source, mismatched copies are refused, released pixels are counted
// free, a raw image shows a registered texture on screen, and a camera from above draws riders
// and the lines of its layers into its picture.
#include "engine/render/RenderTexture.h"

#include <gtest/gtest.h>

#include "engine/LayerMask.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/WorldView.h"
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

namespace quorin::engine::render::test {
namespace {

// A road 40 m wide along +z under an orthographic camera 1300 m up that draws into a 100 x 50 picture.
class CameraPictureTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    WorldRoad road;
    for (int z = -200; z <= 200; z += 10) {
      road.centre.push_back({0, 0, static_cast<float>(z)});
      road.right.push_back({1, 0, static_cast<float>(z)});
    }
    road.width = 40;
    view.roads.push_back(road);
    view.riders = [this](std::vector<WorldRider>& out) { out = riders; };
    renderer->SetWorldView(&view);
    camObject = GameObject::Create("MiniMapCamera");
    top = camObject->AddComponent<Camera>();
    top->orthographic = true;
    top->orthographicSize = 100;  // 200 m from the top edge to the bottom one
    top->farClipPlane = 5000;
    top->targetTexture = std::make_shared<RenderTexture>("TopDown", 100, 50);
    camObject->transform().SetLocalPosition({0, 1300, 0});
    camObject->transform().SetLocalRotation(Quaternion::Euler(90, 0, 0));  // down, +z up the picture
  }
  // The picture's pixel of a world point (x, z).
  Color32 At(float x, float z) const {
    const Image& img = top->targetTexture->texture()->image();
    return img.GetPixel(static_cast<int>(50 + x / 4), static_cast<int>(25 - z / 4));
  }
  WorldView view;
  std::vector<WorldRider> riders;
  std::shared_ptr<GameObject> camObject;
  Camera* top = nullptr;
};

TEST_F(CameraPictureTest, ACameraFromAboveDrawsRidersAndLinesOfItsLayersIntoItsPicture) {
  riders = {{{0, 0, 40}, "Ann", false, false}};
  auto lineObject = GameObject::Create("LineRenderer");
  lineObject->layer = LayerMask::NameToLayer("MinMap");
  auto* line = lineObject->AddComponent<LineRenderer>();
  line->positions = {{60, 0, -100}, {60, 0, 100}};
  line->startWidth = line->endWidth = 12;
  line->color = {1, 0, 0, 1};
  top->cullingMask = LayerMask::GetMask({"Default", "MinMap"});
  // It is not the screen's camera: without another one no world is drawn on the screen.
  EXPECT_EQ(Camera::Main(), nullptr);
  Image screen = Draw();
  EXPECT_EQ(screen.GetPixel(100, 50), (Color32{0, 0, 0, 255}));
  EXPECT_EQ(top->targetTexture->renders(), 1);
  const Color32 rider = At(0, 40), road = At(0, -80), grass = At(-120, 0), red = At(60, 0);
  EXPECT_GT(rider.b, rider.r + 80) << "the rider's blue dot";
  EXPECT_NEAR(road.r, 82, 8);
  EXPECT_GT(grass.g, grass.r + 20);
  EXPECT_GT(red.r, 200);
  EXPECT_LT(red.g, 60);
  // A layer the camera does not draw leaves the line out.
  top->cullingMask = LayerMask::GetMask({"Default"});
  Draw();
  EXPECT_GT(At(60, 0).g, At(60, 0).r);
  // A raw image shows the picture by its name.
  GameObject* canvas = MakeCanvas("Canvas");
  auto* raw = MakeRect(canvas, "Raw", {0, 0}, {200, 100})->AddComponent<ui::RawImage>();
  raw->texture = top->targetTexture->name;
  screen = Draw();
  const Color32 shown = screen.GetPixel(100, 50 - 40 / 2);  // the rider, twice the picture's scale
  EXPECT_GT(shown.b, shown.r + 80);
}

TEST_F(CameraPictureTest, TheNameGoesWithTheTexture) {
  EXPECT_NE(Renderer::FindSprite("TopDown"), nullptr);
  top->targetTexture.reset();
  EXPECT_EQ(Renderer::FindSprite("TopDown"), nullptr);
  EXPECT_EQ(LayerMask::NameToLayer("NoSuchLayer"), -1);
  EXPECT_EQ(LayerMask::LayerToName(LayerMask::NameToLayer("MinMap")), "MinMap");
}

}  // namespace
}  // namespace quorin::engine::render::test
