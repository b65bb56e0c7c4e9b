// The group strip and the group detail page as a spectator uses them: card texts for the
// leading pack, numbered packs and packs beyond the number pictures, gaps at zero speed and
// negative gaps (shown as 0, the held snapshot untouched), the climb tip, a card click watching
// the pack's leader, the strip scrolled to the selected pack, and the detail page's member
// places, gaps and selection across snapshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/text/Texts.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "shell/assets/SpriteTable.h"
#include "events/store/EventManager.h"
#include "foundation/UtilColor.h"
#include "shell/GameController.h"
#include "shell/ManagerSlots.h"
#include "spectator/ObserverGroupUI.h"
#include "spectator/ObserverMainUI.h"
#include "spectator/ObserverManager.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using json = nlohmann::json;

GroupData Pack(int32_t id, int32_t leader, std::vector<int32_t> members, int32_t diffDistance, int32_t speed,
               int32_t front, int32_t diffTime = 0) {
  GroupData g;
  g.groupId = id;
  g.leaderId = leader;
  g.memberIds = std::move(members);
  g.diffDistance = diffDistance;
  g.speed = speed;
  g.frontDistance = front;
  g.diffTime = diffTime;
  return g;
}

json Rider(uint32_t id, int total, int real, int speed) {
  return {{"id", id},       {"username", "R" + std::to_string(id)}, {"avatar", "7"}, {"weight", 70},
          {"power", 200},   {"totalDistance", total}, {"realDistance", real},         {"speed", speed},
          {"heartRate", 140}, {"cadence", 85},        {"rank", 1},                    {"team_name", ""}};
}

class ObserverGroupTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    ManagerSlots::Install(17, "eventManager", [] { return std::make_unique<EventManager>(); });
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    ob = ObserverManager::Instance();
    token = gc->tinyMsgHub.Subscribe<ObserverUIMsg>([this](const ObserverUIMsg& m) { seen.push_back(m.index); });
    ObserverMainUI::hooks.clickLog = [this](const std::string& b) { clicks.push_back(b); };
    ui = engine::GameObject::Create("UI");
  }
  void TearDown() override {
    ObserverMainUI::hooks = {};
    EngineTest::TearDown();
  }
  void Store(std::vector<GroupData> packs, int64_t usec) {
    ObserverGroupData d;
    d.serverTimeUsec = usec;
    d.groups = std::move(packs);
    ob->StoreObserverGroupData(d);
  }
  std::shared_ptr<engine::GameObject> root, ui;
  GameController* gc = nullptr;
  ObserverManager* ob = nullptr;
  SubscriptionToken token;
  std::vector<int> seen;
  std::vector<std::string> clicks;
};

TEST(ObserverGroupFormatTest, DistancesNamesAndGapTimes) {
  struct {
    double m;
    const char* text;
  } distances[] = {{0, "0 m "}, {999, "999 m "}, {1000, "1000 m "}, {1001, "1.0 km "}, {1500, "1.5 km "}, {12345, "12.3 km "}};
  for (const auto& d : distances) EXPECT_EQ(ObserverGroupCardParts::FormatDistance(d.m), d.text) << d.m;
  EXPECT_EQ(ObserverGroupCardParts::GetGroupNameByGroupId(1), "领先集团");
  EXPECT_EQ(ObserverGroupCardParts::GetGroupNameByGroupId(13), "第 13 集团");
  EXPECT_EQ(ObserverGroupCardParts::GapTime(120, 500), "00:24");  // 120 m at 5 m/s
  EXPECT_EQ(ObserverGroupCardParts::GapTime(120, 0), "+ --");
  EXPECT_EQ(ObserverGroupCardParts::GapTime(0, 700), "00:00");
}

