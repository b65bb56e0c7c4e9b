#include "rooms/RoomRoomUI.h"

#include <gtest/gtest.h>

#include "engine/Clipboard.h"
#include "engine/WebRequest.h"
#include "engine/image/Image.h"
#include "engine/render/LayoutCheck.h"
#include "engine/render/Renderer.h"
#include "engine/text/Texts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilText.h"
#include "local/servers/OnlineRoomServer.h"
#include "net/api/RoomApi.h"
#include "net/api/ApiTestSupport.h"
#include "rooms/RoomCards.h"
#include "rooms/RoomSeatRows.h"
#include "shell/I18N.h"

namespace quorin {
namespace {

constexpr uint32_t kMe = 7;  // the signed-in rider of the test root
constexpr int32_t kRoom = 1101;  // the room the rider is in

class RoomPageTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    RoomApi::roomManager = {};
    server = std::make_unique<testing::OnlineRoomServer>(
        api, [](const std::string& token) -> uint32_t { return token.find("api-token") != std::string::npos ? kMe : 0; });
    rooms = std::make_unique<RoomManager>();
    rooms->roomID = kRoom;  // the rider is in a room unless a case says otherwise
    RoomManager::hooks = {};
    RoomManager::clockMs = [this] { return static_cast<int64_t>(1'700'000'000'000 + loop().Time() * 1000); };
    I18N::manager->current_dict = nlohmann::json::object(
        {{"RoomInvite", "Ride in {0}: [{1}]"}, {"RoomInviteCode", "code:"}, {"RoomInvitePassword", ", password:"}});
    canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    engine::ui::Canvas::SetScreenSize(1920, 1080);
  }
  void TearDown() override {
    canvas.reset();
    loop().RunFrames(1);
    rooms.reset();
    RoomManager::hooks = {};
    RoomManager::clockMs = nullptr;
    RoomApi::roomManager = {};
    ApiTest::TearDown();
    server.reset();
  }
  // Members whose names are known (so the seats draw them at once), seated in this order.
  void Seat(std::vector<uint32_t> uids, int limit, bool ready = true) {
    rooms->basicRoomSettingInfo.limit = limit;
    for (size_t i = 0; i < uids.size(); ++i) {
      RoomPlayerInfo& p = rooms->participantInfoDic[uids[i]];
      p.uid = uids[i];
      p.order = static_cast<int32_t>(i);
      p.isReady = ready;
      Know(uids[i], "Rider " + std::to_string(uids[i]));
    }
  }
  void Watch(uint32_t uid) {
    RoomPlayerInfo p;
    p.uid = uid;
    p.memberType = RoomMemberType::WatchingPeople;
    rooms->watchingInfoDic[uid] = p;
    rooms->watchingInfoList.push_back(p);
    Know(uid, "Watcher " + std::to_string(uid));
  }
  void Know(uint32_t uid, const std::string& name) {
    rooms->memberInfos[uid].uid = uid;
    rooms->memberInfos[uid].memberName = name;
  }
  std::unique_ptr<testing::OnlineRoomServer> server;
  std::unique_ptr<RoomManager> rooms;
  std::shared_ptr<engine::GameObject> canvas;
};

