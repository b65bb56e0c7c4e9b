/*
 * Builds small UI scenes, draws them with a real renderer and reads pixels of the finished frame.
 * A test typically puts objects under a canvas, calls Draw and probes points worked out by hand:
 * positions count from the parent's centre, so in the 200 x 100 frame a rect at {0, 0} is centred
 * on pixel (100, 50). Probes lie just inside and just outside an edge, so a shift or a wrong scale
 * shows up. The fixture is made afresh for each test, but registered sprites, the list of missing
 * names, the config and the screen size are static and outlast it.
 */
#include "engine/render/Renderer.h"

#include <cstdlib>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"

namespace quorin::engine::render::test {
namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color32 kRed32{255, 0, 0, 255};
constexpr Color32 kBlack32{0, 0, 0, 255};

// Allows for rounding where colours are scaled or blended: half of 255 is 127.5, which may come
// out as 127 or 128. Alpha is not compared.
bool Near(Color32 a, Color32 b, int tol = 3) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

TEST_F(RenderTest, ARedImageIsRedInsideAndBlackOutside) {
  GameObject* canvas = MakeCanvas("Page");
  MakeImage(canvas, "Red", {0, 0}, {40, 20}, kRed);  // x 80..120, y 40..60 of the 200 x 100 frame
  Image f = Draw();
  EXPECT_EQ(f.GetPixel(100, 50), kRed32);
  // One pixel in from the top-left corner (80, 40); the black probes below lie two pixels past the
  // left edge and two past the bottom one.
  EXPECT_EQ(f.GetPixel(81, 41), kRed32);
  EXPECT_EQ(f.GetPixel(78, 50), kBlack32);
  EXPECT_EQ(f.GetPixel(100, 62), kBlack32);
  EXPECT_EQ(f.GetPixel(5, 5), kBlack32);
}

TEST_F(RenderTest, RectTransformsResolveAgainstTheScreenSizeAndScaleToTheFrame) {
  GameObject* canvas = MakeCanvas("Page");
  auto* img = MakeRect(canvas, "Corner")->AddComponent<ui::Image>();
  auto* rt = ui::RectTransform::Of(img->gameObject());
  // With both anchors on one point sizeDelta is the whole size, and a pivot of {1, 1} hangs the
  // rect inward from the corner: x 180..200, y 0..10. Anchor y grows upwards while pixel y grows
  // downwards.
  rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};  // the top-right corner, 20 x 10
  rt->sizeDelta = {20, 10};
  img->color = kRed;
  Image f = Draw();
  EXPECT_EQ(f.GetPixel(195, 5), kRed32);
  EXPECT_EQ(f.GetPixel(175, 5), kBlack32);
  // The same screen in a frame twice the size: the picture scales, the layout does not.
  renderer->Resize(400, 200);
  f = Draw();
  // The image now covers x 360..400, y 0..20. Had the layout followed the frame instead, it would
  // still be 20 x 10 and end at y 10, leaving this pixel black.
  EXPECT_EQ(f.GetPixel(390, 10), kRed32);
  EXPECT_EQ(f.GetPixel(355, 10), kBlack32);
  // The screen size setting reaches the canvases and screen capture.
  AppConfig::Set("screen_width", "1280");
  AppConfig::Set("screen_height", "720");
  EXPECT_EQ(Renderer::ApplyScreenSizeSetting(), (std::pair<int, int>{1280, 720}));
  EXPECT_EQ(ui::Canvas::ScreenRect().width, 1280);
  EXPECT_EQ(ScreenCapture::screenHeight(), 720);
  // Dropping the overrides does not change the sizes already applied; the call after it does, and
  // puts the static screen size back to the default.
  AppConfig::ResetOverrides();
  EXPECT_EQ(Renderer::ApplyScreenSizeSetting(), (std::pair<int, int>{1920, 1080}));
}

