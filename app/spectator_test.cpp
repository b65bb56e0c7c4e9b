// Watching a race end to end on the local services: the signed-in rider opens the running
// race's page and taps watch; the room is entered as a watcher, the ride scene shows the
// spectator screen with the own bike hidden and sending zero speed naming the watched rider;
// the screen follows the leader of the live list and shows its values; a rider who leaves the
// list, falls silent or loses its bike is replaced; a restart of the real-time server leads to a
// new pick; leaving ends spectator mode and keeps no record.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/AppDisplay.h"
#include "app/AppRide.h"
#include "local/LocalEvents.h"
#include "local/LocalServices.h"
#include "local/LocalSpectator.h"
#include "app/RideScript.h"
#include "app/SignedInRider.h"
#include "engine/MainLoop.h"
#include "engine/media/ScreenCapture.h"
#include "engine/render/RenderTexture.h"
#include "engine/LayerMask.h"
#include "ride/hud/map/MapIcons.h"
#include "ride/hud/map/PoolManager.h"
#include "ride/hud/scene/FollowCameras.h"
#include "ride/hud/scene/SceneryScripts.h"
#include "shell/SceneFlow.h"
#include "spectator/ObMiniMapUI.h"
#include "spectator/ObServerRawImage.h"
#include "spectator/ObserverMapBadge.h"
#include "spectator/ObserverCam.h"
#include "net/pictures/PictureHolder.h"
#include "events/pages/MatchDetailUI.h"
#include "events/store/EventManager.h"
#include "foundation/InfoConfirmAlert.h"
#include "net/proto/RidingState.pb.h"
#include "net/realtime/Message.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "net/session/NetworkController.h"
#include "ride/bike/MBike.h"
#include "ride/bike/RideContext.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "shell/GameController.h"
#include "shell/UIManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "spectator/ObserverCompareUserUI.h"
#include "spectator/ObserverGroupUI.h"
#include "spectator/ObserverMainNearByUI.h"
#include "spectator/ObserverMainUI.h"
#include "spectator/NearByListView.h"
#include "spectator/ObserverManager.h"
#include "spectator/OBElevation.h"
#include "spectator/RaceInformationUI.h"
#include "engine/ui/Toggle.h"
#include "records/QuorinSTManager.h"
#include "shell/I18N.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

// One clock for the app, the real-time server and the race: the main loop's virtual time.
std::atomic<int64_t>& ClockMs() {
  static std::atomic<int64_t> ms{0};
  return ms;
}
int64_t Clock() { return ClockMs().load(); }
int64_t gEpoch = 1'766'000'000'000;  // the ride script's own epoch: one clock from sign-in on
void Tick() { ClockMs().store(gEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000)); }
class ClockTicker : public engine::Component {
 public:
  void Update() override { Tick(); }
  void FixedUpdate() override { Tick(); }
};

class SpectatorTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(rider.Start());
    SignIn();
  }
  // Signs in with the devices connected, then puts the race's clock under the ride.
  void SignIn() {
    ASSERT_NO_FATAL_FAILURE(rider.Ride("signin; connect", kAlone));
    Tick();
    auto ticker = engine::GameObject::Create("SpectatorClock");
    ticker->DontDestroyOnLoad();
    ticker->AddComponent<ClockTicker>();
    RideClock::Set(&Clock);
    NetworkController::localClock = &Clock;
    services.Realtime().SetClock(&Clock);
  }
  void TearDown() override {
    if (ObserverManager* ob = ObserverManager::Existing()) ob->InObserverMode(false);
    // A resumed ride's marks are the process's: the next test starts without them.
    QuorinSTManager::restoreLastUnfinish = false;
    QuorinSTManager::savedManifest = {};
    services.Realtime().SetClock(nullptr);
    RideClock::Set(nullptr);
    NetworkController::localClock = nullptr;
    engine::MainLoop::Reset();
    DataDirTest::TearDown();
  }
  engine::MainLoop& loop() { return engine::MainLoop::Get(); }

  // One second of the race: its states sent and received (once the driver takes states), then
  // a second of frames.
  void RaceSecond(LocalSpectator& race, const std::set<uint32_t>& silent = {}) {
    const int64_t t = Clock();
    race.Race().Tick(t);
    BikeManager* bm = BikeManager::manager;
    loop().RunUntilFrozen(
        [&] {
          if (!bm || !bm->startedPublish) return true;
          for (const auto& r : race.Race().Riders()) {
            if (silent.count(r.id)) continue;
            MBike* b = bm->GetPlayerById(r.id);
            if (!b || b->lastRecvStatusStamp < t) return false;
          }
          return true;
        },
        10);
    loop().RunFrames(static_cast<int>(std::lround(1.0 / loop().FrameInterval())));
  }
  // Seconds of the race until `done` (at most `seconds`).
  bool RaceUntil(LocalSpectator& race, const std::function<bool()>& done, int seconds,
                 const std::set<uint32_t>& silent = {}) {
    for (int i = 0; i < seconds; ++i) {
      if (done()) return true;
      RaceSecond(race, silent);
    }
    return done();
  }

  // Opens the race's page from the event store and taps watch; true once the ride is up.
  bool WatchFromTheEventPage() {
    auto* net = NetworkController::manager;
    if (!net || !UIManager::instance) return false;
    LocalEventFixture::startAt = net->GetServerTime() / 1000 - 60;  // started a minute ago
    int read = 0;
    net->GetEventInfo(LocalEventFixture::kRaceId, [&] { read = 1; }, [&] { read = -1; });
    if (!loop().RunUntil([&] { return read != 0; }, 10) || read != 1) return false;
    EventManager::Instance()->AdoptRaceData();
    UIManager::instance->ShowPage(UIPageType::MatchDetailUI);
    MatchDetailUI* page = MatchDetailUI::Instance;
    if (!page || !loop().RunUntil([&] { return page->detailObj->activeSelf(); }, 10)) return false;
    loop().RunFrames(2);
    // The race's map (the fixture world) comes to the device from the page first.
    if (!loop().RunUntil([&] { return page->downloadOver || page->downloadMapBtn->gameObject()->activeSelf(); }, 10))
      return false;
    if (!page->downloadOver) {
      auto* sizeDialog = GameController::manager->infoConfirmAlert;
      if (!page->downloadMapBtn->Click() || !loop().RunUntil([&] { return sizeDialog->IsShown(); }, 5) ||
          !sizeDialog->confirmBtn->Click() || !loop().RunUntil([&] { return page->downloadOver; }, 20))
        return false;
      loop().RunFrames(2);
    }
    if (!page->observerBtn->gameObject()->activeSelf() || !page->observerBtn->Click()) return false;
    return loop().RunUntil(
        [] {
          return RideComposition::current && RideComposition::current->driver &&
                 RideComposition::current->driver->finishInit;
        },
        30);
  }

  static ObserverMainUI* Screen() {
    auto* ui = GameUIControl::instance;
    if (!ui || !ui->observerMainUI) return nullptr;
    return ui->observerMainUI->FindDeep("ObserverMainUI")->GetComponent<ObserverMainUI>();
  }

  // The race information panel from the race button, and its map button pressed.
  // "" when done, else why not.
  // The race information's riders' page, as its page dot's tap shows it.
  static std::string ToRiders(RaceInformationUI* info) {
    using engine::ui::EventSystem;
    engine::ui::Toggle* dot = info->anim->showInfoListToggle;
    if (!dot->Click()) return "riders' dot: " + EventSystem::WhyNotClickable(dot->gameObject());
    engine::MainLoop::Get().RunFor(0.5);
    return "";
  }
  static std::string PressTheRaceMap(ObserverMainUI* screen) {
    using engine::ui::EventSystem;
    if (!screen->matchDetailBtn->Click()) return "race button: " + EventSystem::WhyNotClickable(screen->matchDetailBtn->gameObject());
    RaceInformationUI* info = screen->raceInformationUI;
    if (!info) return "no race information";
    engine::MainLoop::Get().RunFrames(2);
    if (std::string why = ToRiders(info); !why.empty()) return why;
    if (!info->minimapButton->Click()) return "map button: " + EventSystem::WhyNotClickable(info->minimapButton->gameObject());
    return "";
  }
  template <typename T>
  static std::vector<T*> Views() {
    return GameUIControl::instance->uiLayerParent->GetComponentsInChildren<T>(true);
  }

  SignedInRider rider;
  LocalServices& services = rider.services;
  std::ostringstream& out = rider.out;
};

