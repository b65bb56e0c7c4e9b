/*
 * Drives the consent page inside a loaded shell scene, with stored values kept in a test data
 * folder. A test sets the server type and "firstLaunch", or leaves them at their defaults, then
 * calls ShowPage, which picks the panel and fills in the captions. It then presses buttons and
 * checks the stored keys, the root's consent flag and the main loop. The link opener, the policy
 * data and the screen size are shared by all tests, so whatever changes them puts them back.
 */
#include "shell/update/UpdateProtoUI.h"

#include <gtest/gtest.h>

#include "engine/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/storage/KeyValueStore.h"
#include "foundation/UtilTables.h"
#include "shell/GameController.h"
#include "shell/Resources.h"
#include "shell/ShellScenes.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

class UpdateProtoUITest : public quorin::testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    Resources::Clear();
    RegisterShellScenes();
    engine::SceneManager::LoadSceneAsync(0);
    // The scene loads asynchronously, so frames have to run before the root object exists; the
    // assertion below stops a test that would otherwise use a null manager.
    loop().RunFrames(6);
    ASSERT_NE(GameController::manager, nullptr);
    page = UpdateProtoUI::Create(engine::GameObject::Create("Login").get());
  }
  void TearDown() override {
    // The opener is static and may hold a lambda that refers to a finished test's local variables,
    // so it must not outlive the test.
    UpdateProtoUI::openUrl = nullptr;
    Resources::Clear();
    DataDirTest::TearDown();
  }
  UpdateProtoUI* page = nullptr;
};

TEST_F(UpdateProtoUITest, PanelByServerAndLaunchState) {
  struct Case {
    GameServerType server;
    const char* firstLaunch;
    // A pointer to member, because the table names a field and the panel itself is looked up on
    // the current page.
    engine::GameObject* UpdateProtoUI::*panel;
    const char* refuse;
    const char* agree;
  };
  for (Case c : {Case{GameServerType::Global, "0", &UpdateProtoUI::enStartPanel, "Disagree", "Agree"},
                 Case{GameServerType::China, "0", &UpdateProtoUI::cnStartPanel, "不同意", "同意"},
                 Case{GameServerType::Global, "1", &UpdateProtoUI::enUpdatePanel, "Disagree", "Agree"},
                 Case{GameServerType::China, "1", &UpdateProtoUI::cnUpdatePanel, "不同意", "同意"}}) {
    GameController::manager->gameServerType = c.server;
    engine::KeyValueStore::Get().SetString("firstLaunch", c.firstLaunch);
    page->ShowPage();
    int shown = 0;
    for (auto* p : {page->enStartPanel, page->cnStartPanel, page->enUpdatePanel, page->cnUpdatePanel}) shown += p->activeSelf();
    // One page is shown four times in a row, so a count of 1 also proves that the previous round's
    // panel was hidden.
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE((page->*c.panel)->activeSelf());
    EXPECT_EQ(page->bUpdate, std::string(c.firstLaunch) == "1");
    // The two buttons say which one agrees, in the panel's language.
    EXPECT_EQ(page->refuseBtn->gameObject()->Find("Text")->GetComponent<engine::ui::Text>()->text, c.refuse);
    EXPECT_EQ(page->agreeBtn->gameObject()->Find("Text")->GetComponent<engine::ui::Text>()->text, c.agree);
  }
}

TEST_F(UpdateProtoUITest, AgreeStoresTheVersionAndLinksOpenTheTerms) {
  // The page already exists here. Its link handlers keep pointers to these strings and read them
  // at the press, so the new addresses still reach them.
  Util::protocolInfo = {7, "https://example.test/p", "https://example.test/t"};
  std::vector<std::string> opened;
  UpdateProtoUI::openUrl = [&](const std::string& u) { opened.push_back(u); };
  page->ShowPage();
  page->privacyPolicyStartCnBtn->Press();
  page->termServiceStartCnBtn->Press();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.test/p", "https://example.test/t"}));
  int agreed = 0;
  page->onAgreed = [&] { ++agreed; };
  // Agree stores the keys, hides the page and sets the consent flag before it calls onAgreed.
  page->agreeBtn->Press();
  EXPECT_FALSE(page->IsShown());
  EXPECT_EQ(agreed, 1);
  EXPECT_TRUE(GameController::manager->privacyAgreed);
  EXPECT_EQ(engine::KeyValueStore::Get().GetInt("lastProtoVersion"), 7);
  EXPECT_FALSE(UpdateProtoUI::FirstLaunch());
  Util::protocolInfo = {};
}