TEST_F(ObserverGroupTest, StripCardsShowEachPackAndLeaveTheSnapshotAlone) {
  gc->SetCurMatchTypeDirectly(MatchType::Match);
  EventInfo e;
  e.climbInfos = {RaceClimbInfo{"Col", 1000, 6, "2", "1", 1500, 40, 300}};
  EventManager::Instance()->selectedInfo = e;
  Store({Pack(1, 11, {11, 12}, 0, 800, 1200), Pack(2, 21, {21}, 120, 500, 1080), Pack(12, 31, {31}, 80, 0, 900),
         Pack(13, 41, {41, 42, 43}, -5, 600, -3)},
        100);
  auto* strip = ObserverMainGroupUI::Build(ui.get());
  strip->UpdateGroupUI(ob->observerGroupData());
  auto cards = strip->Cards();
  ASSERT_EQ(cards.size(), 4u);
  // The leading pack: its own name and front distance, inside the 1.5 km climb.
  EXPECT_EQ(cards[0]->groupNameTxt->text, "领先集团");
  EXPECT_EQ(cards[0]->groupIndexTxt->text, "1");
  EXPECT_FALSE(cards[0]->groupIndexTxt->gameObject()->activeSelf());  // named alone, as on the packs page
  EXPECT_TRUE(cards[0]->firstObj->activeSelf());
  EXPECT_FALSE(cards[0]->groupIndexImg->gameObject()->activeSelf());
  EXPECT_EQ(cards[0]->distanceTxt->text, "1.2 km ");
  EXPECT_EQ(cards[0]->memberCountTxt->text, "集团2人");
  EXPECT_TRUE(cards[0]->infoObj->activeSelf());
  EXPECT_EQ(cards[0]->tipTxt->text, "1.5 km ");
  // Pack 2: gap and its time.
  EXPECT_EQ(cards[1]->distanceTxt->text, "120 m 00:24");
  EXPECT_EQ(cards[1]->groupNameTxt->text, "第     集团");
  EXPECT_EQ(cards[1]->groupIndexImg->sprite, cards[1]->groupIndexIcons[1]);
  EXPECT_TRUE(cards[1]->infoObj->activeSelf());  // 1080 m lies in the climb
  // Pack 12 standing still: the gap without a time; its number picture is the last one.
  EXPECT_EQ(cards[2]->distanceTxt->text, "80 m + --");
  EXPECT_FALSE(cards[2]->infoObj->activeSelf());
  EXPECT_TRUE(cards[2]->groupIndexImg->gameObject()->activeSelf());
  EXPECT_EQ(cards[2]->groupIndexImg->sprite, cards[2]->groupIndexIcons[11]);
  // Pack 13: no picture, the number in the name; the negative gap shows as 0.
  EXPECT_EQ(cards[3]->groupNameTxt->text, "第 13 集团");
  EXPECT_FALSE(cards[3]->groupIndexImg->gameObject()->activeSelf());
  EXPECT_EQ(cards[3]->distanceTxt->text, "0 m 00:00");
  EXPECT_EQ((*ob->observerGroupData().groups)[3].diffDistance, -5);
  EXPECT_EQ((*ob->observerGroupData().groups)[3].frontDistance, -3);
  // A smaller snapshot reuses the first cards and hides the rest.
  Store({Pack(1, 11, {11, 12, 21}, 0, 800, 1300)}, 200);
  strip->UpdateGroupUI(ob->observerGroupData());
  ASSERT_EQ(strip->Cards().size(), 4u);
  EXPECT_TRUE(cards[0]->gameObject()->activeSelf());
  EXPECT_EQ(cards[0]->memberCountTxt->text, "集团3人");
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(cards[i]->gameObject()->activeSelf()) << i;
  // Once the racer list holds the leading pack's front rider, the card gives his distance as the
  // list and the watched rider's box do (the list is polled less often than the packs come), so
  // the screen shows one figure for him.
  ASSERT_EQ(ob->StoreObserverNearByDataFromHTTP(
                {{"live_data", json::array({Rider(11, 1130, 1100, 800)})}, {"team_list", json::array()}}),
            "");
  strip->UpdateGroupUI(ob->observerGroupData());
  EXPECT_EQ(cards[0]->distanceTxt->text, "1.1 km ");
  // A list that comes between two snapshots moves the figure with it on the next frame.
  ASSERT_EQ(ob->StoreObserverNearByDataFromHTTP(
                {{"live_data", json::array({Rider(11, 1180, 1150, 800)})}, {"team_list", json::array()}}),
            "");
  loop().RunFrames(1);
  EXPECT_EQ(cards[0]->distanceTxt->text, "1.2 km ");
}