TEST_F(SpectatorTest, WatchesFollowsAndReplacesRiders) {
  LocalSpectator race(services, 6, &Clock, 60, {"Racer 2001", "Racer 2002", "Racer 2003", "Racer 2004", "张三丰", "Racer 2006"});
  race.KnowRiders();
  ASSERT_TRUE(WatchFromTheEventPage()) << out.str();
  auto entries = services.Http().RequestsTo("/api/v3/room/entry");
  ASSERT_FALSE(entries.empty());
  auto entry = nlohmann::json::parse(entries.back().body, nullptr, false);
  EXPECT_EQ(entry["observer"], 1);
  EXPECT_EQ(entry["type"], static_cast<int>(MatchType::Match));
  ObserverManager* ob = ObserverManager::Existing();
  ASSERT_TRUE(ob && ob->InObserverMode());
  BikeManager* bm = BikeManager::manager;
  ASSERT_TRUE(bm && bm->context.spectator);
  ObserverMainUI* screen = Screen();
  ASSERT_NE(screen, nullptr);
  int jumps = 0;
  auto token = GameController::manager->tinyMsgHub.Subscribe<ObserverUIMsg>([&](const ObserverUIMsg& m) {
    if (m.Type() == ObserverUIMessageType::JUMP_2_TARGET_USER) ++jumps;
  });

  // The leader of the live list is picked and followed; its values are shown.
  const uint32_t leader = race.Race().RankOrder(Clock()).front();
  ASSERT_TRUE(RaceUntil(race, [&] { return bm->GetFocusPlayer() && bm->GetFocusPlayer()->bikeID == leader && ob->focusUser; }, 15))
      << "target " << ob->targetObserverUid.load();
  EXPECT_EQ(ob->targetObserverUid, static_cast<int32_t>(leader));
  EXPECT_EQ(bm->targetBikeID, leader);
  EXPECT_FALSE(bm->primaryBike->modelShown);  // the own bike is there, unseen
  RaceSecond(race);
  RaceSecond(race);
  MBike* watched = bm->GetFocusPlayer();
  EXPECT_EQ(screen->speedTxt->text, std::to_string(static_cast<int>(std::lround(watched->Speed() * 3.6f))));
  EXPECT_GT(watched->Speed(), 5.0f);
  EXPECT_EQ(screen->powerTxt->text, std::to_string(static_cast<int>(std::lround(watched->power))) + " <size=10>W</size>");
  EXPECT_NEAR(screen->speedImg->fillAmount(), ObserverMainUI::GaugeFill(watched->Speed()), 1e-3);
  EXPECT_GT(ob->lastRecv257Time, 0);
  EXPECT_FALSE(ob->msgPositionsCache.empty());
  EXPECT_GT(ob->observerGroupData().GroupCount(), 0);
  EXPECT_NE(bm->GetPlayerById(leader)->groupId, -1);
  // The own states carry zero speed and name the watched rider.
  int own = 0, named = 0;
  for (const auto& m : services.Realtime().ReceivedMessages()) {
    if (m.msgno != quorinnet::Message::MSG_RIDING_INFO_SYNC) continue;
    proto::MsgRidingState s;
    if (!s.ParseFromArray(m.payload.data(), static_cast<int>(m.payload.size())) || s.id() != services.RiderId()) continue;
    ++own;
    EXPECT_TRUE(proto::IsZeroSpeed(s));
    if (s.watchingid() == leader) ++named;
  }
  EXPECT_GT(own, 0);
  EXPECT_GT(named, 0);

  // The group strip shows the packs of the real-time snapshot; a card watches its pack's leader.
  RaceSecond(race);
  const auto packs = *ob->observerGroupData().groups;
  ASSERT_GE(packs.size(), 2u);
  std::vector<ObserverMainGroupItem*> cards;
  for (auto* c : screen->observerMainGroupUI->Cards())
    if (c->gameObject()->activeSelf()) cards.push_back(c);
  ASSERT_EQ(cards.size(), packs.size());
  EXPECT_EQ(cards[0]->groupNameTxt->text, "Leaders");
  EXPECT_EQ(cards[1]->memberCountTxt->text, "×" + std::to_string(packs[1].memberIds.size()));
  const int32_t packLeader = cards[1]->groupData->leaderId;
  ASSERT_TRUE(cards[1]->btn->Click()) << engine::ui::EventSystem::WhyNotClickable(cards[1]->gameObject());
  ASSERT_TRUE(RaceUntil(race, [&] { return bm->GetFocusPlayer()->bikeID == static_cast<uint32_t>(packLeader); }, 5));
  // The detail page opens on the leading pack with its members in distance order.
  ASSERT_TRUE(screen->groupDetailBtn->Click()) << engine::ui::EventSystem::WhyNotClickable(screen->groupDetailBtn->gameObject());
  ObserverGroupDetailUI* groupPage = screen->observerGroupDetailUI;
  ASSERT_NE(groupPage, nullptr);
  EXPECT_EQ(groupPage->curSelectGroupId, 1);
  auto members = groupPage->ShownMemberRows();
  ASSERT_EQ(members.size(), packs[0].memberIds.size());
  EXPECT_EQ(members[0]->rankImg->sprite, members[0]->rankSprites[0]);
  for (size_t i = 1; i < members.size(); ++i)
    EXPECT_GE(members[i - 1]->data->realDistance, members[i]->data->realDistance);
  ASSERT_TRUE(groupPage->backBtn->Click()) << engine::ui::EventSystem::WhyNotClickable(groupPage->backBtn->gameObject());
  EXPECT_TRUE(ob->mainNeedUpdate);

  // The race information panel from the race button lists the riders; two riders of the
  // leading pack ticked and compared: the camera goes to the one ahead, the cards show both,
  // the strip is drawn around it; the close button ends the comparison.
  ASSERT_TRUE(screen->matchDetailBtn->Click()) << engine::ui::EventSystem::WhyNotClickable(screen->matchDetailBtn->gameObject());
  RaceInformationUI* info = screen->raceInformationUI;
  ASSERT_NE(info, nullptr);
  loop().RunFrames(2);
  ASSERT_TRUE(info->listSetUp);
  ASSERT_GE(info->ShownRows().size(), 2u);
  EXPECT_EQ(info->ShownRows()[0]->timediffText->text, "--");
  // Its elevation page draws the race with an icon at each pack's front, moving with it.
  OBElevation* profile = info->elevationView;
  ASSERT_TRUE(RaceUntil(race, [&] {
    return profile->built && profile->othersIconUsedList.size() == ob->observerGroupData().groups->size();
  }, 5));
  EXPECT_FALSE(profile->Segments().empty());
  auto* icon = profile->othersIconUsedList.front();
  const float x0 = engine::ui::RectTransform::Of(icon->gameObject())->anchoredPosition().x;
  RaceSecond(race);
  RaceSecond(race);
  EXPECT_GT(engine::ui::RectTransform::Of(icon->gameObject())->anchoredPosition().x, x0);
  ASSERT_EQ(ToRiders(info), "");
  ASSERT_TRUE(info->playerComparisonButton->Click());
  const auto pack = ob->observerGroupData().groups->front();
  ASSERT_GE(pack.memberIds.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    RaceInfoItem* pick = nullptr;
    for (auto* r : info->ShownRows())
      if (r->data->id == static_cast<uint32_t>(pack.memberIds[i])) pick = r;
    ASSERT_NE(pick, nullptr) << "rider " << pack.memberIds[i] << " not listed";
    ASSERT_TRUE(pick->toggle->Click()) << engine::ui::EventSystem::WhyNotClickable(pick->toggle->gameObject());
    loop().RunFrames(1);
  }
  // The first tick narrowed the list to that pack.
  for (auto* r : info->ShownRows()) EXPECT_EQ(r->data->groupId, pack.groupId);
  ASSERT_EQ(ob->compareUsers.size(), 2u);
  const ObserverNearByDataFromHTTP* a = ob->GetRidingState(static_cast<uint32_t>(pack.memberIds[0]));
  const ObserverNearByDataFromHTTP* b = ob->GetRidingState(static_cast<uint32_t>(pack.memberIds[1]));
  ASSERT_TRUE(a && b);
  const uint32_t ahead = a->totalDistance >= b->totalDistance ? a->id : b->id;
  ASSERT_TRUE(info->confirmButton->Click()) << engine::ui::EventSystem::WhyNotClickable(info->confirmButton->gameObject());
  loop().RunFrames(1);
  EXPECT_TRUE(GameUIControl::instance->uiLayerParent->GetComponentsInChildren<RaceInformationUI>(true).empty()) << "panel left open";
  ObserverCompareUserUI* compare = screen->compareUserUI;
  ASSERT_TRUE(RaceUntil(race, [&] { return compare->gameObject()->activeSelf() && compare->inited; }, 5));
  EXPECT_EQ(bm->GetFocusPlayer()->bikeID, ahead);
  EXPECT_TRUE(compare->userItems[0]->gameObject()->activeSelf());
  EXPECT_TRUE(compare->userItems[1]->gameObject()->activeSelf());
  EXPECT_FALSE(compare->userItems[2]->gameObject()->activeSelf());
  EXPECT_EQ(compare->userItems[0]->data->id, ahead);
  EXPECT_EQ(compare->elevationMap->firstBike, bm->GetFocusPlayer());
  EXPECT_FALSE(compare->elevationMap->segsList.empty());
  ASSERT_TRUE(compare->closeBtn->Click()) << engine::ui::EventSystem::WhyNotClickable(compare->closeBtn->gameObject());
  EXPECT_FALSE(compare->gameObject()->activeSelf());
  EXPECT_TRUE(ob->compareUsers.empty());

  // A click on a nearby row: the camera switches to that rider and its row is the expanded one.
  auto* nearby = screen->gameObject()->FindDeep("ObserverMainNearByUI")->GetComponent<ObserverMainNearByUI>();
  ASSERT_NE(nearby, nullptr);
  ASSERT_EQ(nearby->Rows().size(), 6u);
  const uint32_t fourth = race.Race().RankOrder(Clock())[3];
  ObserverMainNearByItem* row = nullptr;
  for (auto* r : nearby->Rows())
    if (r->uid == fourth) row = r;
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->btn->Click()) << engine::ui::EventSystem::WhyNotClickable(row->gameObject());
  ASSERT_TRUE(RaceUntil(race, [&] { return bm->GetFocusPlayer()->bikeID == fourth; }, 5));
  loop().RunFrames(1);  // the target's row expands on the next frame
  int expanded = 0;
  for (auto* r : nearby->Rows()) {
    if (r->mIsExpand) ++expanded;
    if (r->uid == fourth) {
      EXPECT_TRUE(r->mIsExpand);
      EXPECT_TRUE(r->secondObj->activeSelf());
      EXPECT_EQ(engine::ui::RectTransform::Of(r->gameObject())->sizeDelta.y, 45);
    }
  }
  EXPECT_EQ(expanded, 1) << [&] {
    std::string d = "target " + std::to_string(ob->targetObserverUid.load()) + " rows";
    for (auto* r : nearby->Rows()) d += " " + std::to_string(r->uid) + (r->gameObject()->activeInHierarchy() ? "a" : "i") + (r->mIsExpand ? "E" : "c");
    d += " displayed";
    for (auto& x : ob->displayedNearByList) d += " " + std::to_string(x.uid);
    return d;
  }();
  // Found by the pinyin initials of a Chinese name; a blank search leaves the list following.
  nearby->searchInputField->SetText("zsf");
  nearby->searchBtn->Click();
  ASSERT_EQ(nearby->Rows().size(), 1u);  // the list holds the found rider alone
  EXPECT_EQ(nearby->Rows()[0]->nameTxt->text, "张三丰");
  EXPECT_TRUE(nearby->Rows()[0]->gameObject()->activeSelf());
  EXPECT_TRUE(nearby->inSearchMode);
  nearby->clearSearchBtn->Click();
  nearby->searchInputField->SetText("  ");
  nearby->searchBtn->Click();
  EXPECT_FALSE(nearby->inSearchMode);
  RaceSecond(race);
  RaceSecond(race);

  // The watched rider leaves the list: the first rider of the list is followed again.
  race.Race().DropFromList(fourth);
  ASSERT_TRUE(RaceUntil(race, [&] { return bm->GetFocusPlayer()->bikeID == leader; }, 10));
  EXPECT_EQ(ob->targetObserverUid, static_cast<int32_t>(leader));

  // It falls silent: the blind checks ask for it again while its bike is there; once the bike
  // is gone the switch fails and the next rider of the list is taken.
  const int jumpsBefore = jumps;
  race.Race().Silence(leader);
  const uint32_t second = race.Race().RankOrder(Clock())[1];
  ASSERT_TRUE(RaceUntil(race, [&] { return ob->targetObserverUid == static_cast<int32_t>(second) && bm->GetFocusPlayer()->bikeID == second; }, 30, {leader}))
      << "target " << ob->targetObserverUid.load() << " focus " << bm->GetFocusPlayer()->bikeID << " failed " << screen->switchFailedCnt
      << " checks " << screen->blindChecks;
  EXPECT_GT(screen->blindChecks, 0);
  EXPECT_GT(jumps, jumpsBefore);
  EXPECT_EQ(bm->GetPlayerById(leader), nullptr);

  // A restart of the real-time server: the lost link clears the watched rider, a new pick follows.
  const int jumpsBeforeRestart = jumps;
  ASSERT_TRUE(services.Realtime().Restart());
  ASSERT_TRUE(RaceUntil(race, [&] { return jumps > jumpsBeforeRestart; }, 20, {leader}));
  EXPECT_NE(ob->targetObserverUid, -1);

  // A reply that cannot be read leaves the list as it was.
  const size_t listed = ob->observerNearByDataFromHTTPs.size();
  race.Race().BadReplyNext();
  const size_t polls = race.Race().LiveRequests();
  ASSERT_TRUE(RaceUntil(race, [&] { return race.Race().LiveRequests() > polls + 1; }, 10, {leader}));
  EXPECT_EQ(ob->observerNearByDataFromHTTPs.size(), listed);

  // Leaving from the menu: no record stays, spectator mode ends with the ride.
  const std::string record = RideComposition::current->record.man.FullName();
  screen->menuBtn->Click();
  screen->exitGameBtn->Click();
  auto* alert = GameController::manager->infoConfirmAlert;
  ASSERT_TRUE(alert && alert->IsShown());
  alert->confirmBtn->Press();
  ASSERT_TRUE(loop().RunUntil([] { return BikeManager::manager == nullptr; }, 20));
  EXPECT_FALSE(ob->InObserverMode());
  EXPECT_TRUE(record.empty() || !std::filesystem::exists(record));
  GameController::manager->tinyMsgHub.Unsubscribe(token);
}

