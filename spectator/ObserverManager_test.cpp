// The spectator state: the live rider list read whole (digit strings, avatar keys, missing
// weights, ties of the lowest rank, the watched rider kept or cleared) and a bad reply changing
// nothing; group snapshots by time stamp with every look-up agreeing; the comparison set and its
// messages; the climb at a distance.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "events/store/EventManager.h"
#include "shell/GameController.h"
#include "shell/ManagerSlots.h"
#include "spectator/ObserverManager.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using json = nlohmann::json;

json Rider(uint32_t id, int rank, json avatar = "7", json weight = 70, json power = 210) {
  return {{"id", id},          {"team_name", "Team A"}, {"weight", weight},   {"avatar", avatar},
          {"username", "R" + std::to_string(id)}, {"power", power}, {"totalDistance", "1200"},
          {"heartRate", 150},  {"cadence", "88"},       {"rank", rank},       {"speed", 850},
          {"realDistance", 1100}};
}

json Reply(json riders, json teams = json::array({{{"badge", "a.png"}, {"team_name", "Team A"}}})) {
  return {{"live_data", riders}, {"team_list", teams}};
}

class ObserverStateTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    ManagerSlots::Install(17, "eventManager", [] { return std::make_unique<EventManager>(); });
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    ob = ObserverManager::Instance();
    token = gc->tinyMsgHub.Subscribe<ObserverUIMsg>([this](const ObserverUIMsg& m) { seen.push_back(m.index); });
  }
  std::shared_ptr<engine::GameObject> root;
  GameController* gc = nullptr;
  ObserverManager* ob = nullptr;
  SubscriptionToken token;
  std::vector<int> seen;
};

TEST_F(ObserverStateTest, ALiveListIsReadIntoRowsAndSearchEntries) {
  EventManager::Instance()->numberCards[2002] = "102";
  ob->targetObserverUid = 2002;
  json riders = json::array({Rider(2001, 2, "7"), Rider(2002, 1, "12345", 0), Rider(2003, 1, 42, 80)});
  ASSERT_EQ(ob->StoreObserverNearByDataFromHTTP(Reply(riders)), "");
  ASSERT_EQ(ob->observerNearByDataFromHTTPs.size(), 3u);
  const auto& first = ob->observerNearByDataFromHTTPs[0];
  EXPECT_EQ(first.totalDistance, 1200);  // a digit string
  EXPECT_EQ(first.cadence, 88);
  EXPECT_EQ(first.speed, 850);
  // Rows in reply order with the avatar key, the watts per kilogram and the team badge.
  ASSERT_EQ(ob->nearByItemDataList.size(), 3u);
  EXPECT_EQ(ob->nearByItemDataList[0].avatar, "P50007");
  EXPECT_EQ(ob->nearByItemDataList[1].avatar, "P512345");
  EXPECT_FLOAT_EQ(ob->nearByItemDataList[0].wkg, 3.0f);
  EXPECT_FLOAT_EQ(ob->nearByItemDataList[1].wkg, 2.8f);  // no weight: 75 kg
  EXPECT_EQ(ob->nearByItemDataList[2].mId, 2);
  EXPECT_EQ(ob->nearByItemDataList[0].teamFlag, "a.png");
  EXPECT_EQ(ob->nearByItemDataList[1].bikeNo, "102");
  EXPECT_EQ(ob->nearByDataList4Search[1].bikeNo, "102");
  EXPECT_EQ(ob->GetRidingState(2002)->cardNumber, "102");
  // Equal lowest rank: the later rider wins; the watched rider is still listed.
  ASSERT_TRUE(ob->firstRidingState);
  EXPECT_EQ(ob->firstRidingState->id, 2003u);
  EXPECT_EQ(ob->firstRank, 1);
  EXPECT_EQ(ob->targetObserverUid, 2002);
  EXPECT_EQ(seen, std::vector<int>{6});
  // A reply without the watched rider clears it; an empty one empties every list.
  ASSERT_EQ(ob->StoreObserverNearByDataFromHTTP(Reply(json::array({Rider(2001, 1)}))), "");
  EXPECT_EQ(ob->targetObserverUid, -1);
  ASSERT_EQ(ob->StoreObserverNearByDataFromHTTP(Reply(json::array())), "");
  EXPECT_TRUE(ob->observerNearByDataFromHTTPs.empty());
  EXPECT_TRUE(ob->nearByItemDataList.empty());
  EXPECT_TRUE(ob->nearByDataList4Search.empty());
  EXPECT_EQ(seen, (std::vector<int>{6, 6, 6}));
}

