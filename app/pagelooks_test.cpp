// What a first-time rider sees of the pages the page manager opens, read from the drawn frame
// and the pages' own widgets: every page leads back through the one back button (an arrow with
// its label at the top-left corner), and a figure on a page is never a bare number but stands
// by the caption that says what it is.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "app/SignedInRider.h"
#include "engine/GameObject.h"
#include "engine/MainLoop.h"
#include "engine/media/ScreenCapture.h"
#include "engine/render/Renderer.h"
#include "engine/text/Texts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "events/pages/MatchDetailUI.h"
#include "events/store/EventManager.h"
#include "explore/FreeRideUI.h"
#include "foundation/DialogKit.h"
#include "local/LocalEvents.h"
#include "net/session/NetworkController.h"
#include "rewards/levels/RiderLevels.h"
#include "shell/UIManager.h"
#include "shell/assets/SpriteTable.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

using engine::GameObject;

engine::MainLoop& Loop() { return engine::MainLoop::Get(); }

void Visit(GameObject* go, const std::function<void(GameObject*)>& f) {
  if (!go->activeInHierarchy()) return;
  f(go);
  for (auto& c : go->children()) Visit(c.get(), f);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The shown buttons of a page whose names say they lead back (back to the page before; not the
// settings' way back to the login, which signs out).
std::vector<engine::ui::Button*> BackButtons(GameObject* page) {
  std::vector<engine::ui::Button*> out;
  Visit(page, [&](GameObject* go) {
    if (auto* b = go->GetComponent<engine::ui::Button>(); b && Lower(go->name()).find("back") != std::string::npos && Lower(go->name()).find("login") == std::string::npos)
      out.push_back(b);
  });
  return out;
}

// How many pixels of the frame inside `r` (canvas units) are near white.
int WhitePixels(const engine::Image& shot, engine::Rect r) {
  engine::Rect screen = engine::ui::Canvas::ScreenRect();
  const float sx = shot.width() / screen.width, sy = shot.height() / screen.height;
  int n = 0;
  for (int y = static_cast<int>((screen.height - r.y - r.height) * sy); y < static_cast<int>((screen.height - r.y) * sy); ++y)
    for (int x = static_cast<int>(r.x * sx); x < static_cast<int>((r.x + r.width) * sx); ++x) {
      engine::Color32 c = shot.GetPixel(x, y);
      n += c.r > 220 && c.g > 220 && c.b > 220;
    }
  return n;
}

// The shown texts of `root` with their rectangles.
std::vector<engine::ui::Text*> Texts(GameObject* root) {
  std::vector<engine::ui::Text*> out;
  Visit(root, [&](GameObject* go) {
    if (auto* t = go->GetComponent<engine::ui::Text>(); t && !t->text.empty()) out.push_back(t);
  });
  return out;
}

bool HasLetter(const std::string& s) {
  for (unsigned char c : s)
    if (std::isalpha(c) || c >= 0x80) return true;
  return false;
}

// A caption of `value` on `page`: a text with words (not a figure) right above or below it,
// overlapping it across, or just before it on its line.
::testing::AssertionResult Captioned(GameObject* page, const engine::ui::Text* value) {
  const engine::Rect v = engine::ui::RectTransform::WorldRectOf(value->gameObject());
  for (engine::ui::Text* t : Texts(page)) {
    if (t == value || !HasLetter(t->text)) continue;
    const engine::Rect c = engine::ui::RectTransform::WorldRectOf(t->gameObject());
    const bool across = c.x < v.x + v.width && v.x < c.x + c.width;
    const float gapAbove = c.y - (v.y + v.height), gapBelow = v.y - (c.y + c.height);
    const bool stacked = across && ((gapAbove >= -4 && gapAbove < 30) || (gapBelow >= -4 && gapBelow < 30));
    const bool before = c.y < v.y + v.height && v.y < c.y + c.height && v.x - (c.x + c.width) >= -4 && v.x - (c.x + c.width) < 60;
    if (stacked || before) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "\"" << value->text << "\" (" << value->gameObject()->name() << ") has no caption";
}

class PageLooksTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(rider_.SignIn());
    ASSERT_TRUE(Loop().RunUntil([] { return UIManager::instance != nullptr; }, 10));
  }
  void TearDown() override {
    engine::ScreenCapture::Reset();
    DataDirTest::TearDown();
  }
  GameObject* Open(UIPageType type) {
    UIManager::instance->ShowPage(type);
    Loop().RunFor(1.5);
    return UIManager::instance->GetPage(type);
  }
  SignedInRider rider_;
};

TEST_F(PageLooksTest, EveryPageLeadsBackThroughTheOneBackButtonDrawnAtItsCorner) {
  const struct {
    UIPageType type;
    const char* name;
  } pages[] = {{UIPageType::Workout, "workout library"}, {UIPageType::Settings, "settings"},
               {UIPageType::FreeRide, "routes"},         {UIPageType::Avatar, "avatar"},
               {UIPageType::Help, "customer service"},   {UIPageType::Equip, "equipment"},
               {UIPageType::Challenge, "challenges"},    {UIPageType::RiderLevels, "rider levels"},
               {UIPageType::HelpIndex, "help centre"},   {UIPageType::SpinningBikeMatch, "competition"},
               {UIPageType::MyEventOrderUI, "event orders"}, {UIPageType::SeriesUI, "series"},
               {UIPageType::MyInfoUI, "my info"},        {UIPageType::BodyData, "body data"},
               {UIPageType::FitRouteUI, "my routes"},    {UIPageType::MusicMatchIndexUI, "music races"},
               {UIPageType::CommunityUI, "community"}};
  const engine::Rect screen = engine::ui::Canvas::ScreenRect();
  engine::render::Renderer renderer(1920, 1080);
  renderer.InstallScreenCapture();
  for (const auto& p : pages) {
    SCOPED_TRACE(p.name);
    GameObject* page = Open(p.type);
    ASSERT_TRUE(page && page->activeInHierarchy());
    std::vector<engine::ui::Button*> backs = BackButtons(page);
    std::string names;
    for (auto* b : backs) names += " " + b->gameObject()->name();
    ASSERT_EQ(backs.size(), 1u) << "one way back:" << names;
    GameObject* back = backs[0]->gameObject();
    // The kit's button: the arrow and the word, at the screen's top-left corner.
    GameObject* icon = back->Find("Icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->GetComponent<engine::ui::Image>()->sprite, "Common/Back");
    GameObject* label = back->Find("Text");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->GetComponent<engine::ui::Text>()->text, Tr("Back"));
    const engine::Rect r = engine::ui::RectTransform::WorldRectOf(back);
    EXPECT_NEAR(r.x, DialogKit::kBackButtonMargin.x, 1);
    EXPECT_NEAR(screen.height - (r.y + r.height), DialogKit::kBackButtonMargin.y, 1);
    const SpriteEntry* arrow = SpriteTable::Find("Common/Back");
    ASSERT_TRUE(arrow && arrow->kind == SpriteKind::Icon) << "the arrow is one of the app's symbols";
    // Drawn: the word's white letters on the button, nothing drawn over them.
    engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
    EXPECT_GT(WhitePixels(shot, engine::ui::RectTransform::WorldRectOf(label)), 40) << "its word is seen";
    UIManager::instance->HidePage(p.type);
    Loop().RunFrames(3);
  }
}

TEST_F(PageLooksTest, FiguresStandByTheirCaptions) {
  // The rider's level: "My level 1 of 4".
  GameObject* levels = Open(UIPageType::RiderLevels);
  ASSERT_TRUE(levels);
  auto* lv = levels->GetComponentInChildren<RiderLevelsUI>();
  ASSERT_TRUE(lv && lv->myLevel && !lv->myLevel->text.empty());
  EXPECT_TRUE(Captioned(levels, lv->myLevel));
  UIManager::instance->HidePage(UIPageType::RiderLevels);

  // The route picker's distance and climb.
  GameObject* routes = Open(UIPageType::FreeRide);
  ASSERT_TRUE(routes);
  auto* fr = routes->GetComponentInChildren<FreeRideUI>();
  ASSERT_TRUE(fr);
  ASSERT_TRUE(Loop().RunUntil([&] { return !fr->distanceText->text.empty(); }, 10));
  EXPECT_TRUE(Captioned(routes, fr->distanceText));
  EXPECT_TRUE(Captioned(routes, fr->heightText));
  UIManager::instance->HidePage(UIPageType::FreeRide);

  // A race's page: distance, climb and time limit.
  LocalEventFixture::startAt = NetworkController::manager->GetServerTime() / 1000 + 3600;
  int read = 0;
  NetworkController::manager->GetEventInfo(LocalEventFixture::kRaceId, [&] { read = 1; }, [&] { read = -1; });
  ASSERT_TRUE(Loop().RunUntil([&] { return read != 0; }, 10) && read == 1);
  EventManager::Instance()->AdoptRaceData();
  GameObject* event = Open(UIPageType::MatchDetailUI);
  MatchDetailUI* md = MatchDetailUI::Instance;
  ASSERT_TRUE(event && md);
  ASSERT_TRUE(Loop().RunUntil([&] { return md->detailObj->activeSelf() && !md->distanceText->text.empty(); }, 10));
  for (const engine::ui::Text* t : {md->distanceText, md->climbText, md->durationText}) EXPECT_TRUE(Captioned(event, t));
}

}  // namespace
}  // namespace quorin::app