TEST_F(RenderTest, CanvasesDrawInSortingOrderAndLaterSiblingsOnTop) {
  // The dialog is made first, so creation order alone would put it underneath; only its sorting
  // order of 5 can bring it on top.
  GameObject* top = MakeCanvas("Dialog", 5);
  GameObject* bottom = MakeCanvas("Page", 0);
  MakeImage(top, "Blue", {0, 0}, {20, 20}, {0, 0, 1, 1});
  MakeImage(bottom, "Red", {0, 0}, {60, 60}, kRed);
  // Covers x 110..130, inside the red image's x 70..130 and clear of the blue one's x 90..110, so
  // each probe below tests one overlap.
  MakeImage(bottom, "Green", {20, 0}, {20, 20}, {0, 1, 0, 1});
  Image f = Draw();
  EXPECT_EQ(f.GetPixel(100, 50), (Color32{0, 0, 255, 255}));  // the higher order wins over creation
  EXPECT_EQ(f.GetPixel(120, 50), (Color32{0, 255, 0, 255}));  // a later sibling above an earlier one
  EXPECT_EQ(f.GetPixel(80, 50), kRed32);
}

TEST_F(RenderTest, HiddenPagesAndDisabledComponentsDrawNothing) {
  GameObject* canvas = MakeCanvas("Root");
  GameObject* page = MakeRect(canvas, "Page", {}, {200, 100});
  ui::Image* img = MakeImage(page, "Panel", {}, {100, 50}, kRed);
  // The rectangle given to CountInk is the whole frame, so `in` counts the ink anywhere and `out`
  // has nothing to count.
  int in = 0, out = 0;
  // The page, the image and the canvas are switched off one at a time, each switched back on
  // before the next, so an empty frame has a single cause.
  page->SetActive(false);
  CountInk(Draw(), 0, 0, kW, kH, &in, &out);
  EXPECT_EQ(in, 0);
  page->SetActive(true);
  img->SetEnabled(false);
  CountInk(Draw(), 0, 0, kW, kH, &in, &out);
  EXPECT_EQ(in, 0);
  img->SetEnabled(true);
  canvas->GetComponent<ui::Canvas>()->SetEnabled(false);
  CountInk(Draw(), 0, 0, kW, kH, &in, &out);
  EXPECT_EQ(in, 0);
  canvas->GetComponent<ui::Canvas>()->SetEnabled(true);
  CountInk(Draw(), 0, 0, kW, kH, &in, &out);
  // The closing draw shows that the scene was visible all along. The exact count holds because the
  // edges fall on whole pixels, with no partly covered ones.
  EXPECT_EQ(in, 100 * 50);
}

TEST_F(RenderTest, ACanvasGroupAtHalfAlphaHalvesTheColourAsOneLayer) {
  GameObject* canvas = MakeCanvas("Page");
  GameObject* panel = MakeRect(canvas, "Panel", {}, {200, 100});
  panel->AddComponent<ui::CanvasGroup>()->alpha = 0.5f;
  MakeImage(panel, "White", {-20, 0}, {60, 40}, Color::White());
  MakeImage(panel, "Over", {20, 0}, {60, 40}, Color::White());  // overlaps the first at x 90..110
  Image f = Draw();
  EXPECT_TRUE(Near(f.GetPixel(70, 50), {128, 128, 128, 255})) << int(f.GetPixel(70, 50).r);
  // In the overlap, fading each image by itself would give 1 - 0.5 * 0.5 = 0.75 of white, about
  // 191. Drawing both into one layer and fading that once keeps it at 128.
  EXPECT_TRUE(Near(f.GetPixel(100, 50), {128, 128, 128, 255})) << int(f.GetPixel(100, 50).r);
  panel->GetComponent<ui::CanvasGroup>()->alpha = 0;
  int in = 0, out = 0;
  CountInk(Draw(), 0, 0, kW, kH, &in, &out);
  EXPECT_EQ(in, 0);
}