// A field of 2,000 riders in one long pack: the nearby list makes only the rows in view, the
// watched rider's row stands (centerIndex - 1) x 20 below the list's top after a refresh and
// again 5 s after a drag (not before), a row click dips the game sound and brings it back,
// and three riders of the pack are compared.
// In a watched race the riders between the camera and the watched rider vanish and the others
// show: each other rider's rule holds its one shown model, checked against where the bikes and
// the camera are; the watched rider and the own (unseen) bike have no such rule.
TEST_F(SpectatorTest, RidersBetweenTheCameraAndTheWatchedRiderAreHidden) {
  LocalSpectator race(services, 6, &Clock, 60, {"Racer 2001", "Racer 2002", "Racer 2003", "Racer 2004", "Racer 2005", "Racer 2006"});
  race.KnowRiders();
  ASSERT_TRUE(WatchFromTheEventPage()) << out.str();
  BikeManager* bm = BikeManager::manager;
  ObserverManager* ob = ObserverManager::Existing();
  ASSERT_TRUE(bm && ob);
  ASSERT_TRUE(RaceUntil(race, [&] { return bm->GetFocusPlayer() && ob->focusUser && bm->GetPeers().size() >= 5; }, 15));
  RaceSecond(race);
  RaceSecond(race);
  RaceSecond(race);
  EXPECT_EQ(bm->primaryBike->gameObject()->GetComponent<DistanceBasedVisibility>(), nullptr);
  const engine::Transform* cam = nullptr;
  auto flat = [](engine::Vector3 a, engine::Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); };
  int checked = 0, hidden = 0;
  for (int pass = 0; pass < 3; ++pass) {
    // Every rule looks again this frame.
    std::vector<DistanceBasedVisibility*> rules;
    for (auto& [id, b] : bm->GetPeers())
      if (auto* rule = b->gameObject()->GetComponent<DistanceBasedVisibility>()) rules.push_back(rule), rule->checkInterval = 0;
    ASSERT_GE(rules.size(), 5u);
    loop().RunFrames(1);
    MBike* watched = bm->GetFocusPlayer();
    ASSERT_NE(watched, nullptr);
    for (DistanceBasedVisibility* rule : rules) {
      ASSERT_EQ(rule->visibleChilds.size(), 1u);
      cam = rule->mainCamera;
      ASSERT_NE(cam, nullptr);
      const bool shown = rule->visibleChilds[0]->activeSelf();
      // The world view draws exactly the riders whose model shows.
      EXPECT_EQ(AppDisplay::DrawnInWorld(*rule->mBike), shown);
      if (rule->mBike == watched) {
        EXPECT_TRUE(shown);
        continue;
      }
      const float mine = flat(rule->mBike->transform().Position(), cam->Position());
      const float threshold = flat(watched->transform().Position(), cam->Position());
      if (std::fabs(mine - threshold) < 0.5f) continue;  // moved across it since the check
      EXPECT_EQ(shown, mine > threshold) << "rider " << rule->mBike->bikeID << " at " << mine << " m, watched at "
                                         << threshold << " m";
      ++checked;
      if (!shown) ++hidden;
    }
    RaceSecond(race);
  }
  // The scripted field puts riders on both sides of the threshold.
  EXPECT_GT(hidden, 0);
  EXPECT_LT(hidden, checked);
}

