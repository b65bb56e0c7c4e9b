/*
 * Supplies the clock that like locks are measured by, and turns a lock stored when a page is left
 * back into a running one when a page next opens for that rider.
 */
#include "social/SocialStore.h"

#include <cmath>

#include "engine/MainLoop.h"
#include "net/realtime/NetManager.h"

namespace quorin {

double SocialClock::Now() {
  static const double start = static_cast<double>(NetManager::GetTime()) / 1000.0;
  return start + engine::MainLoop::Get().UnscaledTime();
}

LikeLock UserPageStore::LockOnOpen(int userId, int rate, double now) {
  auto stay = stayPageTimeDic.find(userId);
  auto left = leavePageDateDic.find(userId);
  if (stay == stayPageTimeDic.end() || stay->second == 0 || left == leavePageDateDic.end()) return {};
  double away = std::floor(now - left->second);
  if (away < 0) away = 0;
  float waited = stay->second + static_cast<float>(away);
  // With a rate of 300, 100 s waited and 50.7 s away give 100 + 50 = 150, still locked; 200 s away
  // give 300, which unlocks.
  if (waited < static_cast<float>(rate)) return {true, waited};
  return {};
}

void UserPageStore::StoreOnLeave(int userId, bool canSupport, float timer, double now) {
  if (canSupport) {
    // The 0 is enough to unlock: LockOnOpen tests it before it uses any older leave time.
    stayPageTimeDic[userId] = 0;
    return;
  }
  // A like left in the same frame still counts as locked (a stored 0 would mean unlocked).
  stayPageTimeDic[userId] = timer > 0.001f ? timer : 0.001f;
  leavePageDateDic[userId] = now;
}

void UserPageStore::Reset() {
  ruzoRUserId = 0;
  stayPageTimeDic.clear();
  leavePageDateDic.clear();
  myPageSelectedIndex = 0;
}

}  // namespace quorin