TEST_F(RenderTest, AMaskWithAPictureShowsItsChildrenThroughItsShape) {
  // A 20 x 20 picture: an opaque disc on a clear ground (an avatar's round frame).
  Image disc(20, 20);
  // Indices run 0..19, so 9.5 is the centre. Row 0 stays clear, as no whole x reaches the circle
  // there; row 1 is opaque for x 6..13.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if ((x - 9.5) * (x - 9.5) + (y - 9.5) * (y - 9.5) <= 9.5 * 9.5) disc.SetPixel(x, y, {255, 255, 255, 255});
  Renderer::RegisterSprite("disc", Sprite::Create(std::make_shared<Texture2D>(disc, "disc")));
  GameObject* canvas = MakeCanvas("Page");
  GameObject* frame = MakeRect(canvas, "Avatar", {}, {60, 60});  // x 70..130, y 20..80
  auto* shape = frame->AddComponent<ui::Image>();
  shape->sprite = "disc";
  // Hides the white disc itself; its shape still cuts the children.
  frame->AddComponent<ui::Mask>()->showMaskGraphic = false;
  MakeImage(frame, "Picture", {}, {60, 60}, kRed);
  Image f = Draw();
  EXPECT_EQ(f.GetPixel(100, 50), kRed32);    // the middle of the disc
  EXPECT_EQ(f.GetPixel(72, 22), kBlack32);   // a corner outside the disc
  // The picture is enlarged three times, so this is its pixel ((100 - 70) / 3, (25 - 20) / 3),
  // column 10 of row 1, in the first row with opaque pixels. The corner probe falls on pixel (0,
  // 0), which is clear.
  EXPECT_EQ(f.GetPixel(100, 25), kRed32);    // just inside the disc at its top
  // Without a picture the mask cuts to its rectangle.
  shape->sprite.clear();
  f = Draw();
  EXPECT_EQ(f.GetPixel(72, 22), kRed32);
}

TEST_F(RenderTest, SelectablesShowTheColourOfTheirState) {
  GameObject* canvas = MakeCanvas("Page");
  GameObject* go = MakeRect(canvas, "Pause", {}, {60, 30});
  auto* bg = go->AddComponent<ui::Image>();
  auto* button = go->AddComponent<ui::Button>();
  // Names the graphic that takes the state colours. The three colours differ in their channels, so
  // a probe tells which state was drawn.
  button->targetGraphic = bg;
  button->colors.normalColor = {0, 1, 0, 1};
  button->colors.pressedColor = {0, 0, 1, 1};
  button->colors.disabledColor = kRed;
  EXPECT_EQ(Draw().GetPixel(100, 50), (Color32{0, 255, 0, 255}));
  ASSERT_TRUE(ui::EventSystem::PressOn(go));
  EXPECT_EQ(Draw().GetPixel(100, 50), (Color32{0, 0, 255, 255}));
  // Ends the press before the button is disabled, so the last draw is of a button that is not
  // held.
  ui::EventSystem::Release();
  button->SetInteractable(false);
  EXPECT_EQ(Draw().GetPixel(100, 50), kRed32);
}