TEST_F(SpectatorTest, AFieldOfTwoThousandKeepsTheWatchedRiderInTheMiddleOfTheNearbyList) {
  LocalSpectator race(services, 2000, &Clock, 60, {}, 2000, 0.2f);
  race.KnowRiders();
  ASSERT_TRUE(WatchFromTheEventPage()) << out.str();
  ObserverManager* ob = ObserverManager::Existing();
  ASSERT_TRUE(ob && ob->InObserverMode());
  ObserverMainUI* screen = Screen();
  ASSERT_NE(screen, nullptr);
  // A second of the race: the states and the live list move on, a second of frames.
  auto second = [&] {
    race.Race().Tick(Clock());
    loop().RunFor(1);
  };
  auto run = [&](const std::function<bool()>& done, int seconds) {
    for (int i = 0; i < seconds && !done(); ++i) second();
    return done();
  };
  ASSERT_TRUE(run([&] { return ob->nearByItemDataList.size() == 2000u && ob->targetObserverUid != -1; }, 20));
  auto* nearby = screen->gameObject()->FindDeep("ObserverMainNearByUI")->GetComponent<ObserverMainNearByUI>();
  ASSERT_NE(nearby, nullptr);
  NearByListView* list = nearby->listView;
  EXPECT_EQ(list->ItemCount(), 2000);
  // 480 units of view: 22 rows fit below the 25-unit margin, the target goes to row 11.
  EXPECT_EQ(nearby->centerIndex, 11);
  const int bound = static_cast<int>(list->ViewportHeight() / 20) + 3;
  EXPECT_LE(list->RowObjectCount(), bound);

  // Where the watched rider's row stands below the list's top (none: not in view).
  auto targetOffset = [&]() -> std::optional<float> {
    const engine::Rect view = engine::ui::RectTransform::WorldRectOf(list->gameObject());
    for (auto* r : nearby->Rows())
      if (static_cast<int64_t>(r->uid) == ob->targetObserverUid) {
        const engine::Rect row = engine::ui::RectTransform::WorldRectOf(r->gameObject());
        return (view.y + view.height) - (row.y + row.height);
      }
    return std::nullopt;
  };
  const float wanted = static_cast<float>(nearby->centerIndex - 1) * 20;
  // Watch a rider deep in the field: after the next refresh (5 s without a drag have passed)
  // its row is where the list keeps it.
  const uint32_t deep = ob->nearByItemDataList[1200].uid;
  ob->targetObserverUid = static_cast<int32_t>(deep);
  ASSERT_TRUE(run([&] { return nearby->canJump; }, 6));
  ASSERT_TRUE(run([&] { return targetOffset().has_value(); }, 3));
  EXPECT_NEAR(*targetOffset(), wanted, 0.5f);
  EXPECT_LE(list->RowObjectCount(), bound);

  // A drag moves the list away; refreshes leave it there until 5 s after the drag.
  ASSERT_TRUE(engine::ui::EventSystem::DragBy(list->gameObject(), {0, 200}));
  loop().RunFrames(2);
  EXPECT_FALSE(nearby->canJump);
  const std::optional<float> dragged = targetOffset();
  EXPECT_FALSE(dragged && std::fabs(*dragged - wanted) < 0.5f);
  second();
  second();
  second();
  const std::optional<float> held = targetOffset();
  EXPECT_FALSE(held && std::fabs(*held - wanted) < 0.5f) << "re-centred within 5 s of the drag";
  ASSERT_TRUE(run([&] { return nearby->canJump; }, 3));
  ASSERT_TRUE(run([&] {
    auto at = targetOffset();
    return at && std::fabs(*at - wanted) < 0.5f;
  }, 3));
  EXPECT_LE(list->RowObjectCount(), bound);

  // A row click dips the game sound to 0.01 in 0.05 s and from 0.1 s brings it back in 0.2 s; a
  // second click during a dip keeps the volume from before the first.
  auto& settings = *GameController::manager->settingsInfo;
  auto otherRow = [&] {
    for (auto* r : nearby->Rows())
      if (static_cast<int64_t>(r->uid) != ob->targetObserverUid) return r;
    return static_cast<ObserverMainNearByItem*>(nullptr);
  };
  struct Dip {
    double after;     // s after the click
    float expected;   // the volume then
  } dips[] = {{0.05, 0.01f}, {0.1, 0.01f}, {0.2, 0.01f + (0.6f - 0.01f) * 0.5f}, {0.35, 0.6f}};
  settings.envirVolumeValue = 0.6f;
  ObserverMainNearByItem* row = otherRow();
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->btn->Click()) << engine::ui::EventSystem::WhyNotClickable(row->gameObject());
  const double clicked = loop().Time();
  for (const auto& d : dips) {
    loop().RunUntil([&] { return loop().Time() - clicked >= d.after - 1e-6; }, 1);
    EXPECT_NEAR(settings.envirVolumeValue, d.expected, 0.03f) << d.after << " s after the click";
  }
  settings.envirVolumeValue = 0.6f;
  row = otherRow();
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->btn->Click());
  loop().RunFor(0.05);
  row = otherRow();
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->btn->Click());  // during the dip, at 0.01
  loop().RunFor(0.4);
  EXPECT_NEAR(settings.envirVolumeValue, 0.6f, 0.01f);

  // Three riders of the pack compared: the camera goes to the one ahead, three cards show.
  ASSERT_TRUE(screen->matchDetailBtn->Click()) << engine::ui::EventSystem::WhyNotClickable(screen->matchDetailBtn->gameObject());
  RaceInformationUI* info = screen->raceInformationUI;
  ASSERT_NE(info, nullptr);
  loop().RunFrames(2);
  ASSERT_TRUE(info->listSetUp);
  ASSERT_GE(info->ShownRows().size(), 3u);
  ASSERT_EQ(ToRiders(info), "");
  ASSERT_TRUE(info->playerComparisonButton->Click());
  std::vector<uint32_t> picked;
  for (size_t i = 0; i < 3; ++i) {
    RaceInfoItem* pick = info->ShownRows()[i];
    picked.push_back(pick->data->id);
    ASSERT_TRUE(pick->toggle->Click()) << engine::ui::EventSystem::WhyNotClickable(pick->toggle->gameObject());
    loop().RunFrames(1);
  }
  ASSERT_EQ(ob->compareUsers.size(), 3u);
  uint32_t ahead = picked[0];
  for (uint32_t id : picked)
    if (ob->GetRidingState(id)->totalDistance > ob->GetRidingState(ahead)->totalDistance) ahead = id;
  ASSERT_TRUE(info->confirmButton->Click()) << engine::ui::EventSystem::WhyNotClickable(info->confirmButton->gameObject());
  ObserverCompareUserUI* compare = screen->compareUserUI;
  ASSERT_TRUE(run([&] { return compare->gameObject()->activeSelf() && compare->inited; }, 5));
  BikeManager* bm = BikeManager::manager;
  ASSERT_TRUE(run([&] { return bm->GetFocusPlayer() && bm->GetFocusPlayer()->bikeID == ahead; }, 5));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(compare->userItems[static_cast<size_t>(i)]->gameObject()->activeSelf()) << i;
  EXPECT_EQ(compare->userItems[0]->data->id, ahead);
}

