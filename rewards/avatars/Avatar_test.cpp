/*
 * Checks how avatar numbers and id texts convert into each other, then drives the avatar page
 * through its rows and buttons with the server replaced by hooks. A test fills `listAnswer` before
 * it activates the page, because activation asks for the list and the hook parses that answer
 * straight into the manager's catalogue. Clicks come back as entries in `changes`, and `accept`
 * decides whether a change is confirmed. The picture test goes further and draws a real frame,
 * then compares pixels.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/image/Texture2D.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "net/pictures/AvatarDownload.h"
#include "net/pictures/PictureHolder.h"
#include "shell/assets/SpriteTable.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/EventSystem.h"
#include "rewards/avatars/AvatarManager.h"
#include "rewards/avatars/AvatarUI.h"
#include "engine/MainLoop.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// The number follows "P500" and is padded to two digits, so 1 gives "P500" + "01" and 12 gives
// "P500" + "12". A third digit lengthens the text instead of being cut: 123 becomes "P500123".
// Zero and negative numbers have no id.
TEST(AvatarIds, NumbersAndTexts) {
  struct Case {
    int n;
    const char* text;
  };
  for (auto c : std::vector<Case>{{0, ""}, {-3, ""}, {1, "P50001"}, {12, "P50012"}, {123, "P500123"}})
    EXPECT_EQ(Util::GetAvatarString(c.n), c.text) << c.n;
  struct Back {
    const char* text;
    int n;
  };
  // The way back yields 0 for whatever is not a complete id: blanks, letters after the prefix, the
  // bare prefix, or digits too large for an int. As 0 has no text either, it serves as "no avatar"
  // in both directions.
  for (auto c : std::vector<Back>{{"P50001", 1}, {"P50012", 12}, {"P500123", 123}, {"", 0}, {"   ", 0},
                                  {"P5abc", 0}, {"P5", 0}, {"P50099999999999999", 0}})
    EXPECT_EQ(Util::GetAvatarID(c.text), c.n) << c.text;
}

// Builds one entry of the list answer. The name is derived from the id ("P50002" gives "NP50002"),
// so a test can tell a name taken from the answer from one set elsewhere.
json Avatar(const std::string& aid, bool isDefault, bool has, bool isNew = false, const std::string& cond = "") {
  return {{"aid", aid}, {"name", "N" + aid}, {"is_default", isDefault}, {"unlock_condition", cond},
          {"unlock_at", 0}, {"is_has", has}, {"is_new", isNew}, {"addr", ""}, {"hash", ""}};
}

class AvatarPageTest : public testing::DataDirTest {
 protected:
  // The manager's factory goes into its slot before the GameController is added, and only then is
  // the instance asked for. The hooks are set before the page is built, and the page stays
  // unopened so that each test can prepare its answer first.
  void SetUp() override {
    DataDirTest::SetUp();
    engine::Log::SetEcho(false);
    SocialApi::socialData = {};
    AvatarManager::Install();
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    am = AvatarManager::Instance();
    ASSERT_NE(am, nullptr);
    // Answers synchronously: the catalogue is filled and `parsed` has run before the request
    // returns, so tests can look at the rows right after SetActive. If parsing fails, the
    // assertion leaves just this lambda and `parsed` is not called.
    AvatarUI::hooks.requestList = [this](std::function<void()> parsed) {
      ++lists;
      ASSERT_TRUE(api::ParseAvatarList(listAnswer, am->Catalogue()).empty());
      parsed();
    };
    // Records "type:aid" even for a refused change. Refusal means that `ok` is never called; the
    // page gets no other signal.
    AvatarUI::hooks.change = [this](const std::string& aid, const std::string& type, std::function<void()> ok) {
      changes.push_back(type + ":" + aid);
      if (accept) ok();
    };
    canvas = engine::GameObject::Create("Canvas");
    page = AvatarUI::Build(canvas.get());
  }
  // The hooks capture this fixture and the social data is static, so both are reset here;
  // otherwise the next test would call into a destroyed fixture or start with old records.
  void TearDown() override {
    AvatarUI::hooks = {};
    ManagerSlots::Uninstall(AvatarManager::kSlot);
    SocialApi::socialData = {};
    DataDirTest::TearDown();
  }
  // Rows carry the avatar's number, not its text, so the ids are rebuilt from `index` to compare
  // the order on show.
  std::vector<std::string> RowIds() {
    std::vector<std::string> ids;
    for (auto* r : page->rows) ids.push_back(Util::GetAvatarString(r->index));
    return ids;
  }
  // Goes through the row's own click handler, as a pointer would. The assertion ends this helper
  // alone; the calling test runs on after a missing row.
  void Choose(const std::string& aid) {
    auto* row = page->RowOf(aid);
    ASSERT_NE(row, nullptr) << aid;
    engine::ui::PointerEventData e;
    row->OnPointerClick(e);
  }
  // Reads the object's own flag, so a hidden parent does not count.
  bool Shown(engine::Component* c) { return c->gameObject()->activeSelf(); }

  std::shared_ptr<engine::GameObject> root, canvas;
  GameController* gc = nullptr;
  AvatarManager* am = nullptr;
  AvatarUI* page = nullptr;
  // Read anew at each request, so a test may change it between two requests to play a changed
  // server state.
  json listAnswer;
  int lists = 0;
  bool accept = true;
  std::vector<std::string> changes;
};

TEST_F(AvatarPageTest, OwnedFirstDefaultsOnTopThenLocked) {
  // A default of the boot configuration, listed again by the answer, keeps its first place.
  am->ParseDefaultResource(json::array({{{"aid", "P50002"}, {"name", "boot"}, {"is_default", true}, {"addr", ""}, {"hash", ""}}}));
  // The answer mixes the groups on purpose: locked, owned, two owned defaults, locked. The
  // expected rows are the defaults P50001 and P50002, then the owned P50003, then the locked
  // P50005 and P50004 in the order of the answer.
  listAnswer = {{"current_aid", "P50003"},
                {"avatars", json::array({Avatar("P50005", false, false, false, "Ride 100 km"), Avatar("P50003", false, true),
                                         Avatar("P50002", true, true), Avatar("P50001", true, true),
                                         Avatar("P50004", false, false)})}};
  page->gameObject()->SetActive(true);
  EXPECT_EQ(lists, 1);
  // The boot entry stays at the front though the answer lists it third, while its name changes
  // from "boot" to the answer's. Merging therefore updates an entry in place and adds no second
  // one, which the five rows below confirm.
  EXPECT_EQ(am->Catalogue().avatars.front().aid, "P50002");
  EXPECT_EQ(am->Catalogue().Find("P50002")->name, "NP50002");
  EXPECT_EQ(RowIds(), (std::vector<std::string>{"P50001", "P50002", "P50003", "P50005", "P50004"}));
  EXPECT_EQ(page->avatarItemManager.confirmItem, page->RowOf("P50003"));
  EXPECT_EQ(page->curAvatarName->text, "NP50003");
  // Only the chosen one is framed.
  engine::MainLoop::Get().RunFrames(1);
  for (auto* r : page->rows)
    EXPECT_EQ(r->selectImage->gameObject()->activeSelf(), r == page->RowOf("P50003")) << r->index;
  // The choices stand side by side in the grid, in their order, not on top of one another.
  engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(page->content);
  // Starts at 1 because each cell is compared with its left neighbour: its left edge must not lie
  // before the neighbour's right edge, and equal `y` keeps both on one line.
  for (size_t i = 1; i < page->rows.size(); ++i) {
    engine::Rect before = engine::ui::RectTransform::WorldRectOf(page->rows[i - 1]->gameObject());
    engine::Rect here = engine::ui::RectTransform::WorldRectOf(page->rows[i]->gameObject());
    EXPECT_GE(here.x, before.x + before.width) << i;
    EXPECT_FLOAT_EQ(here.y, before.y) << i;
  }

  // Three states: locked shows its condition, owned the save button, the one in use its mark.
  Choose("P50005");
  EXPECT_FALSE(Shown(page->saveBtn));
  EXPECT_FALSE(Shown(page->usingText));
  EXPECT_TRUE(Shown(page->introduceText));
  EXPECT_EQ(page->introduceText->text, "Ride 100 km");
  Choose("P50001");
  EXPECT_TRUE(Shown(page->saveBtn));
  EXPECT_FALSE(Shown(page->introduceText));
  Choose("P50003");
  EXPECT_FALSE(Shown(page->saveBtn));
  EXPECT_TRUE(Shown(page->usingText));
  // Looking through avatars sends nothing by itself. None of these entries is marked new, so no
  // "view" is due, and the save button was not pressed.
  EXPECT_TRUE(changes.empty());
}

// The chosen cell shows its avatar as the large preview does: framed, nothing laid over it.
TEST_F(AvatarPageTest, TheChosenCellShowsThePictureOfThePreview) {
  auto picture = [](const std::string& name, engine::Color32 c) {
    return engine::Sprite::Create(std::make_shared<engine::Texture2D>(engine::Image(8, 8, c), name), name);
  };
  // The cache is keyed by avatar id and filled before the page opens. Two clearly different
  // colours make a mix-up of the pictures visible in the pixels.
  AvatarDownload::spritesCacheDic["P50001"] = picture("grey", {138, 154, 170, 255});
  AvatarDownload::spritesCacheDic["P50002"] = picture("green", {20, 180, 90, 255});
  listAnswer = {{"current_aid", "P50001"}, {"avatars", json::array({Avatar("P50001", true, true), Avatar("P50002", false, true)})}};
  canvas->AddComponent<engine::ui::Canvas>();
  page->gameObject()->SetActive(true);
  engine::MainLoop::Get().RunFrames(1);
  engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(page->content);
  auto* chosen = page->RowOf("P50001");
  ASSERT_NE(chosen, nullptr);
  ASSERT_TRUE(chosen->selectImage->gameObject()->activeSelf());
  // The frame as the app draws it (its middle faintly filled).
  engine::render::Renderer::RegisterSprite(
      AvatarUI::kSelectedFrame,
      engine::Sprite::Create(std::make_shared<engine::Texture2D>(SpriteTable::Draw(*SpriteTable::Find(AvatarUI::kSelectedFrame))),
                             AvatarUI::kSelectedFrame));
  // The size matters below: the pixel lookup turns coordinates over with the same height of 1080.
  engine::render::Renderer renderer(1920, 1080);
  // Prefers the picture held for this very image and falls back to the sprite registered under its
  // name, which is how the selection frame gets drawn.
  engine::render::Renderer::SetSpriteResolver([](const engine::ui::Image& image) {
    auto sprite = PictureHolder::SpriteOf(&image);
    return sprite ? sprite : engine::render::Renderer::FindSprite(image.sprite);
  });
  renderer.DrawFrame();
  // The resolver and the sprite cache are static, so they are put back before the checks; an
  // assertion that fails later can't leave them to other tests.
  engine::render::Renderer::SetSpriteResolver(nullptr);
  AvatarDownload::spritesCacheDic.clear();
  engine::Image frame = renderer.FrameImage();
  // Samples a point off the centre, at 30% of the width and 65% of the height. World rectangles
  // count upwards and image rows downwards, hence the subtraction: with y 400 and height 200 the
  // point is 530, which is row 550.
  auto at = [&](engine::GameObject* go) {
    engine::Rect r = engine::ui::RectTransform::WorldRectOf(go);
    return frame.GetPixel(static_cast<int>(r.x + r.width * 0.3f), static_cast<int>(1080 - (r.y + r.height * 0.65f)));
  };
  const engine::Color32 cell = at(chosen->showImage->gameObject()), preview = at(page->curAvatarIamge->gameObject());
  // Red 138 and blue 170 tell the grey picture from the green one with 20 and 90. The margin of 6
  // leaves room for the frame's faint filling, but not for an opaque layer over the cell.
  EXPECT_NEAR(preview.r, 138, 6);
  EXPECT_NEAR(preview.b, 170, 6);
  EXPECT_NEAR(cell.r, preview.r, 6);
  EXPECT_NEAR(cell.g, preview.g, 6);
  EXPECT_NEAR(cell.b, preview.b, 6);
}

TEST_F(AvatarPageTest, NewAvatarIsViewedAndASaveIsStored) {
  listAnswer = {{"current_aid", "P50001"},
                {"avatars", json::array({Avatar("P50001", true, true), Avatar("P50007", false, true, true)})}};
  page->gameObject()->SetActive(true);
  Choose("P50007");
  // Choosing an avatar marked new reports it as viewed at once, without a save, and takes its mark
  // off the row.
  ASSERT_EQ(changes, (std::vector<std::string>{"view:P50007"}));
  EXPECT_FALSE(page->RowOf("P50007")->newImage->gameObject()->activeSelf());
  // A refused save keeps the page as it was.
  accept = false;
  page->saveBtn->Click();
  EXPECT_TRUE(Shown(page->saveBtn));
  EXPECT_FALSE(engine::KeyValueStore::Get().HasKey(AvatarManager::kStoreKey));
  accept = true;
  // The answer changes before the click because an accepted save asks for the list again, and the
  // confirmed row follows `current_aid` of that second answer.
  listAnswer["current_aid"] = "P50007";
  page->saveBtn->Click();
  EXPECT_EQ(changes.back(), "use:P50007");
  EXPECT_EQ(engine::KeyValueStore::Get().GetString(AvatarManager::kStoreKey, ""), "P50007");
  EXPECT_EQ(gc->userInfo.avatar, "P50007");
  // One request from opening the page and one from the accepted save; the refused save asked for
  // none.
  EXPECT_EQ(lists, 2);
  EXPECT_EQ(page->avatarItemManager.confirmItem, page->RowOf("P50007"));
}

TEST_F(AvatarPageTest, UnsavedChoiceIsDroppedWhenHidden) {
  listAnswer = {{"current_aid", "P50001"},
                {"avatars", json::array({Avatar("P50001", true, true), Avatar("P50002", true, true)})}};
  page->gameObject()->SetActive(true);
  Choose("P50002");
  EXPECT_EQ(page->avatarItemManager.selectItem, page->RowOf("P50002"));
  // Puts the unsaved avatar into the user record by hand, so the check after hiding proves that
  // the page writes the confirmed P50001 back.
  gc->userInfo.avatar = "P50002";
  page->gameObject()->SetActive(false);
  EXPECT_EQ(gc->userInfo.avatar, "P50001");
  EXPECT_EQ(page->avatarItemManager.selectItem, page->RowOf("P50001"));
  // Opening again must not revive the dropped choice: selected and confirmed row are the same one.
  page->gameObject()->SetActive(true);
  EXPECT_EQ(page->avatarItemManager.selectItem, page->RowOf("P50001"));
  EXPECT_EQ(page->avatarItemManager.confirmItem, page->RowOf("P50001"));
}

}  // namespace
}  // namespace quorin
