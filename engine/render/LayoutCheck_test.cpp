// The layout check over small canvases (texts that do not fit, images without pictures,
// overlapping siblings and the overlays allowed to overlap), and texts cut to their box as
// their overflow setting says, down to the pixels drawn.
#include "engine/render/LayoutCheck.h"

#include <algorithm>

#include "engine/render/FontLibrary.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace quorin::engine::render::test {
namespace {

using Kind = LayoutFinding::Kind;

class LayoutCheckTest : public RenderTest {
 protected:
  ui::Text* MakeText(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size, const std::string& s,
                     int fontSize = 16) {
    auto* t = MakeRect(parent, name, pos, size)->AddComponent<ui::Text>();
    t->text = s;
    t->fontSize = fontSize;
    return t;
  }
  GameObject* MakeButton(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size) {
    GameObject* go = MakeRect(parent, name, pos, size);
    go->AddComponent<ui::Image>()->color = {0.2f, 0.2f, 0.3f, 1};
    go->AddComponent<ui::Button>();
    return go;
  }
};

TEST_F(LayoutCheckTest, FindsTextsThatDoNotFitImagesWithoutPicturesAndOverlappingSiblings) {
  ASSERT_NE(FontLibrary::Get(), nullptr);
  GameObject* canvas = MakeCanvas("Page");
  MakeText(canvas, "Wide", {0, 40}, {40, 20}, "Ride on and on", 16)->wrap = false;
  MakeText(canvas, "Split", {60, 0}, {40, 40}, "SETTINGS", 16);
  MakeText(canvas, "Tall", {-60, 10}, {60, 20}, "Ride on and on and on", 16);
  MakeText(canvas, "Fits", {-60, -15}, {80, 20}, "Ride on", 16);
  MakeImage(canvas, "Avatar", {0, 0}, {20, 20}, Color::White())->sprite = "avatar_default";
  Renderer::RegisterSprite("frame", Sprite::Create(std::make_shared<Texture2D>(4, 4), "frame"));
  MakeImage(canvas, "Frame", {0, 0}, {20, 20}, Color::White())->sprite = "frame";
  GameObject* row = MakeRect(canvas, "Row", {0, -40}, {100, 20});
  MakeButton(row, "Modes", {-10, 0}, {40, 20});
  MakeButton(row, "Banner", {10, 0}, {40, 20});
  MakeButton(row, "Next", {60, 0}, {20, 20});  // beside them: no overlap

  auto found = LayoutCheck::Run();
  std::vector<std::pair<Kind, std::string>> got;
  for (auto& f : found) got.emplace_back(f.kind, f.path + (f.other.empty() ? "" : " " + f.other));
  std::vector<std::pair<Kind, std::string>> want = {
      {Kind::TextOverflow, "Page/Wide"},
      {Kind::TextOverflow, "Page/Split"},
      {Kind::TextOverflow, "Page/Tall"},
      {Kind::MissingPicture, "Page/Avatar"},
      {Kind::Overlap, "Page/Row/Modes Page/Row/Banner"},
  };
  EXPECT_EQ(got, want);
  for (auto& f : found) EXPECT_FALSE(f.Describe().empty());
  EXPECT_EQ(found[3].sprite, "avatar_default");
}

TEST_F(LayoutCheckTest, ATextInAScaledGroupIsMeasuredAndDrawnAtItsScale) {
  // A wall drawn at half size: its caption's letters shrink with its box, so the caption that
  // fits its box unscaled fits it scaled too, and its ink stays inside the box on screen.
  GameObject* canvas = MakeCanvas("Page");
  GameObject* wall = MakeRect(canvas, "Wall", {0, 0}, {200, 100});
  wall->transform().SetLocalScale({0.5f, 0.5f, 1});
  ui::Text* caption = MakeText(wall, "Caption", {0, 0}, {160, 40}, "Ride on", 24);
  caption->color = Color::White();
  EXPECT_FLOAT_EQ(caption->WorldFontSize(), 12);
  EXPECT_EQ(caption->Lines().size(), 1u);
  for (auto& f : LayoutCheck::Run()) ADD_FAILURE() << f.Describe();
  Image frame = Draw();  // the caption's box on screen: x 60..140, y 40..60
  int top = frame.height(), bottom = -1;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x)
      if (frame.GetPixel(x, y).r > 128) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(bottom, 0) << "the caption draws";
  EXPECT_GE(top, 40);
  EXPECT_LE(bottom, 60);
  EXPECT_LT(bottom - top, 14);  // 12-pixel letters, not 24
}

TEST_F(LayoutCheckTest, OverlaysByDesignAndTextsCutByTheirSettingPass) {
  ASSERT_NE(FontLibrary::Get(), nullptr);
  GameObject* canvas = MakeCanvas("Page");
  GameObject* panel = MakeRect(canvas, "Panel", {}, {200, 100});
  MakeButton(panel, "Start", {0, 0}, {80, 30});
  // A badge marked as an overlay, a dimmer over the whole panel, pictures without content,
  // a hidden sibling and a text that ends in an ellipsis.
  GameObject* badge = MakeButton(panel, "Badge", {40, 15}, {20, 20});
  ui::RectTransform::Of(badge)->overlay = true;
  GameObject* dimmer = MakeButton(panel, "Dimmer", {}, {200, 100});
  (void)dimmer;
  MakeImage(panel, "Glow", {0, 0}, {100, 40}, {1, 1, 0, 0.5f});
  MakeButton(panel, "Hidden", {10, 0}, {80, 30})->SetActive(false);
  auto* cut = MakeText(panel, "Name", {0, -35}, {60, 20}, "A very long rider name");
  cut->wrap = false;
  cut->overflow = ui::TextOverflow::Ellipsis;
  auto found = LayoutCheck::Run();
  for (auto& f : found) ADD_FAILURE() << f.Describe();
}

