// A rower-room race on the local services, as a rower would row it: the rider joins a room by
// its link, the owner starts 30 s ahead, the rider enters the race scene with the course laid out
// for the room, is held until the start and released at it, rows on the simulated rower against
// a scripted rower in the next lane, sees the scripted rower's finish on the banner, finishes,
// uploads and reads the server's ranking on the finish page.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sstream>

#include "app/AppRide.h"
#include "app/LocalRowRace.h"
#include "app/LocalRowerRooms.h"
#include "app/LocalServices.h"
#include "app/RideScript.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/ui/Button.h"
#include "foundation/InfoConfirmAlert.h"
#include "home/HomepageUI.h"
#include "net/session/NetworkController.h"
#include "net/session/SessionExit.h"
#include "foundation/WarningAlert.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "rowing/race/ParvoRankAlert.h"
#include "rowing/race/RowMessageManager.h"
#include "rowing/race/UnlimitRowerScene.h"
#include "rowing/race/UnlimitSceneGameUI.h"
#include "engine/ui/RectTransform.h"
#include "rowing/race/UnlimitSceneResultUI.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "rowing/rooms/RowerRoomUI.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/SceneFlow.h"
#include "shell/services/QuickJumpManager.h"
#include "testing/TempDataDir.h"

namespace quorin::app {
namespace {

constexpr const char* kSimRower = "5A:00:00:00:00:04";
constexpr int64_t kEpoch = 1767225600000;

std::atomic<int64_t>& ClockMs() {
  static std::atomic<int64_t> ms{kEpoch};
  return ms;
}
int64_t Clock() { return ClockMs().load(); }

class RowingClock : public engine::Component {
 public:
  void Update() override { Tick(); }
  void FixedUpdate() override { Tick(); }
  static void Tick() { ClockMs().store(kEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000)); }
};

class RowRaceTest : public testing::DataDirTest {
 protected:
  engine::MainLoop& loop() { return engine::MainLoop::Get(); }

  void TearDown() override {
    RideClock::Set(nullptr);
    NetworkController::localClock = nullptr;
    RowerRoomManager::localSeconds = nullptr;
    if (services_) services_->Realtime().SetClock(nullptr);
    if (auto* rooms = LocalRowerRoomServer()) rooms->SetClock(nullptr);
    testing::DataDirTest::TearDown();
  }

  // Signs in, picks the rowing machine and connects the simulated rower.
  void SignInAsRower(LocalServices& services, float power, float strokeRate) {
    services_ = &services;
    RideScriptOptions opt;
    std::string error;
    ASSERT_TRUE(RideScript::Parse("signin; connect", &opt.actions, &error)) << error;
    opt.simDevices = [power, strokeRate](engine::sim::SimBluetoothScript& s) {
      s.rider.steps = {{1e9, power, 0, 0, 130, strokeRate}};
    };
    std::ostringstream out;
    RideResult r = RideScript::Run(services, opt, out);
    ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error << "\n" << out.str();
    engine::SimPermissions::SetGranted("android.permission.RECORD_AUDIO", true);  // the room's voice
    RideClock::Set(&Clock);
    NetworkController::localClock = &Clock;
    services.Realtime().SetClock(&Clock);
    RowerRoomManager::localSeconds = [] { return Clock() / 1000; };
    if (auto* rooms = LocalRowerRoomServer()) rooms->SetClock(&Clock);
    if (!I18N::manager->current_dict) I18N::manager->current_dict = nlohmann::json::object();
    I18N::manager->current_dict->update(nlohmann::json{{"RowerRoomJoinRoomTip1", "Join this room?"}});
    clock_ = engine::GameObject::Create("RowingClock");
    clock_->DontDestroyOnLoad();
    clock_->AddComponent<RowingClock>();
    RowingClock::Tick();
    auto* home = HomepageUI::instance;
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->sportTypeBtn->Click());
    ASSERT_TRUE(home->selectRowerBtn->Click());
    ASSERT_TRUE(loop().RunUntil([] { return BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::Rower; }, 10));
    BLEBridge* hub = BLEBridge::manager;
    hub->StartScan(ToInt(BLEType::Rower));
    loop().RunFor(1.5);
    bool found = false;
    for (auto& info : hub->ListSearchable(ToInt(BLEType::Rower)))
      if (info.uuid == kSimRower) {
        hub->Connect(BLEType::Rower, info);
        found = true;
      }
    hub->StopScan();
    ASSERT_TRUE(found);
    ASSERT_TRUE(loop().RunUntil([] { return engine::sim::SimBluetooth::Instance()->IsConnected(kSimRower); }, 5));
    loop().RunFor(1.0);
  }