// Without a room the page says where to find one and shows none of a room's controls; once in
// a room, before it is read and while nobody sits in it, the page says so under its title; the
// line goes once a rider sits, and every seat is drawn as a place to sit.
TEST_F(RoomPageTest, AnEmptyRoomSaysSoUnderItsTitleAndSeatsAreDrawn) {
  engine::render::Renderer renderer(1920, 1080);
  rooms->roomID = 0;
  RoomRoomUI* page = RoomRoomUI::Build(canvas.get());
  loop().RunFrames(2);
  renderer.DrawFrame();
  engine::Image frame = renderer.FrameImage();
  EXPECT_EQ(page->roomNameText->text, "Online room");
  EXPECT_TRUE(engine::render::LayoutCheck::ShowsItself(frame, page->roomNameText->gameObject()));
  ASSERT_TRUE(page->noParticipantText->gameObject()->activeInHierarchy());
  EXPECT_EQ(page->noParticipantText->text,
            Tr("You are not in a room. Go back to the room hall to join one or create your own."));
  EXPECT_TRUE(engine::render::LayoutCheck::ShowsItself(frame, page->noParticipantText->gameObject()));
  EXPECT_TRUE(page->backBtn->gameObject()->activeInHierarchy());
  for (engine::GameObject* control : {page->startBtn->gameObject(), page->inviteBtn->gameObject(),
                                      page->settingBtn->gameObject(), page->waitingGO, page->micBtn->gameObject(),
                                      page->speakerBtn->gameObject(), page->watchingNum->gameObject(), page->noWatchPeople})
    EXPECT_FALSE(control->activeInHierarchy()) << control->name();
  // Back asks nothing (there is no seat to lose) and goes to the room hall.
  std::vector<std::pair<int, int>> switched;
  RoomApi::switchPage = [&](int hide, int show) { switched.push_back({hide, show}); };
  ASSERT_TRUE(page->backBtn->Click());
  loop().RunFrames(1);
  RoomApi::switchPage = nullptr;
  EXPECT_FALSE(gc->infoConfirmAlert->IsShown());
  ASSERT_EQ(switched.size(), 1u);
  EXPECT_EQ(switched[0], std::make_pair(44, 45));  // the room page, the room hall

  rooms->roomID = kRoom;
  rooms->roomState = RoomRoomState::WaitingStart;
  page->UpdateUI();
  loop().RunFrames(1);
  renderer.DrawFrame();
  frame = renderer.FrameImage();
  ASSERT_TRUE(page->noParticipantText->gameObject()->activeInHierarchy());
  EXPECT_EQ(page->noParticipantText->text, "No rider is in this room yet");
  EXPECT_TRUE(engine::render::LayoutCheck::ShowsItself(frame, page->noParticipantText->gameObject()));
  for (engine::GameObject* control : {page->inviteBtn->gameObject(), page->waitingGO, page->micBtn->gameObject()})
    EXPECT_TRUE(control->activeInHierarchy()) << control->name();

  Seat({2001}, 8);
  page->UpdateUI();
  loop().RunFrames(1);
  renderer.DrawFrame();
  frame = renderer.FrameImage();
  EXPECT_FALSE(page->noParticipantText->gameObject()->activeInHierarchy());
  ASSERT_EQ(page->Seats().size(), 8u);
  EXPECT_EQ(page->Seats().front()->otherName->text, "Rider 2001");
  for (auto* seat : page->Seats()) EXPECT_TRUE(engine::render::LayoutCheck::ShowsItself(frame, seat->gameObject())) << seat->gameObject()->name();

  // Everybody gone again: the line is back.
  rooms->participantInfoDic.clear();
  page->UpdateUI();
  EXPECT_TRUE(page->noParticipantText->gameObject()->activeInHierarchy());
}

// What a seat shows: "self"/"other" (a member), "free" or "closed", with its number.
std::string Look(const RoomParticipantItem* s) {
  if (s->disableGO->activeSelf()) return "closed";
  if (s->nobodyGO->activeSelf()) return "free";
  return s->selfGO->activeSelf() ? "self" : s->otherGO->activeSelf() ? "other" : "none";
}

