// The rowing race result page (fresh figures, the rank marks, the pager's swipes) and the race
// screen's end toast over the rank panel.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "rowing/race/UnlimitResultUiAnim.h"
#include "rowing/race/UnlimitSceneGameUI.h"
#include "rowing/race/UnlimitSceneRankUI.h"
#include "rowing/race/UnlimitSceneResultUI.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

class RowResultPageTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    RowerRoomManager::InstallSlot();
    root = engine::GameObject::Create("GameController");
    root->AddComponent<GameController>();
    rooms = RowerRoomManager::Instance();
    // A fatal failure here skips the test body, so no test uses a null `rooms`. TearDown still
    // runs, and resetting the empty `pageRoot` is harmless.
    ASSERT_NE(rooms, nullptr);
    pageRoot = engine::GameObject::Create("Page");
    page = UnlimitSceneResultUI::Build(pageRoot.get());
  }
  void TearDown() override {
    pageRoot.reset();
    root.reset();
    engine::Log::SetEcho(true);
    EngineTest::TearDown();
  }
  std::shared_ptr<engine::GameObject> root, pageRoot;
  RowerRoomManager* rooms = nullptr;
  UnlimitSceneResultUI* page = nullptr;
};

TEST_F(RowResultPageTest, FreshFiguresFromTheRideThatEnded) {
  // Pace is time per 500 m. With the distance capped at 2000 m, 420 s give 420 / 2000 * 500 = 105
  // s, or 01:45. Uncapped, 600 s over 2500 m give 120 s, or 02:00. With no distance there is
  // nothing to divide by, so pace and speed read "--".
  struct Case {
    const char* what;
    bool detail;
    double distance, time, speed;
    std::string name, km, pace, avgSpeed;
  } cases[] = {
      {"a little past the 2000 m line", true, 2003.4, 420, 4.77, "2000m划船竞速赛", "2.0", "01:45", "4.8"},
      {"no race detail: uncapped", false, 2500, 600, 4.17, "", "2.5", "02:00", "4.2"},
      {"nothing rowed", true, 0, 0, 0, "2000m划船竞速赛", "0.0", "--", "--"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // `c` refers to an element of `cases`, which outlives each InitUI call, so the page may keep
    // this function after the iteration that set it.
    page->rideFigures = [&c] {
      UnlimitSceneResultUI::RideFigures f;
      f.hasDetail = c.detail;
      // Set even when `hasDetail` is false. The second case thus proves that the flag decides on
      // the cap: 2500 m must read 2.5 although a race distance of 2000 is present.
      f.raceDistance = 2000;
      f.eid = 95001;
      f.ridingTime = c.time;
      f.distance = c.distance;
      f.avgSpeed = c.speed;
      f.strokes = 212;
      return f;
    };
    page->InitUI();
    EXPECT_EQ(page->gameNameText->text, c.name);
    EXPECT_EQ(page->distanceText->text, c.km);
    EXPECT_EQ(page->paceText->text, c.pace);
    EXPECT_EQ(page->avgSpeedText->text, c.avgSpeed);
    EXPECT_EQ(page->strokeCountText->text, "212");
    EXPECT_FALSE(page->rankObj->activeSelf()) << "the marks wait for the ranking";
    EXPECT_FALSE(page->UnFinishObj->activeSelf());
  }
}

TEST_F(RowResultPageTest, TheRankMarksAndTimeFollowTheOwnRankRow) {
  // A recognisable time is put in first, so that it shows whether SetRankTime overwrites the text
  // or leaves it alone.
  page->totalTimeText->SetText("00:08:00");
  page->SetRank();
  page->SetRankTime();
  EXPECT_FALSE(page->rankObj->activeSelf());
  EXPECT_TRUE(page->UnFinishObj->activeSelf());
  EXPECT_EQ(page->totalTimeText->text, "00:08:00") << "no rank row: the ridden time stays";
  // 451.25 s is 7 min 31.25 s. This page drops the hundredths and shows 00:07:31, unlike the rows
  // of the rank panel.
  rooms->myRank = UnlimitSceneRankInfo{3, 1001, "Me", "", 451.25f, 180};
  page->SetRank();
  page->SetRankTime();
  EXPECT_TRUE(page->rankObj->activeSelf());
  EXPECT_FALSE(page->UnFinishObj->activeSelf());
  EXPECT_EQ(page->rankText->text, "3");
  EXPECT_EQ(page->totalTimeText->text, "00:07:31");
}

TEST_F(RowResultPageTest, SwipesTurnPagesPastFifteenPixelsAndTheMarksFollow) {
  UnlimitResultUiAnim* pager = page->unlimitResultUiAnim;
  loop().RunFrames(3);
  // The expected x values in the steps rest on the recorded page positions, so swiping before the
  // pager has them would test nothing useful.
  ASSERT_TRUE(pager->PositionsRecorded());
  EXPECT_EQ(pager->totalPage, 2);
  // Press and release share the same y, so `dx` alone decides the turn. The 0.4 s afterwards let
  // the slide finish before positions are compared.
  auto swipe = [&](float dx) {
    engine::ui::PointerEventData e;
    e.position = {500, 300};
    pager->OnPointerDown(e);
    e.position = {500 + dx, 300};
    pager->OnPointerUp(e);
    loop().RunFor(0.4);
  };
  // The steps build on each other: each starts on the page the previous one left. A turn needs
  // more than 15 px, and a negative `dx` goes forward. The pages lie 768 apart, so the data page
  // moves from 50 to 50 - 768 = -718 while the rank page comes from 818 to 50.
  struct Step {
    float dx;
    int page;
    bool right;
    float dataX;
  } steps[] = {
      {-15, 0, false, 50},   // exactly 15 px: no turn
      {15, 0, false, 50},
      {-16, 1, true, -718},  // to the rank page
      {-40, 1, true, -718},  // left again on the last page: nothing moves, the right mark stays
      {16, 0, false, 50},    // back
      {30, 0, false, 50},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.dx);
    swipe(s.dx);
    EXPECT_EQ(pager->curPageIndex, s.page);
    EXPECT_EQ(page->rectRight->activeSelf(), s.right);
    EXPECT_EQ(page->rectLeft->activeSelf(), !s.right);
    EXPECT_FLOAT_EQ(page->dataPage->transform().localPosition().x, s.dataX);
    EXPECT_FLOAT_EQ(page->rankPage->transform().localPosition().x, s.dataX == 50 ? 818 : 50);
  }
}

