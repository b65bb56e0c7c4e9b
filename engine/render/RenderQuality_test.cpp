#include "engine/render/RenderQuality.h"

#include "engine/QualitySettings.h"
#include "engine/render/PostProcessor.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/Terrain.h"
#include "engine/render/WorldView.h"

namespace quorin::engine::render::test {
namespace {

const Color kRed{1, 0, 0, 1};
const Color32 kRed32{255, 0, 0, 255}, kBlack32{0, 0, 0, 255};

// A straight road 10 m wide along +z; the camera 6 m above its start looks along it.
class RenderQualityTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    QualitySettings::Reset();
    WorldRoad road;
    for (int z = 0; z <= 400; z += 10) {
      road.centre.push_back({0, 0, static_cast<float>(z)});
      road.right.push_back({1, 0, static_cast<float>(z)});
    }
    view.roads.push_back(road);
    camObject = GameObject::Create("RideCamera");
    camera = camObject->AddComponent<Camera>();
    camObject->transform().SetLocalPosition({0, 6, -5});
    renderer->SetWorldView(&view);
  }
  void TearDown() override {
    QualitySettings::Reset();
    RenderTest::TearDown();
  }
  // The pixel where a world point is drawn.
  Color32 At(const Image& f, Vector3 world) {
    Vector2 p;
    EXPECT_TRUE(camera->WorldToScreen(world, {0, 0, kW, kH}, &p));
    return f.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  static bool Grey(Color32 c) { return std::abs(c.r - c.g) < 8 && std::abs(c.g - c.b) < 10; }
  WorldView view;
  std::shared_ptr<GameObject> camObject;
  Camera* camera = nullptr;
};

TEST_F(RenderQualityTest, TheFarClipPlaneEndsTheRoadAndFogFadesItIntoTheHaze) {
  QualitySettings::SetMainCameraFarClip(80);
  Image f = Draw();
  EXPECT_FLOAT_EQ(camera->farClipPlane, 80);  // the main camera takes the engine's far plane
  EXPECT_TRUE(Grey(At(f, {0, 0, 40})));       // within reach: road
  Color32 beyond = At(f, {0, 0, 100});        // 105 m away: ground shows where the road was
  EXPECT_GT(beyond.g, beyond.r + 20);

  QualitySettings::SetMainCameraFarClip(150);
  Color32 clear = At(Draw(), {0, 0, 100});
  EXPECT_TRUE(Grey(clear));
  EXPECT_NEAR(clear.r, 82, 6);
  // Fog from 22.5 m to 150 m: at 105 m the road is about two thirds haze (pale blue).
  QualitySettings::SetFog(true);
  Image fogged = Draw();
  Color32 far = At(fogged, {0, 0, 100});
  EXPECT_NEAR(far.r, 82 + 0.65 * (209 - 82), 12);
  EXPECT_GT(far.b, far.r + 15);
  Color32 near = At(fogged, {0, 0, 10});  // 15 m: before the fog starts
  EXPECT_NEAR(near.r, 82, 6);
}

TEST_F(RenderQualityTest, ThePresetDecidesTheRoadsDetailAndPostProcessingDarkensTheEdges) {
  auto kerbPixels = [](const Image& f) {
    int n = 0;
    for (int y = 55; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        Color32 c = f.GetPixel(x, y);
        n += c.r > 180 && c.g > 180 && c.b > 170;
      }
    return n;
  };
  QualitySettings::SetQualityLevel(2);
  Image high = Draw();
  EXPECT_GT(kerbPixels(high), 20);
  QualitySettings::SetQualityLevel(0);
  Image low = Draw();
  EXPECT_EQ(kerbPixels(low), 0);  // the low preset leaves the kerbs out
  EXPECT_TRUE(Grey(At(low, {0, 0, 20})));

  QualitySettings::SetQualityLevel(2);
  QualitySettings::SetMainCameraPostProcessing(true);
  Image post = Draw();
  Color32 corner = post.GetPixel(1, kH - 2), plain = high.GetPixel(1, kH - 2);
  EXPECT_LT(corner.g, plain.g - 20);                                  // the vignette
  EXPECT_EQ(post.GetPixel(kW / 2, 75), high.GetPixel(kW / 2, 75));    // the middle untouched
  // A camera whose own post-processing has its vignette off keeps its edges.
  camObject->AddComponent<PostProcessor>()->settings.VignetteEnabled = false;
  EXPECT_EQ(Draw().GetPixel(1, kH - 2), plain);
}

TEST_F(RenderQualityTest, TheFrameFollowsTheScreenResolutionAndCapturesAreOfItsSize) {
  renderer->SetWorldView(nullptr);
  renderer->FollowScreenResolution(true);
  renderer->InstallScreenCapture();
  MakeImage(MakeCanvas("Page"), "Centre", {}, {40, 40}, kRed);  // canvas units
  QualitySettings::SetResolution(120, 60, true);  // 0.6 of the screen
  Image f = Draw();
  ASSERT_EQ(f.width(), 120);
  ASSERT_EQ(f.height(), 60);
  EXPECT_EQ(f.GetPixel(60, 30), kRed32);  // the layout is the same, drawn with fewer pixels
  EXPECT_EQ(f.GetPixel(60 - 11, 30), kRed32);  // 40 units are 24 pixels now
  EXPECT_EQ(f.GetPixel(60 - 13, 30), kBlack32);
  Image shot = ScreenCapture::CaptureScreenshotAsImage();
  EXPECT_EQ(shot.width(), 120);
  EXPECT_EQ(shot.height(), 60);
  QualitySettings::SetResolution(kW, kH, true);
  EXPECT_EQ(Draw().width(), kW);
}

TEST_F(RenderQualityTest, ACamerasPictureIsDrawnAtItsOwnSizeWithTheWorldAndItsCanvasesOnly) {
  // The frame follows a screen resolution of its own, as the app's display does; a page covers
  // the screen, a small overlay is drawn into camera pictures as well.
  renderer->FollowScreenResolution(true);
  renderer->InstallScreenCapture();
  QualitySettings::SetResolution(120, 60, true);
  MakeImage(MakeCanvas("Page", 0), "Cover", {}, {static_cast<float>(kW), static_cast<float>(kH)}, {0.1f, 0.1f, 0.9f, 1});
  GameObject* overlay = MakeCanvas("Overlay", 5);
  overlay->GetComponent<ui::Canvas>()->inCameraPictures = true;
  MakeImage(overlay, "Logo", {0, 30}, {40, 20}, kRed);
  // The screen: the page over the world, the overlay on top.
  Image screen = ScreenCapture::CaptureScreenshotAsImage();
  ASSERT_EQ(screen.width(), 120);
  EXPECT_GT(screen.GetPixel(10, 50).b, 200) << "the page";
  EXPECT_EQ(screen.GetPixel(60, 12), kRed32);
  // A video's frame at 64 x 32: the road ahead, the overlay, no page.
  Image frame = ScreenCapture::RenderImage(64, 32, true);
  ASSERT_EQ(frame.width(), 64);
  ASSERT_EQ(frame.height(), 32);
  EXPECT_EQ(frame.GetPixel(32, 6), kRed32) << "the overlay";
  Color32 road = frame.GetPixel(32, 28);
  EXPECT_TRUE(Grey(road)) << int(road.r) << "," << int(road.g) << "," << int(road.b);
  EXPECT_LT(road.b, 150) << "not the page";
  // The screen keeps following its resolution afterwards.
  EXPECT_EQ(Draw().width(), 120);
}

TEST_F(RenderQualityTest, TextureStreamingHoldsPicturesToItsBudgetWithSmallerMips) {
  auto texture = [](int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.SetPixel(x, y, x < w / 2 ? Color32{255, 0, 0, 255} : Color32{0, 0, 255, 255});
    return std::make_shared<Texture2D>(img);
  };
  SurfaceCache cache;
  auto a = texture(1024, 1024), b = texture(1024, 1024);  // 4 MB each at full size
  cairo_surface_t* full = cache.Get(a, Color::White());
  EXPECT_EQ(SurfaceCache::Reduction(full), 0);  // streaming off: as they are
  EXPECT_EQ(cache.HeldBytes(), 4u << 20);
  cache.SetStreaming(true, 1, 3);
  EXPECT_EQ(cache.HeldBytes(), 0u);
  EXPECT_EQ(SurfaceCache::Reduction(cache.Get(a, Color::White())), 1);  // 1 MB: just fits
  EXPECT_EQ(SurfaceCache::Reduction(cache.Get(b, Color::White())), 3);  // nothing left: the most allowed
  EXPECT_EQ(cache.HeldBytes(), (1u << 20) + (64u << 10));

  // Drawn, a reduced picture still covers its whole rectangle with its own colours.
  renderer->SetWorldView(nullptr);
  QualitySettings::TextureStreaming st;
  st.enabled = true;
  st.maxLevelReduction = 3;
  st.memoryBudgetMB = 0.01f;  // 10 KB for a 128 KB picture: two mips down
  QualitySettings::SetStreaming(st);
  Renderer::RegisterSprite("halves", Sprite::Create(texture(256, 128)));
  auto* img = MakeImage(MakeCanvas("Page"), "Picture", {}, {kW, kH}, Color::White());
  img->sprite = "halves";
  Image f = Draw();
  EXPECT_EQ(f.GetPixel(10, 50), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(f.GetPixel(kW - 10, 50), (Color32{0, 0, 255, 255}));
}

TEST_F(RenderQualityTest, ATerrainsGrassFollowsItsDensityAndItsHillsRiseOnTheHorizon) {
  camObject->transform().SetLocalPosition({30, 2, -5});  // beside the road, over the grass
  auto go = GameObject::Create("Terrain");
  auto* terrain = go->AddComponent<Terrain>();
  terrain->hillHeight = 200;
  auto grassPixels = [](const Image& f) {
    int n = 0;
    for (int y = 55; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        Color32 c = f.GetPixel(x, y);
        n += c.g > 100 && c.g < 130 && c.r < 80 && c.b < 65;
      }
    return n;
  };
  terrain->detailObjectDensity = 1;
  Image dense = Draw();
  terrain->detailObjectDensity = 0;
  Image bare = Draw();
  EXPECT_GT(grassPixels(dense), 30);
  EXPECT_EQ(grassPixels(bare), 0);
  // The horizon is at the middle row; hills about 11 px high stand on it.
  Color32 hill = bare.GetPixel(kW / 2, 46);
  EXPECT_GT(hill.g, hill.b + 20);
  Color32 sky = bare.GetPixel(kW / 2, 5);
  EXPECT_GT(sky.b, sky.r + 40);
  // The low preset draws a quarter of the grass.
  terrain->detailObjectDensity = 1;
  QualitySettings::SetQualityLevel(0);
  int low = grassPixels(Draw());
  EXPECT_GT(low, 0);
  EXPECT_LT(low, grassPixels(dense) / 2);
  go->SetActive(false);  // an inactive terrain draws nothing
  Color32 open = Draw().GetPixel(kW / 2, 46);
  EXPECT_GT(open.b, open.g);  // the haze of the sky
}

}  // namespace
}  // namespace quorin::engine::render::test