// The seats: the members in the server's order, then free seats up to the limit and closed ones
// up to eight; a room of more members than seats shows every member.
TEST_F(RoomPageTest, SeatsArePaddedToTheLargerOfEightAndTheLimit) {
  struct Case {
    int limit, members;
    std::vector<std::string> looks, numbers;
  };
  const Case cases[] = {
      {4, 3, {"self", "other", "other", "free", "closed", "closed", "closed", "closed"}, {"1", "2", "3", "4", "", "", "", ""}},
      {12, 3, {"self", "other", "other", "free", "free", "free", "free", "free", "free", "free", "free", "free"},
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}},
      {8, 10, {"self", "other", "other", "other", "other", "other", "other", "other", "other", "other"},
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
  };
  for (const Case& c : cases) {
    RoomRoomUI* page = RoomRoomUI::Build(canvas.get());
    rooms->participantInfoDic.clear();
    std::vector<uint32_t> uids = {kMe};
    for (int i = 1; i < c.members; ++i) uids.push_back(2000 + static_cast<uint32_t>(i));
    Seat(uids, c.limit);
    rooms->houseownerID = kMe;
    rooms->participantInfoDic[2001].isReady = false;
    page->UpdateUI();
    std::vector<std::string> looks, numbers;
    for (auto* s : page->Seats()) looks.push_back(Look(s)), numbers.push_back(s->number->text);
    EXPECT_EQ(looks, c.looks) << "limit " << c.limit;
    EXPECT_EQ(numbers, c.numbers) << "limit " << c.limit;
    // The owner's badge on the owner's seat only; the not-ready badge on the one not ready.
    EXPECT_TRUE(page->Seats()[0]->houseownerGO->activeSelf());
    EXPECT_FALSE(page->Seats()[1]->houseownerGO->activeSelf());
    EXPECT_FALSE(page->Seats()[0]->participatingGO->activeSelf());
    EXPECT_TRUE(page->Seats()[1]->participatingGO->activeSelf());
    EXPECT_EQ(page->Seats()[1]->otherName->text, "Rider 2001");
    engine::GameObject::DestroyImmediate(page->gameObject());
  }
}

// A seat keeps what it drew while its member stays; a new member in it is drawn once the name
// is known, and a name too long for the seat is cut to its width (a watcher's row is wider).
TEST_F(RoomPageTest, SeatsRedrawOnlyForANewMemberAndCutLongNames) {
  RoomRoomUI* page = RoomRoomUI::Build(canvas.get());
  rooms->basicRoomSettingInfo.watch = 1;
  Seat({kMe, 2001}, 8);
  page->UpdateUI();
  RoomParticipantItem* second = page->Seats()[1];
  // The same member, now ready: only the not-ready badge changes.
  rooms->participantInfoDic[2001].isReady = false;
  Know(2001, "Renamed meanwhile");
  page->UpdateUI();
  EXPECT_EQ(second->otherName->text, "Rider 2001");
  EXPECT_TRUE(second->participatingGO->activeSelf());
  // Another member in the seat.
  const std::string longName = "Alexandra Featherstonehaugh-Smythe";
  rooms->participantInfoDic.erase(2001);
  Seat({kMe, 2002}, 8);
  Know(2002, longName);
  Watch(3001);
  Know(3001, longName);
  page->UpdateUI();
  const std::string cut = second->otherName->text;
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  EXPECT_EQ(longName.rfind(cut.substr(0, cut.size() - 3), 0), 0u);
  EXPECT_EQ(cut, Util::GetLimitNumString(second->otherName, longName, 100));
  ASSERT_EQ(page->Watchers().size(), 1u);
  const std::string watcher = page->Watchers()[0]->otherName->text;
  EXPECT_EQ(watcher, Util::GetLimitNumString(page->Watchers()[0]->otherName, longName, 160));
  EXPECT_GT(watcher.size(), cut.size());
}

