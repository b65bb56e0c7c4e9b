/*
 * Runs the rider's own medal wall, another rider's wall and the detail page against a fake server.
 * Hooks set in the fixture answer the list request from a JSON value, supply a tiny picture as art
 * and record what the pages send. A test fills `answer` or the controller's current medal first
 * and shows the page afterwards, since the content is taken when the page is shown. Taps go
 * through the real cell button, so the path from cell to current medal to seen request is checked
 * as one.
 */
#include "rewards/medals/MedalPages.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Log.h"
#include "engine/image/Image.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "rewards/medals/MedalController.h"
#include "rewards/medals/MedalManager.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// A `viewAt` of 0 means the medal was never opened, so an owned medal made with the default
// carries the new mark, while 5 or 9 suppresses it. The rank is text, which lets a test blank it
// to stand for a missing count.
json Medal(const std::string& mid, const std::string& type, bool has, int64_t viewAt = 0) {
  return {{"mid", mid}, {"rid", "R" + mid}, {"name", "Medal " + mid}, {"type", type}, {"is_has", has},
          {"view_at", viewAt}, {"obtain_at", 1700000000}, {"rank", "12"}, {"desc", "500 of 1000 km"}};
}

class MedalPagesTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    // Cleared before any page exists, so that social data left by an earlier test can't reach this
    // one.
    SocialApi::socialData = {};
    MedalManager::Install();
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    MedalController::hooks = {};
    // `done` runs before the hook returns, so no test has to wait for art to arrive.
    MedalController::hooks.loadArt = [](const std::string& rid, auto done) {
      auto tex = std::make_shared<engine::Texture2D>(engine::Image(2, 2, engine::Color32{1, 2, 3, 255}));
      done(engine::Sprite::Create(tex, "Medal/" + rid));
    };
    mc = MedalController::Create();
    MedalInfoUI::hooks = {};
    // `answer` is read at call time, so a test may fill it after SetUp. On a failed list `parsed`
    // is never called, which is all the wall gets to know of the failure. The ASSERT leaves only
    // this lambda: a bad answer is reported and `parsed` is skipped too.
    MedalInfoUI::hooks.requestList = [this](std::function<void()> parsed) {
      ++lists;
      if (!listFails) {
        ASSERT_TRUE(MedalManager::Instance()->ParseMedalInfos(answer).empty());
        parsed();
      }
    };
    // Success is reported inside the call, so the new mark is already gone when Click returns.
    MedalInfoUI::hooks.viewMedal = [this](const std::string& mid, std::function<void()> ok) {
      viewed.push_back(mid);
      ok();
    };
    MedalInfoUI::hooks.dataEvent = [this](const std::string& p, const std::string& e, const std::string& b) {
      events.push_back(p + "/" + e + " " + b);
    };
    canvas = engine::GameObject::Create("Canvas");
  }
  // The hooks are static and their lambdas hold `this`, so they must be emptied before the fixture
  // object dies.
  void TearDown() override {
    MedalController::hooks = {};
    MedalInfoUI::hooks = {};
    ManagerSlots::Uninstall(MedalManager::kSlot);
    SocialApi::socialData = {};
    EngineTest::TearDown();
  }
  // Ids in shown order, so one comparison covers both the grouping and the sorting.
  std::vector<std::string> Cells(MedalTypeItem* g) {
    std::vector<std::string> ids;
    for (auto* c : g->cells) ids.push_back(c->info.mid);
    return ids;
  }

  std::shared_ptr<engine::GameObject> root, canvas;
  GameController* gc = nullptr;
  MedalController* mc = nullptr;
  json answer;
  bool listFails = false;
  int lists = 0;
  std::vector<std::string> viewed, events;
};

