// The spectator elevation view: the profile cut from each road in its direction, pieces of at
// most 512 samples (none empty), the axes, stops and climbs on the profile with the selection of
// one item, and the packs' icons placed at their fronts, jumping or gliding, retired 4 s after
// their last update and never reused for another pack.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/UtilColor.h"
#include "events/store/EventManager.h"
#include "ride/routes/RouteAssets.h"
#include "shell/GameController.h"
#include "shell/ManagerSlots.h"
#include "spectator/OBElevation.h"
#include "spectator/ObserverManager.h"
#include "spectator/RaceInformationUI.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using engine::ui::RectTransform;

RouteAssets::Bytes Road(int metres, float base, float perMetre) {
  RouteData d;
  d.MarkAllPresent();
  d.points = {{0, 0, 0}, {0, 0, static_cast<float>(metres)}};
  d.sidePoints = {{5, 0, 0}, {5, 0, static_cast<float>(metres)}};
  d.keyPointArray = d.points;
  d.keyPointArraySide = d.sidePoints;
  d.distanceArray = {static_cast<float>(metres)};
  d.totalDistance = static_cast<float>(metres);
  for (int i = 0; i <= metres; ++i) {
    d.elevations.push_back(base + perMetre * static_cast<float>(i));
    d.slopes.push_back(0);
  }
  d.slopesOrigin = d.slopes;
  return EncodeRouteData(&d);
}

TEST(OBElevationSegmentTest, EachRoadGivesThePartTheRaceRides) {
  const std::vector<float> s{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};  // a 10 m road
  struct {
    bool forward;
    float need;
    int road;
    float start;
    std::vector<float> want;
  } cases[] = {
      {true, 4, 0, 3, {3, 4, 5, 6}},        // first road from its 3 m mark
      {false, 3, 0, 7, {6, 5, 4}},          // ridden back from 7 m: samples 6, 5, 4
      {true, 50, 0, 8, {8, 9, 10}},         // no more than the road holds
      {false, 50, 0, 2, {1, 0}},
      {true, 3, 1, 0, {0, 1, 2}},           // later roads from their beginning...
      {false, 3, 1, 0, {9, 8, 7}},          // ...or their end when ridden back
      {true, 2.9f, 0, 0, {0, 1}},           // whole metres only
      {true, 3, 0, 99, {10}},               // a start past the end is held to the last sample
  };
  for (const auto& c : cases)
    EXPECT_EQ(OBElevation::GetElevationSegment(s, 10, c.forward, c.need, c.road, c.start), c.want)
        << c.forward << " " << c.need << " " << c.road << " " << c.start;
  EXPECT_TRUE(OBElevation::GetElevationSegment({}, 10, true, 5, 0, 0).empty());
}

class OBElevationTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    ManagerSlots::Install(17, "eventManager", [] { return std::make_unique<EventManager>(); });
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    gc->SetCurMatchTypeDirectly(MatchType::Match);
    ui = engine::GameObject::Create("UI");
    ui->AddComponent<engine::ui::Canvas>();
    RaceInformationUI::hooks.sceneBuildIndex = [] { return RaceInformationUI::kHomeScene; };
    ElevationOthersIcon::serverTime = [this] { return now; };
    // Road 41: 600 m climbing 0.1 m a metre from 50 m; road 42: 1000 m level at 20 m.
    RouteAssets::SetResourceLoader([](const std::string& path) -> std::optional<RouteAssets::Bytes> {
      if (path == "Maps/41") return Road(600, 50, 0.1f);
      if (path == "Maps/42") return Road(1000, 20, 0);
      return std::nullopt;
    });
  }
  void TearDown() override {
    RouteAssets::SetResourceLoader(nullptr);
    RaceInformationUI::hooks = {};
    ElevationOthersIcon::serverTime = nullptr;
    EngineTest::TearDown();
  }
  void Race(std::vector<int> lines, std::vector<bool> dirs, float distance, float start) {
    EventInfo e;
    e.lines = std::move(lines);
    e.directions = std::move(dirs);
    MatchEventInfo m;
    m.distance = distance;
    m.startDistance = start;
    e.matchInfo = m;
    e.climbInfos = {RaceClimbInfo{"The long wall of the valley", 100, 6.5f, "HC", "1", 300, 30, 12.5f},
                    RaceClimbInfo{"Past the end", 5000, 2, "4", "2", 100, 2, 2}};
    e.stopInfos = {RaceStopInfo{"Bridge", 400}};
    EventManager::Instance()->selectedInfo = e;
  }
  OBElevation* Built() {
    auto* view = OBElevation::Build(ui.get(), {500, 100});
    EXPECT_TRUE(loop().RunUntil([&] { return view->built || view->buildFailed; }, 2));
    return view;
  }
  std::shared_ptr<engine::GameObject> root, ui;
  GameController* gc = nullptr;
  int64_t now = 1'000'000;
};