TEST_F(RenderTest, ImagesShowTheirSpriteTintedSlicedAndFilled) {
  // A 9 x 9 sprite: a red frame 3 pixels wide around a blue middle.
  Image pic(9, 9, {0, 0, 255, 255});
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x)
      if (x < 3 || x > 5 || y < 3 || y > 5) pic.SetPixel(x, y, kRed32);
  auto tex = std::make_shared<Texture2D>(pic, "frame");
  auto sprite = Sprite::Create(tex, "frame");
  // Left, right, top and bottom borders match the red frame, so slicing keeps the red at 3 pixels
  // and stretches only the blue middle.
  sprite->border = {3, 3, 3, 3};
  Renderer::RegisterSprite("frame", sprite);
  GameObject* canvas = MakeCanvas("Page");
  ui::Image* img = MakeImage(canvas, "Frame", {}, {90, 60}, Color::White());  // x 55..145, y 20..80
  img->sprite = "frame";
  struct Case {
    const char* what;
    ui::ImageType type;
    ui::FillMethod method;
    int origin;
    float amount;
    Color tint;
    Vector2 probe;
    Color32 want;
  };
  // Stretched over 90 pixels, each sprite column is 10 wide, so x 60 falls in column 0 and is red.
  // Sliced, the left border ends at 55 + 3 = 58, so x 60 is already blue. A horizontal fill of 0.5
  // ends at x 100; a quarter turn clockwise from the top covers x 100..145, y 20..50.
  const Case cases[] = {
      {"simple: the middle third is blue", ui::ImageType::Simple, {}, 0, 1, Color::White(), {100, 50}, {0, 0, 255, 255}},
      {"simple: the outer third is red", ui::ImageType::Simple, {}, 0, 1, Color::White(), {60, 50}, kRed32},
      {"sliced: the border keeps 3 pixels", ui::ImageType::Sliced, {}, 0, 1, Color::White(), {60, 50}, {0, 0, 255, 255}},
      {"sliced: the edge itself is red", ui::ImageType::Sliced, {}, 0, 1, Color::White(), {56, 50}, kRed32},
      {"tint multiplies", ui::ImageType::Simple, {}, 0, 1, {0.5f, 1, 1, 1}, {60, 50}, {128, 0, 0, 255}},
      {"horizontal fill from the left: the right half is empty", ui::ImageType::Filled,
       ui::FillMethod::Horizontal, 0, 0.5f, Color::White(), {140, 50}, kBlack32},
      {"horizontal fill from the left: the left edge shows", ui::ImageType::Filled, ui::FillMethod::Horizontal, 0,
       0.5f, Color::White(), {58, 50}, kRed32},
      {"radial fill from the top, a quarter clockwise: top right shows", ui::ImageType::Filled,
       ui::FillMethod::Radial360, 2, 0.25f, Color::White(), {140, 22}, kRed32},
      {"radial fill from the top, a quarter clockwise: top left is empty", ui::ImageType::Filled,
       ui::FillMethod::Radial360, 2, 0.25f, Color::White(), {60, 22}, kBlack32},
  };
  // One image serves all the cases, so each pass sets every drawing field; a field left out would
  // keep the value of the case before.
  for (const Case& c : cases) {
    img->type = c.type;
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->SetFillAmount(c.amount);
    img->color = c.tint;
    Color32 got = Draw().GetPixel(static_cast<int>(c.probe.x), static_cast<int>(c.probe.y));
    EXPECT_TRUE(Near(got, c.want)) << c.what << ": " << int(got.r) << "," << int(got.g) << "," << int(got.b);
  }
  // Preserving the aspect: the square sprite fills a 60 x 60 square in the middle of the 90 x 60 box.
  img->type = ui::ImageType::Simple;
  // The last case left a quarter fill and its settings behind; they are undone so that only the
  // aspect affects the next probes.
  img->SetFillAmount(1);
  img->color = Color::White();
  img->preserveAspect = true;
  Image kept = Draw();
  EXPECT_EQ(kept.GetPixel(60, 50), kBlack32);
  // The kept square covers x 70..130, so x 72 lies in its first sprite column, while x 60 is
  // inside the box but beside the picture.
  EXPECT_TRUE(Near(kept.GetPixel(72, 50), kRed32));
  img->preserveAspect = false;
  // Without a sprite name an image is a plain colour.
  img->sprite.clear();
  img->color = {0, 1, 0, 1};
  EXPECT_EQ(Draw().GetPixel(100, 50), (Color32{0, 255, 0, 255}));
}

