#include "events/pages/RuzoRMatchRankUI.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "events/pages/MatchTeamInfoPanel.h"
#include "events/store/EventManager.h"
#include "foundation/UiUtils.h"
#include "net/api/EventApi.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using json = nlohmann::json;

api::TeamRankRow Team(const std::string& name, int rank, std::vector<std::string> members) {
  api::TeamRankRow t;
  t.teamName = name;
  t.rank = rank;
  t.score = 3600 + rank;
  t.playerRank = json::array();
  int id = rank * 100;
  for (const auto& m : members)
    t.playerRank.push_back({{"id", ++id}, {"username", m}, {"rank", id % 100}, {"score", 3700.4},
                            {"WKG", 3.26}, {"weight", 71.6}, {"heartrate", 0}, {"device", 0}});
  return t;
}

class OrganiserRanksTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    ManagerSlots::Install(17, "eventManager", [] { return std::make_unique<EventManager>(); });
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    gc->userInfo.nickname = "Me";
    gc->userInfo.weight = 70.4f;
    panel = RuzoRMatchRankUI::Build(root.get());
    panel->gameObject()->SetActive(true);
    panel->superScrollViewTeam->SetActive(true);
  }
  void TearDown() override {
    root.reset();
    EventApi::raceData = {};
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  // The team list as "T<rank>" for team rows and the member's name for member rows.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const auto& r : panel->teamDatas) out.push_back(r.isTeam ? "T" + std::to_string(r.teamRank) : r.username);
    return out;
  }
  void Page(std::vector<api::TeamRankRow> teams) {
    api::TeamRankList page;
    page.added = std::move(teams);
    panel->OnTeamDataBack(page);
  }
  std::shared_ptr<engine::GameObject> root;
  GameController* gc = nullptr;
  RuzoRMatchRankUI* panel = nullptr;
};

TEST_F(OrganiserRanksTest, TeamsExpandWithTheirMembersAndCollapseAgain) {
  Page({Team("Alpha", 1, {"a1", "a2"}), Team("Bravo", 2, {"b1"}), Team("Twin", 2, {"t1"})});
  Page({Team("Charlie", 3, {"c1", "c2", "c3"})});
  using V = std::vector<std::string>;
  EXPECT_EQ(Shown(), (V{"T1", "T2", "T2", "T3"}));
  EXPECT_EQ(panel->curTeamDataCnt, 4);
  // A team of the second page takes its members from every page received.
  gc->tinyMsgHub.Publish(MatchTeamRankShowMsg(3));
  EXPECT_EQ(Shown(), (V{"T1", "T2", "T2", "T3", "c1", "c2", "c3"}));
  // Two teams of one rank: both teams' members after the first of them.
  gc->tinyMsgHub.Publish(MatchTeamRankShowMsg(2));
  EXPECT_EQ(Shown(), (V{"T1", "T2", "b1", "t1", "T2", "T3", "c1", "c2", "c3"}));
  // Collapsing removes member rows only.
  gc->tinyMsgHub.Publish(MatchTeamRankHideMsg(2));
  EXPECT_EQ(Shown(), (V{"T1", "T2", "T2", "T3", "c1", "c2", "c3"}));
  // The expand button of the first view: members below it, the collapse button in its place.
  RuzoRMatchRankItemTeam* first = panel->TeamRow(0);
  ASSERT_TRUE(first->showBtn->gameObject()->activeSelf());
  ASSERT_TRUE(first->showBtn->Click());
  EXPECT_EQ(Shown(), (V{"T1", "a1", "a2", "T2", "T2", "T3", "c1", "c2", "c3"}));
  EXPECT_TRUE(panel->TeamRow(0)->hideBtn->gameObject()->activeSelf());
  EXPECT_FALSE(panel->TeamRow(0)->showBtn->gameObject()->activeSelf());
  RuzoRMatchRankItemTeam* member = panel->TeamRow(1);
  EXPECT_TRUE(member->memberObj->activeSelf());
  EXPECT_EQ(member->memberNameTxt->text, "a1");
  EXPECT_EQ(member->timeText->text, "01:01:40");
  EXPECT_EQ(member->wText->text, "3.3");
  EXPECT_EQ(member->weightText->text, "72Kg");
  EXPECT_EQ(member->heartRateText->text, "--");
  EXPECT_FALSE(member->showBtn->gameObject()->activeSelf());
  ASSERT_TRUE(panel->TeamRow(0)->hideBtn->Click());
  EXPECT_EQ(Shown(), (V{"T1", "T2", "T2", "T3", "c1", "c2", "c3"}));
  // A team index without a team row: the members go to the top.
  panel->teamUserDatas.push_back({});
  panel->teamUserDatas.back().teamIndex = 9;
  panel->teamUserDatas.back().username = "x9";
  panel->OnShowTargetTeamUserRank(9);
  EXPECT_EQ(Shown().front(), "x9");
  // Row 0 is never removed, even a member row.
  panel->OnHideTargetTeamUserRank(9);
  EXPECT_EQ(Shown().front(), "x9");
}

