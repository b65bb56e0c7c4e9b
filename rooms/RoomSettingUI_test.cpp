#include "rooms/RoomSettingUI.h"

#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/text/Texts.h"
#include "engine/ui/Text.h"
#include "net/api/ApiTestSupport.h"
#include "rooms/SettingRouteListUI.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "local/servers/OnlineRoomServer.h"

namespace quorin {
namespace {

// The plate of a choice that is not chosen.
engine::Color UnchosenPlate() { return {58 / 255.f, 63 / 255.f, 78 / 255.f, 1}; }

class RoomSettingTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    RoomApi::roomManager = {};
    server = std::make_unique<testing::OnlineRoomServer>(api, [](const std::string&) -> uint32_t { return 7; });
    rooms = std::make_unique<RoomManager>();
    RoomManager::clockMs = [this] { return nowMs; };
    nlohmann::json dict = nlohmann::json::object();
    dict["RoomCreateFull"] = "<full>";
    dict["RoomSettingTitleCreate"] = "Room of {0}";
    I18N::manager->current_dict = dict;
  }
  void TearDown() override {
    RoomManager::clockMs = nullptr;
    if (panel) engine::GameObject::Destroy(panel->gameObject());
    loop().RunFrames(1);
    rooms.reset();
    RoomApi::roomManager = {};
    ApiTest::TearDown();
    server.reset();
  }
  std::unique_ptr<testing::OnlineRoomServer> server;
  std::unique_ptr<RoomManager> rooms;
  RoomSettingUI* panel = nullptr;
  int64_t nowMs = 1'700'000'000'000;
};

// The body keeps its field order with absent records as null, and never a name or password.
TEST_F(RoomSettingTest, BodyOrderAndNulls) {
  BasicRoomSettingBefore s;
  s.type = RoomType::Group;
  s.id = 35;
  s.open = 2;
  s.watch = 1;
  s.basicWorkoutsInfo = {35, "Sweet spot", 0.5f, 40, 1800};
  EXPECT_EQ(RoomSettingUI::Body(s, false, true).dump(),
            R"({"type":12,"id":35,"open":2,"watch":1,"basicMatchInfo":null,)"
            R"("basicWorkoutsInfo":{"id":35,"name":"Sweet spot","IF":0.5,"TSS":40.0,"duration":1800}})");
}

// Creating: the type switch moves card and id together, closed types are refused, the save
// counts once in 2 s, and a full server is told by its code.
TEST_F(RoomSettingTest, CreateTypeSwitchDebounceAndCodes) {
  rooms->roomShowType = RoomShowType::CreateRoom;
  panel = RoomSettingUI::Build(nullptr);
  panel->initServerSettingPage();
  ASSERT_TRUE(Wait([&] { return panel->hasMatch; }));
  EXPECT_EQ(panel->cardText->text, "Local loop");
  EXPECT_EQ(rooms->settingBefore.id, 1);
  EXPECT_EQ(panel->SwitchPage(RoomType::Group), "");
  EXPECT_EQ(panel->cardText->text, "Sweet spot");
  EXPECT_EQ(panel->cardCaption->text, Tr("RoomSettingWorkoutCaption"));  // the card's caption says what it holds
  EXPECT_EQ(rooms->settingBefore.id, 35);
  // A PK room rides a route, as a race does.
  EXPECT_EQ(panel->SwitchPage(RoomType::PK), "");
  EXPECT_EQ(panel->cardText->text, "Local loop");
  EXPECT_EQ(panel->cardCaption->text, Tr("RoomSettingRouteCaption"));
  EXPECT_EQ(rooms->settingBefore.type, RoomType::PK);
  EXPECT_EQ(panel->SwitchPage(RoomType::Single), "");
  EXPECT_EQ(rooms->settingBefore.id, 1);

  server->FailNext("create", 422);
  ASSERT_TRUE(panel->saveBtn->Click());
  ASSERT_TRUE(panel->saveBtn->Click());  // within 2 s: ignored
  ASSERT_TRUE(Wait([&] { return ToastText() == "<full>"; }));
  Drain();
  EXPECT_EQ(server->Bodies("create").size(), 1u);
  nowMs += 2000;
  ASSERT_TRUE(panel->saveBtn->Click());
  ASSERT_TRUE(Wait([&] { return rooms->roomID != 0; }));
  EXPECT_TRUE(rooms->IsHouseowner());
  EXPECT_EQ(rooms->roomShowType, RoomShowType::HomePage);
}

// A type the catalogue lists as not open is refused with its toast and leaves the type as it was;
// the type choices carry the catalogue's names, head to head among them.
TEST_F(RoomSettingTest, AClosedTypeIsRefusedAndTheChoicesAreNamedByTheCatalogue) {
  server->options().closedTypes = {14};
  rooms->roomShowType = RoomShowType::CreateRoom;
  panel = RoomSettingUI::Build(nullptr);
  panel->initServerSettingPage();
  ASSERT_TRUE(Wait([&] { return panel->hasMatch; }));
  std::vector<std::string> names;
  for (const auto& c : panel->typeChoices) names.push_back(c.caption->text);
  EXPECT_EQ(names, (std::vector<std::string>{"Race", "Training", "Head to head"}));
  EXPECT_NE(panel->SwitchPage(RoomType::PK), "");
  EXPECT_EQ(rooms->settingBefore.type, RoomType::Single);
}