TEST_F(LayoutCheckTest, CornerCaptionsPicturesOverContentAndDrawingsPastTheCanvasEdgeAreFound) {
  ASSERT_NE(FontLibrary::Get(), nullptr);
  GameObject* canvas = MakeCanvas("Page");  // 200 x 100
  // A caption filling its button at the text's default corner; one centred; one as high as
  // its line (nothing to centre).
  GameObject* corner = MakeButton(canvas, "Corner", {-60, 30}, {70, 30});
  MakeText(corner, "Text", {}, {70, 30}, "Go", 12);
  GameObject* centred = MakeButton(canvas, "Centred", {20, 30}, {70, 30});
  MakeText(centred, "Text", {}, {70, 30}, "Go", 12)->alignment = ui::TextAnchor::MiddleCenter;
  GameObject* tight = MakeButton(canvas, "Tight", {80, 30}, {36, 16});
  MakeText(tight, "Text", {}, {36, 16}, "Go", 12);
  // A label under a slider's bar drawn after it; a backdrop drawn before a label and an icon
  // at its side are fine.
  GameObject* row = MakeRect(canvas, "Row", {0, -5}, {200, 30});
  MakeImage(row, "Backdrop", {-60, 0}, {70, 24}, {0.1f, 0.1f, 0.1f, 1});
  MakeText(row, "Label", {-60, 0}, {60, 20}, "Music", 12)->alignment = ui::TextAnchor::MiddleCenter;
  MakeImage(row, "Bar", {-50, 0}, {80, 24}, {1, 0.4f, 0.3f, 1});
  MakeImage(row, "Icon", {-85, 0}, {12, 12}, {0.8f, 0.8f, 0.8f, 1});  // at the label's side
  // A block past the foot, one parked wholly out of view, a backdrop over all of it.
  MakeImage(canvas, "Block", {0, -50}, {40, 20}, {0.8f, 0.8f, 0.8f, 1});
  MakeImage(canvas, "Parked", {0, -200}, {40, 20}, Color::White());
  MakeImage(canvas, "Backdrop", {0, 0}, {300, 200}, {0, 0, 0, 0.2f});
  auto found = LayoutCheck::Run();
  std::vector<std::pair<Kind, std::string>> got;
  for (auto& f : found) got.emplace_back(f.kind, f.path + (f.other.empty() ? "" : " " + f.other));
  std::vector<std::pair<Kind, std::string>> want = {
      {Kind::Caption, "Page/Corner/Text"},
      {Kind::Overlap, "Page/Row/Label Page/Row/Bar"},
      {Kind::OffCanvas, "Page/Block"},
  };
  EXPECT_EQ(got, want);
  for (auto& f : found) EXPECT_NE(f.Describe().find(f.kind == Kind::Caption ? "top" : f.kind == Kind::Overlap ? "covered" : "foot"),
                                  std::string::npos) << f.Describe();
}

TEST_F(LayoutCheckTest, MasksCutWhatCountsAsPastTheCanvasEdge) {
  ASSERT_NE(FontLibrary::Get(), nullptr);
  GameObject* canvas = MakeCanvas("Page");  // 200 x 100, x from -100 to 100, y from -50 to 50
  // A masked list on the screen: a row scrolled half out of it is cut at its foot.
  GameObject* list = MakeRect(canvas, "List", {-50, 0}, {80, 60});
  list->AddComponent<ui::RectMask2D>();
  list->AddComponent<ui::ScrollRect>();
  MakeImage(list, "RowCut", {0, -35}, {70, 20}, {0.2f, 0.2f, 0.3f, 1});
  MakeImage(list, "RowOut", {0, -120}, {70, 20}, {0.2f, 0.2f, 0.3f, 1});
  // A masked window whose own rectangle runs past the right edge: its row shows past it.
  GameObject* window = MakeRect(canvas, "Window", {90, 20}, {60, 30});
  window->AddComponent<ui::RectMask2D>();
  MakeImage(window, "Row", {0, 0}, {50, 20}, {0.2f, 0.2f, 0.3f, 1});
  // A scroll view without a mask draws its rows where they lie: one past the foot.
  GameObject* open = MakeRect(canvas, "Open", {50, -20}, {60, 40});
  open->AddComponent<ui::ScrollRect>();
  MakeImage(open, "Row", {0, -25}, {50, 20}, {0.2f, 0.2f, 0.3f, 1});
  auto found = LayoutCheck::Run();
  std::vector<std::string> got;
  for (auto& f : found) got.push_back(f.path);
  EXPECT_EQ(got, (std::vector<std::string>{"Page/Window/Row", "Page/Open/Row"}));
  for (auto& f : found) EXPECT_EQ(f.kind, Kind::OffCanvas) << f.Describe();
}

TEST_F(LayoutCheckTest, AnImageLeftWithoutASpriteInTheDefaultWhiteIsABlockWhereAPictureWasMeant) {
  ASSERT_NE(FontLibrary::Get(), nullptr);
  GameObject* canvas = MakeCanvas("Page");
  struct Case {
    const char* name;
    Vector2 size;
    Color color;
    bool sprite, text, field, found;
  } cases[] = {
      {"RefreshIcon", {16, 16}, Color::White(), false, false, false, true},  // an icon never named
      {"Dot", {10, 10}, {1, 1, 1, 0.9f}, false, false, false, true},
      {"Named", {16, 16}, Color::White(), true, false, false, false},       // its picture is drawn
      {"Rule", {120, 2}, Color::White(), false, false, false, false},      // a line, not a block
      {"Grey", {16, 16}, {0.5f, 0.5f, 0.5f, 1}, false, false, false, false},  // a colour chosen
      {"Glint", {16, 16}, {1, 1, 1, 0.3f}, false, false, false, false},
      {"Plate", {60, 20}, Color::White(), false, true, false, false},      // a light plate under its text
      {"Field", {60, 20}, Color::White(), false, false, true, false},      // an input field's ground
  };
  Renderer::RegisterSprite("icon", Sprite::Create(std::make_shared<Texture2D>(4, 4), "icon"));
  float x = -90;
  for (const Case& c : cases) {
    ui::Image* img = MakeImage(canvas, c.name, {x, 0}, c.size, c.color);
    x += 22;
    if (c.sprite) img->sprite = "icon";
    if (c.text) MakeText(img->gameObject(), "Text", {}, c.size, "Go", 12)->color = Color::Black();
    if (c.field) img->gameObject()->AddComponent<ui::InputField>();
  }
  // Wholly out of view it is not seen.
  MakeImage(canvas, "Parked", {0, -200}, {16, 16}, Color::White());
  std::vector<std::string> got;
  for (auto& f : LayoutCheck::Run())
    if (f.kind == Kind::MissingPicture) got.push_back(f.path);
  std::vector<std::string> want;
  for (const Case& c : cases)
    if (c.found) want.push_back(std::string("Page/") + c.name);
  EXPECT_EQ(got, want);
}