// The heading, password, lock, venue and watchers follow the room and the member's place in it.
TEST_F(RoomPageTest, PasswordLockVenueAndWatchersFollowTheRoom) {
  struct Case {
    const char* what;
    int open, watch;
    bool selfWatches;
    std::optional<std::string> venue;
    bool password, lock, eye, noWatchers;
    const char* watching;
    size_t watcherRows;
  };
  const Case cases[] = {
      {"a rider of a password room", 2, 1, false, "Studio 9", true, true, false, false, "1", 1},
      {"a watcher of a password room", 2, 1, true, std::nullopt, false, true, false, false, "2", 2},
      {"an open room closed to watchers", 1, 2, false, "", false, false, true, true, "0", 0},
  };
  for (const Case& c : cases) {
    RoomRoomUI* page = RoomRoomUI::Build(canvas.get());
    rooms->participantInfoDic.clear();
    rooms->watchingInfoDic.clear();
    rooms->watchingInfoList.clear();
    Seat({2001}, 8);
    if (!c.selfWatches) Seat({2001, kMe}, 8);
    Watch(3001);
    if (c.selfWatches) Watch(kMe);
    auto& s = rooms->basicRoomSettingInfo;
    s.open = c.open, s.watch = c.watch, s.password = "0420", s.shopname = c.venue, s.ownername = "Ann";
    page->UpdateUI();
    EXPECT_EQ(page->roomNameText->text, Tr("{0}的房间", "Ann")) << c.what;
    EXPECT_EQ(page->passwordText->gameObject()->activeSelf(), c.password) << c.what;
    EXPECT_EQ(page->passwordText->text, c.password ? Tr("RoomPassword", "0420") : "") << c.what;
    EXPECT_EQ(page->lockImage->activeSelf(), c.lock) << c.what;
    EXPECT_EQ(page->eyeImage->activeSelf(), c.eye) << c.what;
    EXPECT_EQ(page->noWatchPeople->activeSelf(), c.noWatchers) << c.what;
    EXPECT_EQ(page->watchingNum->text, c.watching) << c.what;
    EXPECT_EQ(page->Watchers().size(), c.watcherRows) << c.what;
    const bool venue = c.venue && !c.venue->empty();
    EXPECT_EQ(page->tiyandianObj->activeSelf(), venue) << c.what;
    EXPECT_EQ(page->tiyandianText->text, c.venue.value_or(""));
    // A watcher's invitation never carries the password; a rider's of a password room does.
    ASSERT_TRUE(page->inviteBtn->Click());
    const bool withPassword = c.open == 2 && !c.selfWatches;
    EXPECT_EQ(engine::Clipboard::GetText().find("0420") != std::string::npos, withPassword) << c.what;
    engine::GameObject::DestroyImmediate(page->gameObject());
  }
}

// The route card of race and PK rooms, the workout card of training rooms; other types leave
// both as they were.
TEST_F(RoomPageTest, TheRoomsTypeChoosesTheRouteOrTheWorkoutCard) {
  RoomRoomUI* page = RoomRoomUI::Build(canvas.get());
  struct Figures {
    int distance;
    float climb;
    int seconds;
    const char *distanceText, *climbText, *durationText;
  };
  const Figures rows[] = {{999, 999.9f, 59, "999.0 m", "999.9 m", "0 min"},
                          {1000, 1000, 3600, "1.0 km", "1.0 km", "60 min"},
                          {2000, 12.5f, 1800, "2.0 km", "12.5 m", "30 min"}};
  auto& s = rooms->basicRoomSettingInfo;
  s.name = "Local loop";
  for (const Figures& f : rows) {
    s.type = 14, s.distance = f.distance, s.elevation = f.climb, s.duration = f.seconds;
    s.isSteeringFeel(f.distance == 2000);
    page->UpdateUI();
    RoomRouteItem* card = page->curRoomRouteItem;
    ASSERT_TRUE(card->gameObject()->activeSelf());
    EXPECT_FALSE(page->curRoomWorkoutItem->gameObject()->activeSelf());
    EXPECT_EQ(card->routeName->text, "Local loop");
    EXPECT_EQ(card->distance->text, f.distanceText);
    EXPECT_EQ(card->climb->text, f.climbText);
    EXPECT_EQ(card->duration->text, f.durationText);
    EXPECT_EQ(card->roadTag->activeSelf(), f.distance == 2000);
  }
  s.type = 12, s.name = "Sweet spot", s.IF = 0.8f, s.TSS = 40, s.duration = 1800;
  page->UpdateUI();
  RoomWorkoutItem* workout = page->curRoomWorkoutItem;
  ASSERT_TRUE(workout->gameObject()->activeSelf());
  EXPECT_FALSE(page->curRoomRouteItem->gameObject()->activeSelf());
  EXPECT_EQ(workout->routeName->text, "Sweet spot");
  EXPECT_EQ(workout->ifText->text, "0.80");
  EXPECT_EQ(workout->tssText->text, "40.00");
  EXPECT_EQ(workout->duration->text, "30 min");
  s.type = 13, s.name = "Something else";
  page->UpdateUI();
  EXPECT_TRUE(workout->gameObject()->activeSelf());
  EXPECT_EQ(workout->routeName->text, "Sweet spot");
  // Both cards are drawn where a person sees them.
  engine::render::Renderer renderer(1920, 1080);
  loop().RunFrames(1);
  renderer.DrawFrame();
  engine::Image frame = renderer.FrameImage();
  for (auto* t : {workout->routeName, workout->ifText, workout->tssText, workout->duration})
    EXPECT_TRUE(engine::render::LayoutCheck::ShowsItself(frame, t->gameObject())) << t->gameObject()->name();
}

