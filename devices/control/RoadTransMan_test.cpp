/*
 * Checks how road-feel lists become feel and material lookups, and how the road control turns them
 * into messages and a background sound. The plain test calls the lookup functions directly. The
 * fixture tests run a root object and a ride scene on the simulated loop, with hooks that write
 * each outgoing message into a list. A test sets up the route, starts the scene, lets time pass
 * and compares the lists.
 */
#include "devices/control/RoadTransMan.h"

#include <gtest/gtest.h>

#include "devices/control/ControlTestSupport.h"
#include "devices/control/RoadFeelManager.h"
#include "devices/control/TrainerControl.h"
#include "devices/control/TrainerGrade.h"
#include "engine/Log.h"
#include "shell/GameController.h"

namespace quorin {
namespace {

TEST(RoadFeelManagerTest, RideListsMapRoadsAndMaterials) {
  RoadFeelManager m;
  // The road list has one entry more than the feels and repeats road 4. The lookups below expect
  // road 4 to keep feel 8 from its first position.
  m.SetDic(false, std::vector<int>{8, 8, 3}, {4, 7, 9, 4});
  EXPECT_EQ(m.GetFeelId(4), 8);
  EXPECT_EQ(m.GetFeelId(7), 8);
  EXPECT_EQ(m.GetFeelId(9), 3);
  // Road 12 is not in the list, yet it has a feel and no material: the feel lookup falls back on
  // other values where the material lookup answers -1. Road 5 shows that the fallback does not
  // cover every road.
  EXPECT_EQ(m.GetFeelId(12), 4);
  EXPECT_EQ(m.GetMatId(12), -1);
  EXPECT_EQ(m.GetFeelId(52), 2);
  EXPECT_EQ(m.GetFeelId(5), -1);
  EXPECT_EQ(m.GetMatId(9), 3);
  // With the flag true and no road list, a road's number is its place in the feel list counted
  // from 1: road 3 gets the third feel, 7, and road 4 lies past the end.
  m.SetDic(true, std::vector<int>{8, 6, 7}, {});
  EXPECT_EQ(m.GetFeelId(3), 7);
  EXPECT_EQ(m.GetFeelId(4), -1);
  m.SetDic(false, std::nullopt, {4, 7});
  EXPECT_TRUE(m.roadDic.empty());

  // The same feel gives a different material for a different second argument, and feels 2 and 10
  // have no name at all.
  EXPECT_EQ(RoadFeelManager::GetMatName(1, 10), "J_chengshi_baiyou_D.mat");
  EXPECT_EQ(RoadFeelManager::GetMatName(1, 40), "gonglu_D.mat");
  EXPECT_EQ(RoadFeelManager::GetMatName(7, 6), "J_chengshi_muban_D.mat");
  EXPECT_EQ(RoadFeelManager::GetMatName(7, 30), "gonglu_mutou_D.mat");
  EXPECT_EQ(RoadFeelManager::GetMatName(2, 10), "");
  EXPECT_EQ(RoadFeelManager::GetMatName(10, 10), "");
  // The index is the feel and the value is the expected result, so feel 2 must give 8. Feel 11,
  // past the table, gives 0.
  const int ant[] = {0, 1, 8, 7, 5, 6, 2, 9, 4, 3};
  for (int feel = 0; feel < 10; ++feel) EXPECT_EQ(RoadFeelManager::GetAntFeelId(feel), ant[feel]) << feel;
  EXPECT_EQ(RoadFeelManager::GetAntFeelId(11), 0);
  EXPECT_EQ(RoadTransMan::GetHexValBackUp('b'), 11);
  EXPECT_EQ(RoadTransMan::GetHexValBackUp('G'), std::nullopt);
}

// Fixture with everything in place for messages to flow, so that a test needs to break just the
// one condition it is about.
class RoadTransManTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    RegisterTrainerControl();
    TrainerGrade::Reset();
    RoadTransMan::hooks = {};
    // The hooks are static and capture this fixture, so TearDown has to empty them before the
    // fixture goes away.
    RoadTransMan::hooks.sceneBuildIndex = [this] { return scene; };
    RoadTransMan::hooks.vrelStatus = [this](const DeviceStatus&) { return vrelStatus; };
    RoadTransMan::hooks.sendRoadTurn = [this](DeviceStatus& d, bool on) { sent.push_back(d.UUID + " turn " + (on ? "on" : "off")); };
    RoadTransMan::hooks.sendRoadFeel = [this](DeviceStatus& d, int feel, float k) {
      sent.push_back(d.UUID + " feel " + std::to_string(feel) + " " + std::to_string(k));
    };
    RoadTransMan::hooks.playRoadBg = [this](bool play) { sound.push_back(play); };
    rootObject = engine::GameObject::Create("GameController");
    root = rootObject->AddComponent<GameController>();
    loop().RunFrames(1);  // the root loads its settings record at its start
    ASSERT_TRUE(root->settingsInfo);
    root->settingsInfo->roadTurnOn = true;
    root->settingsInfo->roadIntension = 0.5f;
    root->CurMatchType(MatchType::FreeRide);
    // The three feels pair with the three predefined lines below: road 4 has feel 8, road 7 feel 8
    // and road 9 feel 3.
    root->rideSelections.freeRide = FreeRideRouteInfo{"Lakeside", 3, true, "8,8,3"};
    root->predefinedLines = {4, 7, 9};
    trainer = Place(BLEType::Fec, "VREL-1");
    trainer->vrel = true;
    ride.roadId = 4;
  }
  void TearDown() override {
    // The scene goes first, while the root and the hooks are still there, because its end calls
    // the sound hook.
    if (sceneObject) engine::GameObject::DestroyImmediate(sceneObject.get());
    if (rootObject) engine::GameObject::DestroyImmediate(rootObject.get());
    RoadTransMan::hooks = {};
    UnregisterTrainerControl();
    ControlTest::TearDown();
  }
  // Kept out of SetUp so that a test can still change the route before the component starts.
  void StartScene() {
    sceneObject = engine::GameObject::Create("RideScene");
    sceneObject->AddComponent<RoadTransMan>();
    loop().RunFrames(1);
  }