TEST_F(LayoutCheckTest, TextsThatBarelyStandOutFromTheGroundDrawnUnderThemAreFound) {
  ASSERT_NE(FontLibrary::Get(), nullptr);
  GameObject* canvas = MakeCanvas("Page");
  const Color dark{27 / 255.f, 30 / 255.f, 39 / 255.f, 1};
  MakeImage(canvas, "Ground", {}, {200, 100}, dark);
  MakeImage(canvas, "Light", {60, 30}, {70, 30}, {0.9f, 0.9f, 0.9f, 1});
  auto label = [&](const char* name, Vector2 pos, Color c, const std::string& s) {
    ui::Text* t = MakeText(canvas, name, pos, {60, 24}, s, 16);
    t->color = c;
    return t;
  };
  label("Distance", {-60, 30}, {0.15f, 0.16f, 0.2f, 1}, "1.5km");  // dark on the dark ground
  label("Climb", {-60, 0}, Color::White(), "24m");
  label("Faded", {-60, -30}, {1, 1, 1, 0.05f}, "12%");           // white, but barely drawn
  label("OnLight", {60, 30}, Color::White(), "GO");                // white on the light plate
  label("Dark", {60, -30}, {0.1f, 0.1f, 0.1f, 1}, "<color=#FFFFFF>Lap</color>");  // its own colours
  std::vector<std::string> got;
  for (auto& f : LayoutCheck::Contrast(Draw())) {
    EXPECT_EQ(f.kind, Kind::Contrast);
    EXPECT_NE(f.Describe().find(":1 with the ground"), std::string::npos) << f.Describe();
    got.push_back(f.path);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"Page/Distance", "Page/Faded", "Page/OnLight"}));
  // The frame's checks leave the layout ones out, and the layout check the contrast.
  for (auto& f : LayoutCheck::Run()) EXPECT_NE(f.kind, Kind::Contrast) << f.Describe();
}

TEST_F(LayoutCheckTest, ControlsOfTwoPanelsOfOnePageThatRunIntoEachOtherAreFound) {
  GameObject* canvas = MakeCanvas("Ride");  // 200 x 100
  GameObject* page = MakeRect(canvas, "Layer", {}, {200, 100});
  // The result list's buttons reach into the bottom bar's row (another panel of the page).
  GameObject* list = MakeRect(page, "RankList", {0, 10}, {120, 80});
  MakeButton(list, "Exit", {20, -35}, {40, 20});
  GameObject* bar = MakeRect(page, "BottomBar", {0, -40}, {200, 20});
  MakeButton(bar, "Power", {30, 0}, {40, 20});
  MakeButton(bar, "Speed", {-60, 0}, {40, 20});  // clear of the list's buttons
  // A pop-up over the whole screen and a hint marked as an overlay stand over controls by design;
  // a badge over its own sibling is the sibling check's.
  GameObject* popup = MakeRect(page, "Dialog", {}, {200, 100});
  popup->AddComponent<ui::Image>()->color = {0, 0, 0, 0.9f};
  MakeButton(popup, "Ok", {30, -40}, {40, 20});
  GameObject* badge = MakeButton(bar, "Badge", {-60, 0}, {20, 20});
  (void)badge;
  GameObject* hint = MakeRect(list, "Hint", {-60, -30}, {30, 30});
  ui::RectTransform::Of(hint)->overlay = true;
  MakeButton(hint, "Close", {}, {30, 30});
  // A card's tap area under its thumbnail (over the whole card) is a backdrop.
  GameObject* card = MakeRect(list, "Card", {30, 20}, {40, 30});
  MakeButton(card, "Tap", {}, {40, 30});
  MakeButton(page, "Thumbnail", {30 + 0, 10 + 20}, {20, 20});
  // Another page on the same canvas is drawn over this one as a whole.
  GameObject* other = MakeRect(canvas, "Settings", {}, {200, 100});
  MakeButton(other, "Back", {30, -40}, {40, 20});
  std::vector<std::pair<std::string, std::string>> got;
  for (auto& f : LayoutCheck::ControlsAcrossPanels()) {
    EXPECT_EQ(f.kind, Kind::Overlap);
    got.emplace_back(f.path, f.other);
  }
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"Ride/Layer/RankList/Exit", "Ride/Layer/BottomBar/Power"}}));
}

TEST_F(LayoutCheckTest, BestFitShrinksAWordInsteadOfBreakingIt) {
  ASSERT_NE(FontLibrary::Get(), nullptr);
  GameObject* canvas = MakeCanvas("Page");
  auto* t = MakeText(canvas, "Settings", {}, {72, 40}, "SETTINGS", 18);
  bool split = false;
  t->WrappedLines(&split);
  ASSERT_TRUE(split);  // at 18 the word is wider than the box
  t->resizeTextForBestFit = true;
  t->resizeTextMinSize = 8;
  t->resizeTextMaxSize = 18;
  EXPECT_EQ(t->WrappedLines(&split), std::vector<std::string>{"SETTINGS"});
  EXPECT_FALSE(split);
  EXPECT_LT(t->EffectiveFontSize(), 18);
  EXPECT_LE(ui::Font::Default().MeasureWidth("SETTINGS", static_cast<float>(t->EffectiveFontSize())), 72.0f);
  EXPECT_TRUE(LayoutCheck::Run().empty());
  // Words that fit wrap at their spaces, never inside.
  t->resizeTextForBestFit = false;
  t->text = "Ride on the hills";
  t->fontSize = 14;
  EXPECT_EQ(t->WrappedLines(&split), (std::vector<std::string>{"Ride on", "the hills"}));
  EXPECT_FALSE(split);
}