TEST_F(OrganiserRanksTest, RowsAndPinnedOwnRows) {
  RuzoRMatchRankInfo info;
  ASSERT_EQ(RuzoRMatchRankInfo::Parse(json{{"rank", 2},
                                           {"ranks", {{{"id", 5}, {"username", "Ann"}, {"rank", 0}, {"score", 3725.2},
                                                       {"WKG", 2.96}, {"weight", 60.5}, {"heartrate", 151.6}},
                                                      {{"id", 6}, {"username", "Bo"}, {"rank", 2}, {"score", 3800}}}},
                                           {"currUser", {{"id", 6}, {"username", " "}}}},
                                      info),
            "");
  panel->ruzoRMatchRankInfo = info;
  panel->SetContent();
  auto rows = panel->Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->rankText->text, "--");  // rank 0: no rank
  EXPECT_EQ(rows[0]->timeText->text, "01:02:05");
  EXPECT_EQ(rows[0]->wText->text, "3.0");
  EXPECT_EQ(rows[0]->weightText->text, "61Kg");
  EXPECT_EQ(rows[0]->heartRateText->text, "152");
  EXPECT_EQ(rows[1]->rankText->text, "2");
  // A tap opens the rider's page; the own row without a rider opens the rider's own; team rows
  // open none (their id is a position, not a rider).
  std::vector<int> opened;
  UiUtils::SetPageJumps({[&](int uid) { opened.push_back(uid); }, {}, {}, {}});
  gc->userInfo.id = 77;
  ASSERT_TRUE(rows[1]->tapBtn->Click());
  panel->selfItem->info.reset();
  ASSERT_TRUE(panel->selfItem->tapBtn->Click());
  EXPECT_EQ(opened, (std::vector<int>{6, 77}));
  EXPECT_EQ(panel->TeamRow(0)->tapBtn->onClick.ListenerCount(), 0);
  UiUtils::SetPageJumps({});
  panel->SetContent();
  // A blank own row: the rider's own name and dashes.
  EXPECT_EQ(panel->selfItem->nicknameText->text, "Me");
  EXPECT_EQ(panel->selfItem->timeText->text, "--:--:--");
  // Own team without a name hides the pinned row; with one it shows the team.
  panel->selfItem->SetSelfTeamData(api::OwnTeamRank{"", 0, 0, 0});
  EXPECT_FALSE(panel->selfItem->gameObject()->activeSelf());
  panel->selfItem->SetSelfTeamData(api::OwnTeamRank{"Alpha", 10, 3725, 1});
  EXPECT_TRUE(panel->selfItem->gameObject()->activeSelf());
  EXPECT_EQ(panel->selfItem->nicknameText->text, "Alpha");
  EXPECT_EQ(panel->selfItem->timeText->text, "01:02:05");
  // A row of the wrong shape is refused and leaves the ranks as they were.
  EXPECT_NE(RuzoRMatchRankInfo::Parse(json{{"ranks", {{{"id", "five"}}}}}, info), "");
  EXPECT_EQ(info.ranks.size(), 2u);
  // A load-more while a page request runs is ignored.
  panel->requestTeamData = true;
  EventApi::raceData.eventTeamRank.rows.push_back(Team("Alpha", 1, {}));
  panel->RequestTeamRankData();
  EXPECT_TRUE(panel->requestTeamData);
}

}  // namespace
}  // namespace quorin