// The show asks for the settings catalogue before it draws and polls. Answers that are never
// newer keep the room as it was; 300 s without an applied one, the member is told and, on
// confirming, leaves the room without asking the server again.
TEST_F(RoomPageTest, ThreeHundredSecondsWithoutAnAppliedAnswerEndInTheLeaveDialog) {
  (*I18N::manager->current_dict)["RoomQuitBecauseOfSetting"] = "<quit>";
  const int no = server->CreateRoom(kMe, 11, "Evening race", "", 1, 1);
  rooms->roomID = no;
  rooms->roomState = RoomRoomState::WaitingStart;
  rooms->houseownerID = kMe;
  RoomRoomUI* page = RoomRoomUI::Build(canvas.get());
  page->RoomPageShowInfo();
  ASSERT_TRUE(Wait([&] { return page->Polling(); }));
  EXPECT_TRUE(rooms->roomSettingParse.has_value());  // read before the first poll
  EXPECT_EQ(api.RequestsTo("/api/v2/match/room/config").size(), 1u);
  ASSERT_TRUE(Wait([&] { return rooms->participantInfoDic.count(kMe) == 1; }));  // the first answer applies
  const size_t leaves = api.RequestsTo("/api/v2/match/room/" + std::to_string(no) + "/leave").size();
  for (int second = 0; second < 296; ++second) {
    loop().RunFor(1);
    ASSERT_TRUE(loop().RunUntilFrozen([] { return engine::WebRequest::PendingCount() == 0; }, 10)) << second;
  }
  EXPECT_TRUE(page->Polling());
  EXPECT_FALSE(gc->infoConfirmAlert->IsShown());
  ASSERT_TRUE(Wait([&] { return !page->Polling(); }));
  ASSERT_TRUE(gc->infoConfirmAlert->IsShown());
  EXPECT_EQ(gc->infoConfirmAlert->contentText->text, "<quit>");
  EXPECT_FALSE(gc->infoConfirmAlert->cancelBtn->gameObject()->activeSelf());  // one button
  ASSERT_TRUE(gc->infoConfirmAlert->confirmBtn->Click());
  loop().RunFrames(2);
  EXPECT_EQ(rooms->roomID, 0);
  EXPECT_TRUE(page->Seats().empty());
  ASSERT_TRUE(Drain());
  EXPECT_EQ(api.RequestsTo("/api/v2/match/room/" + std::to_string(no) + "/leave").size(), leaves);
}

}  // namespace
}  // namespace quorin