  static bool InScene(int index) {
    return engine::SceneManager::ActiveScene().buildIndex() == index && !engine::SceneManager::IsLoading();
  }
  static InfoConfirmAlert* Alert() { return GameController::manager->infoConfirmAlert; }
  bool Answer(const std::string& text, bool yes, double seconds = 5) {
    if (!loop().RunUntil([&] { return Alert()->IsShown() && Alert()->contentText->text == text; }, seconds)) {
      ADD_FAILURE() << "dialog shown: " << Alert()->IsShown() << " \"" << Alert()->contentText->text << "\"";
      return false;
    }
    return yes ? Alert()->confirmBtn->Press() : Alert()->cancelBtn->Press();
  }

  // Joins a scripted owner's room of `did` by its link and enters the race the owner starts
  // `startIn` s ahead, open `duration` s; returns the race id (0 on failure).
  int EnterRace(LocalServices& services, int did, int startIn, int duration) {
    testing::RowerRoomServer* server = LocalRowerRoomServer();
    RowerRoomManager* rooms = RowerRoomManager::Instance();
    server->options().startInSeconds = startIn;
    server->options().duration = duration;
    const int no = server->CreateRoom(2001, "Short row", "", 1, 1, 4, did);
    GameController::manager->Get<QuickJumpManager>()->Jump(11, 0, std::to_string(no), 0, 0);
    if (!Answer("Join this room?", true)) return 0;
    const uint32_t me = services.RiderId();
    if (!loop().RunUntil([&] { return server->MemberType(no, me) == 2 && rooms->participantInfoDic.size() == 2; }, 20))
      return 0;
    const int eid = server->Start(no);
    if (!loop().RunUntil([] { return InScene(SceneFlow::kRowerRoomScene) && BikeManager::manager &&
                                     BikeManager::manager->finishInit && BikeManager::manager->primaryBike; }, 60))
      return 0;
    return eid;
  }

  LocalServices* services_ = nullptr;
  std::shared_ptr<engine::GameObject> clock_;
};

// At the closing time a ride short of 500 m is dropped (no record kept, the ride left); one past
// 500 m is saved through the forced quit and shows the finish page. The warning comes at the
// start when the race is open five minutes or less.
class RowRaceClosingTest : public RowRaceTest {
 protected:
  void RowUntilTheClose(int duration, bool saved) {
    LocalServices services;
    std::string error;
    ASSERT_TRUE(services.Start(&error)) << error;
    ASSERT_NO_FATAL_FAILURE(SignInAsRower(services, 300, 26));
    const int eid = EnterRace(services, /*did=*/3, 5, duration);
    ASSERT_NE(eid, 0);
    BikeManager* bm = BikeManager::manager;
    auto* warning = GameController::manager->fullScreenWarningAlert;
    ASSERT_TRUE(loop().RunUntil([&] { return warning->IsShown(); }, 10));
    EXPECT_EQ(warning->warningText->text, "5 minutes before closing time, please save the data as soon as possible");
    const int64_t closeMs = RowerRoomManager::Instance()->detailInfo.start_at * 1000 + duration * 1000;
    ASSERT_TRUE(loop().RunUntil([&] { return bm->ServerNow() >= closeMs - 500; }, duration + 10));
    const float rowed = bm->primaryBike->AccumulateDistance();
    EXPECT_EQ(rowed > 500, saved) << rowed;
    const std::string file = RideComposition::current->record.man.FullName();
    if (saved) {
      ASSERT_TRUE(loop().RunUntil([] { return GameUIControl::instance && GameUIControl::instance->isShowGameResult; }, 30));
      EXPECT_TRUE(bm->primaryBike->lockSpeed);
    } else {
      ASSERT_TRUE(loop().RunUntil([] { return InScene(SceneFlow::kHomeScene); }, 30));
      EXPECT_FALSE(std::filesystem::exists(file)) << file;
    }
    EXPECT_TRUE(LocalRowerRoomServer()->Bodies("result").empty()) << "an unfinished race sends no race result";
  }
};

TEST_F(RowRaceClosingTest, ARideShortOf500mIsDroppedAtTheClosingTime) { RowUntilTheClose(60, false); }

TEST_F(RowRaceClosingTest, ARidePast500mIsSavedAtTheClosingTime) { RowUntilTheClose(120, true); }

