// A rower-room race watched as a watcher would: the rider opens the link of a room whose race
// is running, chooses to watch and enters the race scene; the scripted rowers' boats row on the
// water, the camera follows the leader still racing and moves on when the leader finishes, the
// watcher panel shows the race clock and the room's watchers, and once every rower has finished
// the watcher is told and leaves with "QUIT".
#include "app/RowRaceTestSupport.h"
#include "app/SignedInRider.h"

#include <gtest/gtest.h>

#include "rowing/race/UnlimitSceneRankUI.h"

namespace quorin::app {
namespace {

using namespace rowrace;

class RowRaceWatchTest : public RowRaceTest {};

TEST_F(RowRaceWatchTest, AWatcherFollowsTheLeaderStillRacingAndIsToldWhenAllHaveFinished) {
  SignedInRider rider;
  ASSERT_NO_FATAL_FAILURE(rider.Start());
  LocalServices& services = rider.services;
  ASSERT_NO_FATAL_FAILURE(SignInAsRower(services, 0, 0));
  I18N::manager->current_dict->update(nlohmann::json{{"RowerRoomJoinRoomTip2", "Watch the race?"}});
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  testing::RowerRoomServer* server = LocalRowerRoomServer();
  testing::RowRaceBoard* board = LocalRowRaceBoard();
  ASSERT_TRUE(rooms && server && board);
  const uint32_t me = services.RiderId();
  const uint32_t leader = 2001, second = 2002;

  // Two scripted rowers race 500 m; the race is under way when the rider opens the room's link.
  server->options().startInSeconds = 6;
  const int no = server->CreateRoom(leader, "Noon duel", "", 1, 1, 4, /*did=*/1);
  server->AddMember(no, second, true);
  const int eid = server->Start(no);
  ASSERT_GT(eid, 0);
  const int64_t startMs = (Clock() / 1000 + 6) * 1000;
  board->SetRace(static_cast<uint32_t>(eid), 500, startMs);
  board->AddRower({leader, "Rower 2001", static_cast<uint32_t>(server->Track(no, leader)), 5.0f, 30});
  board->AddRower({second, "Rower 2002", static_cast<uint32_t>(server->Track(no, second)), 4.0f, 28});
  board->SetWatchers(5, {me, 3005, 3006, 3007, 3008});
  GameController::manager->Get<QuickJumpManager>()->Jump(11, 0, std::to_string(no), 0, 0);
  ASSERT_TRUE(Answer("Watch the race?", true));
  ASSERT_TRUE(loop().RunUntil([] { return InScene(SceneFlow::kRowerRoomScene) && BikeManager::manager &&
                                          BikeManager::manager->finishInit && BikeManager::manager->primaryBike; }, 60));
  EXPECT_EQ(server->MemberType(no, me), 3);
  EXPECT_FALSE(rooms->IsSelfParticipant());
  BikeManager* bm = BikeManager::manager;
  ASSERT_EQ(rooms->detailInfo.start_at * 1000, startMs);

  // Both boats come onto the water with their names; the camera follows the leader.
  ASSERT_TRUE(loop().RunUntil([&] { return bm->peers.count(leader) && bm->peers.count(second); }, 20));
  EXPECT_EQ(bm->peers[leader]->bikeController->nickname, "Rower 2001");
  ASSERT_TRUE(loop().RunUntil([&] { return bm->GetFocusPlayer() && bm->GetFocusPlayer()->bikeID == leader; }, 20));
  EXPECT_GE(bm->ServerNow(), startMs) << "the race has started (the leader may come on its very first frame)";
  EXPECT_TRUE(bm->primaryBike->lockSpeed) << "a watcher's own boat stays at the line";
  loop().RunFor(10);
  EXPECT_GT(bm->peers[leader]->AccumulateDistance(), bm->peers[second]->AccumulateDistance());
  EXPECT_LT(bm->primaryBike->AccumulateDistance(), 1.0f);

  // The watcher panel: the race clock, the number of watchers and three of the five listed.
  UnlimitSceneGameUI* screen = UnlimitSceneGameUI::instance;
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(screen->watchUI, nullptr);
  UnlimitSceneWatchUI* watch = screen->watchUI;
  EXPECT_TRUE(watch->gameObject()->activeInHierarchy());
  EXPECT_EQ(watch->watchNumText->text, "<color=#C0FF35>5</color> watching");
  const std::string clock = watch->timeText->text;
  EXPECT_EQ(clock.substr(0, 6), "00:00:") << clock;
  loop().RunFor(2);
  EXPECT_NE(watch->timeText->text, clock) << "the race clock runs";
  for (int i = 0; i < UnlimitSceneWatchUI::kHeads; ++i) EXPECT_TRUE(watch->HeadImage(i)->activeSelf()) << i;

  // The leader crosses the line: the camera moves to the rower still racing.
  ASSERT_TRUE(loop().RunUntil([&] { return bm->GetFocusPlayer() && bm->GetFocusPlayer()->bikeID == second; }, 120));
  EXPECT_GE(bm->ServerNow() - startMs, 100000) << "not before the leader's finish";
  RowMessageManager* standings = RowMessageManager::current;
  ASSERT_NE(standings, nullptr);
  EXPECT_EQ(standings->rowRoomDataDic.count(me), 0u) << "a watcher is not in the standings";
  EXPECT_EQ(standings->rowRoomDataDic.at(leader).totaldistance(), 500u);

  // Everybody has finished: the watcher is told, the race's text says so, "QUIT" leaves.
  ASSERT_TRUE(Alert() != nullptr);
  ASSERT_TRUE(loop().RunUntil([&] { return Alert()->IsShown() && Alert()->contentText->text == "Every rower has finished"; }, 60));
  EXPECT_GE(bm->ServerNow() - startMs, 125000);
  EXPECT_EQ(screen->rowMatchStatusText->text, "The race is over");
  const std::string file = RideComposition::current->record.man.FullName();
  ASSERT_TRUE(Alert()->confirmBtn->Press());
  ASSERT_TRUE(loop().RunUntil([] { return InScene(SceneFlow::kHomeScene); }, 30));
  EXPECT_FALSE(std::filesystem::exists(file)) << "a watcher keeps no record";
}

}  // namespace
}  // namespace quorin::app
