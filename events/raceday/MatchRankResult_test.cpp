/*
 * Exercises the race ranking panel through its own buttons and methods, with the real MatchRankMan
 * behind it and the server request replaced by a hook. The fixture's answer member is what the
 * next fetch returns, so a test sets it before the click or call that fetches; the hook then
 * parses it and calls back synchronously. The fetches counter shows whether an action asked the
 * server again. Frames and cooldown time are advanced through loop(). The first test needs no
 * panel and checks the shortening of names alone.
 */
#include "events/raceday/MatchRankResult.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "foundation/UtilColor.h"
#include "net/session/SessionRide.h"
#include "ride/hud/map/MapIcons.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// One entry in the form ParseEventRankInfos takes. The default limit of 0 is an uncapped ride; a
// test passes 2 to get a capped one.
json Row(int rank, int id, double score, int limit = 0) {
  return {{"rank", rank},
          {"id", id},
          {"score", score},
          {"limit", limit},
          {"username", "R" + std::to_string(id)},
          {"WKG", 3.14},
          {"weight", 72.4},
          {"heartrate", 0},
          {"device", 1}};
}

// Lengths are counted in UTF-16 units, not bytes: eleven Chinese characters take 33 bytes in UTF-8
// and still stay whole. Four bicycles and one letter make 4 * 2 + 1 = 9 units, so that name is cut
// right after its "a".
TEST(RankRow, NamesAreCutAfterElevenUnits) {
  struct Case {
    std::string name, shown;
  } cases[] = {
      {"Abcdefghijk", "Abcdefghijk"},    // 11 units: whole
      {"Abcdefghijkl", "Abcdefghi..."},  // 12: the first 9 and "..."
      {"骑行者一二三四五六七八", "骑行者一二三四五六七八"},
      {"骑行者一二三四五六七八九", "骑行者一二三四五六..."},
      // Characters outside the basic plane count twice: 4 of them and 4 letters are 12 units.
      {"\U0001F6B4\U0001F6B4\U0001F6B4\U0001F6B4abcd",
       "\U0001F6B4\U0001F6B4\U0001F6B4\U0001F6B4a..."},
      // The ninth unit would split a pair: the cut stops before it.
      {"abc\U0001F6B4\U0001F6B4\U0001F6B4x\U0001F6B4", "abc\U0001F6B4\U0001F6B4\U0001F6B4..."},
  };
  for (const auto& c : cases) EXPECT_EQ(EventRankItem::RowName(c.name), c.shown) << c.name;
}

class RankPanelTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    ManagerSlots::Install(18, "matchRankMan", [] { return std::make_unique<MatchRankMan>(); });
    gcRoot = engine::GameObject::Create("GameController");
    gc = gcRoot->AddComponent<GameController>();
    gc->SetCurMatchTypeDirectly(MatchType::Match);
    // This makes the entry with id 7 the own one, which decides the highlighted row and the rank
    // on the buttons.
    gc->userInfo.id = 7;
    MatchRankMan::hooks = {};
    MatchRankMan::hooks.raceClosed = [] { return false; };
    MatchRankMan::hooks.raceComplete = [] { return false; };
    MatchRankResult::hooks = {};
    MatchRankResult::hooks.raceName = [] { return std::string("Evening race"); };
    MatchRankResult::hooks.inObserverMode = [this] { return observer; };
    // The answer has to be parsed into MatchRankMan before done runs, because the rows are filled
    // from there. A null answer takes the failure path without touching the stored ranks, and
    // still counts as a fetch.
    MatchRankResult::hooks.fetchRanks = [this](std::function<void()> done,
                                               std::function<void()> failed) {
      ++fetches;
      if (answer.is_null()) return failed();
      MatchRankMan::Instance()->ParseEventRankInfos(answer);
      done();
    };
    display = engine::GameObject::Create("MatchGameUI");
    panel = MatchRankResult::Build(display.get());
  }
  // The display goes first, while the controller whose message hub the panel listens on still
  // exists. The hooks are static and capture this fixture, so they are cleared before it is
  // destroyed.
  void TearDown() override {
    display.reset();
    gcRoot.reset();
    MatchRankResult::hooks = {};
    MatchRankMan::hooks = {};
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  EventRankItem* RowView(int i) {
    return panel->rankParentTrans->Child(i)->GetComponent<EventRankItem>();
  }

  // These two own the objects. The plain pointers gc and panel lead into them and dangle once
  // TearDown has reset the owners.
  std::shared_ptr<engine::GameObject> gcRoot, display;
  GameController* gc = nullptr;
  MatchRankResult* panel = nullptr;
  // Ranks 3 and 4 are missing here, which is what makes the panel insert two placeholder rows
  // before rank 5.
  json answer = json::array({Row(1, 3, 230), Row(2, 7, 245.5), Row(5, 9, 300)});
  int fetches = 0;
  bool observer = false;
};