TEST_F(RenderTest, ACoveringImageKeepsItsSpritesShapeAndStaysInItsBox) {
  // A 3 x 1 sprite, red | blue | red, in a 60 x 60 box (x 70..130, y 20..80): covering it grows
  // to 180 x 60 and shows its blue middle alone; stretched, its red thirds show at the sides.
  Image pic(3, 1, kRed32);
  pic.SetPixel(1, 0, {0, 0, 255, 255});
  Renderer::RegisterSprite("strip", Sprite::Create(std::make_shared<Texture2D>(pic, "strip"), "strip"));
  GameObject* canvas = MakeCanvas("Page");
  ui::Image* img = MakeImage(canvas, "Cover", {}, {60, 60}, Color::White());
  img->sprite = "strip";
  img->coverAspect = true;
  Image covered = Draw();
  Color32 side = covered.GetPixel(76, 50);
  // Covering puts the blue third at x 70..130, so x 76 is just inside it; stretching puts a red
  // third at x 70..90. The channels are compared rather than matched exactly, since scaling may
  // blend neighbouring pixels.
  EXPECT_GT(side.b, side.r);
  EXPECT_EQ(covered.GetPixel(60, 50), kBlack32);  // what sticks out of the box is cut off
  EXPECT_EQ(covered.GetPixel(140, 50), kBlack32);
  img->coverAspect = false;
  side = Draw().GetPixel(76, 50);
  EXPECT_GT(side.r, side.b);
}

TEST_F(RenderTest, ANamedSpriteWithoutAPictureIsAGreyOutlineLoggedOnce) {
  // The list is static and a name is logged once, so names left by earlier draws are cleared
  // first.
  Renderer::ForgetMissingSprites();
  Log::StartCapture();
  GameObject* canvas = MakeCanvas("Page");
  ui::Image* img = MakeImage(canvas, "Avatar", {}, {90, 60}, Color::White());  // x 55..145, y 20..80
  img->sprite = "Avatar/NotThere";
  auto* raw = MakeRect(canvas, "Cover", {-80, 0}, {30, 30})->AddComponent<ui::RawImage>();  // x 5..35
  raw->texture = "cover-not-loaded";
  // Repeated frames, four with the next draw, are what give a second log line or list entry the
  // chance to appear.
  for (int i = 0; i < 3; ++i) Draw();
  Image f = Draw();
  auto white = [](Color32 c) { return c.r > 200 && c.g > 200 && c.b > 200; };
  int whiteInside = 0, grey = 0;
  for (int y = 20; y < 80; ++y)
    for (int x = 55; x < 145; ++x) {
      Color32 c = f.GetPixel(x, y);
      if (white(c)) ++whiteInside;
      // White would pass this test too, which is why whiteInside is checked to be zero on its own.
      if (c.r > 60 && std::abs(c.r - c.b) < 40) ++grey;
    }
  EXPECT_EQ(whiteInside, 0) << "no white block";
  EXPECT_GT(grey, 100) << "an outline shows where the picture belongs";
  EXPECT_EQ(f.GetPixel(100, 35), kBlack32) << "the middle stays empty";
  EXPECT_TRUE(Ink(f.GetPixel(56, 50))) << "the left edge is drawn";
  int rawInk = 0, rawWhite = 0;
  for (int y = 35; y < 65; ++y)
    for (int x = 5; x < 35; ++x) {
      rawInk += Ink(f.GetPixel(x, y));
      rawWhite += white(f.GetPixel(x, y));
    }
  EXPECT_EQ(rawWhite, 0) << "a raw image's missing texture is no block either";
  EXPECT_GT(rawInk, 30);
  int lines = 0;
  for (const std::string& l : Log::Captured()) lines += l.find("Avatar/NotThere") != std::string::npos;
  EXPECT_EQ(lines, 1) << "logged once by name";
  EXPECT_EQ(Renderer::MissingSprites(), (std::vector<std::string>{"Avatar/NotThere", "cover-not-loaded"}));
  Log::StopCapture();
  Renderer::ForgetMissingSprites();
}