// Each document link is underlined: one line under its words, as wide as they are drawn, in
// the words' colour, and drawn nowhere else.
TEST_F(UpdateProtoUITest, TheDocumentLinksAreUnderlinedInTheirOwnColour) {
  // The screen has the renderer's size, so the rectangles can be compared with pixels one to one
  // further down.
  engine::ui::Canvas::SetScreenSize(1280, 720);
  auto canvas = engine::GameObject::Create("Canvas");
  canvas->AddComponent<engine::ui::Canvas>();
  // The page was created outside any canvas and is moved under this one to be laid out and drawn.
  page->gameObject()->SetParent(canvas.get());
  engine::render::Renderer renderer(1280, 720);  // texts measure with the typeface from here on
  GameController::manager->gameServerType = GameServerType::Global;
  engine::KeyValueStore::Get().SetString("firstLaunch", "0");
  page->ShowPage();
  // The underline follows its label as frames run, so one is needed after ShowPage has set the
  // words.
  loop().RunFrames(1);
  for (engine::ui::Button* link : {page->privacyPolicyStartEnBtn, page->termServiceStartEnBtn}) {
    auto* label = link->gameObject()->Find("Text")->GetComponent<engine::ui::Text>();
    SCOPED_TRACE(label->text);
    ASSERT_EQ(label->gameObject()->ChildCount(), 1);
    engine::GameObject* line = label->gameObject()->Child(0);
    EXPECT_EQ(line->name(), "Underline_0");
    auto* picture = line->GetComponent<engine::ui::Image>();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->color, label->color);
    const engine::Rect words = engine::ui::RectTransform::Of(label->gameObject())->WorldRect();
    const engine::Rect under = engine::ui::RectTransform::Of(line)->WorldRect();
    EXPECT_NEAR(under.width, label->PreferredWidth(), 1.5f);
    EXPECT_NEAR(under.x + under.width * 0.5f, words.x + words.width * 0.5f, 1);  // centred under them
    EXPECT_NEAR(under.y + under.height * 0.5f, words.y, 1.5f);                   // at the label's foot
    EXPECT_NEAR(under.height, 2, 1e-3);
    // Drawn: the line's pixels and no others change when it goes.
    renderer.DrawFrame();
    engine::Image with = renderer.FrameImage();
    // Two frames that differ only in this line show exactly which pixels it covers.
    line->SetActive(false);
    renderer.DrawFrame();
    engine::Image without = renderer.FrameImage();
    line->SetActive(true);
    int inside = 0, outside = 0;
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x) {
        if (with.GetPixel(x, y) == without.GetPixel(x, y)) continue;
        // Image rows count from the top and world y from the bottom, and a pixel is judged by its
        // centre: row 0 becomes 719.5 and column 0 becomes 0.5. The test below allows one unit
        // more on each side for the edges.
        const float cy = 720 - static_cast<float>(y) - 0.5f, cx = static_cast<float>(x) + 0.5f;
        bool in = cx >= under.x - 1 && cx <= under.x + under.width + 1 && cy >= under.y - 1 && cy <= under.y + under.height + 1;
        ++(in ? inside : outside);
      }
    EXPECT_GT(inside, static_cast<int>(under.width));
    EXPECT_EQ(outside, 0);
  }
  // A new colour of the words reaches the line the next frame.
  auto* label = page->privacyPolicyStartEnBtn->gameObject()->Find("Text")->GetComponent<engine::ui::Text>();
  // The field is assigned directly, without a setter call, so the line has to notice the change by
  // itself.
  label->color = {1, 0.2f, 0.2f, 1};
  loop().RunFrames(1);
  EXPECT_EQ(label->gameObject()->Child(0)->GetComponent<engine::ui::Image>()->color, label->color);
  engine::ui::Canvas::SetScreenSize(1920, 1080);
}

TEST_F(UpdateProtoUITest, RefusingTheFirstLaunchKeepsItAFirstLaunchAndQuits) {
  page->ShowPage();
  page->refuseBtn->Press();
  // Refusing with bUpdate false writes "0", so the next start shows the first-launch panel again;
  // on a changed policy it would reset "lastProtoVersion" instead.
  EXPECT_EQ(engine::KeyValueStore::Get().GetString("firstLaunch"), "0");
  EXPECT_TRUE(loop().Quitting());
  EXPECT_FALSE(GameController::manager->privacyAgreed);
}

}  // namespace
}  // namespace quorin
