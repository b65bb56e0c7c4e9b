#include "rooms/openroom/DateRidingUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/Clipboard.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilText.h"
#include "net/api/ApiTestSupport.h"
#include "records/QuorinSTManager.h"
#include "rooms/openroom/DateRidingSettingUI.h"
#include "engine/Scene.h"
#include "shell/SceneFlow.h"
#include "shell/I18N.h"
#include "services/voice/VoiceManager.h"
#include "local/servers/OpenRoomServer.h"

namespace quorin {

std::string DateRidingLengthText(float metres);

namespace {

using nlohmann::json;

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

class DateRidingUITest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    RoomApi::dateRidingMan = {};
    json dict = json::object();
    for (const char* k : {"Please enter four numbers", "The owner has changed his route", "Temporarily not opened",
                          "Only two or more people in the room can start the game", "Room",
                          "After you leave the room, you will be dismissed. Do you want to dismiss the room?",
                          "Do you want to exit the room?",
                          "If you quit the room, you will lose your seat. Do you want to quit the room?"})
      dict[k] = std::string("<") + k + ">";
    dict["Member X exits the room"] = "exits {0}";
    dict["Member X joins the room"] = "joins {0}";
    dict["User X has entered the room to participate in the game"] = "sits {0}";
    I18N::manager->current_dict = dict;
    server = std::make_unique<testing::OpenRoomServer>(api, [](const std::string& token) -> uint32_t {
      return token.find("api-token") != std::string::npos ? 7 : 0;
    });
    man = std::make_unique<DateRidingManager>();
    DateRidingManager::hooks = {};
    DateRidingUI::toast = [this](const std::string& t) { toasts.push_back(t); };
    page = DateRidingUI::Build(nullptr);
    pageHandle = page->gameObject()->Handle();
    room = page->roomUI;
  }
  void TearDown() override {
    DateRidingUI::toast = nullptr;
    if (auto go = pageHandle.lock()) engine::GameObject::Destroy(go.get());  // a left ride takes it along
    loop().RunFrames(2);
    man.reset();
    RoomApi::dateRidingMan = {};
    ApiTest::TearDown();
    server.reset();
  }
  void Type(const std::string& digits) {
    for (char c : digits) page->createUI->numButs[static_cast<size_t>(c - '0')]->Click();
  }
  // Opens room "0420" as its owner and waits for the first refresh.
  void OpenRoom() {
    Type("0420");
    ASSERT_TRUE(page->createUI->createRoomBtn->Click());
    ASSERT_TRUE(Wait([&] { return room->gameObject()->activeSelf() && room->Polling(); }));
    ASSERT_TRUE(Wait([&] { return room->preRouteID != -1; }));
  }
  // Runs the view's polling for a few seconds.
  void Poll(double seconds = 3) {
    for (int i = 0; i < seconds * 10; ++i) {
      loop().RunFor(0.1);
      Drain();
    }
  }
  std::string DialogText() const {
    return gc->infoConfirmAlert->IsShown() ? gc->infoConfirmAlert->contentText->text : std::string();
  }

  std::unique_ptr<testing::OpenRoomServer> server;
  std::unique_ptr<DateRidingManager> man;
  DateRidingUI* page = nullptr;
  std::weak_ptr<engine::GameObject> pageHandle;
  DateRidingRoomUI* room = nullptr;
  std::vector<std::string> toasts;
};

TEST_F(DateRidingUITest, KeypadKeepsFourDigitsAsText) {
  page->createUI->delBtn->Click();  // nothing to delete
  Type("04201");
  EXPECT_EQ(page->createUI->Number(), "0420");
  EXPECT_EQ(page->createUI->showTexts[0]->text, "0");
  page->createUI->delBtn->Click();
  EXPECT_EQ(page->createUI->showTexts[3]->text, "");
  page->createUI->createRoomBtn->Click();
  page->createUI->joinRoomBtn->Click();
  EXPECT_EQ(toasts, (std::vector<std::string>(2, "<Please enter four numbers>")));
  EXPECT_TRUE(server->Bodies("create").empty());
  page->createUI->cleanBtn->Click();
  OpenRoom();
  EXPECT_EQ(server->Bodies("create")[0]["room_no"], "0420");
  EXPECT_EQ(man->roomID, "0420");
  EXPECT_EQ(page->createUI->Number(), "");
  EXPECT_EQ(room->roomNameText->text, "0420<Room>");
  EXPECT_TRUE(room->startBtn->gameObject()->activeSelf());
  EXPECT_FALSE(room->waitingGO->activeSelf());
  EXPECT_EQ(room->distanceText->text, "999.0 " + Util::GetUnit("m"));
  EXPECT_EQ(DateRidingLengthText(1000), "1.0 " + Util::GetUnit("km"));
  for (const auto& b : server->Bodies("status")) EXPECT_EQ(b["room_no"], "0420");
}