TEST_F(OBElevationTest, TheProfileAxesAndItemsOfARace) {
  // From 100 m on road 41 (500 m left), then 600 m of road 42 backwards: 1100 samples.
  Race({41, 42}, {true, false}, 1100, 100);
  OBElevation* view = Built();
  ASSERT_TRUE(view->built);
  ASSERT_EQ(view->_elevationData.size(), 1100u);
  EXPECT_FLOAT_EQ(view->_elevationData[0], 60);     // 100 m into road 41
  EXPECT_FLOAT_EQ(view->_elevationData[499], 109.9f);
  EXPECT_FLOAT_EQ(view->_elevationData[500], 20);   // road 42
  // Pieces of 512, 512 and 76 samples side by side over the 500 units.
  auto pieces = view->Segments();
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0]->dataLength, 512);
  EXPECT_EQ(pieces[2]->dataLength, 76);
  EXPECT_FLOAT_EQ(view->GetRatio(), 1100.0f / 500);
  EXPECT_NEAR(RectTransform::Of(pieces[1]->gameObject())->anchoredPosition().x, 512 / 2.2f, 1e-3);
  EXPECT_EQ(pieces[0]->lineColor, Util::GetColorFromString("#9ACC2A"));
  // The range keeps the lowest point above the bottom: 20 - 0.4 x 89.9.
  EXPECT_FLOAT_EQ(view->maxElevation, 109.9f);
  EXPECT_NEAR(view->minElevation, 20 - 0.4f * 89.9f, 1e-3);
  // Axes: four heights, at least six distances from 0 to the race's length.
  EXPECT_EQ(view->verticalElevationTexts.back()->text, "109.9 m");
  EXPECT_EQ(view->horizontalDistanceTexts.size(), 6u);
  EXPECT_EQ(view->horizontalDistanceTexts[0]->text, "0.0 m");
  EXPECT_EQ(view->horizontalDistanceTexts[1]->text, "220.0 m");
  EXPECT_EQ(view->horizontalDistanceTexts[5]->text, "1.1 km");
  // The stop with its height; the climbs with their facts, one past the profile held at its end.
  ASSERT_EQ(view->scenicSpotItemList.size(), 1u);
  EXPECT_EQ(view->scenicSpotItemList[0]->nameText->text, "Bridge");
  EXPECT_EQ(view->scenicSpotItemList[0]->climbText->text, "100.0 m");  // road 41 at 500 m
  EXPECT_NEAR(RectTransform::Of(view->scenicSpotItemList[0]->gameObject())->anchoredPosition().x, 400 / 2.2f, 1e-3);
  ASSERT_EQ(view->roadSectionTypeUsedList.size(), 2u);
  RoadSectionType* wall = view->roadSectionTypeUsedList[0];
  EXPECT_EQ(wall->nameText->text, "The long w...");  // ten columns, then "..."
  EXPECT_EQ(wall->distanceText->text, "300.0 m");
  EXPECT_EQ(wall->slopeText->text, "6.5%");
  EXPECT_EQ(wall->climbText->text, "12.5 m");
  EXPECT_EQ(wall->idText->text, "HC");
  EXPECT_EQ(wall->rankText->text, "1");
  EXPECT_NEAR(RectTransform::Of(view->roadSectionTypeUsedList[1]->gameObject())->anchoredPosition().x, 1099 / 2.2f, 1e-3);
  // A click selects one item and clears the others; a second click clears it.
  wall->button->Click();
  loop().RunFrames(3);
  EXPECT_TRUE(wall->bg->activeSelf());
  ASSERT_TRUE(view->scenicSpotItemList[0]->button->Click());
  loop().RunFrames(3);
  EXPECT_FALSE(wall->bg->activeSelf());
  EXPECT_TRUE(view->scenicSpotItemList[0]->bg->activeSelf());
  view->scenicSpotItemList[0]->button->Click();
  loop().RunFrames(3);
  EXPECT_FALSE(view->scenicSpotItemList[0]->bg->activeSelf());
}