TEST_F(LayoutCheckTest, OverflowSettingsCutTheLinesTheyDraw) {
  ASSERT_NE(FontLibrary::Get(), nullptr);
  GameObject* canvas = MakeCanvas("Page");
  auto* t = MakeText(canvas, "Tip", {}, {120, 40}, "Keep your cadence high on the long climb", 16);
  ASSERT_GT(t->WrappedLines().size(), 2u);
  EXPECT_EQ(t->Lines(), t->WrappedLines());  // overflow: every line, beyond the box
  t->overflow = ui::TextOverflow::Truncate;
  std::vector<std::string> kept = t->Lines();
  ASSERT_EQ(kept.size(), 2u);  // 2 lines of 19.2 fit 40
  EXPECT_EQ(kept[1], t->WrappedLines()[1]);
  t->overflow = ui::TextOverflow::Ellipsis;
  std::vector<std::string> dotted = t->Lines();
  ASSERT_EQ(dotted.size(), 2u);
  EXPECT_EQ(dotted[0], kept[0]);
  ASSERT_GE(dotted[1].size(), 3u);
  EXPECT_EQ(dotted[1].substr(dotted[1].size() - 3), "\u2026");
  EXPECT_LE(ui::Font::Default().MeasureWidth(dotted[1], 16), 120.0f);
  // A short text is left as it is.
  t->text = "Go";
  EXPECT_EQ(t->Lines(), std::vector<std::string>{"Go"});
}

TEST_F(LayoutCheckTest, ATextLongerThanItsBoxEndsInAnEllipsisOnTheScreen) {
  ASSERT_NE(FontLibrary::Get(), nullptr);
  GameObject* canvas = MakeCanvas("Page");
  auto* t = MakeText(canvas, "Name", {}, {100, 30}, "Keep your cadence high", 20);  // x 50..150, y 35..65
  t->wrap = false;
  t->alignment = ui::TextAnchor::MiddleLeft;
  auto inkBounds = [&](int* right, int* top, int* bottom) {
    Image f = Draw();
    *right = -1;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (Ink(f.GetPixel(x, y))) *right = std::max(*right, x);
    *top = kH;
    *bottom = -1;
    for (int y = 0; y < kH; ++y)
      for (int x = *right - 4; x <= *right; ++x)
        if (x >= 0 && Ink(f.GetPixel(x, y))) {
          *top = std::min(*top, y);
          *bottom = std::max(*bottom, y);
        }
  };
  int right, top, bottom;
  inkBounds(&right, &top, &bottom);
  EXPECT_GT(right, 150);  // without a setting the text runs beyond its box
  t->overflow = ui::TextOverflow::Ellipsis;
  inkBounds(&right, &top, &bottom);
  EXPECT_LE(right, 150);
  EXPECT_GT(right, 130);
  // The last glyph is the ellipsis: its dots sit low on the line, a few pixels high.
  EXPECT_LE(bottom - top, 4);
  EXPECT_GT(top, 50);
  t->overflow = ui::TextOverflow::Truncate;
  inkBounds(&right, &top, &bottom);
  EXPECT_LE(right, 150);
  EXPECT_GT(bottom - top, 6);  // cut at a letter
}


// What a person sees on the screen: a page drawn over the home page without a ground of its
// own, a check box that draws nothing, and texts whose value was never filled in.
class SeenTest : public LayoutCheckTest {
 protected:
  void TearDown() override {
    LayoutCheck::SetPages(nullptr);
    LayoutCheck::SetExceptions({});
    LayoutCheckTest::TearDown();
  }
  // The home page (a ground, a banner title and a button) and a page opened over it, as the
  // page manager keeps them: children of one canvas, the later drawn over the earlier.
  GameObject* HomeAndPage(GameObject* canvas) {
    GameObject* home = MakeRect(canvas, "HomePage", {}, {200, 100});
    home->AddComponent<ui::Image>()->color = {0.1f, 0.1f, 0.15f, 1};
    MakeText(home, "Banner", {-50, 30}, {80, 20}, "Ride into spring")->color = Color::White();
    MakeButton(home, "Start", {50, -30}, {60, 24});
    GameObject* page = MakeRect(canvas, "DeviceUI", {}, {200, 100});
    MakeText(page, "Title", {0, 40}, {80, 16}, "Devices")->color = Color::White();
    LayoutCheck::SetPages([](const GameObject* go) { return go->parent() && go->parent()->name() == "Canvas"; });
    return page;
  }
  std::vector<std::string> Seen(Kind kind) {
    std::vector<std::string> got;
    for (auto& f : LayoutCheck::Seen(Draw()))
      if (f.kind == kind) got.push_back(f.path + (f.other.empty() ? "" : " over " + f.other));
    return got;
  }
};