TEST_F(RenderTest, TextInkStaysInItsRectAndAMaskCutsIt) {
  ASSERT_NE(FontLibrary::Get(), nullptr) << "DejaVu fonts missing (scripts/bootstrap installs fonts-dejavu-core)";
  GameObject* canvas = MakeCanvas("Page");
  GameObject* clip = MakeRect(canvas, "Viewport", {-50, 0}, {100, 100});  // the left half of the screen
  // The position counts from the viewport's centre at x 50, so the label is centred on x 100 and
  // reaches 80 pixels past the viewport's right edge.
  GameObject* go = MakeRect(clip, "Label", {50, 0}, {160, 40});           // x 20..180, y 30..70
  auto* text = go->AddComponent<ui::Text>();
  text->text = "Ride on WW";
  text->fontSize = 24;
  text->alignment = ui::TextAnchor::MiddleCenter;
  int in = 0, out = 0;
  Image f = Draw();
  CountInk(f, 20, 30, 180, 70, &in, &out);
  EXPECT_GT(in, 150);
  EXPECT_EQ(out, 0);
  int rightOfMiddle = 0, leftOfMiddle = 0;
  CountInk(f, 100, 0, kW, kH, &rightOfMiddle, &leftOfMiddle);
  // Stops the test here if no text crosses the middle, as the mask would then have nothing to cut
  // and the check for zero would prove nothing.
  ASSERT_GT(rightOfMiddle, 50);
  clip->AddComponent<ui::RectMask2D>();
  CountInk(Draw(), 100, 0, kW, kH, &rightOfMiddle, &leftOfMiddle);
  EXPECT_EQ(rightOfMiddle, 0);
  EXPECT_GT(leftOfMiddle, 50);
}

TEST_F(RenderTest, WrappingMeasuredIsWrappingDrawn) {
  ASSERT_NE(FontLibrary::Get(), nullptr);
  GameObject* canvas = MakeCanvas("Page");
  GameObject* go = MakeRect(canvas, "Tip", {}, {120, 90});  // x 40..160, y 5..95
  auto* text = go->AddComponent<ui::Text>();
  text->text = "Keep your cadence high on the climb";
  text->fontSize = 16;
  text->alignment = ui::TextAnchor::UpperLeft;
  std::vector<std::string> lines = text->Lines();
  ASSERT_GE(lines.size(), 3u);
  float widest = 0;
  for (auto& l : lines) widest = std::max(widest, ui::Font::Default().MeasureWidth(l, 16));
  EXPECT_LE(widest, 120.0f);
  Image f = Draw();
  // Ink bands: rows with ink separated by empty rows, one per measured line.
  int bands = 0, inkRight = 0;
  bool inBand = false;
  for (int y = 0; y < kH; ++y) {
    bool any = false;
    for (int x = 0; x < kW; ++x)
      if (Ink(f.GetPixel(x, y))) {
        any = true;
        inkRight = std::max(inkRight, x);
      }
    if (any && !inBand) ++bands;
    inBand = any;
  }
  EXPECT_EQ(bands, static_cast<int>(lines.size()));
  // The text is left aligned from x 40, so no ink may lie past 40 plus the widest measured line,
  // give or take a rounded pixel.
  EXPECT_LE(inkRight, 40 + static_cast<int>(widest) + 1);
  EXPECT_GE(inkRight, 40 + static_cast<int>(widest) - 6);  // the widest line's last glyph ends near its advance
  EXPECT_FLOAT_EQ(text->PreferredHeight(), static_cast<float>(lines.size()) * 16 * 1.2f);
}

TEST_F(RenderTest, MeasuringUsesTheTypefaceWhileARendererExists) {
  const ui::Font& f = ui::Font::Default();
  EXPECT_LT(f.MeasureWidth("iiii", 20), f.MeasureWidth("WWWW", 20));  // proportional advances
  EXPECT_GT(f.MeasureWidth("Ride", 20, true), f.MeasureWidth("Ride", 20));  // bold is wider
  EXPECT_FLOAT_EQ(f.CharWidth(U'骑', 20), 20);  // not in the face: the box's full-width advance
  // The reference `f` stays in use across this: the same default font goes back to fixed advances
  // of half the size, 4 * 10 = 40.
  renderer.reset();
  EXPECT_FLOAT_EQ(f.MeasureWidth("iiii", 20), 40);  // back to the fixed advances
}

