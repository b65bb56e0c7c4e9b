// Watching a race end to end on the local services: the signed-in rider opens the running
// race's page and taps watch; the room is entered as a watcher, the ride scene shows the
// spectator screen with the own bike hidden and sending zero speed naming the watched rider;
// the screen follows the leader of the live list and shows its values; a rider who leaves the
// list, falls silent or loses its bike is replaced; a restart of the real-time server leads to a
// new pick; leaving ends spectator mode and keeps no record.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/AppRide.h"
#include "app/LocalEvents.h"
#include "app/LocalServices.h"
#include "app/LocalSpectator.h"
#include "app/RideScript.h"
#include "engine/MainLoop.h"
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
#include "spectator/ObserverMainUI.h"
#include "spectator/ObserverManager.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

// One clock for the app, the real-time server and the race: the main loop's virtual time.
std::atomic<int64_t>& ClockMs() {
  static std::atomic<int64_t> ms{0};
  return ms;
}
int64_t Clock() { return ClockMs().load(); }
int64_t gEpoch = 1'766'100'000'000;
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
    std::string error;
    ASSERT_TRUE(services.Start(&error)) << error;
    RideScriptOptions opt;
    ASSERT_TRUE(RideScript::Parse("signin; connect", &opt.actions, &error)) << error;
    opt.printSeconds = false;
    opt.peers = false;
    opt.bots = false;
    RideResult r = RideScript::Run(services, opt, out);
    ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
    gEpoch = Clock() > 0 ? Clock() : gEpoch;
    gEpoch = NetworkController::LocalTime() - static_cast<int64_t>(loop().Time() * 1000);
    Tick();
    auto ticker = engine::GameObject::Create("SpectatorClock");
    ticker->DontDestroyOnLoad();
    ticker->AddComponent<ClockTicker>();
    RideClock::Set(&Clock);
    NetworkController::localClock = &Clock;
    services.Realtime().SetClock(&Clock);
  }
  void TearDown() override {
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

  LocalServices services;
  std::ostringstream out;
};

TEST_F(SpectatorTest, WatchesFollowsAndReplacesRiders) {
  LocalSpectator race(services, 6, &Clock);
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
  EXPECT_EQ(screen->powerTxt->text, std::to_string(static_cast<int>(std::lround(watched->power))) + "<size=10>W</size>");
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

  // The leader leaves the list: the next rider of the list is followed.
  race.Race().DropFromList(leader);
  const uint32_t second = race.Race().RankOrder(Clock())[1];
  ASSERT_TRUE(RaceUntil(race, [&] { return bm->GetFocusPlayer()->bikeID == second; }, 10));
  EXPECT_EQ(ob->targetObserverUid, static_cast<int32_t>(second));

  // It falls silent: the blind checks ask for it again while its bike is there; once the bike
  // is gone the switch fails and the next rider of the list is taken.
  const int jumpsBefore = jumps;
  race.Race().Silence(second);
  const uint32_t third = race.Race().RankOrder(Clock())[2];
  ASSERT_TRUE(RaceUntil(race, [&] { return ob->targetObserverUid == static_cast<int32_t>(third) && bm->GetFocusPlayer()->bikeID == third; }, 30, {second}))
      << "target " << ob->targetObserverUid.load() << " focus " << bm->GetFocusPlayer()->bikeID << " third " << third
      << " second " << second << " bike " << (bm->GetPlayerById(second) != nullptr) << " failed " << screen->switchFailedCnt
      << " cd " << screen->inSwitchFailedCD << " index " << screen->curSearchIndex << " checks " << screen->blindChecks
      << " silence " << NetworkController::manager->GetServerTime() - ob->lastRecv257Time << " stamp " << bm->GetPlayerById(second)->lastRecvStatusStamp << " now " << Clock();
  EXPECT_GT(jumps, jumpsBefore);
  EXPECT_EQ(bm->GetPlayerById(second), nullptr);

  // A restart of the real-time server: the lost link clears the watched rider, a new pick follows.
  const int jumpsBeforeRestart = jumps;
  ASSERT_TRUE(services.Realtime().Restart());
  ASSERT_TRUE(RaceUntil(race, [&] { return jumps > jumpsBeforeRestart; }, 20, {second}));
  EXPECT_NE(ob->targetObserverUid, -1);

  // A reply that cannot be read leaves the list as it was.
  const size_t listed = ob->observerNearByDataFromHTTPs.size();
  race.Race().BadReplyNext();
  const size_t polls = race.Race().LiveRequests();
  ASSERT_TRUE(RaceUntil(race, [&] { return race.Race().LiveRequests() > polls + 1; }, 10, {second}));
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

}  // namespace
}  // namespace quorin::app