// The race map on the fixture world (a downloadable world other than "NKS"): the live top-down
// view. The watched ride's top-down camera stops following and frames the race; its picture
// shows the riders where they are and the route line; back in 3D the camera follows again at
// its own height.
TEST_F(SpectatorTest, TheRaceMapShowsTheTopDownLiveViewAndGivesTheCameraBack) {
  LocalSpectator race(services, 6, &Clock, 60);
  race.KnowRiders();
  ASSERT_TRUE(WatchFromTheEventPage()) << out.str();
  AppDisplay display;  // frames are drawn for the screen captures below
  std::string error;
  ASSERT_TRUE(display.Start({}, false, &error)) << error;
  ObserverManager* ob = ObserverManager::Existing();
  BikeManager* bm = BikeManager::manager;
  ObserverMainUI* screen = Screen();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(RaceUntil(race, [&] { return bm->GetFocusPlayer() && ob->focusUser; }, 15));
  RaceSecond(race);
  RaceSecond(race);
  auto* follow = bm->gameObject()->GetComponentInChildren<FocusCamera>(true);
  ASSERT_TRUE(follow && follow->camera && follow->camera->targetTexture);
  engine::render::Camera* camera = follow->camera;
  const float sizeBefore = camera->orthographicSize;
  EXPECT_EQ(camera->transform().Position(), bm->GetFocusPlayer()->transform().Position() + follow->cameraDelta);

  ASSERT_EQ(PressTheRaceMap(screen), "");
  EXPECT_TRUE(Views<ObMiniMapUI>().size() == 1u && Views<ObServerRawImage>().size() == 1u) << "one view: the top-down one";
  ObServerRawImage* view = Views<ObServerRawImage>().front();
  EXPECT_EQ(ob->mainUIType, ObserverMainUIType::MAIN_2D);
  EXPECT_TRUE(screen->closeMiniMapButton->gameObject()->activeSelf());
  EXPECT_EQ(view->focusCamera, camera);
  EXPECT_EQ(view->rawImage->texture, camera->targetTexture->name);
  // The race's roads framed: half the largest span of the route plus 70 m.
  ASSERT_FALSE(view->lineWorldPositionList.empty());
  const auto route = view->GetOffsetLine(view->offset);
  engine::Vector3 lo = route[0], hi = route[0];
  for (const auto& p : route) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  EXPECT_FLOAT_EQ(camera->orthographicSize, std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}) * 0.5f + 70);
  EXPECT_FALSE(follow->enabled());
  EXPECT_EQ(view->lineRenderer->positions.size(), route.size());
  RaceSecond(race);
  const engine::Vector3 framedAt = camera->transform().Position();

  // The followed riders (the selected pack, else the watched rider) wear badges; the others
  // stay plain.
  std::set<uint32_t> followed;
  if (const GroupData* g = ob->GetGroupById(ob->curSelectGroupId); g && !g->memberIds.empty())
    for (int32_t id : g->memberIds) followed.insert(static_cast<uint32_t>(id));
  else
    followed.insert(bm->GetFocusPlayer()->bikeID);

  // The picture: every rider of the race not followed a blue dot where its bike is, the route
  // line between.
  engine::ScreenCapture::CaptureScreenshotAsImage();
  const auto& target = *camera->targetTexture;
  ASSERT_GT(target.renders(), 0);
  const engine::Image& picture = target.texture()->image();
  const engine::Rect box{0, 0, static_cast<float>(target.width()), static_cast<float>(target.height())};
  auto pixel = [&](engine::Vector3 world) {
    engine::Vector2 at;
    EXPECT_TRUE(camera->WorldToScreen(world, box, &at));
    return picture.GetPixel(static_cast<int>(at.x), static_cast<int>(at.y));
  };
  int riders = 0;
  for (const auto& r : race.Race().Riders()) {
    MBike* b = bm->GetPlayerById(r.id);
    if (!b || !b->bikeController || followed.count(r.id)) continue;
    const engine::Color32 c = pixel(b->bikeController->transform().Position());
    EXPECT_GT(c.b, c.r + 80) << "rider " << r.id << " " << int(c.r) << "," << int(c.g) << "," << int(c.b);
    ++riders;
  }
  EXPECT_GT(riders, 0);
  // A point of the route clear of the riders and the gates shows the line's yellow.
  engine::Vector3 clear = route.front();
  float best = -1;
  for (const auto& p : route) {
    float nearest = std::min((p - view->startDoorIcon->transform().Position()).Magnitude(),
                             (p - view->endDoorIcon->transform().Position()).Magnitude());
    for (const auto& r : race.Race().Riders())
      if (MBike* b = bm->GetPlayerById(r.id); b && b->bikeController)
        nearest = std::min(nearest, (p - b->bikeController->transform().Position()).Magnitude());
    if (nearest > best) best = nearest, clear = p;
  }
  const engine::Color32 line = pixel(clear);
  EXPECT_TRUE(line.r > 200 && line.g > 170 && line.b < 80) << int(line.r) << "," << int(line.g) << "," << int(line.b);
  // While the view is shown the camera stays on its framing.
  EXPECT_EQ(camera->transform().Position(), framedAt);
  // The followed riders' map icons carry badges; the others are plain, on their own layer.
  auto icons = PoolManager::GetInstance()->GetUsingGameObjects(BikeMapIconManager::kPoolTag);
  ASSERT_TRUE(icons && !icons->empty());
  int badged = 0;
  for (engine::GameObject* go : *icons) {
    const uint32_t id = go->GetComponent<BikeMapIcon>()->id;
    EXPECT_EQ(go->layer, ObServerRawImage::kPlainIconLayer);
    EXPECT_EQ(go->children().empty(), !followed.count(id)) << id;
    badged += !go->children().empty();
  }
  EXPECT_GT(badged, 0);
  // The badges are drawn into the picture, lying flat on the riders: the avatar in the middle,
  // the ring around it lime on the watched rider and white on the others.
  std::vector<std::pair<uint32_t, ObserverBikeMapIcon*>> badges;
  for (engine::GameObject* go : *icons)
    if (auto* b = go->GetComponentInChildren<ObserverBikeMapIcon>()) badges.push_back({go->GetComponent<BikeMapIcon>()->id, b});
  ASSERT_EQ(badges.size(), static_cast<size_t>(badged));
  ASSERT_TRUE(loop().RunUntil(
      [&] {
        for (auto& [id, b] : badges)
          if (!PictureHolder::SpriteOf(b->headImage)) return false;
        return true;
      },
      10));
  // The ring is slightly see-through (0.9).
  auto near = [](engine::Color32 a, engine::Color32 b, int by = 12) {
    return std::abs(a.r - b.r) <= by && std::abs(a.g - b.g) <= by && std::abs(a.b - b.b) <= by;
  };
  // Riders of a pack ride close together: each badge is probed alone in the picture.
  auto badgeOf = [](ObserverBikeMapIcon* b) { return b->gameObject()->parent(); };
  for (auto& [id, b] : badges) {
    for (auto& [other, o] : badges) badgeOf(o)->SetActive(o == b);
    engine::ScreenCapture::CaptureScreenshotAsImage();
    const engine::Vector3 at = b->transform().Position();
    const float width = badgeOf(b)->GetComponent<ObserverMapBadge>()->WorldWidth();
    EXPECT_FLOAT_EQ(width, 8 * 12) << "the 8 m badge at 12 times";
    // The avatar carries the rider's initials over its colour, so the drawn middle is matched
    // against the avatar's own middle area rather than one pixel of it.
    const engine::Image& avatar = PictureHolder::SpriteOf(b->headImage)->texture->image();
    const engine::Color32 middle = pixel(at);
    bool inAvatar = false;
    for (int y = avatar.height() * 3 / 10; y < avatar.height() * 7 / 10 && !inAvatar; ++y)
      for (int x = avatar.width() * 3 / 10; x < avatar.width() * 7 / 10 && !inAvatar; ++x)
        inAvatar = near(middle, avatar.GetPixel(x, y));
    EXPECT_TRUE(inAvatar) << id << ": " << int(middle.r) << "," << int(middle.g) << "," << int(middle.b);
    // Around the initials lies the avatar's own colour.
    const engine::Color32 background = avatar.GetPixel(avatar.width() / 2, avatar.height() / 8);
    bool backgroundDrawn = false;
    for (float dx = -0.25f; dx <= 0.25f && !backgroundDrawn; dx += 0.05f)
      for (float dz = -0.25f; dz <= 0.25f && !backgroundDrawn; dz += 0.05f)
        backgroundDrawn = near(pixel(at + engine::Vector3{width * dx, 0, width * dz}), background);
    EXPECT_TRUE(backgroundDrawn) << id << ": avatar colour " << int(background.r) << "," << int(background.g) << ","
                                 << int(background.b);
    const engine::Color32 ring = pixel(at + engine::Vector3{width * 0.45f, 0, 0});
    const engine::Color32 ringWant = id == bm->GetFocusPlayer()->bikeID ? engine::Color32{0xC0, 0xFF, 0x35, 255}
                                                                         : engine::Color32{255, 255, 255, 255};
    EXPECT_TRUE(near(ring, ringWant, 30)) << id << ": " << int(ring.r) << "," << int(ring.g) << "," << int(ring.b);
    // Beyond the badge, no ring.
    const engine::Color32 beyond = pixel(at + engine::Vector3{width * 0.6f, 0, 0});
    EXPECT_FALSE(near(beyond, ringWant, 30)) << id;
  }
  for (auto& [id, b] : badges) badgeOf(b)->SetActive(true);

  // Back to 3D: the view goes, the camera has its own height again and follows.
  ASSERT_TRUE(screen->closeMiniMapButton->Click()) << engine::ui::EventSystem::WhyNotClickable(screen->closeMiniMapButton->gameObject());
  loop().RunFrames(2);
  EXPECT_TRUE(Views<ObServerRawImage>().empty());
  EXPECT_EQ(ob->mainUIType, ObserverMainUIType::MAIN_3D);
  EXPECT_TRUE(follow->enabled());
  EXPECT_EQ(camera->orthographicSize, sizeBefore);
  EXPECT_EQ(camera->transform().Position(), bm->GetFocusPlayer()->transform().Position() + follow->cameraDelta);
  const auto given = PoolManager::GetInstance()->GetUsingGameObjects(BikeMapIconManager::kPoolTag);
  ASSERT_TRUE(given.has_value());
  for (engine::GameObject* go : *given) {
    EXPECT_EQ(go->layer, engine::LayerMask::NameToLayer("MinMap"));
    EXPECT_TRUE(go->children().empty());
  }
}