  int scene = 7, vrelStatus = 4;
  std::vector<std::string> sent;
  std::vector<bool> sound;
  std::shared_ptr<engine::GameObject> rootObject, sceneObject;
  GameController* root = nullptr;
  std::shared_ptr<DeviceStatus> trainer;
};

TEST_F(RoadTransManTest, RoadTurnAndFeelOnceASecondButNoFeelOnClimbs) {
  StartScene();
  // A little over two seconds holds two rounds, each with a turn message followed by a feel
  // message.
  loop().RunFor(2.2);
  EXPECT_EQ(sent, (std::vector<std::string>{"VREL-1 turn on", "VREL-1 feel 8 0.500000", "VREL-1 turn on",
                                            "VREL-1 feel 8 0.500000"}));
  ride.roadId = 30;  // a road without a feel: the page for no feel
  sent.clear();
  loop().RunFor(1.1);
  EXPECT_EQ(sent.back(), "VREL-1 feel -1 0.500000");
  // On a 5 % trainer grade the road-turn page still goes out, the road-feel page does not.
  ride.roadId = 4;
  ride.slopeForCal = 5;
  // The trainer grade moves about a point a second, so it needs this time to reach 5 before the
  // list is cleared and counted.
  loop().RunFor(8.0);
  sent.clear();
  loop().RunFor(2.1);
  EXPECT_EQ(sent, (std::vector<std::string>{"VREL-1 turn on", "VREL-1 turn on"}));
}

TEST_F(RoadTransManTest, NothingIsSentWithoutEverythingInPlace) {
  StartScene();
  struct Case {
    const char* what;
    std::function<void()> set, undo;
  };
  // The rower case has an empty undo and must stay last: the mode remains on rower, and a case
  // after it would be silent for that reason alone.
  const Case cases[] = {
      {"setting off", [&] { root->settingsInfo->roadTurnOn = false; }, [&] { root->settingsInfo->roadTurnOn = true; }},
      {"ride without steering feel", [&] { root->rideSelections.freeRide->isSteeringFeel = false; },
       [&] { root->rideSelections.freeRide->isSteeringFeel = true; }},
      {"page protocol not ready", [&] { vrelStatus = 3; }, [&] { vrelStatus = 4; }},
      {"trainer not connected", [&] { trainer->connectStatus = 2; }, [&] { trainer->connectStatus = 1; }},
      {"other scene", [&] { scene = 5; }, [&] { scene = 7; }},
      {"rower mode", [&] { hub->SetMode(ConnectMode::Rower); }, [] {}},
  };
  for (const auto& c : cases) {
    c.set();
    sent.clear();
    loop().RunFor(2.1);
    EXPECT_TRUE(sent.empty()) << c.what;
    c.undo();
  }
  // The settings page holds the road messages back while it applies a change.
  root->roadWait = true;
  hub->SetMode(ConnectMode::Bicycle);
  trainer = Place(BLEType::Fec, "VREL-1");
  sent.clear();
  loop().RunFor(2.1);
  EXPECT_TRUE(sent.empty());
  root->roadWait = false;  // and with everything back in place the pages flow again
  loop().RunFor(1.1);
  // One round in 1.1 s: one turn message and one feel message.
  EXPECT_EQ(sent.size(), 2u);
}

TEST_F(RoadTransManTest, RoughRoadsPlayTheBackgroundSoundWhileMoving) {
  root->predefinedLines = {4, 7, 9};
  // Puts feel 7 on road 4, the road under the bike; this has to happen before the scene starts.
  root->rideSelections.freeRide->steeringFeel = "7,8,3";
  StartScene();
  loop().RunFrames(2);
  // Several frames have passed but there is one entry: the hook is called on a change, not on each
  // frame.
  EXPECT_EQ(sound, std::vector<bool>{true});  // feel 7 on road 4, bike moving
  ride.speed = 0;
  loop().RunFrames(2);
  EXPECT_EQ(sound, (std::vector<bool>{true, false}));
  ride.speed = 5;
  loop().RunFrames(2);
  root->settingsInfo->roadTurnOn = false;
  loop().RunFrames(2);
  EXPECT_EQ(sound, (std::vector<bool>{true, false, true, false}));
  // The sound has to be on again before the scene is destroyed, or the last entry would be false
  // already and prove nothing.
  root->settingsInfo->roadTurnOn = true;
  loop().RunFrames(2);
  engine::GameObject::DestroyImmediate(sceneObject.get());
  // An empty pointer keeps TearDown from destroying the scene a second time.
  sceneObject.reset();
  EXPECT_EQ(sound.back(), false);  // the scene ends: the sound stops
}

}  // namespace
}  // namespace quorin
