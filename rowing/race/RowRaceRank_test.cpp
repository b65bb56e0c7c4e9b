// The rank and watcher panels of a rowing race: rows from the server's final ranking and from
// live position messages, the live order from the standings, reused rows, and the watcher
// panel's clock, count and avatars.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "rowing/race/RowMessageManager.h"
#include "rowing/race/UnlimitSceneRankUI.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using Position = RowMessageManager::Position;

// `ridingMs` is in milliseconds and 0 stands for a rower still under way. With `placed` false the
// position submessage stays unset, which the panel must tell apart from a position whose rank or
// stroke count is 0.
Position Msg(uint32_t id, uint32_t total, uint32_t rank, uint32_t strokes, uint32_t ridingMs, bool placed = true) {
  Position p;
  p.set_id(id);
  p.set_totaldistance(total);
  p.set_ridingtime(ridingMs);
  if (placed) {
    p.mutable_position()->set_x(rank);
    p.mutable_position()->set_z(strokes);
  }
  return p;
}

// The signed-in user is 1001; 2002 and 2003 have user records, while 2009 is left without one on
// purpose. `root` and `panelRoot` own the objects, so `gc` and `panel` are plain pointers that
// dangle once TearDown has run.
class RowRankPanelTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    sync_messages::UserInfo self;
    self.id = 1001;
    self.nickname = "Me";
    gc->userInfo = self;
    for (auto [id, name] : {std::pair<uint32_t, const char*>{2002, "Ana"},
                            {2003, "A rower whose nickname is far too long for the row"}}) {
      sync_messages::UserInfo u;
      u.id = id;
      u.nickname = name;
      gc->UpdateUser(u);
    }
    panelRoot = engine::GameObject::Create("Panel");
    panel = UnlimitSceneRankUI::Build(panelRoot.get());
  }
  void TearDown() override {
    // Tests point this static at a standings object on their own stack, which is already gone when
    // TearDown runs. It is cleared before the panel is destroyed and before the next test can read
    // it.
    RowMessageManager::current = nullptr;
    panelRoot.reset();
    root.reset();
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  std::shared_ptr<engine::GameObject> root, panelRoot;
  GameController* gc = nullptr;
  UnlimitSceneRankUI* panel = nullptr;
};

TEST_F(RowRankPanelTest, RowsFromTheFinalRanking) {
  // The fifth figure is a time in seconds, cut and not rounded to hundredths: 3725.456 is 1 h 2
  // min 5.456 s and reads 01:02:05.45. Zero and negative times both read as unfinished, and zero
  // and negative stroke counts both read "--". `own` is true just for uid 1001.
  struct Case {
    UnlimitSceneRankInfo info;
    std::string rank, stroke, time;
    bool own;
  } cases[] = {
      {{1, 2002, "Ana", "", 451.25f, 180}, "1", "180", "00:07:31.25", false},
      {{2, 1001, "Me", "", 3725.456f, 1}, "2", "1", "01:02:05.45", true},
      {{3, 2004, "Ben", "", 0, 0}, "3", "--", "未完赛", false},
      {{4, 2005, "Cy", "", -1, -3}, "4", "--", "未完赛", false},
  };
  std::vector<UnlimitSceneRankInfo> list;
  for (const auto& c : cases) list.push_back(c.info);
  panel->SetItemContent(list);
  auto rows = panel->Rows();
  // Fatal on purpose: the loop below indexes `cases` by row, so a wrong row count must stop the
  // test first.
  ASSERT_EQ(rows.size(), std::size(cases));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(cases[i].info.name);
    EXPECT_EQ(rows[i]->rankText->text, cases[i].rank);
    EXPECT_EQ(rows[i]->nameText->text, cases[i].info.name);
    EXPECT_EQ(rows[i]->strokeCount->text, cases[i].stroke);
    EXPECT_EQ(rows[i]->timeText->text, cases[i].time);
    EXPECT_EQ(rows[i]->selected, cases[i].own);
    // Comparing the two booleans checks both directions: the own row must have the highlight
    // colour and the other rows must not.
    EXPECT_EQ(rows[i]->timeText->color == rows[i]->selectColor, cases[i].own);
    EXPECT_EQ(rows[i]->headBg->color == rows[i]->selectColor, cases[i].own);
  }
  // A new ranking replaces the rows.
  panel->SetItemContent({cases[0].info});
  EXPECT_EQ(panel->Rows().size(), 1u);
}