// The race map on an "NKS" world: the picture map with the race route, its start and finish and
// the watched rider's icon, gone again when the spectator goes back to 3D.
TEST_F(SpectatorTest, TheRaceMapOfAPictureMapWorldShowsTheRouteAndTheWatchedRider) {
  LocalSpectator race(services, 4, &Clock, 60);
  race.KnowRiders();
  ASSERT_TRUE(WatchFromTheEventPage()) << out.str();
  ObserverManager* ob = ObserverManager::Existing();
  BikeManager* bm = BikeManager::manager;
  ObserverMainUI* screen = Screen();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(RaceUntil(race, [&] { return bm->GetFocusPlayer() && ob->focusUser; }, 15));
  RaceSecond(race);
  RaceSecond(race);
  // The fixture world stands for a world of the "NKS" family from here on.
  const std::string label = SceneFlow::downloadMapLabels[LocalServices::kFixtureMapId];
  SceneFlow::downloadMapLabels[LocalServices::kFixtureMapId] = "NKS";
  ASSERT_EQ(PressTheRaceMap(screen), "");
  ASSERT_EQ(Views<ObMiniMapUI>().size(), 1u);
  ObMiniMapUI* map = Views<ObMiniMapUI>().front();
  EXPECT_EQ(ob->mainUIType, ObserverMainUIType::MAIN_2D);
  RaceSecond(race);
  // The race's roads as the line, fitted into the panel; start and finish marks apart.
  ASSERT_TRUE(map->currentMapData);
  EXPECT_EQ(map->currentMapData->mapType, MiniMapType::nksZoomed);
  ASSERT_FALSE(map->lineWorldPositionList.empty());
  ASSERT_FALSE(map->lineRenderers.empty());
  EXPECT_EQ(map->lineRenderers[0]->points.size(), map->lineWorldPositionList.size());
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const auto& p : map->lineRenderers[0]->points) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  EXPECT_LE(std::max((maxX - minX + 20) / 812, (maxY - minY + 20) / 375), 1.001f);
  EXPECT_NE(engine::ui::RectTransform::Of(map->startMark)->anchoredPosition(),
            engine::ui::RectTransform::Of(map->endMark)->anchoredPosition());
  // The followed riders' icons (the selected pack's members, else the watched rider) where
  // their bikes are.
  RaceSecond(race);
  ASSERT_TRUE(loop().RunUntil([&] { return map->timer < 0.05f; }, 2));  // just refreshed
  std::vector<uint32_t> followed;
  if (const GroupData* g = ob->GetGroupById(ob->curSelectGroupId); g && !g->memberIds.empty()) {
    for (int32_t id : g->memberIds)
      if (bm->GetPlayerById(static_cast<uint32_t>(id))) followed.push_back(static_cast<uint32_t>(id));
  } else {
    followed.push_back(bm->GetFocusPlayer()->bikeID);
  }
  ASSERT_FALSE(followed.empty());
  std::vector<ObserverBikeMapIcon*> shown;
  for (auto* icon : map->Icons())
    if (icon->gameObject()->activeSelf()) shown.push_back(icon);
  ASSERT_EQ(shown.size(), followed.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    const auto at = engine::ui::RectTransform::Of(shown[i]->gameObject())->anchoredPosition();
    const auto want = map->GetPlayerIconPos(bm->GetPlayerById(followed[i])->gameObject()->transform().Position());
    EXPECT_NEAR(at.x, want.x, 1) << followed[i];
    EXPECT_NEAR(at.y, want.y, 1) << followed[i];
  }
  ASSERT_TRUE(screen->closeMiniMapButton->Click()) << engine::ui::EventSystem::WhyNotClickable(screen->closeMiniMapButton->gameObject());
  loop().RunFrames(2);
  EXPECT_TRUE(Views<ObMiniMapUI>().empty());
  EXPECT_EQ(ob->mainUIType, ObserverMainUIType::MAIN_3D);
  SceneFlow::downloadMapLabels[LocalServices::kFixtureMapId] = label;
}

