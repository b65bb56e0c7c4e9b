// The rider comparison: cards (bike numbers, name cuts, w/kg with and without a weight, best
// markers with ties), its end when a rider has no live data or the riders split, the 3 s
// refresh and the cleared choice when hidden; and its elevation strip: scale and centre for
// two and three riders, markers at their gap and at the height of the road behind the leader
// (walking back onto the previous road), the height window and overlapping names.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "events/store/EventManager.h"
#include "ride/bike/BikeTestSupport.h"
#include "shell/GameController.h"
#include "shell/ManagerSlots.h"
#include "spectator/ObserverCompareUserUI.h"
#include "spectator/ObserverManager.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using json = nlohmann::json;
using engine::ui::RectTransform;

json Rider(uint32_t id, const std::string& name, int total, json weight = 70, int power = 210, int heart = 150,
           int cadence = 88, json avatar = "12") {
  return {{"id", id},         {"username", name}, {"avatar", avatar}, {"weight", weight},       {"power", power},
          {"totalDistance", total}, {"realDistance", total}, {"speed", 800}, {"heartRate", heart},
          {"cadence", cadence}, {"rank", 1},       {"team_name", ""}};
}

class CompareTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    ManagerSlots::Install(17, "eventManager", [] { return std::make_unique<EventManager>(); });
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    ob = ObserverManager::Instance();
    token = gc->tinyMsgHub.Subscribe<ObserverUIMsg>([this](const ObserverUIMsg& m) { seen.push_back(m.Type()); });
    ui = engine::GameObject::Create("UI");
    ui->AddComponent<engine::ui::Canvas>();
  }
  void Live(json riders) {
    ASSERT_EQ(ob->StoreObserverNearByDataFromHTTP({{"live_data", riders}, {"team_list", json::array()}}), "");
  }
  std::shared_ptr<engine::GameObject> root, ui;
  GameController* gc = nullptr;
  ObserverManager* ob = nullptr;
  SubscriptionToken token;
  std::vector<ObserverUIMessageType> seen;
};

