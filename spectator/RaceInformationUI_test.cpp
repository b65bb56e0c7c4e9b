// The race information panel outside a ride: the read-only header of the selected race with
// the start and finish elevations read from the map's route assets (the finish walked along
// the race's roads in their directions), the controls it hides, the rider lists it filters and
// sorts, the gaps and the row texts; and the comparison choice's limits.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "events/store/EventManager.h"
#include "foundation/WarningAlert.h"
#include "ride/routes/RouteAssets.h"
#include "ride/routes/RouteData.h"
#include "shell/GameController.h"
#include "shell/ManagerSlots.h"
#include "spectator/ObserverManager.h"
#include "spectator/RaceInformationUI.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// A road of `metres` with a height per metre given by `height`.
RouteAssets::Bytes Road(int metres, float (*height)(int)) {
  RouteData d;
  d.MarkAllPresent();
  d.points = {{0, 0, 0}, {0, 0, static_cast<float>(metres)}};
  d.sidePoints = {{5, 0, 0}, {5, 0, static_cast<float>(metres)}};
  d.keyPointArray = d.points;
  d.keyPointArraySide = d.sidePoints;
  d.distanceArray = {static_cast<float>(metres)};
  d.totalDistance = static_cast<float>(metres);
  for (int i = 0; i <= metres; ++i) {
    d.elevations.push_back(height(i));
    d.slopes.push_back(0);
  }
  d.slopesOrigin = d.slopes;
  return EncodeRouteData(&d);
}

json Rider(uint32_t id, int real, int group, int speed = 800) {
  return {{"id", id},       {"username", "Rider " + std::to_string(id)}, {"avatar", "1"}, {"weight", 70},
          {"power", 250},   {"totalDistance", real}, {"realDistance", real}, {"speed", speed},
          {"heartRate", 150}, {"cadence", 90}, {"rank", 1}, {"team_name", ""}, {"groupId", group}};
}

class RaceInformationTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    ManagerSlots::Install(17, "eventManager", [] { return std::make_unique<EventManager>(); });
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    gc->SetCurMatchTypeDirectly(MatchType::Match);
    ob = ObserverManager::Instance();
    ui = engine::GameObject::Create("UI");
    ui->AddComponent<engine::ui::Canvas>();
    RaceInformationUI::hooks.sceneBuildIndex = [] { return RaceInformationUI::kHomeScene; };
    RaceInformationUI::hooks.clickLog = [this](const std::string& b) { clicks.push_back(b); };
    // Road 31 climbs from 100 m by 1 m every 10 m over 1000 m; road 32 falls from 200 m by
    // 1 m every 5 m over 500 m.
    RouteAssets::SetResourceLoader([this](const std::string& path) -> std::optional<RouteAssets::Bytes> {
      asked.push_back(path);
      if (path == "Maps/31") return Road(1000, [](int i) { return 100.0f + static_cast<float>(i) / 10; });
      if (path == "Maps/32") return Road(500, [](int i) { return 200.0f - static_cast<float>(i) / 5; });
      if (path == "Maps/33") return RouteAssets::Bytes{0xc1, 0x00};  // not a route asset
      return std::nullopt;
    });
  }
  void TearDown() override {
    RouteAssets::SetResourceLoader(nullptr);
    RaceInformationUI::hooks = {};
    EngineTest::TearDown();
  }
  void Race(std::vector<int> lines, std::vector<bool> dirs, float distance, float start) {
    EventInfo e;
    e.stage = "Stage 2";
    e.lines = std::move(lines);
    e.directions = std::move(dirs);
    e.map_id = 0;
    MatchEventInfo m;
    m.distance = distance;
    m.startDistance = start;
    m.elevation = 1234;
    e.matchInfo = m;
    EventManager::Instance()->selectedInfo = e;
  }
  RaceInformationUI* Open() {
    auto* panel = RaceInformationUI::Build(ui.get());
    loop().RunFrames(2);
    return panel;
  }
  // Slides the panel to its riders' page by a swipe to the left across it.
  void ToRiders(RaceInformationUI* panel) {
    const engine::Rect r = engine::ui::RectTransform::WorldRectOf(panel->bg);
    const engine::Vector2 from{r.x + r.width * 0.75f, r.y + r.height * 0.5f};
    engine::ui::EventSystem::PointerDown(from);
    engine::ui::EventSystem::PointerUp({from.x - 200, from.y});
    loop().RunFor(0.5);
  }
  std::shared_ptr<engine::GameObject> root, ui;
  GameController* gc = nullptr;
  ObserverManager* ob = nullptr;
  std::vector<std::string> asked, clicks;
};