TEST_F(MedalPagesTest, OwnWallGroupsInServerOrderWithOwnedFirst) {
  answer = {{"types", {{"sort", {"distance", "cal", "days"}}, {"titles", {"Distance", "Calories", "Days"}}}},
            {"list", json::array({Medal("1", "cal", false), Medal("2", "cal", true, 5), Medal("3", "distance", false),
                                  Medal("4", "cal", true), Medal("5", "cal", false), Medal("6", "cal", true, 9),
                                  Medal("7", "other", true)})}};
  auto* wall = MedalInfoUI::Build(canvas.get());
  wall->gameObject()->SetActive(true);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], R"(MedalDetailsUI/open {"from":"MyInfo"})");
  // Owned are 2, 4, 6 and 7. The counts run over the whole list, so medal 7 is included although
  // its type gets no group.
  EXPECT_EQ(wall->getCountText->text, "4");
  EXPECT_EQ(wall->totalCountText->text, "/7 Pieces");
  // "days" has no medals and "other" is not in the order: two groups.
  ASSERT_EQ(wall->groups.size(), 2u);
  EXPECT_EQ(wall->groups[0]->typeName->text, "Distance");
  EXPECT_EQ(wall->groups[1]->typeName->text, "Calories");
  // Within the group the server's list order survives: of 1, 2, 4, 5, 6 the owned 2, 4, 6 move
  // ahead and the locked 1, 5 follow.
  EXPECT_EQ(Cells(wall->groups[1]), (std::vector<std::string>{"2", "4", "6", "1", "5"}));
  // Locked art is the "_N" variant; only owned, unseen medals carry the new mark.
  EXPECT_EQ(wall->groups[1]->cells[3]->info.rid, "R1_N");
  // Cell 0 is medal 2, seen at 5; cell 1 is medal 4, owned with a view time of 0.
  EXPECT_FALSE(wall->groups[1]->cells[0]->medalNew->gameObject()->activeSelf());
  EXPECT_TRUE(wall->groups[1]->cells[1]->medalNew->gameObject()->activeSelf());

  // Tapping the unseen medal marks it seen; a seen one sends nothing.
  wall->groups[1]->cells[0]->button->Click();
  EXPECT_TRUE(viewed.empty());
  EXPECT_EQ(mc->currentMedal.mid, "2");
  wall->groups[1]->cells[1]->button->Click();
  EXPECT_EQ(viewed, (std::vector<std::string>{"4"}));
  EXPECT_FALSE(wall->groups[1]->cells[1]->medalNew->gameObject()->activeSelf());

  // Hidden: emptied. A failed list on the next show leaves it empty.
  wall->gameObject()->SetActive(false);
  EXPECT_EQ(wall->contentParent->ChildCount(), 0);
  listFails = true;
  wall->gameObject()->SetActive(true);
  // One request for the first show and one for the second: the wall asks again whenever it is
  // enabled.
  EXPECT_EQ(lists, 2);
  EXPECT_EQ(wall->contentParent->ChildCount(), 0);
}

TEST_F(MedalPagesTest, UserWallIsInertAndLongNamesAreCut) {
  json long_medal = Medal("9", "cal", true);
  long_medal["name"] = std::string(60, 'W');
  answer = {{"types", {{"sort", {"cal"}}, {"titles", {"Calories"}}}}, {"list", json::array({long_medal})}};
  // Parsed by hand because an inert wall sends no list request; SetContent has to come after this.
  ASSERT_TRUE(MedalManager::Instance()->ParseMedalInfos(answer).empty());
  auto* wall = UserMedalInfoUI::Build(canvas.get());
  wall->gameObject()->SetActive(true);
  EXPECT_EQ(lists, 0);
  wall->SetContent();
  EXPECT_EQ(wall->getCountText->text, "1");  // the count alone while the language texts hold no sentence for it
  ASSERT_EQ(wall->groups.size(), 1u);
  auto* cell = wall->groups[0]->cells[0];
  // Medal 9 is owned and unseen, so on the own wall it would be marked; only `inert` keeps the
  // mark away.
  EXPECT_FALSE(cell->medalNew->gameObject()->activeSelf());
  const std::string& shown = cell->medalName->text;
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  EXPECT_LT(shown.size(), 60u);
  // Emptied first, so that a still empty id after the click proves the cell did not touch the
  // model.
  mc->currentMedal = {};
  cell->button->Click();
  EXPECT_EQ(mc->currentMedal.mid, "");
  EXPECT_TRUE(viewed.empty());
}

TEST_F(MedalPagesTest, DetailPageLockedAndOwned) {
  // ObtainDate works in the device's zone. 1700000000 is 22:13 UTC on 14 November, which is
  // already the 15th two hours further east, so the zone is pinned.
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(MedalDetailsUI::ObtainDate(1700000000), "2023.11.14");
  EXPECT_EQ(MedalDetailsUI::ObtainDate(1704153600), "2024.01.02");
  EXPECT_EQ(MedalTypeItem::GetNameByType(7), "Professional knight");
  EXPECT_EQ(MedalDetailsUI::GetUnitByType(9), "");
  EXPECT_EQ(MedalDetailsUI::GetHeadByType(10), "");

  auto* page = MedalDetailsUI::Build(canvas.get());
  // Hidden while the medal is set: the page reads the current medal on being enabled, so a change
  // made while it is showing would not be picked up by that step.
  page->gameObject()->SetActive(false);
  mc->ChangeMedal("R1_N", nullptr);
  api::ParseMedalInfo(Medal("1", "cal", false), mc->currentMedal);
  page->gameObject()->SetActive(true);
  EXPECT_FALSE(page->shareBtn->gameObject()->activeSelf());
  EXPECT_FALSE(page->timeGO->activeSelf());
  EXPECT_EQ(page->medalRankText->text, "there are 12 knight have received this medal");
  EXPECT_EQ(page->medalProgressText->text, "500 of 1000 km");
  EXPECT_FALSE(mc->rotateSequence);
  EXPECT_FALSE(page->medalControl->canTouch);

  page->gameObject()->SetActive(false);
  api::ParseMedalInfo(Medal("2", "cal", true), mc->currentMedal);
  page->gameObject()->SetActive(true);
  EXPECT_TRUE(page->shareBtn->gameObject()->activeSelf());
  EXPECT_EQ(page->medalTimeText->text, "2023.11.14 Obtain");
  // The same rank "12" is read two ways: how many riders hold a locked medal, or this rider's own
  // place once it is owned.
  EXPECT_EQ(page->medalRankText->text, "the 12 knight to receive this medal");
  EXPECT_FALSE(page->medalControl->canTouch);
  // The spin takes 2.3 s in total, so 2.6 s leaves some slack. Touch stays off until it ends, and
  // the medal must then face forward at yaw 0.
  loop().RunFor(2.6);  // the spin: 0.6 s turn and 1.7 s of swings
  EXPECT_TRUE(page->medalControl->canTouch);
  EXPECT_NEAR(mc->MedalYaw(), 0, 1e-3);
}