TEST(CompareNameTest, CardsCutFromSixCharactersMarkersFromEight) {
  struct {
    const char* name;
    const char* card;
    const char* marker;
  } cases[] = {{"Abcde", "Abcde", "Abcde"},
               {"Abcdef", "Abcdef...", "Abcdef"},
               {"Abcdefgh", "Abcdef...", "Abcdef..."},
               {"张三丰李四王五", "张三丰李四王...", "张三丰李四王五"},
               {"", "", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(CutCompareName(c.name, 6, 6), c.card) << c.name;
    EXPECT_EQ(CutCompareName(c.name, 8, 6), c.marker) << c.name;
  }
}

TEST_F(CompareTest, CardsShowEachRiderWithTheBestValuesMarked) {
  EventManager::Instance()->numberCards[2002] = "B17";
  // 2003 has no weight: 230 W over 75 kg is 3.1 W/kg and wins the w/kg marker; 2001 and 2002
  // share the highest cadence.
  Live(json::array({Rider(2001, "Abcdef", 5000, 70, 210, 150, 95), Rider(2002, "Abcdefgh", 5100, 80, 200, 171, 95),
                    Rider(2003, "Zed", 4900, 0, 230, 140, 80)}));
  auto* panel = ObserverCompareUserUI::Build(ui.get());
  ob->compareUsers = {2001, 2002, 2003};
  panel->SetVisible(true);
  panel->CompareUser();
  ASSERT_EQ(panel->compareDatas.size(), 3u);
  // Cards in distance order, the leading rider first.
  auto* lead = panel->userItems[0];
  EXPECT_EQ(lead->bikeNoTxt->text, "B17");
  EXPECT_EQ(lead->nameTxt->text, "Abcdef...");
  EXPECT_EQ(lead->wkgTxt->text, "2.5 W/kg");
  EXPECT_EQ(lead->heartTxt->text, "171 bpm");
  EXPECT_EQ(lead->candanceTxt->text, "95 rpm");
  EXPECT_EQ(panel->compareDatas[0].cardNumber, "B17");
  auto* second = panel->userItems[1];
  EXPECT_EQ(second->bikeNoTxt->text, "No Card");
  EXPECT_EQ(second->nameTxt->text, "Abcdef...");
  auto* third = panel->userItems[2];
  EXPECT_EQ(third->wkgTxt->text, "3.1 W/kg");
  struct {
    ObserverCompareUserItem* card;
    bool wkg, heart, cadence;
  } marks[] = {{lead, false, true, true}, {second, false, false, true}, {third, true, false, false}};
  for (const auto& m : marks) {
    EXPECT_EQ(m.card->higherImgs[2]->activeSelf(), m.wkg) << m.card->nameTxt->text;
    EXPECT_EQ(m.card->higherImgs[3]->activeSelf(), m.heart) << m.card->nameTxt->text;
    EXPECT_EQ(m.card->higherImgs[4]->activeSelf(), m.cadence) << m.card->nameTxt->text;
    EXPECT_FALSE(m.card->higherImgs[0]->activeSelf());
  }
  EXPECT_FALSE(panel->userItems[3]->gameObject()->activeSelf());
  // Markers: whole names below 8 characters, the avatar key of number 12.
  EXPECT_EQ(panel->userMapItems[0]->nameText->text, "Abcdef...");
  EXPECT_EQ(panel->userMapItems[1]->nameText->text, "Abcdef");
  EXPECT_EQ(panel->userMapItems[0]->preMusicAvatar, "P50012");
  EXPECT_FALSE(panel->userMapItems[3]->gameObject()->activeSelf());
  // Every 3 s the cards are read again.
  const int before = panel->refreshes;
  loop().RunFor(2.9);
  EXPECT_EQ(panel->refreshes, before);
  loop().RunFor(0.2);
  EXPECT_EQ(panel->refreshes, before + 1);
}

TEST_F(CompareTest, MissingDataASplitOrAHideEndsTheComparison) {
  Live(json::array({Rider(2001, "A", 5000), Rider(2002, "B", 4990)}));
  auto* panel = ObserverCompareUserUI::Build(ui.get());
  // A rider without live data: the comparison ends at once and the panel hides.
  ob->compareUsers = {2001, 2009};
  ob->curCompareGroupId = 1;
  panel->SetVisible(true);
  seen.clear();
  panel->CompareUser();
  EXPECT_EQ(seen, (std::vector<ObserverUIMessageType>{ObserverUIMessageType::COMPARE_USER_OVER,
                                                      ObserverUIMessageType::CANCLE_SELECT_SAME_GROUP_COMPARE_USER}));
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_TRUE(ob->compareUsers.empty());  // hiding clears the choice and its pack
  EXPECT_EQ(ob->curCompareGroupId, -1);
  // The compared riders end up in different packs.
  ObserverGroupData d;
  d.serverTimeUsec = 100;
  d.groups = std::vector<GroupData>{GroupData{2001, 1, 800, 0, 0, 5000, 0, {2001, 2002}}};
  ob->StoreObserverGroupData(d);
  ob->compareUsers = {2001, 2002};
  panel->SetVisible(true);
  panel->CompareUser();
  EXPECT_TRUE(panel->inited);
  d.serverTimeUsec = 200;
  d.groups = std::vector<GroupData>{GroupData{2001, 1, 800, 0, 0, 5000, 0, {2001}},
                                    GroupData{2002, 2, 800, 10, 1, 4990, 0, {2002}}};
  seen.clear();
  ob->StoreObserverGroupData(d);
  EXPECT_NE(std::find(seen.begin(), seen.end(), ObserverUIMessageType::COMPARE_USER_OVER), seen.end());
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_FALSE(panel->inited);
  for (auto* c : panel->userItems) EXPECT_FALSE(c->gameObject()->activeSelf());
}

// --- the strip ------------------------------------------------------------------------------

class CompareStripTest : public CompareTest {
 protected:
  void SetUp() override {
    CompareTest::SetUp();
    ride = std::make_unique<biketest::Ride>(3, 500, 1.0f);
    // Road 1 climbs 1 m every 10 m; roads 2 and 3 stay at 50 m.
    for (int id = 1; id <= 3; ++id) {
      auto& e = ride->world.road(id)->data->elevations;
      for (size_t i = 0; i < e.size(); ++i) e[i] = id == 1 ? static_cast<float>(i) / 10 : 50;
    }
    RouteNet* net = ride->world.net;
    net->SetNextRouteMatrix(1, true, 2, true);
    net->SetNextRouteMatrix(2, true, 3, true);
    net->SetNextRouteMatrix(2, false, 1, false);
    net->SetNextRouteMatrix(3, false, 2, false);
    leader = ride->Bike(2001, 100, 1.6f, 8, 2);
    strip = ElevationMap4OB::Create4OB(ui.get(), {294, 60});
    for (int i = 0; i < 3; ++i) {
      markers.push_back(ObserverCompareMapItem::Build(strip->gameObject()));
      strip->rts.push_back(markers.back());
      strip->textList.push_back(markers.back()->nameText);
    }
  }
  void TearDown() override {
    strip = nullptr;
    ride.reset();
    CompareTest::TearDown();
  }
  // Markers bound to the live data of the compare users.
  void Bind() {
    for (size_t i = 0; i < ob->compareUsers.size() && i < markers.size(); ++i)
      markers[i]->SetData(*ob->GetRidingState(static_cast<uint32_t>(ob->compareUsers[i])));
  }
  engine::Vector2 At(ObserverCompareMapItem* m) const { return RectTransform::Of(m->gameObject())->anchoredPosition(); }
  std::unique_ptr<biketest::Ride> ride;
  MBike* leader = nullptr;
  ElevationMap4OB* strip = nullptr;
  std::vector<ObserverCompareMapItem*> markers;
};

TEST_F(CompareStripTest, ThreeRidersThreeHundredMetresApartFitTheStrip) {
  Live(json::array({Rider(2001, "Lead", 5000), Rider(2002, "Mid", 4850), Rider(2003, "Last", 4700)}));
  ob->compareUsers = {2001, 2002, 2003};
  Bind();
  strip->InitView(leader, 3, 300);
  EXPECT_FLOAT_EQ(strip->centerRate, 0.75f);
  EXPECT_FLOAT_EQ(strip->mapLength, 450);
  EXPECT_FLOAT_EQ(strip->distanceScale, 450.0f / 294);
  // The leader's marker at three quarters of the width (anchored on the strip's centre).
  EXPECT_EQ(strip->firstHead, markers[0]);
  EXPECT_NEAR(At(markers[0]).x, 294 * 0.25f, 1e-3);
  // The last rider 196 units left of the leader; the middle one at half that.
  EXPECT_NEAR(At(markers[0]).x - At(markers[2]).x, 196, 0.5);
  EXPECT_NEAR(At(markers[0]).x - At(markers[1]).x, 98, 0.5);
  // Heights: the leader at 50 m in a 20..80 m window (30 units of 60). 150 m back reaches road
  // 1 at 450 m (45 m, 25 units); 300 m back road 1 at 300 m (30 m, 10 units).
  EXPECT_NEAR(At(markers[0]).y, 30, 1e-3);
  EXPECT_NEAR(At(markers[1]).y, 25, 1e-3);
  EXPECT_NEAR(At(markers[2]).y, 10, 1e-3);
  EXPECT_FLOAT_EQ(strip->GetRoadHeightByDisatance(2, true, 100, 300, "Last", 0), 30);
  // The chain holds the leader's road and the road before it.
  ASSERT_FALSE(strip->segsList.empty());
  EXPECT_EQ(strip->playerInSeg->routeId, 2);
  EXPECT_EQ(strip->segsList.front()->routeId, 1);
  // Each refresh rebuilds the chain from the pool.
  const size_t made = strip->segsList.size() + strip->unusedSegsList.size();
  for (int i = 0; i < 3; ++i) {
    strip->UnInit();
    strip->InitView(leader, 3, 300);
  }
  EXPECT_EQ(strip->segsList.size() + strip->unusedSegsList.size(), made);
  EXPECT_EQ(strip->lastBikeId, 2001);
}

TEST_F(CompareStripTest, TwoRidersTenMetresApartAndTheHeightWindow) {
  Live(json::array({Rider(2001, "Lead", 5000), Rider(2002, "Near", 4990)}));
  ob->compareUsers = {2001, 2002};
  Bind();
  strip->InitView(leader, 2, 10);
  EXPECT_FLOAT_EQ(strip->mapLength, 13);
  EXPECT_NEAR(At(markers[0]).x - At(markers[1]).x, 226, 0.5);
  // Above the window's top less 5 the marker is held there; below the window at 0.
  ElevationMap4OB::NearByData d{10, 2002, "Near"};
  strip->UpdateNearbyUserToMap(d, 200, 0);
  EXPECT_FLOAT_EQ(At(markers[1]).y, 25);
  strip->UpdateNearbyUserToMap(d, -100, 0);
  EXPECT_FLOAT_EQ(At(markers[1]).y, 0);
  // A dead end behind the leader: the height where the known road ends.
  ride->world.net->RouteMatrix.clear();
  EXPECT_FLOAT_EQ(strip->GetRoadHeightByDisatance(2, true, 100, 5000, "Near", 0), 50);
}

TEST_F(CompareStripTest, OverlappingNamesHideTheLaterOne) {
  Live(json::array({Rider(2001, "Lead", 5000), Rider(2002, "Second", 4999), Rider(2003, "Far", 4700)}));
  ob->compareUsers = {2001, 2002, 2003};
  Bind();
  strip->InitView(leader, 3, 300);
  // 1 m apart the leader's and the second rider's names overlap; the far one stands alone.
  EXPECT_TRUE(markers[0]->nameText->gameObject()->activeSelf());
  EXPECT_FALSE(markers[1]->nameText->gameObject()->activeSelf());
  EXPECT_TRUE(markers[2]->nameText->gameObject()->activeSelf());
  // Labels that only touch both stay.
  auto* a = markers[0]->nameText;
  auto* b = markers[2]->nameText;
  RectTransform::Of(a->gameObject())->SetAnchoredPosition({0, 0});
  RectTransform::Of(b->gameObject())->SetAnchoredPosition({0, 0});
  RectTransform::Of(markers[0]->gameObject())->SetAnchoredPosition({0, 0});
  RectTransform::Of(markers[2]->gameObject())->SetAnchoredPosition({90, 0});  // labels 90 wide
  EXPECT_FALSE(ElevationMap4OB::AreTextsOverlapping(a, b));
  RectTransform::Of(markers[2]->gameObject())->SetAnchoredPosition({89, 0});
  EXPECT_TRUE(ElevationMap4OB::AreTextsOverlapping(a, b));
}

}  // namespace
}  // namespace quorin