// Members coming, leaving, taking a seat and giving it up, as the owner sees them.
TEST_F(DateRidingUITest, MemberToastsAndRows) {
  OpenRoom();
  EXPECT_TRUE(toasts.empty());  // the first refresh says nothing
  server->AddMember("0420", 20, false);
  server->AddMember("0420", 21, true);
  server->AddMember("0420", 30, true, 3);
  Poll();
  EXPECT_EQ(Sorted(toasts), (std::vector<std::string>{"joins Rider 20", "joins Rider 21"}));
  EXPECT_EQ(room->SeatNames()[1], "Rider 20");
  EXPECT_TRUE(room->participantItems[1]->participatingGO->activeSelf());  // not ready
  EXPECT_FALSE(room->startBtn->interactable());
  ASSERT_EQ(room->WatcherRows().size(), 1u);
  EXPECT_EQ(room->WatcherRows()[0]->ShownName(), "Rider 30");
  EXPECT_EQ(room->watchingNumText->text, "1");
  // The watcher sits down (told 2 s later), a rider leaves for the watchers.
  toasts.clear();
  server->SetType("0420", 30, 2);
  server->SetType("0420", 21, 3);
  loop().RunFor(1.2);
  Drain();
  EXPECT_EQ(toasts, (std::vector<std::string>{"exits Rider 21"}));
  Poll(2.5);
  EXPECT_EQ(toasts, (std::vector<std::string>{"exits Rider 21", "sits Rider 30"}));
  // Two riders leave between two refreshes: both seats empty, two toasts.
  toasts.clear();
  server->RemoveMember("0420", 20);
  server->RemoveMember("0420", 30);
  Poll();
  EXPECT_EQ(Sorted(toasts), (std::vector<std::string>{"exits Rider 20", "exits Rider 30"}));
  EXPECT_EQ(room->SeatNames()[1], "");
  EXPECT_EQ(room->SeatNames()[2], "");
  // One seated member: the start refuses.
  room->startBtn->SetInteractable(true);
  room->OnStartClick();
  EXPECT_EQ(toasts.back(), "<Only two or more people in the room can start the game>");
}

// More riders than the page's rows: rows are made; a new owner gets the owner's buttons at once.
TEST_F(DateRidingUITest, ManySeatsAndOwnershipPassing) {
  server->CreateRoom("0420", 9);
  for (uint32_t uid = 40; uid < 50; ++uid) server->AddMember("0420", uid, true);
  Type("0420");
  page->createUI->joinRoomBtn->Click();
  ASSERT_TRUE(Wait([&] { return room->Polling(); }));
  Poll();
  EXPECT_EQ(server->MemberType("0420", 7), 3);  // eleven seated: the rider watches
  EXPECT_GE(room->participantItems.size(), 11u);
  EXPECT_EQ(room->SeatNames()[10], "Rider 49");
  EXPECT_FALSE(room->startBtn->gameObject()->activeSelf());
  EXPECT_TRUE(room->waitingGO->activeSelf());
  room->OnBackClick();
  EXPECT_EQ(DialogText(), "<Do you want to exit the room?>");
  server->SetType("0420", 7, 2);
  server->SetOwner("0420", 7);
  Poll();
  EXPECT_TRUE(room->startBtn->gameObject()->activeSelf());
  EXPECT_TRUE(room->settingBtn->gameObject()->activeSelf());
  room->OnBackClick();
  EXPECT_EQ(DialogText(), "<After you leave the room, you will be dismissed. Do you want to dismiss the room?>");
  server->SetOwner("0420", 9);
  Poll();
  room->OnBackClick();
  EXPECT_EQ(DialogText(), "<If you quit the room, you will lose your seat. Do you want to quit the room?>");
}

