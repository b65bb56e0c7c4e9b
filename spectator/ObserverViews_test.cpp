// The main screen's colour band and gauge, and the orbit camera's limits and fixed directions.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "foundation/UtilColor.h"
#include "shell/GameController.h"
#include "spectator/NearByListView.h"
#include "spectator/ObserverCam.h"
#include "spectator/ObserverMainNearByUI.h"
#include "spectator/ObserverMainUI.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

TEST(ObserverMainUITest, SpeedColourBandsAndGauge) {
  struct {
    int kmh;
    const char* hex;
  } bands[] = {{0, "#ABABAB"},   {10, "#ABABAB"}, {11, "#1FB0FF"}, {20, "#1FB0FF"}, {21, "#36D61A"},
               {25, "#36D61A"},  {26, "#F0D01D"}, {35, "#F0D01D"}, {36, "#FAA21E"}, {50, "#FAA21E"},
               {51, "#FF351F"},  {70, "#FF351F"}, {71, "#A51FFF"}, {140, "#A51FFF"}};
  for (const auto& b : bands) EXPECT_EQ(ObserverMainUI::GetSpeedColor(b.kmh), Util::GetColorFromString(b.hex)) << b.kmh;
  EXPECT_EQ(ObserverMainUI::GetSpeedColor(141), engine::Color::White());
  EXPECT_EQ(ObserverMainUI::GetSpeedColor(-1), engine::Color::White());
  EXPECT_NEAR(ObserverMainUI::GaugeFill(0), 0.086f, 1e-6);
  EXPECT_NEAR(ObserverMainUI::GaugeFill(10), 0.257f, 1e-6);
  EXPECT_NEAR(ObserverMainUI::GaugeFill(30), 0.600f, 1e-6);
}

TEST(ObserverNearByTest, DistanceReadouts) {
  struct {
    float m;
    const char* text;
  } cases[] = {{0, "0 m"}, {-5, "0 m"}, {999, "999 m"}, {999.7f, "999 m"}, {1000, "1.0 km"}, {1500, "1.5 km"}, {12345, "12.3 km"}};
  for (const auto& c : cases) EXPECT_EQ(ObserverMainNearByUI::SetDistanceShow(c.m), c.text) << c.m;
}

// The nearby panel on a short list view: its centre row, the stage badge and the centring of
// the target near the list's end.
class ObserverNearByPanelTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    GameController::manager = gc;
    ob = ObserverManager::Instance();
    for (uint32_t i = 0; i < 10; ++i) {
      OBNearByItemData r;
      r.uid = 2001 + i;
      r.rank = static_cast<int>(i) + 1;
      r.nickname = "Racer " + std::to_string(r.uid);
      ob->nearByItemDataList.push_back(r);
    }
    host = engine::GameObject::Create("Host");
    panel = ObserverMainNearByUI::Build(host.get());
    engine::ui::RectTransform::Of(panel->listView->gameObject())->sizeDelta = {360, 125};
    loop().RunFrames(1);
  }
  void TearDown() override {
    host.reset();
    GameController::manager = nullptr;
    root.reset();
    EngineTest::TearDown();
  }
  std::shared_ptr<engine::GameObject> root, host;
  GameController* gc = nullptr;
  ObserverManager* ob = nullptr;
  ObserverMainNearByUI* panel = nullptr;
};

TEST_F(ObserverNearByPanelTest, ATargetNearTheEndStopsTheListAtTheCountLessTheCentreRow) {
  // 125 units of view: five rows below the margin, the target goes to the third.
  EXPECT_EQ(panel->centerIndex, 3);
  EXPECT_EQ(panel->Rows().size(), 7u);  // the rows in view, not all ten
  ob->targetObserverUid = 2005;         // index 4: its top 40 units below the list's top
  ob->Publish(ObserverUIMessageType::JUMP_2_TARGET_USER);
  loop().RunFrames(2);
  EXPECT_FLOAT_EQ(panel->listView->content->anchoredPosition().y, 4 * 20 - 40);
  ob->targetObserverUid = 2010;  // index 9: the list stops at index 10 - 3
  ob->Publish(ObserverUIMessageType::JUMP_2_TARGET_USER);
  loop().RunFrames(2);
  EXPECT_EQ(panel->cutIndex, 9);
  EXPECT_FLOAT_EQ(panel->listView->content->anchoredPosition().y, 7 * 20 - 40);
}