// The event page in the home scene opens the race information read-only: the race's facts and
// the elevations at its start and finish, read from the map's route assets.
TEST_F(SpectatorTest, TheEventPageShowsTheRaceInformationReadOnly) {
  auto* net = NetworkController::manager;
  ASSERT_TRUE(net && UIManager::instance);
  LocalEventFixture::startAt = net->GetServerTime() / 1000 + 3600;
  int read = 0;
  net->GetEventInfo(LocalEventFixture::kRaceId, [&] { read = 1; }, [&] { read = -1; });
  ASSERT_TRUE(loop().RunUntil([&] { return read != 0; }, 10) && read == 1);
  EventManager::Instance()->AdoptRaceData();
  UIManager::instance->ShowPage(UIPageType::MatchDetailUI);
  MatchDetailUI* page = MatchDetailUI::Instance;
  ASSERT_TRUE(page && loop().RunUntil([&] { return page->detailObj->activeSelf(); }, 10));
  loop().RunFrames(2);
  ASSERT_TRUE(page->elevationButton->Click()) << engine::ui::EventSystem::WhyNotClickable(page->elevationButton->gameObject());
  auto panels = UIManager::instance->gameObject()->GetComponentsInChildren<RaceInformationUI>(true);
  ASSERT_EQ(panels.size(), 1u);
  RaceInformationUI* info = panels.front();
  ASSERT_TRUE(loop().RunUntil([&] { return info->elevationLoads > 0; }, 10));
  const std::string distance = RaceInfoCalculator::FormatDistance(LocalEventFixture::kRaceDistance);
  EXPECT_EQ(info->distanceText->text, "Distance " + distance);
  // The fixture world is level: its roads read 0 m (a road that cannot be read shows -1.0m).
  EXPECT_EQ(info->startClimbText->text, "Start elevation 0.0 m");
  EXPECT_EQ(info->endClimbText->text, "Finish elevation 0.0 m");
  // Chosen Chinese, the filled captions read in Chinese with their figures, and back.
  ASSERT_TRUE(I18N::manager && I18N::manager->ChangeLang("zh-cn"));
  EXPECT_EQ(info->distanceText->text, "总里程  " + distance);
  EXPECT_EQ(info->startClimbText->text, "起点海拔  0.0 m");
  ASSERT_TRUE(I18N::manager->ChangeLang("en"));
  EXPECT_EQ(info->distanceText->text, "Distance " + distance);
  EXPECT_FALSE(info->listSetUp);
  EXPECT_FALSE(info->playerComparisonButton->gameObject()->activeSelf());
  EXPECT_FALSE(info->searchInput->gameObject()->activeSelf());
  // A second press within 4 s opens nothing more; the close button closes it.
  page->elevationButton->Click();
  EXPECT_EQ(UIManager::instance->gameObject()->GetComponentsInChildren<RaceInformationUI>(true).size(), 1u);
  ASSERT_TRUE(info->closeButton->Click()) << engine::ui::EventSystem::WhyNotClickable(info->closeButton->gameObject());
  loop().RunFrames(1);
  EXPECT_TRUE(UIManager::instance->gameObject()->GetComponentsInChildren<RaceInformationUI>(true).empty());
}