// The owner's route choice: paged contents, the current one marked, saved to the room.
TEST_F(DateRidingUITest, RouteChoice) {
  server->options().contents = 18;
  OpenRoom();
  ASSERT_TRUE(room->settingBtn->Click());
  DateRidingSettingUI* settings = room->settingUI;
  ASSERT_TRUE(Wait([&] { return settings->matchUI->Rows().size() == 18; }));
  loop().RunFrames(2);
  EXPECT_EQ(settings->matchUI->Selected(), 1);
  EXPECT_FALSE(settings->saveBtn->interactable());
  // Workout and music tabs are not open.
  ASSERT_TRUE(settings->togglesList[1]->Click());
  ASSERT_FALSE(toasts.empty());
  EXPECT_EQ(toasts.back(), "<Temporarily not opened>");
  EXPECT_EQ(settings->pageType, DateRidingSettingUI::PageType::Match);
  // Scrolled to the bottom: page 2 once; it comes back empty and the paging ends.
  settings->matchUI->OnScroll(0);
  settings->matchUI->OnScroll(0);
  Drain();
  settings->matchUI->OnScroll(-0.1f);
  Drain();
  const auto asked = server->Bodies("rideContents");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1]["query"], "size=18&&page=2");
  EXPECT_EQ(settings->matchUI->Rows().size(), 18u);
  // A network failure of a next page leaves paging possible.
  man->pageIndex = 2;
  api.FailNext("/api/v2/match/openroom/rideContents", testing::LocalHttpServer::Reply::Status(503));
  settings->matchUI->OnScroll(0);
  Drain();
  EXPECT_FALSE(settings->matchUI->requestData);
  // Back after a change saves nothing; the next opening marks the room's route again.
  ASSERT_TRUE(settings->matchUI->Rows()[4]->button->Click());
  loop().RunFrames(2);
  EXPECT_TRUE(settings->saveBtn->interactable());
  settings->backBtn->Click();
  EXPECT_TRUE(server->Bodies("setRoute").empty());
  room->settingBtn->Click();
  ASSERT_TRUE(Wait([&] { return server->Bodies("rideContents").size() == 3; }));
  Drain();
  EXPECT_EQ(settings->matchUI->Selected(), 1);
  ASSERT_TRUE(settings->matchUI->Rows()[4]->button->Click());
  loop().RunFrames(2);
  ASSERT_TRUE(settings->saveBtn->Click());
  ASSERT_TRUE(Wait([&] { return !settings->gameObject()->activeSelf(); }));
  EXPECT_EQ(server->Bodies("setRoute")[0], (json{{"room_no", "0420"}, {"id", 5}, {"type", 1}}));
  Poll();
  EXPECT_EQ(room->routeNameText->text, "Route 5");
  EXPECT_TRUE(room->roadTag->activeSelf() == false);
}

TEST_F(DateRidingUITest, InviteTexts) {
  gc->userInfo.nickname = "Ana";
  OpenRoom();
  room->OnInviteClick();
  EXPECT_EQ(engine::Clipboard::GetText(), "Ana邀请您一起组队骑车，好友约骑房间号0420，快来奎林竞技和他一起运动吧！");
  room->showInviteBtn->Click();
  EXPECT_EQ(room->inviteUI->nameText->text, "Ana邀请您一起组队骑车");
  EXPECT_EQ(engine::Clipboard::GetText(), "Ana邀请您一起组队骑车房间号0420，快来和他一起运动吧！");
}

// The microphone without a joined voice room offers to reconnect; a second failed join leaves
// the voice buttons off without asking again.
TEST_F(DateRidingUITest, VoiceReconnectDialog) {
  json dict = *I18N::manager->current_dict;
  for (const char* k : {"Reconnect?", "OK", "Cancel"}) dict[k] = std::string("<") + k + ">";
  I18N::manager->current_dict = dict;
  VoiceManager voice;  // no voice service on this machine: joins fail
  OpenRoom();
  EXPECT_FALSE(room->micBtn->interactable());
  room->OnMicClick();
  ASSERT_EQ(DialogText(), "<Reconnect?>");
  gc->infoConfirmAlert->confirmBtn->Click();
  loop().RunFrames(3);
  EXPECT_NE(DialogText(), "<Reconnect?>");  // asked once only
  EXPECT_FALSE(room->joinGVoice);
  EXPECT_FALSE(room->micBtn->interactable());
}

// Leaving over a ride deletes the ride's own record file, and only inside the record folder.
TEST_F(DateRidingUITest, LeavingOverARideDeletesOnlyItsOwnRecord) {
  namespace fs = std::filesystem;
  ASSERT_NE(engine::SceneManager::ActiveScene().buildIndex(), SceneFlow::kHomeScene);
  auto priorUser = QuorinSTManager::hooks.userId;
  QuorinSTManager::hooks.userId = [] { return std::string("7"); };
  const fs::path folder = QuorinSTManager::GetFileFullName(QuorinSTManager::recordFolder);
  fs::create_directories(folder);
  const fs::path inside = folder / "ride-log.st";
  const fs::path outside = fs::path(data->Path()) / "elsewhere-log.st";
  for (const auto& p : {inside, outside}) std::ofstream(p) << "record";
  std::string running;
  DateRidingRoomUI::runningRecordFile = [&] { return running; };
  for (const auto& [no, file] : {std::pair{std::string("0420"), inside}, std::pair{std::string("0421"), outside}}) {
    server->CreateRoom(no, 7);
    man->roomID = no;
    running = file.string();
    const size_t leaves = server->Bodies("leave").size();
    if (pageHandle.expired()) {  // the left ride took the page along: the next ride's page
      page = DateRidingUI::Build(nullptr);
      pageHandle = page->gameObject()->Handle();
      room = page->roomUI;
    }
    room->Leave();
    ASSERT_TRUE(Wait([&] { return server->Bodies("leave").size() == leaves + 1; }));
    Drain();
    loop().RunFrames(2);
  }
  EXPECT_FALSE(fs::exists(inside));
  EXPECT_TRUE(fs::exists(outside));
  DateRidingRoomUI::runningRecordFile = nullptr;
  QuorinSTManager::hooks.userId = priorUser;
}

}  // namespace
}  // namespace quorin
