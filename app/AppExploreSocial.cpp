#include "app/AppExploreSocial.h"

#include <optional>
#include <utility>

#include "explore/ExploreResultUI.h"
#include "explore/ExploreRows.h"
#include "results/finish/GameResultUI.h"
#include "shell/GameController.h"
#include "social/MyPageUI.h"
#include "social/SocialStore.h"

namespace quorin::app {

void InstallAppExploreSocial() {
  // One like lock per rider, whichever page liked: the rider pages keep the seconds waited and
  // when; a zero wait there means unlocked.
  LegNearInfoItem::now = [] { return SocialClock::Now(); };
  LegNearInfoItem::lockHooks.find = [](int64_t uid) -> std::optional<std::pair<double, double>> {
    const int id = static_cast<int>(uid);
    auto stay = UserPageStore::stayPageTimeDic.find(id);
    auto at = UserPageStore::leavePageDateDic.find(id);
    if (stay == UserPageStore::stayPageTimeDic.end() || stay->second == 0 ||
        at == UserPageStore::leavePageDateDic.end())
      return std::nullopt;
    return std::make_pair(at->second, static_cast<double>(stay->second));
  };
  LegNearInfoItem::lockHooks.store = [](int64_t uid, double at, double waited) {
    const int id = static_cast<int>(uid);
    UserPageStore::leavePageDateDic[id] = at;
    UserPageStore::stayPageTimeDic[id] = static_cast<float>(waited);
  };
  LegNearInfoItem::lockHooks.erase = [](int64_t uid) {
    const int id = static_cast<int>(uid);
    UserPageStore::leavePageDateDic.erase(id);
    UserPageStore::stayPageTimeDic.erase(id);
  };
  // The result panel rebuilds its rider rows when a follow changes anywhere.
  ExploreResultUI::hooks.watchFollowList = [](std::function<void()> changed) -> std::function<void()> {
    auto* gc = GameController::manager;
    if (!gc) return {};
    SubscriptionToken token =
        gc->tinyMsgHub.Subscribe<UpdateFollowListMessage>([changed](const UpdateFollowListMessage&) { changed(); });
    return [token] {
      if (auto* root = GameController::manager) root->tinyMsgHub.Unsubscribe(token);
    };
  };
  // The share picture of an explore ride shows neither the back button nor the scroll bar.
  GameResultUI::hooks.aroundScreenshot = [](GameResultUI& page, bool finished) {
    if (!page.exploreResultUI || !page.exploreResultUI->activeInHierarchy()) return;
    if (auto* panel = page.exploreResultUI->GetComponent<ExploreResultUI>()) panel->Screen(finished);
  };
}

}  // namespace quorin::app