TEST_F(RaceInformationTest, AtHomeTheHeaderAndElevationsComeFromTheRouteAssets) {
  // From 300 m into road 31, 900 m: 700 m of road 31, then 200 m of road 32 ridden backwards
  // (from its 500 m mark to its 300 m mark).
  Race({31, 32}, {true, false}, 900, 300);
  auto* panel = Open();
  EXPECT_EQ(panel->distanceText->text, "总里程  900.0 m");
  EXPECT_EQ(panel->totalClimbText->text, "累计爬升  1.2 km");
  // No ride names the race here: the stage alone, never a bar with nothing before it.
  EXPECT_EQ(panel->matchNameText->text, "Stage 2");
  ASSERT_TRUE(loop().RunUntil([&] { return panel->elevationLoads > 0; }, 2));
  EXPECT_EQ(panel->startClimbText->text, "起点海拔  130.0m");
  EXPECT_EQ(panel->endClimbText->text, "终点海拔  140.0m");
  // Read-only: no list, every control but the close button hidden.
  EXPECT_FALSE(panel->listSetUp);
  for (auto* b : {panel->minimapButton, panel->confirmButton, panel->cancelbutton, panel->playerComparisonButton,
                  panel->searchStopButton, panel->leftButton, panel->rightButton})
    EXPECT_FALSE(b->gameObject()->activeSelf()) << b->gameObject()->name();
  EXPECT_FALSE(panel->searchInput->gameObject()->activeSelf());
  EXPECT_TRUE(panel->closeButton->gameObject()->activeSelf());
  EXPECT_FALSE(panel->anim->showInfoListToggle->gameObject()->activeSelf());
  // Close: the panel goes, the spectator screen is told to show its areas again.
  bool shown = false;
  auto t = gc->tinyMsgHub.Subscribe<ObElevationShowSeresdetailUI>([&](const ObElevationShowSeresdetailUI& m) { shown = m.isShow; });
  panel->closeButton->Click();
  loop().RunFrames(1);
  EXPECT_TRUE(shown);
  EXPECT_EQ(clicks, std::vector<std::string>{"CloseMatchDetail"});
  EXPECT_EQ(ui->FindDeep("RaceInformationUI"), nullptr);
  gc->tinyMsgHub.Unsubscribe(t);
}

TEST_F(RaceInformationTest, TheFinishIsWalkedAlongTheRoadsInTheirDirections) {
  struct {
    std::vector<int> lines;
    std::vector<bool> dirs;
    float distance, start;
    const char* start_text;
    const char* end_text;
  } cases[] = {
      // 300 m in, 500 m: still on road 31 at 800 m.
      {{31, 32}, {true, false}, 500, 300, "起点海拔  130.0m", "终点海拔  180.0m"},
      // 1000 m: 700 m of road 31, 300 m of road 32 backwards (to its 200 m mark).
      {{31, 32}, {true, false}, 1000, 300, "起点海拔  130.0m", "终点海拔  160.0m"},
      // Longer than the roads: the last sample of the last road (road 32 ends at 100 m).
      {{31, 32}, {true, false}, 5000, 300, "起点海拔  130.0m", "终点海拔  100.0m"},
      // A road that cannot be loaded is skipped: the race goes on on road 32.
      {{99, 32}, {true, true}, 100, 0, "起点海拔  -1.0m", "终点海拔  180.0m"},
      // Directions that do not match the roads: no finish.
      {{31, 32}, {true}, 100, 0, "起点海拔  100.0m", "终点海拔  -1.0m"},
      // An undecodable road: unknown both.
      {{33}, {true}, 100, 0, "起点海拔  -1.0m", "终点海拔  -1.0m"},
  };
  for (const auto& c : cases) {
    Race(c.lines, c.dirs, c.distance, c.start);
    auto* panel = Open();
    ASSERT_TRUE(loop().RunUntil([&] { return panel->elevationLoads > 0; }, 2));
    EXPECT_EQ(panel->startClimbText->text, c.start_text) << c.distance;
    EXPECT_EQ(panel->endClimbText->text, c.end_text) << c.distance;
    engine::GameObject::DestroyImmediate(panel->gameObject());
  }
}

