// The like lock across openings and the count texts after a like or a follow change.
#include <gtest/gtest.h>

#include "social/SocialStore.h"
#include "social/UserPageUI.h"

namespace quorin {
namespace {

TEST(UserPageLockTest, TheLockCountsTheTimeOnThePageAndAway) {
  struct Case {
    const char* what;
    bool stored;
    float waited;  // seconds on the page before leaving
    double away;   // seconds between leaving and reopening
    bool locked;
    float timer;
  } cases[] = {
      {"100 s on the page, 150 s away: 50 s left", true, 100, 150, true, 250},
      {"whole seconds away only", true, 100, 150.9, true, 250},
      {"the limit reached away", true, 100, 200, false, 0},
      {"never liked", false, 0, 0, false, 0},
      {"left unlocked", true, 0, 10, false, 0},
  };
  for (const auto& c : cases) {
    UserPageStore::Reset();
    // A float near 1.7 billion moves in steps of 128, so these times have to be double for the .9
    // in the second case to reach LockOnOpen.
    const double left = 1'700'000'000;
    // The second argument is true when waited is 0, which is how the last case leaves the page
    // unlocked. In the first case 100 + 150 gives 250 of 300 seconds, still locked; in the third
    // 100 + 200 reaches 300 and the lock opens.
    if (c.stored) UserPageStore::StoreOnLeave(7, c.waited == 0, c.waited, left);
    LikeLock lock = UserPageStore::LockOnOpen(7, 300, left + c.away);
    EXPECT_EQ(lock.locked, c.locked) << c.what;
    EXPECT_FLOAT_EQ(lock.timer, c.timer) << c.what;
  }
}

// Zero seconds stored with the flag at false must still come back locked, so the stored time alone
// cannot decide it.
TEST(UserPageLockTest, ALikeLeftInTheSameFrameStaysLocked) {
  UserPageStore::Reset();
  UserPageStore::StoreOnLeave(7, false, 0, 1000);
  EXPECT_TRUE(UserPageStore::LockOnOpen(7, 300, 1010).locked);
  EXPECT_FALSE(UserPageStore::LockOnOpen(8, 300, 1010).locked);  // another rider is free
}

TEST(UserPageCountsTest, LikeAndFansCounts) {
  struct Case {
    const char* shown;
    const char* afterLike;
  } likes[] = {{"15", "16"}, {"0", "1"}, {"1.2w", "1.2w"}, {"3W", "3W"}, {"", ""}, {"12a", "12a"}};
  for (const auto& c : likes) EXPECT_EQ(LikeCountAfterLike(c.shown), c.afterLike) << c.shown;
  EXPECT_EQ(FansCountAfterFollow("10", true), "11");
  EXPECT_EQ(FansCountAfterFollow("11", false), "10");
  EXPECT_EQ(FansCountAfterFollow("2.5w", true), "2.5w");
}

}  // namespace
}  // namespace quorin