TEST_F(RowRankPanelTest, RowsFromPositionMessagesAreReusedAndNamedFromTheUserRecords) {
  // The rows keep the order of the list passed in: 2009 has the largest distance and rank 4 but
  // stays last, behind 2003, which has no position at all. Sorting is therefore up to the caller.
  panel->SetItemContentByNearBY({Msg(2002, 900, 1, 120, 0), Msg(1001, 800, 2, 0, 0), Msg(2003, 700, 0, 0, 0, false),
                                 Msg(2009, 1000, 4, 140, 166666)});
  auto rows = panel->Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0]->nameText->text, "Ana");
  EXPECT_EQ(rows[0]->strokeCount->text, "120");
  EXPECT_EQ(rows[0]->timeText->text, "未完赛");
  EXPECT_EQ(rows[1]->nameText->text, "Me");
  EXPECT_EQ(rows[1]->strokeCount->text, "--") << "no strokes yet";
  EXPECT_TRUE(rows[1]->selected);
  EXPECT_EQ(rows[2]->rankText->text, "--") << "no position";
  EXPECT_EQ(rows[2]->strokeCount->text, "--");
  const std::string cut = rows[2]->nameText->text;
  // Sizes are unsigned, so without this check `cut.size() - 3` would wrap round for a shorter name
  // and `substr` would throw.
  ASSERT_GE(cut.size(), 3u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  EXPECT_LT(cut.size(), std::string("A rower whose nickname is far too long for the row").size());
  EXPECT_EQ(rows[3]->nameText->text, "") << "an unknown rower has no name";
  EXPECT_EQ(rows[3]->timeText->text, "00:02:46.66");
  // Fewer rowers: the first rows are kept, the rest go.
  engine::GameObject* first = rows[0]->gameObject();
  // The one remaining row showed 2002 before and now has to show 2003, so a reused row must have
  // its texts refilled. Comparing the GameObject pointers proves that it was reused and not
  // rebuilt.
  panel->SetItemContentByNearBY({Msg(2003, 950, 1, 130, 0)});
  ASSERT_EQ(panel->Rows().size(), 1u);
  EXPECT_EQ(panel->Rows()[0]->gameObject(), first);
  EXPECT_EQ(panel->Rows()[0]->rankText->text, "1");
}

// The live list every 2 s: equal distances without ranks get distinct places, a server rank
// comes first, and the stored messages keep what came.
TEST_F(RowRankPanelTest, TheLiveListFollowsTheStandingsEveryTwoSeconds) {
  RowMessageManager standings;
  // Lets every uid in, so that Take does not ask the rower room, which this fixture does not set
  // up.
  standings.hooks.isParticipant = [](uint32_t) { return true; };
  RowMessageManager::current = &standings;
  proto::MsgUserPositionsMessage received;
  *received.add_positions() = Msg(2002, 1800, 0, 90, 0);
  *received.add_positions() = Msg(2003, 1800, 0, 95, 0);
  *received.add_positions() = Msg(1001, 1500, 0, 80, 0);
  *received.add_positions() = Msg(2004, 2000, 1, 99, 400000);
  // The test does not call UpdateRank itself, so LiveList has to return places that are already
  // worked out after a bare Take.
  standings.Take(received);
  auto list = UnlimitSceneRankUI::LiveList();
  ASSERT_EQ(list.size(), 4u);
  std::vector<uint32_t> order, ranks;
  // The comma operator makes both pushes one statement. With a semicolon between them, the second
  // would fall outside the loop, where `p` does not exist.
  for (const auto& p : list) order.push_back(p.id()), ranks.push_back(p.position().x());
  // 2004 leads through its server rank 1. 2002 and 2003 tie at 1800 m and take places 2 and 3 by
  // uid, and 1001 with 1500 m takes place 4.
  EXPECT_EQ(order, (std::vector<uint32_t>{2004, 2002, 2003, 1001}));
  EXPECT_EQ(ranks, (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(standings.rowRoomDataDic.at(2002).position().x(), 0u) << "the live rank stays beside the message";

  // Nothing is shown without the ride driver; the panel refreshes only every 2 s.
  loop().RunFor(2.5);
  // The standings hold four rowers at this point, so the empty panel comes from the missing driver
  // and not from a lack of data. The 2.5 s cover one refresh, after which the timer has to be
  // below 2 again.
  EXPECT_TRUE(panel->Rows().empty());
  EXPECT_LT(panel->timer, 2.0f);
}

TEST_F(RowRankPanelTest, TheWatcherPanelShowsTheClockTheCountAndThreeOfTheWatchers) {
  RowMessageManager standings;
  RowMessageManager::current = &standings;
  auto go = engine::GameObject::Create("Watch");
  auto* watch = UnlimitSceneWatchUI::Build(go.get());
  loop().RunFrames(2);
  for (int i = 0; i < UnlimitSceneWatchUI::kHeads; ++i) EXPECT_FALSE(watch->HeadImage(i)->activeSelf());
  // Five ids come in but there are just `kHeads` images, so the panel has to stop at its own
  // number of heads.
  standings.watchInfo = UnlimitSceneWatchInfo{5, {1001, 2002, 2003, 2004, 2005}};
  loop().RunFor(1.1);
  EXPECT_EQ(watch->watchNumText->text, "<color=#C0FF35>5</color>人");
  for (int i = 0; i < UnlimitSceneWatchUI::kHeads; ++i) EXPECT_TRUE(watch->HeadImage(i)->activeSelf()) << i;
  // Going from five watchers to one checks that heads filled earlier are hidden again. Leaving the
  // surplus images alone would keep old avatars on screen.
  standings.watchInfo = UnlimitSceneWatchInfo{1, {2002}};
  loop().RunFor(1.1);
  EXPECT_EQ(watch->watchNumText->text, "<color=#C0FF35>1</color>人");
  EXPECT_TRUE(watch->HeadImage(0)->activeSelf());
  EXPECT_FALSE(watch->HeadImage(1)->activeSelf());
  EXPECT_FALSE(watch->HeadImage(2)->activeSelf());
}

}  // namespace
}  // namespace quorin