TEST_F(RaceInformationTest, ListsKeepRidersWithinTheRaceSortedByDistance) {
  Race({31}, {true}, 1000, 0);
  ASSERT_EQ(ob->StoreObserverNearByDataFromHTTP({{"live_data", json::array({Rider(1, 400, 2), Rider(2, 900, 1),
                                                                             Rider(3, 1200, 1), Rider(4, 700, 0),
                                                                             Rider(5, 650, 2, 0)})},
                                                 {"team_list", json::array()}}),
            "");
  ObserverGroupData packs;
  packs.serverTimeUsec = 100;
  packs.groups = std::vector<GroupData>{GroupData{2, 1, 800, 0, 0, 1200, 0, {2, 3}},
                                        GroupData{5, 2, 800, 250, 30, 650, 0, {5, 1}}};
  ob->StoreObserverGroupData(packs);
  auto* panel = Open();
  auto ids = [](const std::vector<ObserverNearByDataFromHTTP>& l) {
    std::vector<uint32_t> out;
    for (auto& e : l) out.push_back(e.id);
    return out;
  };
  // Rider 3 has ridden past the race distance.
  EXPECT_EQ(ids(panel->GetFilteredPositions()), (std::vector<uint32_t>{2, 4, 5, 1}));
  EXPECT_EQ(ids(panel->GetFilteredPositions1()), (std::vector<uint32_t>{2, 5, 1}));  // riders in a pack
  ob->curCompareGroupId = 2;
  EXPECT_EQ(ids(panel->GetFilteredPositions2()), (std::vector<uint32_t>{5, 1}));
  // Gaps to the first of the default list; "--" for the first row and a standing rider.
  panel->infoList = panel->GetFilteredPositions();
  EXPECT_EQ(panel->CalculateTimeDifference(panel->infoList[0], 0), "--");
  EXPECT_EQ(panel->CalculateTimeDifference(panel->infoList[1], 1), "+00:25");  // 200 m at 8 m/s
  EXPECT_EQ(panel->CalculateTimeDifference(panel->infoList[2], 2), "--");
  // Unknown race distance: nobody is listed.
  EventManager::Instance()->selectedInfo->matchInfo->distance = -1;
  EXPECT_TRUE(panel->GetFilteredPositions().empty());
}

TEST_F(RaceInformationTest, RowTexts) {
  struct {
    int group;
    const char* text;
  } groups[] = {{0, "--"}, {-1, "--"}, {1, "领先集团"}, {3, "第3集团"}};
  for (const auto& g : groups) EXPECT_EQ(RaceInfoItem::GroupName(g.group), g.text);
  EXPECT_EQ(RaceInfoItem::DistanceText(999), "999 m");
  EXPECT_EQ(RaceInfoItem::DistanceText(1000), "1.0 km");
  EventManager::Instance()->numberCards[7] = "A7";
  auto* row = RaceInfoItem::Build(ui.get())->GetComponent<RaceInfoItem>();
  ObserverNearByDataFromHTTP e;
  e.id = 7;
  e.rank = 3;
  e.username = "Rider";
  e.groupId = 2;
  e.power = 251;
  e.heartRate = 160;
  e.cadence = 92;
  e.realDistance = 2345;
  row->SetContent(&e, 1, "+00:05");
  EXPECT_EQ(row->idText->text, "A7");
  EXPECT_EQ(row->rankText->text, "3");
  EXPECT_EQ(row->groupNameText->text, "第2集团");
  EXPECT_EQ(row->powerText->text, "251 W");
  EXPECT_EQ(row->hearteText->text, "160 bpm");
  EXPECT_EQ(row->cadenceText->text, "92 rpm");
  EXPECT_EQ(row->distanceText->text, "2.3 km");
  EXPECT_EQ(row->timediffText->text, "+00:05");
  EXPECT_TRUE(row->rankBlackImageBg->gameObject()->activeSelf());
  EXPECT_FALSE(row->rankWhiteImageBg->gameObject()->activeSelf());
  // The white rank of an odd row stands on a dark badge, not on a white one it vanishes into.
  const engine::Color badge = row->rankBlackImageBg->color, ink = row->rankText->color;
  EXPECT_GT((ink.r + ink.g + ink.b) - (badge.r + badge.g + badge.b), 2.0f);
  // Its tick adds and removes the rider from the comparison.
  row->toggle->SetIsOn(true);
  EXPECT_EQ(ob->compareUsers, std::vector<int32_t>{7});
  row->toggle->SetIsOn(false);
  EXPECT_TRUE(ob->compareUsers.empty());
}