TEST_F(RowRaceTest, AParticipantIsHeldUntilTheStartRowsSeesTheFinishersAndReadsTheServersRanking) {
  LocalServices services;
  std::string error;
  ASSERT_TRUE(services.Start(&error)) << error;
  ASSERT_NO_FATAL_FAILURE(SignInAsRower(services, 300, 26));
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  testing::RowerRoomServer* server = LocalRowerRoomServer();
  testing::RowRaceBoard* board = LocalRowRaceBoard();
  ASSERT_TRUE(rooms && server && board);
  const uint32_t me = services.RiderId();
  const uint32_t rival = 2002;
  server->options().startInSeconds = 30;

  // The room of a scripted owner, 1000 m; the rider joins by its link and a rival rower sits in.
  const int no = server->CreateRoom(2001, "Evening sprint", "", 1, 1, 4, /*did=*/2);
  server->AddMember(no, rival, true);
  GameController::manager->Get<QuickJumpManager>()->Jump(11, 0, std::to_string(no), 0, 0);
  ASSERT_TRUE(Answer("Join this room?", true));
  ASSERT_TRUE(loop().RunUntil([&] { return server->MemberType(no, me) == 2 && rooms->participantInfoDic.size() == 3; }, 20));
  server->SetReady(no, me, true);

  // The owner starts; the rider enters the race scene 30 s before the start.
  const int eid = server->Start(no);
  ASSERT_TRUE(loop().RunUntil([] { return InScene(SceneFlow::kRowerRoomScene) && BikeManager::manager &&
                                          BikeManager::manager->finishInit && BikeManager::manager->primaryBike; }, 60));
  ASSERT_EQ(rooms->detailInfo.eid, eid);
  const int64_t startMs = rooms->detailInfo.start_at * 1000;
  BikeManager* bm = BikeManager::manager;
  MBike* own = bm->primaryBike;
  board->SetRace(static_cast<uint32_t>(eid), 1000, startMs);
  board->SetLane(me, static_cast<uint32_t>(server->Track(no, me)));
  board->AddRower({rival, "Rower 2002", static_cast<uint32_t>(server->Track(no, rival)), 6.0f, 30});
  server->SetResult(eid, rival, "Rower 2002", 1000 / 6.0, 84);
  ASSERT_GT(startMs - bm->ServerNow(), 15000) << "entered well before the start";

  // The course is laid out for three rowers: four lanes.
  ASSERT_NE(UnlimitRowerScene::current, nullptr);
  EXPECT_EQ(UnlimitRowerScene::current->playerNum, 4);
  EXPECT_TRUE(UnlimitRowerScene::current->applied().valid);
  EXPECT_FLOAT_EQ(UnlimitRowerScene::current->applied().distance, 1000);

  // The warm-up page: the three seated rowers in seat order, the race facts, the countdown.
  auto* screen = UnlimitSceneGameUI::instance;
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return screen->warmUI->gameObject()->activeInHierarchy() && screen->warmUI->Rows().size() == 3; }, 5));
  UnlimitWarmUI* warm = screen->warmUI;
  EXPECT_FALSE(screen->dataUI->gameObject()->activeSelf());
  EXPECT_EQ(warm->distanceText->text, "里程：1000m");
  EXPECT_EQ(warm->timeText->text, "比赛时限：30分钟");
  EXPECT_EQ(warm->peopleNumText->text, "人数：3人");
  EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(warm->bg->gameObject())->sizeDelta.y, 3 * UnlimitWarmUI::kRowHeight + 1.5f);
  EXPECT_TRUE(warm->Rows()[2]->self);
  EXPECT_NE(warm->topCountDownTimeText->text.find("距离开始  <color=#C0FF35>00:"), std::string::npos);
  // The fly-over of the start from 15 s before it, for ten seconds at most.
  ASSERT_TRUE(loop().RunUntil([&] { return warm->CameraShowRunning(); }, 30));
  EXPECT_GT(startMs - bm->ServerNow(), 10000);
  EXPECT_TRUE(warm->bottom->activeSelf());
  EXPECT_TRUE(UnlimitRowerScene::current->demoCamera_4P->showCamera->activeSelf());
  // The final countdown in the last five seconds.
  ASSERT_TRUE(loop().RunUntil([&] { return warm->CountDownNumber() > 0; }, 15));
  // The first number is the whole seconds left when the countdown begins: 5 when that frame
  // falls exactly 5 s before the start, else 4 (the frame depends on when the race was started).
  EXPECT_TRUE(warm->middleCountDownText->text == "4" || warm->middleCountDownText->text == "5")
      << warm->middleCountDownText->text;
  EXPECT_FALSE(warm->top->activeSelf());

  // Held while the rider rows before the start.
  ASSERT_TRUE(loop().RunUntil([&] { return bm->ServerNow() >= startMs - 1000; }, 40));
  EXPECT_LT(own->AccumulateDistance(), 1.0f);
  EXPECT_TRUE(own->lockSpeed);
  // Released at the start: the boat moves and the standings show both rowers by lane.
  ASSERT_TRUE(loop().RunUntil([&] { return !own->lockSpeed; }, 5));
  EXPECT_GE(bm->ServerNow(), startMs);
  EXPECT_LT(bm->ServerNow() - startMs, 700);
  RowMessageManager* standings = RowMessageManager::current;
  ASSERT_NE(standings, nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return standings->rowRoomDataDic.count(me) && standings->rowRoomDataDic.count(rival); }, 10));
  EXPECT_TRUE(standings->findSelfSymbol);
  loop().RunFor(10);
  EXPECT_GT(own->AccumulateDistance(), 5.0f);
  ASSERT_EQ(standings->msgByRoadList.size(), 2u);
  EXPECT_EQ(standings->msgByRoadList[0].id(), rival) << "lane 2 before the rider's lane 3";
  EXPECT_EQ(standings->LiveRank(rival), 1) << "the rival rows faster";
  // The data panel replaces the warm-up: the rider's rank, the number of rowers, the values.
  EXPECT_FALSE(warm->gameObject()->activeSelf());
  ASSERT_TRUE(screen->dataUI->gameObject()->activeInHierarchy());
  EXPECT_EQ(screen->dataUI->showNearByNumText->text, "2人");
  EXPECT_EQ(screen->dataUI->curRankText->text, "2");
  EXPECT_EQ(screen->dataUI->curRankEndText->text, "nd");
  EXPECT_NE(screen->dataUI->strokeRateText->text, "--");
  std::vector<std::string> toasts;
  auto shown = screen->dataUI->toast;
  screen->dataUI->toast = [&toasts, shown](const std::string& t) {
    toasts.push_back(t);
    if (shown) shown(t);
  };

  // The rival's finish reaches the banner.
  ASSERT_TRUE(loop().RunUntil([] { return ParvoRankAlert::instance && ParvoRankAlert::instance->IsShown(); }, 90));
  EXPECT_EQ(ParvoRankAlert::instance->warningText->text,
            "恭喜<color=#FFD900>Rower 2002</color>获得第<color=#FFD900>1</color>名");

  // The rider's own finish: the upload, the result to the race's ranking, the finish page with
  // the server's ranking.
  ASSERT_TRUE(loop().RunUntil([&] { return !server->Bodies("result").empty(); }, 400))
      << "rowed " << own->AccumulateDistance();
  auto result = server->Bodies("result")[0];
  EXPECT_EQ(result["eid"], eid);
  EXPECT_GT(result["ridingTime"].get<double>(), 1000 / 6.0);
  EXPECT_EQ(toasts, std::vector<std::string>{"已通过500m"}) << "one toast at 500 m, none past the finish";
  UnlimitSceneResultUI* page = nullptr;
  ASSERT_TRUE(loop().RunUntil([&] {
    auto* ui = GameUIControl::instance;
    page = ui && ui->gameResultUI ? ui->gameResultUI->gameObject()->GetComponentInChildren<UnlimitSceneResultUI>() : nullptr;
    return page && page->rankUI->Rows().size() == 3;
  }, 30));
  EXPECT_EQ(page->gameNameText->text, "1000m划船竞速赛");
  EXPECT_EQ(page->distanceText->text, "1.0");
  auto rows = page->rankUI->Rows();
  EXPECT_EQ(rows[0]->nameText->text, "Rower 2002");
  EXPECT_EQ(rows[0]->timeText->text, "00:02:46.66");
  EXPECT_EQ(rows[1]->rankText->text, "2");
  EXPECT_TRUE(rows[1]->selected);
  EXPECT_EQ(rows[2]->timeText->text, "未完赛");
  EXPECT_TRUE(page->rankObj->activeSelf());
  EXPECT_EQ(page->rankText->text, "2");
  EXPECT_FALSE(page->UnFinishObj->activeSelf());
}

}  // namespace
}  // namespace quorin::app
