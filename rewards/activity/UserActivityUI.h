// The activity page (page 38): the campaign list on the left, the selected activity's title,
// time window, rules, grand prize and prizes on the right, and the join button that enrols the
// rider or, once enrolled, opens the task centre. Also the award pop-up the task centre shows
// for a collected task reward (type 1) or a won draw (type 2).
//
//   UIManager::instance->ShowPage(UIPageType::UserActivityUI);
//   UserActivityUI::instance->joinButton->Click();
//
// Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "rewards/activity/UserActivityMan.h"
#include "shell/MessageHub.h"

namespace quorin {

class ActivityRewardRecord;
class ActivityRewardRecordDetail;

class ActivityChildItem : public engine::Component {
 public:
  std::optional<ActivityItem> item;
  engine::ui::Image* coverImage = nullptr;
  engine::ui::Text* nameText = nullptr;
  engine::GameObject* redDot = nullptr;
  engine::ui::Button* button = nullptr;
  static ActivityChildItem* Build(engine::GameObject* parent);
  void SetContent(const ActivityItem& record);
  void Update() override;
  void OnClick();
};

class ActivityChildGiftItem : public engine::Component {
 public:
  ActivityInfoGroupItem item;
  engine::ui::Image* image = nullptr;
  engine::ui::Text *nameText = nullptr, *ruleDescrible = nullptr;
  engine::GameObject* label = nullptr;
  static ActivityChildGiftItem* Build(engine::GameObject* parent);
  void SetContent(const ActivityInfoGroupItem& record);
};

class UserActivityUI : public engine::Component {
 public:
  static inline UserActivityUI* instance = nullptr;
  static constexpr int64_t kGraceAfterEnd = 432000;  // five days

  engine::ui::Button *backButton = nullptr, *joinButton = nullptr, *ruleButton = nullptr, *ruleClose = nullptr,
                     *rewardRecordButton = nullptr;
  engine::ui::Text *joinText = nullptr, *titleText = nullptr, *subtitleText = nullptr, *timeText = nullptr,
                   *ruleText = nullptr, *prizeName = nullptr, *emptyText = nullptr;
  engine::GameObject *stateObject = nullptr, *ruleAlert = nullptr, *activityList = nullptr, *prizeList = nullptr,
                     *prizeContainer = nullptr, *prizeSplite = nullptr, *bg = nullptr;
  engine::ui::ScrollRect *listScroll = nullptr, *ruleScroll = nullptr;
  engine::ui::Image* prizeImage = nullptr;
  ActivityRewardRecord* rewardRecord = nullptr;
  ActivityRewardRecordDetail* rewardRecordDetail = nullptr;
  engine::Color joinButtonTextColors[2] = {{1, 1, 1, 1}, {0.55f, 0.55f, 0.58f, 1}};

  static UserActivityUI* Build(engine::GameObject* parent);
  void Start() override;
  void OnDestroy() override;

  engine::Task<void> RequestActivityList();
  engine::Task<void> RequestActivity(bool computeScroll);
  engine::Task<void> RequestJoinActivity();
  void SetActivityDetailUI(const std::optional<ActivityInfo>& info);
  void ComputeActivityScroll();
  void ShowEmpty(bool isEmpty);
  void OnBack();
  // The join button's rule: usable while running, or up to five days after the end for an
  // enrolled rider.
  static bool CanJoin(const ActivityDetail& info, int64_t nowSeconds);
  // The list's vertical position that shows row `i` of `n` (1 top, 0 bottom).
  static float ScrollFor(int i, int n);

 private:
  void Run(engine::Task<void> task);
  SubscriptionToken updateMessage_, recordDetailMessage_;
};

// The award pop-up of the task centre.
class UserActivityAwardAnim : public engine::Component {
 public:
  float sizeTime = 0.8f, deltaTimeTwo = 1.2f, moveTime = 100;
  engine::Vector3 bigSize{1.3f, 1.3f, 1.3f}, smallSize{1, 1, 1};
  bool changeBig = false;
  float timer = 0, sizeTimer = 1;
  int titleSprite = 0;  // 0 a task reward, 1 a draw
  engine::ui::Image* awardImage = nullptr;
  engine::ui::Text *awardText = nullptr, *acceptButtonText = nullptr, *bottomTipText = nullptr,
                   *titleText = nullptr;
  engine::ui::Button *acceptButton = nullptr, *equipReceiveButton = nullptr, *equipUseButton = nullptr;
  // The streaks a wave clones (kept hidden) and the parent of the clones.
  std::vector<engine::ui::Image*> leftRects;
  engine::GameObject* content = nullptr;
  // The equipment page's entry (default: the home page, then the equipment page).
  static inline std::function<void()> openEquip;

  static UserActivityAwardAnim* Build(engine::GameObject* parent);
  void InitAwardInfo(const Award& award, int type);
  void Show();
  void Hide();
  void Update() override;
  void OnDisable() override;

 private:
  void UseEquipment();
  // Clones every streak under `content` and sends it to x = 0, fading in and out on the way.
  void StartWave();
  float pulse_ = 0;  // seconds into the current pulse
  engine::Vector3 pulseFrom_{1, 1, 1};
};

}  // namespace quorin
