/*
 * Runs both appearance panels in the engine's test loop while recorders stand in for the showroom
 * and profile links, so the tests can compare what was dressed, which bikes were put on and which
 * bodies were posted. The tests build a panel, run frames to let it start, then change a choice
 * and look at the material colours or the written JSON. The hooks and the rider's sex are static
 * and outlive a test, so the fixture sets the hooks before a test and clears both after it.
 */
#include "rewards/appearance/AppearanceUI.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "foundation/UtilColor.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

class AppearanceTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    canvas = engine::GameObject::Create("Canvas");
    AppearanceUI::hooks.dressShowroom = [this](const sync_messages::UserInfo&) { ++dressed; };
    // Packs the three arguments into one text, such as "1:E10001:RM_B_BASIC01", so that order and
    // content are checked in one comparison.
    AppearanceUI::hooks.putBike = [this](int sex, const std::string& eid, const std::string& rid) {
      bikes.push_back(std::to_string(sex) + ":" + eid + ":" + rid);
    };
    // Answers before it returns, so a test can read the result right after SaveSettings. With
    // `accept` false the body is still recorded, but the failure path runs with 500.
    AppearanceUI::hooks.sendAttr = [this](std::string body, std::function<void()> ok, std::function<void(int)> fail) {
      sent.push_back(body);
      if (accept) ok();
      else fail(500);
    };
  }
  void TearDown() override {
    // The lambdas hold this fixture's pointer, so they must not stay in the static hooks once it
    // is gone.
    AppearanceUI::hooks = {};
    PersonalInfoUI::sex = -1;
    EngineTest::TearDown();
  }
  std::shared_ptr<engine::GameObject> root, canvas;
  GameController* gc = nullptr;
  PlayerMaterial female, male;
  int dressed = 0;
  bool accept = true;
  std::vector<std::string> bikes, sent;
};

TEST_F(AppearanceTest, SettingTabRecoloursSavesAndRestores) {
  gc->userInfo.skin = 9;  // not among the items: item 0
  auto* tab = AppearanceUI::Build(canvas.get(), AppearanceUI::AppearanceUseSceneType::Setting);
  // The materials are handed over before the first frames run, so the colour chosen at start
  // already reaches them.
  tab->femaleMaterial = {&female};
  tab->maleMaterial = {&male};
  loop().RunFrames(2);
  EXPECT_EQ(tab->Selected(), 0);
  EXPECT_EQ(dressed, 1);
  EXPECT_EQ(male.colors.at("_Color"), Util::GetColorFromString("#53361EFF"));
  gc->userInfo.skin = 1;
  tab->RecoveryData();
  EXPECT_FALSE(tab->IsAnythingChanged());
  tab->Select(4);
  loop().RunFrame();
  EXPECT_EQ(female.colors.at("_Color"), Util::GetColorFromString("#F1C27DFF"));
  EXPECT_EQ(male.colors.at("_Color"), Util::GetColorFromString("#F1C27DFF"));
  EXPECT_TRUE(tab->IsAnythingChanged());
  // The same colour again changes nothing.
  male.colors.clear();
  // The map was emptied first, so an entry in it after the frame would show a second recolouring.
  tab->Select(4);
  loop().RunFrame();
  EXPECT_TRUE(male.colors.empty());
  bool saved = false;
  accept = false;
  tab->SaveSettings([&] { saved = true; });
  EXPECT_FALSE(saved);
  EXPECT_EQ(tab->Selected(), 4);
  accept = true;
  tab->SaveSettings([&] { saved = true; });
  EXPECT_TRUE(saved);
  EXPECT_EQ(sent.back(), R"({"skin":4})");
  // The recorder accepts the post without touching userInfo.skin, which is still 1, so recovery
  // goes from 4 back to 1.
  tab->RecoveryData();
  EXPECT_EQ(tab->Selected(), 1);
}

TEST_F(AppearanceTest, CreatePlayerPanelsWriteSkinAndBasicBike) {
  auto* skin = AppearanceUI::Build(canvas.get(), AppearanceUI::AppearanceUseSceneType::CreatePlayer);
  auto* bike = AppearanceBikeUI::Build(canvas.get());
  loop().RunFrames(2);
  nlohmann::ordered_json w;
  skin->GenerateData(w);
  // The comparison is on the exact text, so key order counts; ordered_json keeps the order in
  // which keys were written.
  EXPECT_EQ(w.dump(), R"({"skin":3})");
  EXPECT_EQ(dressed, 0);
  // The middle bike at start, on both riders.
  EXPECT_EQ(bikes, (std::vector<std::string>{"0:E10012:RF_B_BASIC02", "1:E10002:RM_B_BASIC02"}));
  struct Case {
    int sex, bike;
    const char* body;
  };
  for (auto c : std::vector<Case>{{1, 2, R"({"skin":3,"eid":"E10003"})"}, {0, 2, R"({"skin":3,"eid":"E10013"})"},
                                  {1, 0, R"({"skin":3,"eid":"E10001"})"}}) {
    // The sex picks the list and the bike its place: sex 0 with bike 2 gives eidsWoman[2],
    // "E10013", and sex 1 gives "E10003".
    PersonalInfoUI::sex = c.sex;
    bike->bikeItemsManager->SetSelectItem(bike->bikeSelectItems[static_cast<size_t>(c.bike)]);
    nlohmann::ordered_json out;
    bike->GenerateData(out);
    EXPECT_EQ(out.dump(), c.body) << c.sex << " " << c.bike;
  }
  // GenerateData needed no frame to see the new choice, but the showroom bike is checked after
  // one.
  loop().RunFrame();
  EXPECT_EQ(bikes.back(), "1:E10001:RM_B_BASIC01");
  EXPECT_TRUE(bike->IsInfoCompleted());
  EXPECT_TRUE(bike->IsInfoCorrect());
}

}  // namespace
}  // namespace quorin
