/*
 * Builds the explore result rows, fills them and wires their buttons. Build has to run before
 * SetContent, since it creates the labels and icons that SetContent writes to. A like sends a
 * request whose callback records a lock under the user id; Update looks that lock up, greys the
 * icon while it holds and drops it when the wait is over. The lock thus belongs to the rider and
 * not to the row, so rows sharing a store or hooks agree.
 */
#include "explore/ExploreRows.h"

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "explore/ExploreGameUI.h"
#include "foundation/UiUtils.h"
#include "net/api/SocialApi.h"
#include "net/pictures/AvatarDownload.h"
#include "results/history/HistoryKit.h"
#include "engine/text/Texts.h"

namespace quorin {

using namespace HistoryKit;

void LegInfoItem::Build() {
  nameText = Label(gameObject(), "nameText", {-250, 0}, {260, 30});
  rankText = Label(gameObject(), "rankText", {-40, 0}, {120, 30});
  timeText = Label(gameObject(), "timeText", {100, 0}, {140, 30});
  statusText = Label(gameObject(), "statusText", {240, 0}, {100, 30});
  for (engine::ui::Text* t : {nameText, rankText, timeText, statusText})
    t->alignment = engine::ui::TextAnchor::MiddleLeft;
}

void LegInfoItem::SetContent(const RecordLegInfo& info) {
  nameText->SetText(info.name);
  rankText->SetText(ExploreGameUI::RankText(info.rank));
  // A score of -1 means no time, so it gets a placeholder instead of going through the formatter.
  timeText->SetText(info.score == -1 ? "--:--.--" : ExploreGameUI::Time(info.score));
  const bool done = info.reach_status == 1;
  statusText->SetText(done ? Tr("完成") : Tr("未完成"));
  statusText->color = done ? succeedColor : failColor;
}

LikeLockStore& LegNearInfoItem::Locks() {
  // The fallback store is created on first use and shared by the rows while likeLocks is unset.
  static LikeLockStore own;
  return likeLocks ? *likeLocks : own;
}

void LegNearInfoItem::Build() {
  avatar = Picture(gameObject(), "avatar", {-250, 0}, {40, 40});
  nameText = Label(gameObject(), "nameText", {-100, 0}, {220, 30});
  nameText->alignment = engine::ui::TextAnchor::MiddleLeft;
  nameButton = nameText->gameObject()->AddComponent<engine::ui::Button>();
  // Two icon buttons: follow (dimmed once followed) and like (greyed while the like waits).
  followButton = Press(gameObject(), "followButton", {150, 0}, {56, 40}, "");
  followIcon = Picture(followButton->gameObject(), "followIcon", {0, 0}, {30, 30});
  followIcon->sprite = "Explore/Follow";
  likeButton = Press(gameObject(), "likeButton", {230, 0}, {56, 40}, "");
  likeIcon = Picture(likeButton->gameObject(), "likeIcon", {0, 0}, {30, 30});
  likeIcon->sprite = "like_on";
  followButton->onClick.AddListener([this] { Follow(); });
  likeButton->onClick.AddListener([this] { Like(); });
  // The handlers read info when pressed, so a row given another rider by SetContent acts on the
  // new one without being wired again.
  nameButton->onClick.AddListener([this] { UiUtils::jumpToUserMainPage(info.uid); });
}

void LegNearInfoItem::SetContent(const LegNearInfo& near) {
  info = near;
  nameText->SetText(near.name);
  // Dropped first so that a refilled row does not keep the previous rider's picture.
  avatar->sprite.clear();
  AvatarDownload::SetAvatarImage(ImageTarget::Of(avatar), near.aid);
  isFollow = near.followed;
  ShowFollow();
}

void LegNearInfoItem::ShowFollow() { followIcon->SetAlpha(isFollow ? 0.4f : 1.f); }

void LegNearInfoItem::Follow() {
  // The reply may come after the row is gone; the handle tells, and must be checked before any
  // member is touched.
  auto handle = gameObject()->Handle();
  const bool was = isFollow;
  SocialApi().HandleUserPageFollow(was, info.uid, false, [this, handle, was] {
    if (handle.expired()) return;
    isFollow = !was;
    Toast(isFollow ? Tr("UserWatchSucc") : Tr("CancelUserWatch"));
    ShowFollow();
  });
}

void LegNearInfoItem::Like() {
  if (!isCanLike) {
    Toast(Tr("userPageSupportTimeRate"));
    return;
  }
  const int64_t uid = info.uid;
  // Captures the uid alone, not the row: the lock is stored even if the row has been destroyed or
  // refilled meanwhile.
  SocialApi().HandleUserPageSupport(uid, [uid] {
    const double at = now ? now() : engine::MainLoop::Get().UnscaledTime();
    if (lockHooks.store) {
      lockHooks.store(uid, at, 0.2);
      return;
    }
    auto& locks = Locks();
    locks.leavePageDateDic[uid] = at;
    locks.stayPageTimeDic[uid] = 0.2;
  });
}

void LegNearInfoItem::Update() {
  std::optional<std::pair<double, double>> lock;
  auto& locks = Locks();
  if (lockHooks.find) {
    lock = lockHooks.find(info.uid);
  } else if (auto at = locks.leavePageDateDic.find(info.uid); at != locks.leavePageDateDic.end()) {
    lock = std::make_pair(at->second, locks.stayPageTimeDic[info.uid]);
  }
  if (!lock) return;
  // With a lock set at 1000 s and 0.2 s already waited, 1010 s gives 10.2 and the like stays
  // blocked; 1299.9 s gives 300.1 and frees it.
  const double waited = (now ? now() : engine::MainLoop::Get().UnscaledTime()) - lock->first + lock->second;
  if (waited < SUPPORT_TIME_RATE) {
    isCanLike = false;
    likeIcon->sprite = "like_off";
  } else {
    if (lockHooks.erase) {
      lockHooks.erase(info.uid);
    } else {
      locks.leavePageDateDic.erase(info.uid);
      locks.stayPageTimeDic.erase(info.uid);
    }
    isCanLike = true;
    likeIcon->sprite = "like_on";
  }
}

namespace ExploreRows {

void FillLegRows(engine::GameObject* content, const std::vector<RecordLegInfo>& legs, float width) {
  // Counts down so that the indexes still to visit hold even if a child leaves the list at once.
  for (int i = content->ChildCount(); i-- > 0;) engine::GameObject::Destroy(content->Child(i));
  float y = 0;
  for (const auto& leg : legs) {
    auto* row = Group(content, "legInfoItem", {0, y}, {width, 40})->AddComponent<LegInfoItem>();
    row->Build();
    row->SetContent(leg);
    // Rows are 40 high, so this leaves a gap of 4: they sit at 0, -44, -88.
    y -= 44;
  }
}

void BindTabs(engine::ui::Toggle* detailToggle, engine::ui::Toggle* legToggle, engine::GameObject* detailList,
              engine::GameObject* legList) {
  detailToggle->onValueChanged.AddListener([detailList, legList](bool on) {
    // The tab being turned off is ignored; the one turned on sets both lists.
    if (!on) return;
    detailList->SetActive(true);
    legList->SetActive(false);
  });
  legToggle->onValueChanged.AddListener([detailList, legList](bool on) {
    if (!on) return;
    detailList->SetActive(false);
    legList->SetActive(true);
  });
}

// Zero, negative and NaN values all give "--".
std::string PowerBest(float watts) { return watts > 0 ? Fixed(watts, 0) : "--"; }

}  // namespace ExploreRows

}  // namespace quorin
