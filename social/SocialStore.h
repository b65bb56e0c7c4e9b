// What the social pages keep between openings: the rider whose page is shown, the like locks
// per rider (seconds already waited and when the page was left), the starting tab of the
// follows page, and the social clock (the local reading at start plus the run's unscaled time,
// so a paced app follows the wall clock and a stepped test its virtual time).
//
//   UserPageStore::ruzoRUserId = 42;
//   LikeLock lock = UserPageStore::LockOnOpen(42, 300, SocialClock::Now());
//
// Main thread only.
#pragma once

#include <map>

namespace quorin {

class SocialClock {
 public:
  // Seconds since 1970-01-01 of the local clock.
  static double Now();
};

// The like button's state when a user page opens.
struct LikeLock {
  bool locked = false;
  float timer = 0;  // seconds already waited
};

struct UserPageStore {
  static inline int ruzoRUserId = 0;
  // user id -> seconds waited when the page was left / when it was left (SocialClock seconds).
  static inline std::map<int, float> stayPageTimeDic;
  static inline std::map<int, double> leavePageDateDic;
  // The follows page's starting tab: 0 follows, 1 fans.
  static inline int myPageSelectedIndex = 0;

  // The lock of `userId` at `now`: locked while the stored seconds plus the whole seconds away
  // stay below `rate`.
  static LikeLock LockOnOpen(int userId, int rate, double now);
  // Remembers the lock when the page is left.
  static void StoreOnLeave(int userId, bool canSupport, float timer, double now);
  static void Reset();
};

}  // namespace quorin