TEST_F(ObserverNearByPanelTest, TheStageBadgeDrawsItsTextCharacterByCharacter) {
  engine::GameObject* badge = panel->indexImg->gameObject();
  auto picture = [&](int i) { return badge->Child(i)->GetComponent<engine::ui::Image>()->sprite; };
  panel->SetStageBadge("S10");
  EXPECT_TRUE(badge->activeSelf());
  EXPECT_EQ(picture(0), "Stage/S");
  EXPECT_EQ(picture(1), "Stage/1");
  EXPECT_EQ(picture(2), "Stage/0");  // "0" is the last picture
  EXPECT_FALSE(badge->Child(3)->activeSelf());
  panel->SetStageBadge("S2x");  // a character without a picture keeps the one it had
  EXPECT_EQ(picture(1), "Stage/2");
  EXPECT_EQ(picture(2), "Stage/0");
  EXPECT_TRUE(badge->Child(2)->activeSelf());
  panel->SetStageBadge("");
  EXPECT_FALSE(badge->activeSelf());
}

// The watched rider's ridden distance over the list reads what each live list says as it comes,
// as the list's rows do, not a list of a second before.
TEST_F(ObserverNearByPanelTest, TheWatchedRidersDistanceFollowsEachLiveList) {
  sync_messages::UserInfo u;
  u.id = 2001;
  u.nickname = "Racer 2001";
  gc->UpdateUser(u);
  ob->FocusUser(2001);
  ob->targetObserverUid = 2001;
  auto live = [](int metres) {
    nlohmann::json rider = {{"id", 2001},    {"team_name", ""}, {"weight", 70}, {"avatar", "7"},
                            {"username", "Racer 2001"}, {"power", 200}, {"totalDistance", metres},
                            {"heartRate", 150}, {"cadence", 88},  {"rank", 1},    {"speed", 900},
                            {"realDistance", metres}};
    return nlohmann::json{{"live_data", nlohmann::json::array({rider})}, {"team_list", nlohmann::json::array()}};
  };
  for (int metres : {721, 748}) {
    ASSERT_EQ(ob->StoreObserverNearByDataFromHTTP(live(metres)), "");
    EXPECT_EQ(panel->time2EndTxt->text, std::to_string(metres) + " m");
    ASSERT_NE(ob->GetTargetItemData(2001), nullptr);
    EXPECT_EQ(ob->GetTargetItemData(2001)->totalDistance, static_cast<uint32_t>(metres));
  }
}

class ObserverCamTest : public testing::EngineTest {};

TEST_F(ObserverCamTest, DistanceHeightAndFixedDirections) {
  auto targetObj = engine::GameObject::Create("Target");
  targetObj->transform().SetPosition({100, 25, 50});  // higher than the camera may go
  auto camObj = engine::GameObject::Create("Cam");
  auto* cam = camObj->AddComponent<ObserverCam>();
  cam->target = &targetObj->transform();
  float wheel = 0;
  cam->wheel = [&] { return wheel; };
  loop().RunFrames(1);
  EXPECT_FLOAT_EQ(cam->currentDistance, 10);
  engine::Vector3 p = camObj->transform().Position();
  EXPECT_NEAR(p.x, 100, 1e-3);
  EXPECT_NEAR(p.z, 60, 1e-3);
  EXPECT_FLOAT_EQ(p.y, 10);
  wheel = -5;  // far out: held at 15
  loop().RunFrames(1);
  EXPECT_FLOAT_EQ(cam->currentDistance, 15);
  wheel = 10;
  loop().RunFrames(1);
  EXPECT_FLOAT_EQ(cam->currentDistance, 5);
  wheel = 0;
  targetObj->transform().SetPosition({100, -3, 50});
  engine::ui::Input::PressKey(engine::ui::KeyCode::Alpha3);  // 90 degrees: on the target's +x side
  loop().RunFrames(1);
  p = camObj->transform().Position();
  EXPECT_FLOAT_EQ(cam->currentRotationAngle, 90);
  EXPECT_NEAR(p.x, 105, 1e-3);
  EXPECT_NEAR(p.z, 50, 1e-3);
  EXPECT_FLOAT_EQ(p.y, 2);
  engine::ui::Input::PressKey(engine::ui::KeyCode::Alpha5);  // 180 degrees: on its -z side
  loop().RunFrames(2);
  p = camObj->transform().Position();
  EXPECT_NEAR(p.z, 45, 1e-3);
}

}  // namespace
}  // namespace quorin