// In the last 3 s before the closing time the rank panel gets one toast instead of the badge.
TEST_F(RowResultPageTest, TheEndToastReplacesTheClosingBadgeOverTheRankPanel) {
  GameController::manager->SetCurMatchTypeDirectly(MatchType::RowerRoomMatch);
  rooms->detailInfo.eid = 95001;
  rooms->detailInfo.distance = 1000;
  rooms->detailInfo.start_at = 1'700'000'000;
  rooms->detailInfo.duration = 600;
  // `start_at` and `duration` are in seconds and the screen's clock is in milliseconds. The clock
  // starts at `end - 2500`, already inside the last 3 s.
  const int64_t end = (rooms->detailInfo.start_at + 600) * 1000;
  int64_t now = end - 2500;
  auto go = engine::GameObject::Create("Screen");
  UnlimitSceneGameUI* screen = UnlimitSceneGameUI::Build(go.get());
  // The clock reads `now` by reference, so assigning the variable later moves the screen's time
  // without running the loop for seconds.
  screen->serverNow = [&now] { return now; };
  std::vector<std::string> toasts;
  screen->dataUI->toast = [&toasts](const std::string& t) { toasts.push_back(t); };
  ASSERT_NE(screen->rankUI, nullptr);
  EXPECT_FALSE(screen->rankUI->gameObject()->activeSelf());
  loop().RunFrames(2);
  // While the rank panel is hidden, the same moment gives the badge and no toast. This is the
  // counterpart to the second half of the test.
  EXPECT_TRUE(screen->statusUI->activeSelf());
  EXPECT_EQ(screen->statusImage->text, "close");
  EXPECT_TRUE(toasts.empty());

  // The badge is switched off by hand, so the check at the end proves that the screen does not
  // switch it on again while the rank panel is up.
  screen->statusUI->SetActive(false);
  screen->ShowRankUI();
  EXPECT_TRUE(screen->rankUI->gameObject()->activeSelf());
  loop().RunFrames(3);
  // Still 1 ms before the closing time, so the screen has now run six frames inside the window
  // with the panel open. A toast sent per frame would appear several times in the list.
  now = end - 1;
  loop().RunFrames(3);
  EXPECT_EQ(toasts, std::vector<std::string>{"比赛结束"});
  EXPECT_FALSE(screen->statusUI->activeSelf());
  EXPECT_EQ(screen->rankUI->gameNameText->text, "个人竞速赛-1000m");
}

}  // namespace
}  // namespace quorin