// The choices are buttons a rider taps: each row lights the one chosen, taps change the settings
// being edited, the change button names what it changes; a riding room keeps its choices.
TEST_F(RoomSettingTest, TheChoicesAreButtonsAndTheChosenOneIsLit) {
  rooms->roomShowType = RoomShowType::CreateRoom;
  panel = RoomSettingUI::Build(nullptr);
  panel->initServerSettingPage();
  ASSERT_TRUE(Wait([&] { return panel->hasMatch; }));
  EXPECT_EQ(panel->title->text, "Room of " + (GameController::manager ? GameController::manager->userInfo.nickname : ""));
  auto lit = [](const std::vector<RoomSettingUI::Choice>& row) {
    std::vector<int> on;
    for (const auto& c : row)
      if (c.button->gameObject()->GetComponent<engine::ui::Image>()->color != UnchosenPlate()) on.push_back(c.value);
    return on;
  };
  auto caption = [&] { return panel->changeBtn->gameObject()->GetComponentInChildren<engine::ui::Text>()->text; };
  EXPECT_EQ(lit(panel->typeChoices), std::vector<int>{11});
  EXPECT_EQ(lit(panel->openChoices), std::vector<int>{1});
  EXPECT_EQ(lit(panel->watchChoices), std::vector<int>{1});
  EXPECT_EQ(caption(), "Change Route");
  ASSERT_TRUE(panel->openChoices[1].button->Click());
  ASSERT_TRUE(panel->watchChoices[1].button->Click());
  ASSERT_TRUE(panel->typeChoices[1].button->Click());
  EXPECT_EQ(rooms->settingBefore.open, 2);
  EXPECT_EQ(rooms->settingBefore.watch, 2);
  EXPECT_EQ(rooms->settingBefore.type, RoomType::Group);
  EXPECT_EQ(lit(panel->openChoices), std::vector<int>{2});
  EXPECT_EQ(lit(panel->watchChoices), std::vector<int>{2});
  EXPECT_EQ(lit(panel->typeChoices), std::vector<int>{12});
  EXPECT_EQ(caption(), "Change Training");
  rooms->Eid(91001);
  ASSERT_TRUE(panel->openChoices[0].button->Click());
  EXPECT_EQ(rooms->settingBefore.open, 2);
  EXPECT_EQ(lit(panel->openChoices), std::vector<int>{2});
}

// A room with a running event keeps open and watch as they are.
TEST_F(RoomSettingTest, LockedWhileTheRoomRides) {
  rooms->Eid(91001);
  panel = RoomSettingUI::Build(nullptr);
  rooms->settingBefore.open = 1;
  EXPECT_FALSE(panel->SetOpen(2));
  EXPECT_FALSE(panel->SetWatch(2));
  EXPECT_EQ(rooms->settingBefore.open, 1);
  rooms->Eid(0);
  EXPECT_TRUE(panel->SetOpen(2));
}

// The list panel: the route page for race and PK rooms, the workout page for training rooms;
// save only with a new choice, which moves card and id together.
TEST_F(RoomSettingTest, RouteListPanel) {
  rooms->roomShowType = RoomShowType::CreateRoom;
  panel = RoomSettingUI::Build(nullptr);
  panel->initServerSettingPage();
  ASSERT_TRUE(Wait([&] { return panel->hasMatch; }));
  rooms->roomSettingParse->lines.push_back({2, "Hill loop", 5000, 40, 900, true});
  ASSERT_TRUE(panel->changeBtn->Click());
  SettingRouteListUI* list = panel->settingRouteListUI;
  EXPECT_TRUE(list->pagesList[0]->activeSelf());
  EXPECT_FALSE(list->pagesList[1]->activeSelf());
  ASSERT_EQ(list->matchUI->Rows().size(), 2u);
  EXPECT_EQ(list->matchUI->Selected(), 1);
  loop().RunFrames(1);
  EXPECT_FALSE(list->saveBtn->interactable());  // the room's own route
  ASSERT_TRUE(list->matchUI->Rows()[1].button->Click());
  loop().RunFrames(1);
  ASSERT_TRUE(list->saveBtn->Click());
  EXPECT_FALSE(list->gameObject()->activeSelf());
  EXPECT_EQ(rooms->settingBefore.id, 2);
  EXPECT_EQ(panel->cardText->text, "Hill loop");
  // Training rooms: the official workouts, then the rider's own (none: the note shows).
  ASSERT_EQ(panel->SwitchPage(RoomType::Group), "");
  ASSERT_TRUE(panel->changeBtn->Click());
  EXPECT_FALSE(list->pagesList[0]->activeSelf());
  EXPECT_TRUE(list->pagesList[1]->activeSelf());
  ASSERT_EQ(list->workoutUI->Rows().size(), 1u);
  EXPECT_EQ(list->workoutUI->Selected(), 35);
  ASSERT_TRUE(list->workoutUI->myWorkoutBtn->Click());
  EXPECT_TRUE(list->workoutUI->otmText->activeSelf());
  EXPECT_TRUE(list->workoutUI->Rows().empty());
  loop().RunFrames(1);
  EXPECT_FALSE(list->saveBtn->interactable());
  list->backBtn->Click();
  EXPECT_FALSE(list->gameObject()->activeSelf());
  // PK rooms list routes too (there is no third page).
  rooms->settingBefore.type = RoomType::PK;
  EXPECT_EQ(SettingRouteListUI::GetCurRoomTypeIndex(), 0u);
  list->Show();
  loop().RunFrames(1);
  EXPECT_TRUE(list->pagesList[0]->activeSelf());
}

}  // namespace
}  // namespace quorin