// A pack's number picture stands in the gap of its name wherever the language leaves it: after
// "第" in Chinese, after the word in English ("Pack [2]", not "[2] Pack").
TEST_F(ObserverGroupTest, APacksNumberPictureStandsInTheGapOfItsName) {
  const engine::ui::Font& font = engine::ui::Font::Default();
  for (const std::string& name : {std::string("第     集团"), std::string("Pack      ")}) {
    SCOPED_TRACE(name);
    engine::texts::SetSource([name](std::string_view key) -> std::optional<std::string> {
      if (key == "第     集团") return name;
      return std::nullopt;
    });
    Store({Pack(1, 11, {11}, 0, 800, 1200), Pack(2, 21, {21}, 120, 500, 1080)}, 100);
    auto* strip = ObserverMainGroupUI::Build(ui.get());
    strip->UpdateGroupUI(ob->observerGroupData());
    ObserverGroupCardParts* card = strip->Cards()[1];
    ASSERT_EQ(card->groupNameTxt->text, name);
    const engine::Rect text = engine::ui::RectTransform::WorldRectOf(card->groupNameTxt->gameObject());
    const engine::Rect picture = engine::ui::RectTransform::WorldRectOf(card->groupIndexImg->gameObject());
    const float size = static_cast<float>(card->groupNameTxt->fontSize);
    const float left = text.x + (text.width - font.MeasureWidth(name, size)) / 2;
    const size_t gap = name.find("  "), end = std::min(name.find_first_not_of(' ', gap), name.size());
    const float gapFrom = left + font.MeasureWidth(name.substr(0, gap), size);
    const float gapTo = left + font.MeasureWidth(name.substr(0, end), size);
    const float middle = picture.x + picture.width / 2;
    EXPECT_GT(middle, gapFrom);
    EXPECT_LT(middle, gapTo);
    engine::GameObject::Destroy(strip->gameObject());
    loop().RunFrame();
  }
  engine::texts::SetSource(nullptr);
}