TEST_F(ObserverStateTest, AReplyThatCannotBeReadChangesNothing) {
  ob->targetObserverUid = 2001;
  ASSERT_EQ(ob->StoreObserverNearByDataFromHTTP(Reply(json::array({Rider(2001, 1), Rider(2002, 2)}))), "");
  seen.clear();
  json badTeam = json::array({{{"badge", "b.png"}, {"team_name", "Team A"}}});
  struct Case {
    const char* what;
    json data;
  } cases[] = {
      {"no team list", json{{"live_data", json::array({Rider(2002, 1)})}}},
      {"a power that is not whole", Reply(json::array({Rider(2002, 1), Rider(2003, 2, "7", 70, 12.5)}), badTeam)},
      {"an avatar that is not a number", Reply(json::array({Rider(2002, 1, "7;rm")}), badTeam)},
      {"a rank in letters", Reply(json::array({[] { json r = Rider(2002, 1); r["rank"] = "first"; return r; }()}), badTeam)},
      {"a missing key", Reply(json::array({[] { json r = Rider(2002, 1); r.erase("speed"); return r; }()}), badTeam)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(ob->StoreObserverNearByDataFromHTTP(c.data), "");
    EXPECT_EQ(ob->observerNearByDataFromHTTPs.size(), 2u);
    EXPECT_EQ(ob->nearByItemDataList.size(), 2u);
    EXPECT_EQ(ob->targetObserverUid, 2001);
    EXPECT_EQ(ob->GetObserverTeamData("Team A")->badge, "a.png");
  }
  EXPECT_TRUE(seen.empty());
  // A later reply replaces a badge; a team it does not name keeps its own.
  json teams = json::array({{{"badge", "c.png"}, {"team_name", "Team B"}}});
  ASSERT_EQ(ob->StoreObserverNearByDataFromHTTP(Reply(json::array({Rider(2001, 1)}), teams)), "");
  EXPECT_EQ(ob->GetObserverTeamData("Team A")->badge, "a.png");
  EXPECT_EQ(ob->GetObserverTeamData("Team B")->badge, "c.png");
}

ObserverGroupData Snapshot(int64_t t, std::vector<std::vector<int32_t>> groups) {
  ObserverGroupData d;
  d.serverTimeUsec = t;
  d.groups.emplace();
  int id = 1;
  for (auto& members : groups) {
    GroupData g;
    g.groupId = id++;
    g.leaderId = members.front();
    g.memberIds = members;
    d.groups->push_back(g);
  }
  return d;
}

TEST_F(ObserverStateTest, GroupSnapshotsByTimeWithOneAnswerPerRider) {
  // Before any group message: no groups anywhere.
  EXPECT_EQ(ob->GetUserGroupId(2001), -1);
  EXPECT_EQ(ob->GetGroupIDByBikeID(2001), -1);
  EXPECT_EQ(ob->observerGroupData().GroupCount(), 0);
  ASSERT_EQ(ob->StoreObserverNearByDataFromHTTP(Reply(json::array({Rider(2001, 1), Rider(2002, 2)}))), "");
  ob->StoreObserverGroupData(Snapshot(100, {{2001, 2002}, {2003}}));
  EXPECT_EQ(ob->GetUserGroupId(2002), 1);
  EXPECT_EQ(ob->GetGroupIDByBikeID(2003), 2);
  EXPECT_EQ(ob->GetRidingState(2001)->groupId, 1);
  ASSERT_NE(ob->GetGroupMemberIds(1), nullptr);
  EXPECT_EQ(ob->GetGroupMemberIds(1)->size(), 2u);
  EXPECT_EQ(ob->GetGroupById(9), nullptr);
  // An older (or equal) snapshot is not kept, but the riders' groups follow it.
  ob->StoreObserverGroupData(Snapshot(100, {{2002}, {2001}}));
  EXPECT_EQ(ob->observerGroupData().serverTimeUsec, 100);
  EXPECT_EQ(ob->GetUserGroupId(2001), 1);
  EXPECT_EQ(ob->GetGroupIDByBikeID(2001), 2);
  EXPECT_EQ(ob->GetRidingState(2001)->groupId, 2);
  // A rider listed in two groups: the later one from every look-up.
  ob->StoreObserverGroupData(Snapshot(200, {{2001, 2002}, {2002, 2003}}));
  EXPECT_EQ(ob->GetUserGroupId(2002), 2);
  EXPECT_EQ(ob->GetGroupIDByBikeID(2002), 2);
  EXPECT_EQ(ob->GetRidingState(2002)->groupId, 2);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 0), 3);
}

TEST_F(ObserverStateTest, TheComparisonSetTakesOneGroup) {
  ob->AddCompareUser(2001, 4);
  ob->AddCompareUser(2001, 4);
  ob->AddCompareUser(2002, 7);  // the group is taken with the first rider only
  EXPECT_EQ(ob->compareUsers, (std::vector<int32_t>{2001, 2002}));
  EXPECT_EQ(ob->curCompareGroupId, 4);
  EXPECT_EQ(seen, std::vector<int>{10});
  ob->RemoveCompareUser(2001);
  ob->RemoveCompareUser(2009);
  EXPECT_EQ(seen, std::vector<int>{10});
  ob->RemoveCompareUser(2002);
  EXPECT_EQ(ob->curCompareGroupId, -1);
  EXPECT_EQ(seen, (std::vector<int>{10, 12}));
  ob->AddCompareUser(2003, 5);
  ob->ClearCompareUser();
  EXPECT_TRUE(ob->compareUsers.empty());
  EXPECT_EQ(seen, (std::vector<int>{10, 12, 10, 12}));
}

TEST_F(ObserverStateTest, TheClimbAtADistanceAndTheRiderRecord) {
  gc->SetCurMatchTypeDirectly(MatchType::Match);
  EventInfo e;
  e.climbInfos = {RaceClimbInfo{"Col", 1000, 6, "2", "1", 500, 40, 300}};
  EventManager::Instance()->selectedInfo = e;
  EXPECT_FALSE(ob->GetRaceClimbInfo(999));
  EXPECT_EQ(ob->GetRaceClimbInfo(1000)->name, "Col");
  EXPECT_TRUE(ob->GetRaceClimbInfo(1499));
  EXPECT_FALSE(ob->GetRaceClimbInfo(1500));
  gc->SetCurMatchTypeDirectly(MatchType::FreeRide);
  EXPECT_FALSE(ob->GetRaceClimbInfo(1200));
  ob->FocusUser(4242);
  EXPECT_FALSE(ob->focusUser);
  sync_messages::UserInfo u;
  u.id = 4242;
  u.nickname = "Known";
  gc->UpdateUser(u);
  ob->FocusUser(4242);
  ASSERT_TRUE(ob->focusUser);
  EXPECT_EQ(ob->focusUser->nickname, "Known");
}

}  // namespace
}  // namespace quorin
