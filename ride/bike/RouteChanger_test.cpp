#include "ride/bike/RouteChanger.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "ride/bike/MBike.h"
#include "ride/routes/FixtureWorld.h"
#include "shell/I18N.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

class JunctionChoice : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    RouteChanger::route.reset();
  }
  void TearDown() override {
    RouteChanger::route.reset();
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
};

TEST_F(JunctionChoice, OffersTheRoadsAheadAndAppliesTheChoiceAtTheJunction) {
  fixtures::FixtureWorld world;
  ASSERT_TRUE(world.ok()) << world.error;
  auto sharedCtx = std::make_shared<RideContext>();
  RideContext& ctx = *sharedCtx;
  ctx.matchType = MatchType::FreeRide;
  ctx.ownUserId = 1001;
  MBike* own = MBike::Create(nullptr, world.net, sharedCtx, 1001);
  own->bikeController->startDistance = 100;
  own->bikeController->ResetPosition(true, 1, true);
  RouteChanger changer;
  std::vector<std::string> toasts;
  changer.showToast = [&](const std::string& t) { toasts.push_back(t); };
  changer.freeRideRouteDistance = 3000;
  bool changedEntry = false;
  changer.onFreeRideRouteChanged = [&] { changedEntry = true; };
  std::vector<int> applied;
  changer.onRouteApplied = [&](int id, bool) { applied.push_back(id); };
  auto at = [&](float d) {
    own->bikeController->tracker->currentDistance = d;
    changer.Update(own);
  };
  const float total = world.road(1)->totalDistance();
  at(100);
  EXPECT_EQ(toasts, std::vector<std::string>{"Enter Moonlight Town"});
  EXPECT_FALSE(changer.shown);
  at(total - 400);
  ASSERT_TRUE(changer.shown);
  EXPECT_TRUE(changer.btns[0].active);
  EXPECT_TRUE(changer.btns[1].active);
  EXPECT_FALSE(changer.btns[2].active);
  ASSERT_TRUE(RouteChanger::route);  // the default: the connector already ahead
  EXPECT_EQ(RouteChanger::route->passbyId, 2);
  // Smart-shifter buttons move the choice; past the last one nothing changes. The buttons
  // arrive on the hub as events of the device's scene.
  MessageHub hub;
  changer.Subscribe(hub);
  ZoloButtonEventMsg press;
  ServerSceneInfo scene;
  KeyInfo turnRight;
  turnRight.ExternalId = 0;
  turnRight.FuncId = 128;
  turnRight.QuorinId = 9;
  turnRight.Buttons = {ButtonInfo{1, 0}};
  scene.Keys = {turnRight};
  press.currentServerScene = scene;
  press.buttoninfo.address = 0x8C;
  press.buttoninfo.ButtonPress = 1;
  hub.Publish(press);
  EXPECT_EQ(RouteChanger::route->passbyId, 4);
  changer.Unsubscribe(hub);
  EXPECT_EQ(hub.SubscriberCount<ZoloButtonEventMsg>(), 0u);
  changer.CheckZoloButtonEvent(9);
  EXPECT_EQ(RouteChanger::route->passbyId, 4);
  changer.CheckZoloButtonEvent(8);
  EXPECT_EQ(RouteChanger::route->passbyId, 2);
  // Leaving the window with the default choice applies nothing.
  at(total - 40);
  EXPECT_TRUE(applied.empty());
  EXPECT_FALSE(changer.shown);
  // Again, choosing the spur: applied at 50 m, and the free ride becomes a relaxed ride.
  changer.prevRouteId = -1;
  at(total - 300);
  changer.Click(1);
  at(total - 49);
  EXPECT_EQ(applied, std::vector<int>{3});
  EXPECT_EQ(own->GetNextRoute(1, true), (std::pair<int, bool>{4, true}));
  EXPECT_TRUE(changedEntry);
  EXPECT_EQ(ctx.matchType, MatchType::Relax);
  EXPECT_TRUE(RouteChanger::CanRevertDirection(own));
  ctx.matchType = MatchType::Match;
  EXPECT_FALSE(RouteChanger::CanRevertDirection(own));

  // With a language table the toast's "Enter " is its text; in a ride the mode changes through
  // the driver (every holder of the mode), not only in the bike's context.
  auto i18nRoot = engine::GameObject::Create("I18N");
  i18nRoot->AddComponent<I18N>()->current_dict = nlohmann::json{{"Enter ", "Entering "}};
  toasts.clear();
  ctx.matchType = MatchType::FreeRide;
  changer.prevRouteId = -1;
  at(100);
  EXPECT_EQ(toasts, std::vector<std::string>{"Entering Moonlight Town"});
  std::vector<MatchType> changes;
  ctx.changeMatchType = [&](MatchType m) { changes.push_back(m); };
  changer.onFreeRideRouteChanged = [] {};
  changer.prevRouteId = -1;
  own->SetNextRouteMatrix(1, true, 2, true);
  at(total - 300);
  changer.Click(1);
  at(total - 49);
  EXPECT_EQ(changes, std::vector<MatchType>{MatchType::Relax});
  engine::GameObject::Destroy(i18nRoot.get());
  loop().RunFrame(1 / 60.0);
  engine::GameObject::DestroyImmediate(own->gameObject());
}

}  // namespace
}  // namespace quorin