TEST_F(ObserverGroupTest, ACardClickWatchesTheLeaderAndTheStripScrollsToTheSelection) {
  std::vector<GroupData> packs;
  for (int i = 1; i <= 5; ++i) packs.push_back(Pack(i, 100 * i, {100 * i}, 50 * (i - 1), 600, 2000 - 50 * i));
  Store(packs, 100);
  auto* strip = ObserverMainGroupUI::Build(ui.get());
  strip->UpdateGroupUI(ob->observerGroupData());
  auto cards = strip->Cards();
  seen.clear();
  cards[2]->btn->Click();
  EXPECT_EQ(ob->targetObserverUid, 300);
  EXPECT_EQ(ob->curSelectGroupId, 3);
  EXPECT_EQ(seen, (std::vector<int>{static_cast<int>(ObserverUIMessageType::COMPARE_USER_OVER),
                                    static_cast<int>(ObserverUIMessageType::NEAR_BY_SELECT_USER)}));
  EXPECT_EQ(clicks, std::vector<std::string>{"MainGroup3"});
  // Every frame the selected card is black on yellow, the others white on black.
  loop().RunFrames(1);
  EXPECT_EQ(cards[2]->topBg->color, Util::GetColorFromString("#F9F905", 1));
  EXPECT_EQ(cards[2]->distanceTxt->color, Util::GetColorFromString("#000000"));
  EXPECT_EQ(cards[0]->topBg->color, Util::GetColorFromString("#000000", 0.7f));
  EXPECT_EQ(cards[0]->distanceTxt->color, engine::Color::White());
  // The selection message scrolls two frames later: card 3 of 5 is half way.
  ob->curSelectGroupId = 5;
  ob->Publish(ObserverUIMessageType::NEAR_BY_SELECT_GROUP);
  loop().RunFrames(4);
  EXPECT_NEAR(strip->scrollRectList->horizontalNormalizedPosition(), 1.0f, 1e-3);
  ob->curSelectGroupId = 3;
  ob->Publish(ObserverUIMessageType::NEAR_BY_SELECT_GROUP);
  loop().RunFrames(4);
  EXPECT_NEAR(strip->scrollRectList->horizontalNormalizedPosition(), 0.5f, 1e-3);
  ob->curSelectGroupId = 9;  // no such pack: back to the start
  ob->Publish(ObserverUIMessageType::NEAR_BY_SELECT_GROUP);
  loop().RunFrames(4);
  EXPECT_NEAR(strip->scrollRectList->horizontalNormalizedPosition(), 0.0f, 1e-3);
}

TEST_F(ObserverGroupTest, TheDetailPageListsMembersByDistanceAndKeepsItsOwnSelection) {
  ASSERT_EQ(ob->StoreObserverNearByDataFromHTTP(
                {{"live_data", json::array({Rider(11, 5000, 4900, 800), Rider(12, 4950, 4950, 0), Rider(13, 4900, 4800, 500),
                                            Rider(14, 4800, 4700, 400), Rider(21, 4500, 4400, 600)})},
                 {"team_list", json::array()}}),
            "");
  // Rider 15 has no live data yet: left out, the places close up.
  Store({Pack(1, 11, {13, 11, 15, 14, 12}, 0, 700, 5000), Pack(2, 21, {21}, 500, 600, 4500, 70)}, 100);
  auto* page = ObserverGroupDetailUI::Build(ui.get());
  EXPECT_FALSE(ob->mainNeedUpdate);  // the strip waits while the page is open
  EXPECT_EQ(page->curSelectGroupId, 1);
  auto cards = page->GroupCards();
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0]->distanceTxt->text, "5.0 km ");
  EXPECT_EQ(cards[1]->distanceTxt->text, "500 m 01:10");
  EXPECT_FALSE(cards[0]->infoObj->activeSelf());
  EXPECT_EQ(cards[0]->topBg->color, Util::GetColorFromString("#F9F905", 1));
  auto rows = page->ShownMemberRows();
  ASSERT_EQ(rows.size(), 4u);
  struct {
    const char* name;
    const char* rankTxt;
    bool rankImg;
    const char* gap;
  } want[] = {{"R12", "", true, "--"},       // stands still
              {"R11", "", true, "00:00"},    // the pack's leader
              {"R13", "", true, "00:20"},    // 100 m at 5 m/s
              {"R14", "4", false, "00:50"}};  // 200 m at 4 m/s
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(rows[i]->nameTxt->text, want[i].name) << i;
    EXPECT_EQ(rows[i]->rankTxt->text, want[i].rankTxt) << i;
    EXPECT_EQ(rows[i]->rankImg->gameObject()->activeSelf(), want[i].rankImg) << i;
    EXPECT_EQ(rows[i]->timeDiffTxt->text, want[i].gap) << i;
  }
  EXPECT_EQ(rows[0]->rankImg->sprite, rows[0]->rankSprites[0]);
  // Another pack's card: its members, its card lit.
  cards[1]->btn->Click();
  rows = page->ShownMemberRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->nameTxt->text, "R21");
  EXPECT_EQ(cards[1]->topBg->color, Util::GetColorFromString("#F9F905", 1));
  EXPECT_EQ(cards[0]->topBg->color, Util::GetColorFromString("#000000", 0.7f));
  // The selected pack is gone from the next snapshot: nothing selected, no members.
  Store({Pack(1, 11, {11, 12, 13, 14, 21}, 0, 700, 5100)}, 200);
  EXPECT_TRUE(page->ShownMemberRows().empty());
  EXPECT_EQ(page->curSelectGroupId, 2);
  EXPECT_EQ(cards[0]->topBg->color, Util::GetColorFromString("#000000", 0.7f));
  EXPECT_FALSE(cards[1]->gameObject()->activeSelf());
  cards[0]->btn->Click();
  EXPECT_EQ(page->ShownMemberRows().size(), 5u);
  // Back: the page hides, the strip takes over again.
  seen.clear();
  page->backBtn->Click();
  EXPECT_FALSE(page->gameObject()->activeSelf());
  EXPECT_TRUE(ob->mainNeedUpdate);
  EXPECT_EQ(seen, std::vector<int>{static_cast<int>(ObserverUIMessageType::UI_VISABLE_SHOW)});
  EXPECT_EQ(clicks, std::vector<std::string>{"CloseGroupDetail"});
  // Opened again it starts at pack 1.
  page->gameObject()->SetActive(true);
  EXPECT_EQ(page->curSelectGroupId, 1);
  EXPECT_EQ(page->ShownMemberRows().size(), 5u);
}