// The app ends while a race is watched; at the next start the home page offers the ride again
// and YES goes back to watching: the flag is on before the room is entered as a watcher.
TEST_F(SpectatorTest, ACrashWhileWatchingResumesAsAWatch) {
  {
    LocalSpectator race(services, 4, &Clock);
    race.KnowRiders();
    ASSERT_TRUE(WatchFromTheEventPage()) << out.str();
    ObserverManager* ob = ObserverManager::Existing();
    ASSERT_TRUE(RaceUntil(race, [&] { return ob->focusUser.has_value(); }, 15));
    RaceUntil(race, [] { return false; }, 3);
    ASSERT_TRUE(RideComposition::current->record.man.StoreManiFest());
    QuorinSTManager saved;
    ASSERT_TRUE(saved.ParseManiFest(nullptr));
    EXPECT_TRUE(QuorinSTManager::savedManifest.inObserverMode);
    EXPECT_EQ(QuorinSTManager::savedManifest.matchType, MatchType::Match);
  }
  gEpoch = Clock();  // the clock goes on where it was
  engine::MainLoop::Reset();  // the app ends with the race being watched
  ObserverManager::msgPositionsCache.clear();
  services.Stop();
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  ASSERT_NO_FATAL_FAILURE(SignIn());
  auto* alert = GameController::manager ? GameController::manager->infoConfirmAlert : nullptr;
  ASSERT_NE(alert, nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return alert->IsShown(); }, 10)) << "no resume question on the home page";
  const size_t before = services.Http().RequestsTo("/api/v3/room/entry").size();
  alert->confirmBtn->Press();
  ASSERT_TRUE(loop().RunUntil(
      [] { return RideComposition::current && RideComposition::current->driver && RideComposition::current->driver->finishInit; },
      30));
  auto entries = services.Http().RequestsTo("/api/v3/room/entry");
  ASSERT_EQ(entries.size(), before + 1);
  auto entry = nlohmann::json::parse(entries.back().body, nullptr, false);
  EXPECT_EQ(entry["observer"], 1);
  EXPECT_EQ(entry["cid"], LocalEventFixture::kRaceId);
  ObserverManager* ob = ObserverManager::Existing();
  ASSERT_TRUE(ob && ob->InObserverMode());
  EXPECT_TRUE(BikeManager::manager->context.spectator);
  EXPECT_NE(Screen(), nullptr);
}

}  // namespace
}  // namespace quorin::app