TEST_F(SeenTest, APageWithoutAGroundOfItsOwnShowsTheHomePageThrough) {
  ASSERT_NE(FontLibrary::Get(), nullptr);
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* page = HomeAndPage(canvas);
  // Drawn as it was: the device page's title on the home page, whose banner and button show.
  EXPECT_EQ(Seen(Kind::ShowsThrough), (std::vector<std::string>{"Canvas/DeviceUI over Canvas/HomePage"}));
  auto all = LayoutCheck::Seen(Draw());
  ASSERT_FALSE(all.empty());
  EXPECT_NE(all[0].Describe().find("\"Ride into spring\""), std::string::npos) << all[0].Describe();
  // A designed exception, with its reason, leaves it out.
  LayoutCheck::SetExceptions({{Kind::ShowsThrough, "Canvas/DeviceUI", "a side panel by design"}});
  EXPECT_TRUE(Seen(Kind::ShowsThrough).empty());
  std::string reason;
  EXPECT_TRUE(LayoutCheck::Excepted(all[0], &reason));
  EXPECT_EQ(reason, "a side panel by design");
  LayoutCheck::SetExceptions({});
  // A dimmer over the whole screen (a pop-up) dims what is under it: the home page reads as
  // behind, and nothing shows through.
  GameObject* dim = MakeImage(page, "Dim", {}, {200, 100}, {0, 0, 0, 0.6f})->gameObject();
  dim->SetSiblingIndex(0);
  EXPECT_TRUE(Seen(Kind::ShowsThrough).empty());
  // A ground of its own under the page's content covers the home page.
  dim->GetComponent<ui::Image>()->color = {0.12f, 0.13f, 0.17f, 1};
  EXPECT_TRUE(Seen(Kind::ShowsThrough).empty());
  // A ground that covers only the top half lets the home page's button show below it.
  ui::RectTransform::Of(dim)->sizeDelta = {200, 50};
  ui::RectTransform::Of(dim)->SetAnchoredPosition({0, 25});
  EXPECT_EQ(Seen(Kind::ShowsThrough), (std::vector<std::string>{"Canvas/DeviceUI over Canvas/HomePage"}));
}

TEST_F(SeenTest, AToggleThatDrawsNothingIsAnInvisibleControl) {
  GameObject* canvas = MakeCanvas("Login");
  MakeImage(canvas, "Ground", {}, {200, 100}, {0.1f, 0.1f, 0.15f, 1});
  // The agreement toggle as it was: a rectangle with the component and nothing drawn.
  GameObject* agreement = MakeRect(canvas, "agreementToggle", {-60, 0}, {20, 20});
  agreement->AddComponent<ui::Toggle>();
  // A check box with its box drawn, and a button with a fill of its own.
  GameObject* adult = MakeRect(canvas, "adultToggle", {0, 0}, {20, 20});
  adult->AddComponent<ui::Toggle>();
  MakeImage(adult, "Box", {}, {20, 20}, {0.8f, 0.8f, 0.8f, 1});
  GameObject* login = MakeButton(canvas, "LogIn", {60, 0}, {40, 20});
  // A control under a picture drawn after it is out of sight, not invisible.
  MakeRect(canvas, "Hidden", {60, -35}, {20, 20})->AddComponent<ui::Toggle>();
  MakeImage(canvas, "Cover", {60, -35}, {30, 30}, {0.5f, 0.2f, 0.2f, 1});
  EXPECT_EQ(Seen(Kind::InvisibleControl), (std::vector<std::string>{"Login/agreementToggle"}));
  // What a person looking at the window sees there.
  const Image frame = Draw();
  EXPECT_FALSE(LayoutCheck::ShowsItself(frame, agreement));
  EXPECT_TRUE(LayoutCheck::ShowsItself(frame, adult));
  EXPECT_TRUE(LayoutCheck::ShowsItself(frame, login));
  // A box of the ground's own colour draws nothing a person can tell either.
  adult->Find("Box")->GetComponent<ui::Image>()->color = {0.1f, 0.1f, 0.15f, 1};
  EXPECT_EQ(Seen(Kind::InvisibleControl), (std::vector<std::string>{"Login/agreementToggle", "Login/adultToggle"}));
}

// Across the panels of one display: a banner's title over a panel's time, a button hanging
// below its dialog's ground; a caption beside the figure it names and a button on its dialog
// pass, and so does an overlay by design.
TEST_F(SeenTest, TextsOverTextsOfAnotherPanelAndControlsOutsideTheirDialogAreFound) {
  ASSERT_NE(FontLibrary::Get(), nullptr);
  GameObject* canvas = MakeCanvas("Ride");
  GameObject* banner = MakeRect(canvas, "Banner", {0, 40}, {120, 20});
  MakeText(banner, "Title", {0, 0}, {120, 20}, "Hillside Oats")->alignment = ui::TextAnchor::MiddleCenter;
  GameObject* panel = MakeRect(canvas, "Panel", {0, 36}, {120, 20});
  MakeText(panel, "Time", {0, 0}, {120, 20}, "00:49 until")->alignment = ui::TextAnchor::MiddleCenter;
  GameObject* strip = MakeRect(canvas, "Strip", {0, 0}, {200, 20});
  MakeText(strip, "Power", {-60, 0}, {60, 20}, "200")->alignment = ui::TextAnchor::MiddleLeft;
  GameObject* units = MakeRect(canvas, "Units", {0, 0}, {200, 20});
  MakeText(units, "Watts", {-10, 0}, {60, 20}, "W")->alignment = ui::TextAnchor::MiddleLeft;  // its box crosses
  GameObject* dialog = MakeRect(canvas, "Dialog", {0, -30}, {100, 30});
  dialog->AddComponent<ui::Image>()->color = {0.1f, 0.1f, 0.15f, 1};
  MakeButton(dialog, "Exit", {0, -20}, {60, 20});   // half below the ground
  MakeButton(dialog, "View", {-20, 0}, {40, 16});   // on it
  GameObject* tab = MakeButton(dialog, "Tab", {0, 20}, {30, 12});
  ui::RectTransform::Of(tab)->overlay = true;        // on the dialog's edge by design
  auto across = [&] {
    std::vector<std::string> got;
    for (auto& f : LayoutCheck::AcrossPanels(Draw()))
      got.push_back((f.kind == Kind::Overlap        ? "overlap "
                     : f.kind == Kind::OutsidePanel ? "outside "
                     : f.kind == Kind::ShowsThrough ? "through "
                                                    : "? ") +
                    f.path + (f.other.empty() ? "" : " " + f.other));
    return got;
  };
  EXPECT_EQ(across(), (std::vector<std::string>{"overlap Ride/Banner/Title Ride/Panel/Time", "outside Ride/Dialog/Exit Dialog"}));
  // A card drawn three quarters opaque over the strip lets its figure show through; opaque, not.
  GameObject* card = MakeRect(canvas, "Card", {0, 0}, {190, 60});
  ui::Image* ground = card->AddComponent<ui::Image>();
  ground->color = {0.1f, 0.1f, 0.15f, 0.75f};
  MakeText(card, "Name", {40, 20}, {60, 16}, "Rider")->alignment = ui::TextAnchor::MiddleCenter;
  std::vector<std::string> got = across();
  EXPECT_NE(std::find(got.begin(), got.end(), "through Ride/Card Ride/Strip/Power"), got.end()) << ::testing::PrintToString(got);
  ground->color.a = 1;
  got = across();
  EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string& g) { return g.rfind("through", 0) == 0; }), 0);
}