TEST_F(RankPanelTest, OpenFillCloseAndTheOwnRankOnTheButtons) {
  // Nothing to press before the race closes or a result arrives.
  EXPECT_FALSE(panel->openResultDetailBtn->gameObject()->activeSelf());
  EXPECT_FALSE(panel->rankBgObj->activeSelf());
  EXPECT_EQ(panel->nameText->text, "Evening race");

  panel->OpenResultDetail();  // what the race control does at the closing time
  EXPECT_TRUE(panel->rankBgObj->activeSelf());
  EXPECT_TRUE(panel->viewGameBtn->gameObject()->activeSelf());
  EXPECT_TRUE(panel->exitBtn->gameObject()->activeSelf());
  EXPECT_FALSE(panel->openResultBtnMini->gameObject()->activeSelf());
  ASSERT_EQ(panel->rankParentTrans->ChildCount(), 5);  // ranks 1, 2, two placeholders, 5
  EXPECT_EQ(RowView(2)->info.name, "Getting results...");
  EXPECT_EQ(RowView(2)->nameText->text, "Getting r...");  // cut like any long name
  EXPECT_EQ(RowView(2)->timeText->text, "--");
  EXPECT_EQ(panel->rank, 2);

  ASSERT_TRUE(panel->closeButton->Click());
  EXPECT_FALSE(panel->rankBgObj->activeSelf());
  EXPECT_EQ(panel->rankTextDetail->text, "No. 2");
  EXPECT_EQ(panel->rankTextMini->text, "No. 2");
  // Rank 0 means there is no own rank to show, and the two buttons word that differently.
  panel->SetNearByRank(0);
  EXPECT_EQ(panel->rankTextDetail->text, "match list");
  EXPECT_EQ(panel->rankTextMini->text, "--");

  // Reopened from the small button with a shorter answer: row views are reused, extras go.
  EventRankItem* first = RowView(0);
  answer = json::array({Row(1, 7, 200)});
  ASSERT_TRUE(panel->openResultBtnMini->Click());
  // The rows are counted one frame after the click, so the four surplus views have had time to go.
  loop().RunFrames(1);
  ASSERT_EQ(panel->rankParentTrans->ChildCount(), 1);
  // The same pointer shows that the view was kept and refilled, not built anew.
  EXPECT_EQ(RowView(0), first);
  EXPECT_EQ(RowView(0)->rankText->text, "1");

  // Back to the race: open buttons again, the podium view is told.
  int podiumClosed = 0;
  auto token =
      gc->tinyMsgHub.Subscribe<ClosePodiumView>([&](const ClosePodiumView&) { ++podiumClosed; });
  ASSERT_TRUE(panel->viewGameBtn->Click());
  EXPECT_EQ(podiumClosed, 1);
  EXPECT_TRUE(panel->openResultDetailBtn->gameObject()->activeSelf());
  EXPECT_FALSE(panel->exitBtn->gameObject()->activeSelf());
  // The handler refers to a local counter, so it must be off the hub before this test body ends.
  gc->tinyMsgHub.Unsubscribe(token);

  // The own result view's callback runs after a close.
  int closedInPodium = 0;
  panel->SetCloseEventInPodium([&] { ++closedInPodium; });
  panel->ShowRankObj();
  panel->CloseRankObj();
  EXPECT_EQ(closedInPodium, 1);
}

