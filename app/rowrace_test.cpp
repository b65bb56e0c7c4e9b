// A rower-room race on the local services, as a rower would row it: the rider joins a room by
// its link, the owner starts 30 s ahead, the rider enters the race scene with the course laid out
// for the room, is held until the start and released at it, rows on the simulated rower against
// a scripted rower in the next lane, sees the scripted rower's finish on the banner, finishes,
// uploads and reads the server's ranking on the finish page.
#include "app/RowRaceTestSupport.h"
#include "app/SignedInRider.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/plugins/system/SimSystem.h"
#include "engine/text/Texts.h"
#include "engine/ui/EventSystem.h"
#include "net/realtime/NetworkInfo.h"
#include "results/finish/GameResultUI.h"
#include "rowing/race/UnlimitSceneRankUI.h"
#include "rowing/race/UnlimitSceneResultShareUI.h"

namespace quorin::app {
namespace {

using namespace rowrace;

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
    EXPECT_EQ(warning->warningText->text, Tr("5 minutes before closing time, please save the data as soon as possible"));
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
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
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
  // Whether the race has started is read on the server's clock, not on the rower's own: with the
  // server's clock an hour ahead, the start has passed.
  ASSERT_GE(quorinnet::NetworkInfo::Get().server_time, 0) << "the clocks are paired in the race";
  EXPECT_FALSE(rooms->RowerRoomStart());
  quorinnet::NetworkInfo::Update([](quorinnet::NetworkInfo::Values& v) { v.server_time += 3'600'000; });
  EXPECT_TRUE(rooms->RowerRoomStart());
  quorinnet::NetworkInfo::Update([](quorinnet::NetworkInfo::Values& v) { v.server_time -= 3'600'000; });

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
  EXPECT_EQ(warm->distanceText->text, "Distance: 1000 m");
  EXPECT_EQ(warm->timeText->text, "Time limit: 30 min");
  EXPECT_EQ(warm->peopleNumText->text, "Rowers: 3");
  EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(warm->bg->gameObject())->sizeDelta.y, 3 * UnlimitWarmUI::kRowHeight + 1.5f);
  EXPECT_TRUE(warm->Rows()[2]->self);
  EXPECT_NE(warm->topCountDownTimeText->text.find("Starts in  <color=#C0FF35>00:"), std::string::npos);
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
  EXPECT_EQ(screen->dataUI->showNearByNumText->text, "2 rowers");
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
            "<color=#FFD900>Rower 2002</color> finished <color=#FFD900>No. 1</color>");

  // The rider's own finish: the upload, the result to the race's ranking, the finish page with
  // the server's ranking.
  ASSERT_TRUE(loop().RunUntil([&] { return !server->Bodies("result").empty(); }, 400))
      << "rowed " << own->AccumulateDistance();
  auto result = server->Bodies("result")[0];
  EXPECT_EQ(result["eid"], eid);
  EXPECT_GT(result["ridingTime"].get<double>(), 1000 / 6.0);
  EXPECT_GT(result["strokes"].get<double>(), 50) << "the strokes rowed (26 a minute), from the own boat";
  EXPECT_LE(result["strokes"].get<double>(), own->strokeCount);
  EXPECT_EQ(toasts, std::vector<std::string>{"500 m done"}) << "one toast at 500 m, none past the finish";
  UnlimitSceneResultUI* page = nullptr;
  ASSERT_TRUE(loop().RunUntil([&] {
    auto* ui = GameUIControl::instance;
    page = ui && ui->gameResultUI ? ui->gameResultUI->gameObject()->GetComponentInChildren<UnlimitSceneResultUI>() : nullptr;
    return page && page->rankUI->Rows().size() == 3;
  }, 30));
  EXPECT_EQ(page->gameNameText->text, "1000 m rowing race");
  EXPECT_EQ(page->distanceText->text, "1.0");
  auto rows = page->rankUI->Rows();
  EXPECT_EQ(rows[0]->nameText->text, "Rower 2002");
  EXPECT_EQ(rows[0]->timeText->text, "00:02:46.66");
  EXPECT_EQ(rows[1]->rankText->text, "2");
  EXPECT_TRUE(rows[1]->selected);
  EXPECT_EQ(rows[2]->timeText->text, "DNF");
  EXPECT_TRUE(page->rankObj->activeSelf());
  EXPECT_EQ(page->rankText->text, "2");
  EXPECT_FALSE(page->UnFinishObj->activeSelf());

  // The race screen's rank panel came up with the upload, live from the standings: both rowers
  // in rank order with their strokes and finish times, the rider's own row marked.
  UnlimitSceneRankUI* live = screen->rankUI;
  ASSERT_NE(live, nullptr);
  EXPECT_TRUE(live->gameObject()->activeSelf());
  EXPECT_EQ(live->gameNameText->text, "Solo race - 1000 m");
  ASSERT_TRUE(loop().RunUntil([&] { return live->Rows().size() == 2 && live->Rows()[1]->timeText->text != "DNF"; }, 5));
  auto liveRows = live->Rows();
  EXPECT_EQ(liveRows[0]->rankText->text, "1");
  EXPECT_EQ(liveRows[0]->nameText->text, "Rower 2002");
  EXPECT_EQ(liveRows[0]->timeText->text, "00:02:46.66");
  EXPECT_NE(liveRows[0]->strokeCount->text, "--");
  EXPECT_FALSE(liveRows[0]->selected);
  EXPECT_EQ(liveRows[1]->rankText->text, "2");
  EXPECT_TRUE(liveRows[1]->selected);

  // The finish page's share button shares the race result, its own buttons out of the picture.
  ASSERT_TRUE(loop().RunUntil([] { return !ParvoRankAlert::instance->IsShown(); }, 10)) << "the finisher banner goes";
  engine::SimSystem::Install();
  auto* finish = dynamic_cast<GameResultUI*>(GameUIControl::instance->gameResultUI);
  ASSERT_NE(finish, nullptr);
  ASSERT_TRUE(finish->shareBtn->Click()) << engine::ui::EventSystem::WhyNotClickable(finish->shareBtn->gameObject());
  ASSERT_TRUE(loop().RunUntil([&] { return !finish->shareBtn->gameObject()->activeSelf(); }, 2));
  EXPECT_TRUE(page->shareUI->gameObject()->activeSelf());
  EXPECT_EQ(page->shareUI->rankText->text, "2");
  ASSERT_TRUE(loop().RunUntil([] { return !engine::SimSystem::Shared().empty(); }, 10));
  EXPECT_TRUE(finish->shareBtn->gameObject()->activeSelf());
  auto clicks = services.Logs().RequestsTo("/quorin/btn-click/UnlimitSceneResultUI/ShareBtn");
  ASSERT_EQ(clicks.size(), 1u);
  auto click = nlohmann::json::parse(clicks[0].body, nullptr, false);
  EXPECT_EQ(click.value("eid", 0), eid);
  EXPECT_EQ(click.value("type", 0), 203);
  engine::SimSystem::Uninstall();
}

}  // namespace
}  // namespace quorin::app