TEST_F(SeenTest, TextsWithAFormatSlotOrADoubledSpaceWhereAValueBelongsAreUnfilled) {
  ASSERT_NE(FontLibrary::Get(), nullptr);
  GameObject* canvas = MakeCanvas("Medal");
  struct Case {
    const char* text;
    bool unfilled;
  } cases[] = {
      {"there are  knight have received", true},
      {"{0} riders", true},
      {"{} left", true},
      {"%d km", true},
      {"Speed %s", true},
      {"there are 3 knight", false},
      {"57%", false},
      {"40%FTP", false},
      {"  indented", false},
      {"Line one\n  two", false},
  };
  int i = 0;
  for (const Case& c : cases) {
    auto* t = MakeText(canvas, "T" + std::to_string(i++), {0, 0}, {400, 400}, c.text, 8);
    t->wrap = false;
  }
  std::vector<std::string> got, want;
  for (auto& f : LayoutCheck::Run())
    if (f.kind == Kind::UnfilledText) got.push_back(f.path);
  i = 0;
  for (const Case& c : cases) {
    if (c.unfilled) want.push_back("Medal/T" + std::to_string(i));
    ++i;
  }
  EXPECT_EQ(got, want);
}

// The language rule over texts the old pages drew: the spectator's group name and the explore
// row's status in Chinese with English chosen, the HUD's "OffLine" key in place of its text,
// an event page's raw "WaitMatchBegin", and with Chinese chosen the English the HUD showed
// where Chinese has its own. The services' texts stand as they come, also inside a text.
TEST(LanguageFaultTest, OtherLanguageRawKeysAndCodeNamesAreFaultsServedTextsAreNot) {
  LanguageTables en;
  en.language = "en";
  en.texts = {{"领先集团", "Leading group"}, {"OffLine", "Offline"}, {"BACK", "BACK"}, {"Device Disconnected", "Device Disconnected"}};
  en.english = en.texts;
  en.served = {"张伟", "Ana_B"};
  LanguageTables zh;
  zh.language = "zh-cn";
  zh.texts = {{"领先集团", "领先集团"}, {"OffLine", "离线"}, {"BACK", "返回"}, {"Device Disconnected", "设备未连接"}};
  zh.english = en.texts;
  zh.served = en.served;
  struct Case {
    const LanguageTables* tables;
    std::string text;
    std::string fault;  // the start of what is wrong, "" when it passes
  } cases[] = {
      {&en, "领先集团", "shows Chinese"},
      {&en, "完成", "shows Chinese"},
      {&en, "Leading group", ""},
      {&en, "OffLine", "is the key of the text \"Offline\""},
      {&en, "Offline", ""},
      {&en, "WaitMatchBegin", "looks like a name"},
      {&en, "3MatchTypeApplyTip", "looks like a name"},
      {&en, "match_begin", "looks like a name"},
      {&en, "BACK", ""},
      {&en, "Wait for the race", ""},
      {&en, "km/h", ""},
      {&en, "张伟", ""},
      {&en, "张伟【0m】", "shows Chinese"},
      {&en, "张伟 [0m]", ""},
      {&en, "Ana_B", ""},
      {&zh, "Device Disconnected", "is the English text of \"Device Disconnected\""},
      {&zh, "设备未连接", ""},
      {&zh, "领先集团", ""},
      {&zh, "OffLine", "is the key of the text \"离线\""},
      {&zh, "BACK", "is the English text"},
      {&zh, "Ana_B", ""},
  };
  for (const Case& c : cases) {
    std::string got = LanguageFault(c.text, *c.tables);
    if (c.fault.empty())
      EXPECT_EQ(got, "") << c.text;
    else
      EXPECT_EQ(got.rfind(c.fault, 0), 0u) << c.text << ": " << got;
  }
}

// The rule given to the check holds every drawn text to it (Kind::Language, with its path).
TEST_F(SeenTest, TheTextRuleFindsTheTextsItFaults) {
  ASSERT_NE(FontLibrary::Get(), nullptr);
  GameObject* canvas = MakeCanvas("Medal");
  MakeText(canvas, "Raw", {0, 200}, {400, 40}, "WaitMatchBegin", 16);
  MakeText(canvas, "Fine", {0, 100}, {400, 40}, "Wait for the race", 16);
  LanguageTables t;
  t.language = "en";
  LayoutCheck::SetTextRule([&t](const std::string& text) { return LanguageFault(text, t); });
  std::vector<std::string> got;
  for (auto& f : LayoutCheck::Run())
    if (f.kind == Kind::Language) got.push_back(f.path);
  LayoutCheck::SetTextRule(nullptr);
  EXPECT_EQ(got, std::vector<std::string>{"Medal/Raw"});
}

// What lies on top of what on one screen, as the app drew it before its layers had grounds of
// their own: each case first as it was drawn (found), then mended (passes).
class StackedTest : public SeenTest {
 protected:
  std::vector<std::string> Stacked(Kind kind) {
    std::vector<std::string> got;
    for (auto& f : LayoutCheck::Stacked(Draw()))
      if (f.kind == kind) got.push_back(f.path + (f.other.empty() ? "" : " " + f.other));
    return got;
  }
};