TEST_F(RenderTest, ColourTagsColourTheirPartOfTheText) {
  GameObject* canvas = MakeCanvas("Page");
  GameObject* go = MakeRect(canvas, "Label", {}, {200, 60});
  auto* text = go->AddComponent<ui::Text>();
  text->text = "<color=#FF0000>WWW</color>WWW";
  text->fontSize = 30;
  text->color = {0, 0, 1, 1};
  text->alignment = ui::TextAnchor::MiddleLeft;
  // The label starts at x 0 and is left aligned, so this width is also the x at which the colour
  // changes. The tags must take up no room, or the split would be off.
  float split = ui::Font::Default().MeasureWidth("WWW", 30);
  Image f = Draw();
  int redLeft = 0, blueLeft = 0, redRight = 0, blueRight = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      Color32 c = f.GetPixel(x, y);
      // Only strong colour counts; the faint pixels at glyph edges are neither red nor blue. The
      // two columns on either side of the split are left out as well, where neighbouring glyphs
      // may touch.
      bool red = c.r > 150 && c.b < 60, blue = c.b > 150 && c.r < 60;
      if (x < split - 2) {  // the tagged half
        redLeft += red;
        blueLeft += blue;
      } else if (x > split + 2) {  // the rest, in the widget's colour
        redRight += red;
        blueRight += blue;
      }
    }
  EXPECT_GT(redLeft, 100);
  EXPECT_EQ(blueLeft, 0);
  EXPECT_GT(blueRight, 100);
  EXPECT_EQ(redRight, 0);
}

TEST_F(RenderTest, GlyphShiftsMoveTheDrawnCharacters) {
  GameObject* canvas = MakeCanvas("Page");
  GameObject* go = MakeRect(canvas, "Label", {}, {200, 40});
  auto* text = go->AddComponent<ui::Text>();
  text->text = "I";
  text->fontSize = 30;
  // Scans column by column from the left, so the first ink found is the leftmost; -1 means a blank
  // frame.
  auto inkLeft = [&] {
    Image f = Draw();
    for (int x = 0; x < kW; ++x)
      for (int y = 0; y < kH; ++y)
        if (Ink(f.GetPixel(x, y))) return x;
    return -1;
  };
  int before = inkLeft();
  text->glyphShiftX = {40};
  EXPECT_EQ(inkLeft(), before + 40);
}

TEST_F(RenderTest, MissingGlyphsDrawAsBoxes) {
  GameObject* canvas = MakeCanvas("Page");
  GameObject* go = MakeRect(canvas, "Name", {}, {100, 40});
  auto* text = go->AddComponent<ui::Text>();
  text->text = "\xCD\xB8\xFF";  // an unassigned code point no face has, and a bad byte
  text->fontSize = 30;
  // The ink must stay in the label's rect, x 50..150, y 30..70. A minimum of ink rules out both
  // characters being dropped silently.
  int in = 0, out = 0;
  CountInk(Draw(), 50, 30, 150, 70, &in, &out);
  EXPECT_GT(in, 40);
  EXPECT_EQ(out, 0);
}