TEST_F(OBElevationTest, AMultipleOf512GivesNoEmptyPieceAndAnUnreadableRoadNoChart) {
  Race({42}, {true}, 1024, 0);
  OBElevation* view = Built();
  ASSERT_TRUE(view->built);
  EXPECT_EQ(view->Segments().size(), 2u);
  // One piece narrower than the view fills it.
  Race({42}, {true}, 300, 0);
  view = Built();
  ASSERT_EQ(view->Segments().size(), 1u);
  EXPECT_FLOAT_EQ(RectTransform::Of(view->Segments()[0]->gameObject())->sizeDelta.x, 500);
  // A road that cannot be read: no chart, no items.
  Race({41, 99}, {true, true}, 1000, 0);
  view = Built();
  EXPECT_TRUE(view->buildFailed);
  EXPECT_TRUE(view->Segments().empty());
  EXPECT_TRUE(view->roadSectionTypeUsedList.empty());
}

TEST_F(OBElevationTest, PackIconsFollowTheFrontsAndRetireAfterFourSeconds) {
  Race({42}, {true}, 1000, 0);
  OBElevation* view = Built();
  ASSERT_TRUE(view->built);
  ObserverManager* ob = ObserverManager::Instance();
  ob->InObserverMode(true);
  auto store = [&](int64_t usec, std::vector<GroupData> packs) {
    ObserverGroupData d;
    d.serverTimeUsec = usec;
    d.groups = std::move(packs);
    ob->StoreObserverGroupData(d);
  };
  store(1, {GroupData{1, 1, 800, 0, 0, 600, 0, {1}}, GroupData{2, 2, 800, 50, 6, 550, 0, {2}}});
  view->UpdateOthersIcon(1);
  ASSERT_EQ(view->othersIconUsedList.size(), 2u);
  auto* lead = view->othersIconUsedList[0];
  EXPECT_EQ(lead->text->text, "1");
  EXPECT_TRUE(lead->Crown->activeSelf());
  EXPECT_FALSE(view->othersIconUsedList[1]->Crown->activeSelf());
  EXPECT_FLOAT_EQ(RectTransform::Of(lead->gameObject())->anchoredPosition().x, 600 / 2.0f);
  // 2 m further: a glide over the second (less 0.01 s); 100 m further: a jump.
  store(2, {GroupData{1, 1, 800, 0, 0, 602, 0, {1}}, GroupData{2, 2, 800, 50, 6, 750, 0, {2}}});
  view->UpdateOthersIcon(1);
  EXPECT_FLOAT_EQ(RectTransform::Of(view->othersIconUsedList[1]->gameObject())->anchoredPosition().x, 375);
  EXPECT_FLOAT_EQ(RectTransform::Of(lead->gameObject())->anchoredPosition().x, 300);
  loop().RunFor(1.0);
  EXPECT_NEAR(RectTransform::Of(lead->gameObject())->anchoredPosition().x, 301, 1e-3);
  // Pack 2 is gone from the data: its icon retires 4 s after its last update.
  store(3, {GroupData{1, 1, 800, 0, 0, 604, 0, {1}}});
  now += 3900;
  view->UpdateOthersIcon(1);
  loop().RunFrames(1);
  EXPECT_EQ(view->othersIconUsedList.size(), 2u);
  now += 200;
  loop().RunFrames(1);
  ASSERT_EQ(view->othersIconUsedList.size(), 1u);
  ASSERT_EQ(view->othersIconUnusedList.size(), 1u);
  // A new pack 3 gets its own icon, not pack 2's.
  store(4, {GroupData{1, 1, 800, 0, 0, 606, 0, {1}}, GroupData{3, 3, 800, 20, 2, 586, 0, {3}}});
  view->UpdateOthersIcon(1);
  EXPECT_EQ(view->othersIconUsedList.size(), 2u);
  EXPECT_EQ(view->othersIconUnusedList.size(), 1u);
  ob->InObserverMode(false);
}

}  // namespace
}  // namespace quorin