TEST_F(ObserverGroupTest, TheMainScreenFillsTheStripAndOpensTheDetailPage) {
  ObserverMainUI::hooks.poll = [] {};
  ObserverMainUI::hooks.serverNow = [] { return int64_t{1'000'000}; };
  ObserverMainUI::hooks.localNowMs = [] { return int64_t{1'000'000}; };
  auto* screen = ObserverMainUI::Build(ui.get());
  loop().RunFrames(1);
  Store({Pack(1, 11, {11}, 0, 700, 900), Pack(2, 21, {21}, 40, 700, 860)}, 100);
  loop().RunFrames(1);
  auto cards = screen->observerMainGroupUI->Cards();
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_TRUE(screen->groupUI->activeSelf());
  EXPECT_EQ(cards[1]->distanceTxt->text, "40 m 00:05");
  // The detail button stands at the strip's end, level with it, the cards side by side from the
  // strip's left edge; the view's number sits on the view button under its caption.
  auto placed = [&](size_t shown) {
    using engine::ui::RectTransform;
    const engine::Rect bar = RectTransform::WorldRectOf(screen->groupUI);
    const engine::Rect btn = RectTransform::WorldRectOf(screen->groupDetailBtn->gameObject());
    const engine::Rect first = RectTransform::WorldRectOf(cards[0]->gameObject());
    const engine::Rect last = RectTransform::WorldRectOf(cards[shown - 1]->gameObject());
    EXPECT_NEAR(first.x, bar.x, 4) << shown;
    EXPECT_GE(btn.x, last.x + last.width) << shown;
    EXPECT_LE(btn.x, last.x + last.width + 12) << shown;
    EXPECT_NEAR(btn.y + btn.height / 2, bar.y + bar.height / 2, 1) << shown;
  };
  placed(2);
  {
    const engine::Rect cam = engine::ui::RectTransform::WorldRectOf(screen->changeCameraBtn->gameObject());
    const engine::Rect number = engine::ui::RectTransform::WorldRectOf(screen->cameraText->gameObject());
    EXPECT_GE(number.y, cam.y);
    EXPECT_LE(number.y + number.height, cam.y + cam.height);
  }
  clicks.clear();
  screen->groupDetailBtn->Click();
  ASSERT_NE(screen->observerGroupDetailUI, nullptr);
  EXPECT_TRUE(screen->observerGroupDetailUI->gameObject()->activeInHierarchy());
  EXPECT_EQ(screen->observerGroupDetailUI->GroupCards().size(), 2u);
  EXPECT_FALSE(ob->mainNeedUpdate);
  EXPECT_EQ(clicks, std::vector<std::string>{"OpenGroupDetail"});
  // While the page is open the strip is not redrawn.
  Store({Pack(1, 11, {11, 21}, 0, 700, 950)}, 200);
  loop().RunFrames(1);
  EXPECT_TRUE(cards[1]->gameObject()->activeSelf());
  screen->observerGroupDetailUI->backBtn->Click();
  Store({Pack(1, 11, {11, 21}, 0, 700, 990)}, 300);
  loop().RunFrames(1);
  EXPECT_FALSE(cards[1]->gameObject()->activeSelf());
  placed(1);
  // The page is made once and shown again.
  auto* page = screen->observerGroupDetailUI;
  screen->groupDetailBtn->Click();
  EXPECT_EQ(screen->observerGroupDetailUI, page);
  EXPECT_TRUE(page->gameObject()->activeInHierarchy());
}