// As drawn: the locked medal's line reads its holders' count and the medal's own picture stands
// in the window; a medal the list gave no count draws no holders' line at all (not a sentence
// with a gap where the number belongs).
TEST_F(MedalPagesTest, DetailPageDrawsTheHoldersCountAndTheMedal) {
  canvas->AddComponent<engine::ui::Canvas>();
  // The same size as the renderer's, so canvas units and frame pixels match one to one.
  engine::ui::Canvas::SetScreenSize(1920, 1080);
  engine::render::Renderer renderer(1920, 1080);
  // The art as the asset catalogue hands it over: a picture the renderer knows by its name.
  MedalController::hooks.loadArt = [](const std::string& rid, auto done) {
    auto tex = std::make_shared<engine::Texture2D>(engine::Image(2, 2, engine::Color32{1, 2, 3, 255}));
    auto sprite = engine::Sprite::Create(tex, "Medal/" + rid);
    engine::render::Renderer::RegisterSprite(sprite->name, sprite);
    done(sprite);
  };
  auto* page = MedalDetailsUI::Build(canvas.get());
  mc->ChangeMedal("R7_N", nullptr);
  json locked = Medal("7", "cal", false);
  locked["rank"] = "41";
  api::ParseMedalInfo(locked, mc->currentMedal);
  page->gameObject()->SetActive(true);
  loop().RunFrames(2);
  // Pixels of a rectangle (in canvas space, y up) that differ from the page's ground.
  auto ink = [](const engine::Image& frame, engine::Rect r) {
    const engine::Color32 ground = frame.GetPixel(20, 540);
    int n = 0;
    const float top = 1080 - (r.y + r.height);
    for (int y = static_cast<int>(top); y < static_cast<int>(top + r.height); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
        engine::Color32 p = frame.GetPixel(x, y);
        if (std::abs(p.r - ground.r) + std::abs(p.g - ground.g) + std::abs(p.b - ground.b) > 60) ++n;
      }
    return n;
  };
  const engine::Rect line = engine::ui::RectTransform::WorldRectOf(page->medalRankText->gameObject());
  renderer.DrawFrame();
  engine::Image counted = renderer.FrameImage();
  EXPECT_EQ(page->medalRankText->text, "there are 41 knight have received this medal");
  const int countedInk = ink(counted, line);
  EXPECT_GT(countedInk, 100);
  const engine::Rect window = engine::ui::RectTransform::WorldRectOf(page->medalMask->gameObject());
  // The art is one flat colour, so the centre of the window must read exactly 1, 2, 3 if the
  // picture is drawn there.
  const engine::Color32 art = counted.GetPixel(static_cast<int>(window.x + window.width / 2), static_cast<int>(1080 - (window.y + window.height / 2)));
  EXPECT_EQ(art.r, 1);
  EXPECT_EQ(art.g, 2);
  EXPECT_EQ(art.b, 3);

  page->gameObject()->SetActive(false);
  locked["rank"] = "";
  api::ParseMedalInfo(locked, mc->currentMedal);
  page->gameObject()->SetActive(true);
  loop().RunFrames(2);
  renderer.DrawFrame();
  // `line` was measured while the sentence was showing, so this looks at the very spot where it
  // stood.
  EXPECT_EQ(ink(renderer.FrameImage(), line), 0);
  // The sprite registry is shared by name across renderers, so the art registered here is dropped
  // again.
  engine::render::Renderer::ClearSprites();
}

}  // namespace
}  // namespace quorin