// The login form's message, drawn on the root's canvas over the form's button with no plate of
// its own: its letters run through the button's caption. A message under a later panel's
// button is found as well; a plate of its own under the message keeps the two apart.
TEST_F(StackedTest, AMessageAcrossAnotherPanelsButtonIsFoundUntilItStandsOnItsOwnPlate) {
  ASSERT_NE(FontLibrary::Get(), nullptr);
  GameObject* login = MakeCanvas("Login");
  MakeImage(login, "Ground", {}, {200, 100}, {0.1f, 0.1f, 0.14f, 1});
  GameObject* form = MakeRect(login, "Form", {}, {200, 100});
  GameObject* forgot = MakeButton(form, "ForgotBtn", {0, 0}, {120, 24});
  MakeText(forgot, "Text", {}, {120, 24}, "FORGOT")->alignment = ui::TextAnchor::MiddleCenter;
  GameObject* root = MakeCanvas("RootCanvas", 100);
  GameObject* toast = MakeRect(root, "Toast", {}, {160, 40});
  ui::Text* message = MakeText(toast, "warningText", {}, {160, 40}, "Please agree first", 14);
  message->alignment = ui::TextAnchor::MiddleCenter;
  message->color = Color::White();
  EXPECT_EQ(Stacked(Kind::UnderControl), (std::vector<std::string>{"RootCanvas/Toast/warningText Login/Form/ForgotBtn"}));
  ui::Image* plate = MakeImage(toast, "ground", {}, {170, 44}, {0.09f, 0.1f, 0.13f, 1});
  plate->gameObject()->SetSiblingIndex(0);
  EXPECT_TRUE(Stacked(Kind::UnderControl).empty());
  // A hint of the form left under a button the page drew later over it.
  MakeText(form, "Hint", {0, -30}, {160, 20}, "Wrong password", 14)->alignment = ui::TextAnchor::MiddleCenter;
  GameObject* later = MakeRect(login, "Bar", {}, {200, 100});
  MakeButton(later, "Apple", {0, -30}, {60, 20});
  EXPECT_EQ(Stacked(Kind::UnderControl), (std::vector<std::string>{"Login/Form/Hint Login/Bar/Apple"}));
  auto all = LayoutCheck::Stacked(Draw());
  ASSERT_FALSE(all.empty());
  EXPECT_NE(all[0].Describe().find("\"Wrong password\" lies under a control"), std::string::npos) << all[0].Describe();
}

// The key list's rows: a key column too narrow for "PageUp / PageDown" wraps it onto the row
// below, whose letters it runs through; a column wide enough keeps it on its own line.
TEST_F(StackedTest, TheLettersOfTwoRowsDrawnOverEachOtherAreFoundNotTheirBoxes) {
  ASSERT_NE(FontLibrary::Get(), nullptr);
  GameObject* canvas = MakeCanvas("Help");
  MakeImage(canvas, "Ground", {}, {200, 100}, {0.05f, 0.06f, 0.08f, 1});
  GameObject* heart = MakeRect(canvas, "HeartRow", {0, 10}, {200, 20});
  ui::Text* keys = MakeText(heart, "Keys", {-50, 0}, {60, 20}, "PageUp / PageDown", 14);
  keys->alignment = ui::TextAnchor::MiddleLeft;
  GameObject* cams = MakeRect(canvas, "CameraRow", {0, -10}, {200, 20});
  MakeText(cams, "Keys", {-50, 0}, {60, 20}, "1 - 5", 14)->alignment = ui::TextAnchor::MiddleLeft;
  // Two rows whose boxes overlap while their letters stay apart pass.
  GameObject* a = MakeRect(canvas, "FootRow", {0, -40}, {200, 20});
  MakeText(a, "Title", {-70, 0}, {60, 30}, "Keys", 12)->alignment = ui::TextAnchor::MiddleLeft;
  GameObject* b = MakeRect(canvas, "FootRight", {0, -40}, {200, 20});
  MakeText(b, "Hint", {40, 0}, {100, 30}, "F1 hides", 12)->alignment = ui::TextAnchor::MiddleRight;
  EXPECT_EQ(Stacked(Kind::Overlap), (std::vector<std::string>{"Help/HeartRow/Keys Help/CameraRow/Keys"}));
  ui::RectTransform::Of(keys->gameObject())->sizeDelta = {150, 20};
  ui::RectTransform::Of(keys->gameObject())->SetAnchoredPosition({-20, 0});
  EXPECT_TRUE(Stacked(Kind::Overlap).empty());
}