TEST_F(RankPanelTest, RowsShowTheRidersFigures) {
  answer = json::array({Row(1, 3, 230.456), Row(2, 7, 245.5), Row(3, 8, 250, 2)});
  answer[0]["heartrate"] = 151.25;
  panel->OpenResultDetail();
  ASSERT_EQ(panel->rankParentTrans->ChildCount(), 3);
  EventRankItem* other = RowView(0);
  // 230.456 s is 3 min 50.456 s, and the hundredths are cut, not rounded, which would give 50.46.
  EXPECT_EQ(other->timeText->text, "00:03:50.45");
  EXPECT_EQ(other->wkgText->text, "3.1 W/kg");
  EXPECT_EQ(other->weightText->text, "72 kg");
  EXPECT_EQ(other->heartText->text, "151 bpm");
  EXPECT_EQ(other->deviceText->text, "Static Trainer");
  EXPECT_FLOAT_EQ(other->bgImg->color.a, 0.0f);
  EXPECT_EQ(other->nameText->color, engine::Color::White());
  // The own row: faint white background and the highlight colour on every text.
  EventRankItem* own = RowView(1);
  EXPECT_FLOAT_EQ(own->bgImg->color.a, 0.1f);
  EXPECT_EQ(own->deviceText->color, Util::GetColorFromString("#C0FF35"));
  EXPECT_EQ(own->heartText->text, "--");  // no heart rate
  // A capped ride shows no rank number.
  EXPECT_FALSE(RowView(2)->rankText->gameObject()->activeSelf());
  EXPECT_TRUE(own->rankText->gameObject()->activeSelf());
}

// The cooldown lasts five seconds and is checked at about 1.05, 4.05 and 5.05 s after the click:
// label at 4s, button still dead, button live again.
TEST_F(RankPanelTest, RefreshCooldownAndFinishersRefreshOnlyAnOpenPanel) {
  panel->OpenResultDetail();
  ASSERT_EQ(fetches, 1);
  ASSERT_TRUE(panel->updateButton->Click());
  EXPECT_EQ(fetches, 2);
  EXPECT_EQ(panel->updateText->text, "Update the list (5s)");
  EXPECT_FALSE(panel->updateImage->gameObject()->activeSelf());
  EXPECT_FALSE(panel->updateButton->Click());  // unresponsive during the cooldown
  loop().RunFor(1.05);
  EXPECT_EQ(panel->updateText->text, "Update the list (4s)");
  loop().RunFor(3.0);
  EXPECT_FALSE(panel->updateButton->Click());
  loop().RunFor(1.0);
  EXPECT_EQ(panel->updateText->text, "Update the list");
  EXPECT_TRUE(panel->updateImage->gameObject()->activeSelf());
  EXPECT_TRUE(panel->updateButton->Click());
  EXPECT_EQ(fetches, 3);

  MatchAchievementMsg finished;
  finished.mode = MatchType::Match;
  gc->tinyMsgHub.Publish(finished);
  // The click just above restarted the cooldown, so this also shows that a finisher's message
  // fetches without waiting for it.
  EXPECT_EQ(fetches, 4);
  panel->CloseRankObj();
  gc->tinyMsgHub.Publish(finished);
  EXPECT_EQ(fetches, 4);  // closed body: nothing fetched

  // A failed fetch keeps the rows shown; the rider can refresh again after the cooldown.
  panel->ShowRankObj();
  answer = nullptr;
  panel->UpdateEventRank();
  EXPECT_EQ(panel->rankParentTrans->ChildCount(), 5);
}

TEST_F(RankPanelTest, HiddenOutsideRacesAndForSpectators) {
  observer = true;
  // Nothing tells the panel about the changed flag; it has to notice by itself within a frame.
  loop().RunFrames(1);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  observer = false;
  gc->SetCurMatchTypeDirectly(MatchType::FreeRide);
  // The panel switches itself off again during the activation, as no frame runs before the check.
  panel->gameObject()->SetActive(true);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  gc->SetCurMatchTypeDirectly(MatchType::DateRidingMatch);
  panel->gameObject()->SetActive(true);
  EXPECT_TRUE(panel->gameObject()->activeSelf());
}

}  // namespace
}  // namespace quorin