// The speed gauge as it is drawn: its ring coloured from below round to the speed, its dim
// track beyond up to the top speed, nothing in the ring's middle but the figure.
TEST_F(ObserverGroupTest, TheSpeedGaugeFillsItsRingToTheSpeed) {
  ObserverMainUI::hooks.poll = [] {};
  engine::ui::Canvas::SetScreenSize(1920, 1080);
  ui->AddComponent<engine::ui::Canvas>();
  const SpriteEntry* ring = SpriteTable::Find("Observer/SpeedRing");
  ASSERT_NE(ring, nullptr);
  engine::render::Renderer::RegisterSprite(
      ring->name, engine::Sprite::Create(std::make_shared<engine::Texture2D>(SpriteTable::Draw(*ring)), ring->name));
  auto* screen = ObserverMainUI::Build(ui.get());
  loop().RunFrames(1);
  screen->bottomLeftObj->SetActive(true);
  screen->speedImg->color = ObserverMainUI::GetSpeedColor(30);
  screen->speedImg->SetFillAmount(ObserverMainUI::GaugeFill(30 / 3.6f));
  engine::render::Renderer renderer(1920, 1080);
  renderer.DrawFrame();
  engine::render::Renderer::RegisterSprite(ring->name, nullptr);
  const engine::Image img = renderer.FrameImage();
  const engine::Rect r = engine::ui::RectTransform::WorldRectOf(screen->speedImg->gameObject());
  // Canvas space has y up; the frame's rows go down.
  const float cx = r.x + r.width / 2, cy = 1080 - (r.y + r.height / 2), radius = r.width * 70 / 160;
  auto at = [&](float clockwiseFromBelow) {
    const float a = (90 + clockwiseFromBelow) * 3.14159265f / 180;
    return img.GetPixel(static_cast<int>(cx + radius * std::cos(a)), static_cast<int>(cy + radius * std::sin(a)));
  };
  const engine::Color want = ObserverMainUI::GetSpeedColor(30);
  auto coloured = [&](engine::Color32 c) {
    return std::abs(c.r - want.r * 255) < 40 && std::abs(c.g - want.g * 255) < 40 && std::abs(c.b - want.b * 255) < 40;
  };
  // 30 km/h fills to 0.229 of the circle: at 45 degrees the ring is coloured, at 180 (the top) not.
  EXPECT_TRUE(coloured(at(45))) << "the filled part of the ring";
  const engine::Color32 top = at(180), middle = img.GetPixel(static_cast<int>(cx), static_cast<int>(cy - radius / 2));
  EXPECT_FALSE(coloured(top)) << "the ring beyond the speed";
  EXPECT_GT(top.r + top.g + top.b, middle.r + middle.g + middle.b + 30) << "the dim track beyond the speed";
}

}  // namespace
}  // namespace quorin