// The map panel's figures: "290.2" and "10.5" with nothing beside them to say what they are,
// while the distance has its unit and the slider's value the title of its row; a unit beside
// each of the two mends them.
TEST_F(StackedTest, FiguresWithNoCaptionOrUnitBesideThemAreFound) {
  ASSERT_NE(FontLibrary::Get(), nullptr);
  GameObject* canvas = MakeCanvas("Ride");
  GameObject* map = MakeRect(canvas, "Map", {50, 0}, {90, 100});
  MakeImage(map, "Ground", {}, {90, 100}, {0.05f, 0.06f, 0.08f, 1});
  MakeText(map, "Distance", {-10, 30}, {40, 16}, "1.5", 12)->alignment = ui::TextAnchor::MiddleRight;
  MakeText(map, "DistanceUnit", {20, 30}, {20, 16}, "km", 10)->alignment = ui::TextAnchor::MiddleLeft;
  MakeText(map, "NPText", {-25, -35}, {40, 16}, "290.2", 12)->alignment = ui::TextAnchor::MiddleLeft;
  MakeText(map, "ClimbText", {25, -35}, {40, 16}, "10.5", 12)->alignment = ui::TextAnchor::MiddleRight;
  GameObject* row = MakeRect(canvas, "SoundRow", {-50, 0}, {100, 20});
  MakeText(row, "Title", {-30, 0}, {40, 20}, "Sound", 12)->alignment = ui::TextAnchor::MiddleLeft;
  MakeText(row, "Value", {40, 0}, {20, 20}, "50", 12)->alignment = ui::TextAnchor::MiddleRight;
  // A star just before a count says what it counts; the same star far off says nothing.
  GameObject* stars = MakeRect(canvas, "Stars", {-50, 30}, {100, 20});
  MakeImage(stars, "Star", {-20, 0}, {14, 14}, Color::White())->sprite = "img_star_full";
  MakeText(stars, "Count", {10, 0}, {30, 20}, "12", 12)->alignment = ui::TextAnchor::MiddleLeft;
  GameObject* far = MakeRect(canvas, "FarStar", {-60, -47}, {80, 20});
  MakeImage(far, "Star", {-35, 0}, {10, 10}, Color::White())->sprite = "img_star_full";
  MakeText(far, "Count", {30, 0}, {30, 20}, "7", 12)->alignment = ui::TextAnchor::MiddleLeft;
  EXPECT_EQ(Stacked(Kind::BareValue),
            (std::vector<std::string>{"Ride/Map/NPText", "Ride/Map/ClimbText", "Ride/FarStar/Count"}));
  MakeText(map, "NPCaption", {-25, -22}, {40, 12}, "NP W", 9)->alignment = ui::TextAnchor::MiddleLeft;
  MakeText(map, "ClimbUnit", {25, -22}, {40, 12}, "climb m", 9)->alignment = ui::TextAnchor::MiddleRight;
  EXPECT_EQ(Stacked(Kind::BareValue), (std::vector<std::string>{"Ride/FarStar/Count"}));
}

// A list's rows read at 4.5:1 against their own ground: a grey that passes as a page's caption
// (3.5:1) is found in a scroll list's row and in an open drop-down's entry.
TEST_F(StackedTest, AListRowsTextNeedsMoreContrastThanAPagesCaption) {
  ASSERT_NE(FontLibrary::Get(), nullptr);
  GameObject* canvas = MakeCanvas("Page");
  const Color ground{0x1E / 255.f, 0x20 / 255.f, 0x29 / 255.f, 1}, grey{0x70 / 255.f, 0x76 / 255.f, 0x80 / 255.f, 1};
  MakeImage(canvas, "Ground", {}, {200, 100}, ground);
  MakeText(canvas, "Caption", {-50, 30}, {90, 20}, "Last 30 days", 14)->color = grey;
  GameObject* view = MakeRect(canvas, "List", {50, 0}, {90, 90});
  auto* scroll = view->AddComponent<ui::ScrollRect>();
  GameObject* content = MakeRect(view, "Content", {}, {90, 90});
  scroll->content = ui::RectTransform::Of(content);
  GameObject* item = MakeRect(content, "Row", {0, 20}, {90, 24});
  MakeText(item, "Date", {}, {90, 24}, "2026.12.31", 14)->color = grey;
  GameObject* dd = MakeRect(canvas, "Language", {-50, 10}, {90, 20});
  MakeImage(dd, "Background", {}, {90, 20}, {0.3f, 0.33f, 0.38f, 1});
  auto* drop = dd->AddComponent<ui::Dropdown>();
  drop->captionText = MakeText(dd, "Label", {}, {90, 20}, "", 12);
  drop->AddOptions(std::vector<std::string>{"English", "Chinese"});
  ASSERT_TRUE(drop->Click());
  std::vector<std::string> got;
  auto contrast = [&] {
    got.clear();
    for (auto& f : LayoutCheck::Contrast(Draw())) got.push_back(f.path);
    return got;
  };
  // The list as it was drawn: white entries on a white list.
  drop->listColor = drop->chosenItemColor = Color::White();
  drop->itemTextColor = Color::White();
  drop->Hide();
  ASSERT_TRUE(drop->Click());
  EXPECT_EQ(contrast(), (std::vector<std::string>{"Page/List/Content/Row/Date", "Dropdown List/Item 0: English/Item Label",
                                                   "Dropdown List/Item 1: Chinese/Item Label"}));
  // The kit's own look: light entries on a dark list.
  drop->Hide();
  drop->listColor = ui::Dropdown{}.listColor;
  drop->chosenItemColor = ui::Dropdown{}.chosenItemColor;
  drop->itemTextColor = ui::Dropdown{}.itemTextColor;
  ASSERT_TRUE(drop->Click());
  EXPECT_EQ(contrast(), (std::vector<std::string>{"Page/List/Content/Row/Date"}));
}

// The ride's settings opened over the ride with no ground of their own: the ride's panel reads
// through between the rows; a shade over the ride under the rows' plate dims it.
TEST_F(StackedTest, ADialogWhoseGroundLetsTheScreenUnderItThroughShowsItThrough) {
  ASSERT_NE(FontLibrary::Get(), nullptr);
  GameObject* ride = MakeCanvas("Ride");
  GameObject* nearby = MakeRect(ride, "NearBy", {60, 30}, {70, 30});
  MakeImage(nearby, "Ground", {}, {70, 30}, {0.1f, 0.12f, 0.2f, 1});
  MakeText(nearby, "Title", {}, {70, 30}, "NEARBY", 12)->color = Color::White();
  GameObject* settings = MakeRect(ride, "SettingHelpUI", {}, {200, 100});
  MakeText(settings, "Language", {-40, 30}, {80, 20}, "Language", 12)->color = Color::White();
  MakeButton(settings, "Back", {-70, -35}, {50, 20});
  LayoutCheck::SetPages([](const GameObject* go) { return go->name() == "SettingHelpUI"; });
  EXPECT_EQ(Seen(Kind::ShowsThrough), (std::vector<std::string>{"Ride/SettingHelpUI over Ride/NearBy"}));
  GameObject* shade = MakeImage(settings, "Shade", {}, {200, 100}, {0, 0, 0, 0.7f})->gameObject();
  shade->SetSiblingIndex(0);
  EXPECT_TRUE(Seen(Kind::ShowsThrough).empty());
}

}  // namespace
}  // namespace quorin::engine::render::test