TEST_F(RaceInformationTest, TheComparisonNeedsTwoToFourRiders) {
  Race({31}, {true}, 1000, 0);
  auto toast = WarningAlert::Create(root.get());
  gc->fullScreenWarningAlert = toast;
  auto* panel = Open();
  ob->compareUsers = {1};
  panel->PlayerComparison();
  ob->compareUsers = {1, 2, 3, 4, 5};
  panel->PlayerComparison();
  std::vector<std::string> toasts;
  for (const auto& q : toast->queue) toasts.push_back(q.text);
  if (!toast->warningText->text.empty()) toasts.insert(toasts.begin(), toast->warningText->text);
  EXPECT_EQ(toasts, (std::vector<std::string>{"请选择2个以上选手进行对比", "最多选择4位选手进行对比"}));
  EXPECT_NE(ui->FindDeep("RaceInformationUI"), nullptr);
  std::vector<ObserverUIMessageType> seen;
  auto t = gc->tinyMsgHub.Subscribe<ObserverUIMsg>([&](const ObserverUIMsg& m) { seen.push_back(m.Type()); });
  ob->compareUsers = {1, 2};
  panel->PlayerComparison();
  loop().RunFrames(1);
  EXPECT_EQ(ui->FindDeep("RaceInformationUI"), nullptr);
  EXPECT_EQ(seen.back(), ObserverUIMessageType::COMEPARE_USER_START);
  EXPECT_EQ(ob->compareUsers, (std::vector<int32_t>{1, 2}));  // the choice stays for the comparison
  gc->tinyMsgHub.Unsubscribe(t);
}

TEST_F(RaceInformationTest, TheMapButtonOpensAMapViewOrLeavesTheScreenIn3D) {
  Race({31}, {true}, 1000, 0);
  RaceInformationUI::hooks.sceneBuildIndex = [] { return 7; };
  int64_t nowMs = 100'000;
  RaceInformationUI::hooks.nowMs = [&] { return nowMs; };
  std::vector<std::pair<int, std::string>> made;
  bool canMake = false;
  RaceInformationUI::hooks.instantiateMiniMap = [&](int scene, const std::string& prefix) {
    made.push_back({scene, prefix});
    return canMake;
  };
  ObserverManager* ob = ObserverManager::Instance();
  // No view can be made: the panel closes and the screen stays 3D.
  auto* panel = Open();
  // The riders' page waits beside the profile, out of the panel: its buttons take no tap.
  EXPECT_NE(engine::ui::EventSystem::WhyNotClickable(panel->minimapButton->gameObject()), "");
  ToRiders(panel);
  EXPECT_EQ(panel->anim->curPageIndex, 1);
  EXPECT_TRUE(panel->anim->showInfoListToggle->isOn());
  // The shown page's dot is lit, the other dim; the lit mark follows the page.
  auto lit = [](engine::ui::Toggle* dot) { return dot->graphic && dot->graphic->enabled(); };
  EXPECT_TRUE(lit(panel->anim->showInfoListToggle));
  EXPECT_FALSE(lit(panel->anim->showElevationToggle));
  // Its dot brings the profile back, the other dot the riders again.
  ASSERT_TRUE(panel->anim->showElevationToggle->Click());
  loop().RunFor(0.5);
  EXPECT_EQ(panel->anim->curPageIndex, 0);
  EXPECT_TRUE(lit(panel->anim->showElevationToggle));
  EXPECT_FALSE(lit(panel->anim->showInfoListToggle));
  ASSERT_TRUE(panel->anim->showInfoListToggle->Click());
  loop().RunFor(0.5);
  EXPECT_TRUE(panel->minimapButton->Click());
  loop().RunFrames(1);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].first, 7);
  EXPECT_EQ(ob->mainUIType, ObserverMainUIType::MAIN_3D);
  EXPECT_EQ(ui->GetComponentsInChildren<RaceInformationUI>(true).size(), 0u);
  // A view is made: the 2D look and the close button's message.
  canMake = true;
  bool closeShown = false;
  auto t = gc->tinyMsgHub.Subscribe<ShowOBCloseMiniMapButtonMessage>([&](const ShowOBCloseMiniMapButtonMessage&) { closeShown = true; });
  panel = Open();
  ToRiders(panel);
  EXPECT_TRUE(panel->minimapButton->Click());
  EXPECT_EQ(ob->mainUIType, ObserverMainUIType::MAIN_2D);
  EXPECT_TRUE(closeShown);
  // A second press within 2 s (a panel opened again at once) is ignored and keeps the look.
  ob->mainUIType = ObserverMainUIType::MAIN_3D;
  loop().RunFrames(1);
  panel = Open();
  ToRiders(panel);
  panel->startBtnTimestamp = nowMs / 1000;
  nowMs += 1500;
  panel->minimapButton->Click();
  EXPECT_EQ(made.size(), 2u);
  EXPECT_EQ(ob->mainUIType, ObserverMainUIType::MAIN_3D);
  gc->tinyMsgHub.Unsubscribe(t);
}

}  // namespace
}  // namespace quorin