TEST_F(RenderTest, ChineseTextIsDrawnFromTheFallbackFaceNotAsBoxes) {
  FontLibrary* fonts = FontLibrary::Get();
  ASSERT_NE(fonts, nullptr);
  int cjk = fonts->FaceFor(U'一', false);
  if (cjk < 0) GTEST_SKIP() << "no face with Chinese installed (fonts-wqy-microhei)";
  // Having a fallback face must not draw Latin letters away from the regular one. The fallback's
  // index comes after the built-in faces, and asking for bold gives the same face.
  EXPECT_EQ(fonts->FaceFor(U'A', false), FontLibrary::kRegular);
  EXPECT_GT(cjk, FontLibrary::kBold);
  EXPECT_EQ(fonts->FaceFor(U'一', true), cjk);
  GameObject* canvas = MakeCanvas("Page");
  GameObject* go = MakeRect(canvas, "Name", {}, {100, 60});
  auto* text = go->AddComponent<ui::Text>();
  text->text = "A一";  // one stroke across the middle: a box would ink its top and bottom edges
  text->fontSize = 40;
  Image f = Draw();
  int left = 0, right = 0;
  for (int x = 0; x < kW; ++x)
    for (int y = 0; y < kH; ++y)
      if (Ink(f.GetPixel(x, y))) {
        // Zero stands for no ink yet, which works because the label's rect starts at x 50.
        left = left ? std::min(left, x) : x;
        right = std::max(right, x);
      }
  ASSERT_GT(right, left);
  // The second character's columns: ink only in a thin band around the middle of the line.
  int top = kH, bottom = 0, inked = 0;
  // Takes the right-hand 40% of the inked width, to skip the narrower A. With ink from x 50 to 110
  // it starts at 50 + 60 * 6 / 10 = 86.
  for (int x = left + (right - left) * 6 / 10; x <= right; ++x)
    for (int y = 0; y < kH; ++y)
      if (Ink(f.GetPixel(x, y))) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        ++inked;
      }
  EXPECT_GT(inked, 20);
  EXPECT_LT(bottom - top, 10) << "a stroke, not a box";
}

// Being both a component and Paintable is what gets it a Painter when its object is drawn. It
// keeps the box it was handed so the test can check it.
struct Dial : Component, Paintable {
  void OnPaint(Painter& p, Rect box) override {
    p.Ring({box.x + box.width / 2, box.y + box.height / 2}, 10, 20, 0, 360, {0, 1, 0, 1});
    boxSeen = box;
  }
  Rect boxSeen;
};

TEST_F(RenderTest, ComponentsDrawThemselvesThroughThePainterInTheirRect) {
  GameObject* canvas = MakeCanvas("Page");
  auto* dial = MakeRect(canvas, "Dial", {50, 0}, {50, 50})->AddComponent<Dial>();  // centre (150, 50)
  Image f = Draw();
  EXPECT_EQ(dial->boxSeen, (Rect{125, 25, 50, 50}));
  // The box's centre is 125 + 50 / 2 = 150, and 15 lies between the radii 10 and 20; the probes
  // after it fall short of the inner radius and past the outer one.
  EXPECT_EQ(f.GetPixel(150 + 15, 50), (Color32{0, 255, 0, 255}));  // on the ring
  EXPECT_EQ(f.GetPixel(150, 50), kBlack32);                        // its hole
  EXPECT_EQ(f.GetPixel(150 + 23, 50), kBlack32);                   // outside
}

TEST_F(RenderTest, ScreenCaptureReturnsTheDrawnFrame) {
  // Matches the capture's size to the frame, so the probes keep their usual coordinates. The test
  // never calls Draw: the capture has the renderer draw.
  ScreenCapture::SetScreenSize(kW, kH);
  renderer->InstallScreenCapture();
  MakeImage(MakeCanvas("Page"), "Red", {}, {40, 20}, kRed);
  Image shot = ScreenCapture::CaptureScreenshotAsImage();
  EXPECT_EQ(shot.GetPixel(100, 50), kRed32);
  EXPECT_EQ(shot.GetPixel(10, 10), kBlack32);
  renderer.reset();  // a renderer that goes takes its capture with it
  EXPECT_EQ(ScreenCapture::CaptureScreenshotAsImage().GetPixel(100, 50), kBlack32);
}

}  // namespace
}  // namespace quorin::engine::render::test
