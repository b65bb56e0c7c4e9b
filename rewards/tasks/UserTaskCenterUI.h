// The task centre (page 39) of one campaign activity: a tab per task group, the selected
// group's tasks (go to the task, collect its reward, or done), the group prize draw, the big
// prize draw over all groups with its progress bar, the countdown to the activity's end, a
// refresh with a 3 s cooldown, the reward preview bubble, the award pop-up and the QR panel of
// task jumps. Its data lives in UserActivityMan; each visit creates the page afresh.
//
//   UIManager::instance->ShowPage(UIPageType::UserTaskCenterUI);
//   UserTaskCenterUI::instance->bigPrizeButton->Click();    // draws; pop-up or fail dialog, reload
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "rewards/activity/UserActivityMan.h"
#include "shell/MessageHub.h"

namespace quorin {

class UserActivityAwardAnim;
class UserActivityBroadcastUI;
class ActivityRewardRecordDetail;

class TaskChildItem : public engine::Component {
 public:
  TaskInfo item;
  engine::ui::Text *titleText = nullptr, *rateText = nullptr, *taskButtonText = nullptr;
  engine::ui::Slider* slider = nullptr;
  engine::GameObject *separator = nullptr, *doneMark = nullptr;
  engine::ui::Button *rewardIcon = nullptr, *collectButton = nullptr, *taskButton = nullptr;
  engine::ui::Image* rewardImage = nullptr;
  engine::Color taskTextColors[2] = {{1, 1, 1, 1}, {0.55f, 0.55f, 0.58f, 1}};

  static TaskChildItem* Build(engine::GameObject* parent);
  void SetContent(const TaskInfo& task, int index, int count);
  // Server time lies strictly inside the selected group's window.
  static bool CanTaskButtonEnable();
  static bool HavePreCondition();
  // The slider value of a task: min(num, total) / total to 3 decimals; 0 when total is 0.
  static float SliderValue(int num, int total);

 private:
  int index_ = 0;
};

class TaskDateItem : public engine::Component {
 public:
  GroupInfo item;
  int index = 0, len = 0;
  engine::ui::Text *titleText = nullptr, *singleTitle = nullptr;
  engine::GameObject *coverImage = nullptr, *separator = nullptr;
  engine::ui::Button* button = nullptr;

  static TaskDateItem* Build(engine::GameObject* parent);
  void SetContent(const GroupInfo& group, int groupCount, int position);
  void Update() override;
};

// The big prize's progress bar: one segment and state mark per group.
class TaskProgressUI : public engine::Component {
 public:
  std::vector<engine::GameObject*> layouts;  // 1, 2, 3, 4, 5-or-more groups
  std::vector<std::vector<engine::ui::Image*>> images, states;  // per fixed layout (1..4)
  engine::GameObject *progressTransform = nullptr, *maskObject = nullptr;
  // A scroll area that tells when a drag ends.
  class EndDragScrollRect : public engine::ui::ScrollRect {
   public:
    std::function<void()> onEnd;
    void OnEndDrag(engine::ui::PointerEventData& e) override {
      ScrollRect::OnEndDrag(e);
      if (onEnd) onEnd();
    }
  };
  EndDragScrollRect* scroll = nullptr;
  std::function<void()> onEndDrag;  // run when a drag ends, set while more than five groups
  std::string stateSprites[2] = {"task_state_open", "task_state_done"};
  std::string sprite1[2] = {"task_bar1_open", "task_bar1_done"};
  // [len-2]: first open, first done, other open, other done.
  std::string spriteN[3][4] = {{"task_bar2_first_open", "task_bar2_first_done", "task_bar2_open", "task_bar2_done"},
                               {"task_bar3_first_open", "task_bar3_first_done", "task_bar3_open", "task_bar3_done"},
                               {"task_bar4_first_open", "task_bar4_first_done", "task_bar4_open", "task_bar4_done"}};
  std::string childImages[4] = {"task_bar_first_open", "task_bar_first_done", "task_bar_open", "task_bar_done"};

  static TaskProgressUI* Build(engine::GameObject* parent);
  // Fills a group's stretch of the track as far as its tasks are done (none once it is done).
  void FillPart(engine::ui::Image* segment, const GroupInfo& info);
  void InitUI(const std::vector<GroupInfo>& groups);
  void SetUIShow(int len);
  void SetStateShow(engine::ui::Image* image, const GroupInfo& info);
  void SetProgressShow(engine::ui::Image* image, const GroupInfo& info, int len, bool isFirst);
};

class UserTaskCenterUI : public engine::Component {
 public:
  static inline UserTaskCenterUI* instance = nullptr;
  static constexpr float kCountdownSeconds = 10, kRefreshCooldown = 3;

  engine::ui::Button *backButton = nullptr, *homeButton = nullptr, *ask = nullptr, *closeAsk = nullptr,
                     *bigPrizeButton = nullptr, *groupPrizeButton = nullptr, *refreshButton = nullptr;
  engine::ui::Text *titleText = nullptr, *rulesText = nullptr, *timeText = nullptr, *bigPrizeText = nullptr,
                   *groupPrizeText = nullptr, *groupPrizeTitle = nullptr, *groupPrizeRule = nullptr,
                   *groupPrizeName = nullptr, *popText = nullptr;
  engine::ui::Image *groupPrizeImage = nullptr, *popImage = nullptr;
  engine::GameObject *rulesPanel = nullptr, *tabContainer = nullptr, *rowContainer = nullptr, *bigPrizeStrip = nullptr,
                     *popAlert = nullptr;
  TaskProgressUI* progress = nullptr;
  UserActivityAwardAnim* awardAnim = nullptr;
  ActivityRewardRecordDetail* qrPanel = nullptr;
  UserActivityBroadcastUI* ticker = nullptr;  // the activity's award ticker
  engine::Color buttonTextColors[2] = {{1, 1, 1, 1}, {0.55f, 0.55f, 0.58f, 1}};
  int popIndex = -1;
  float timer = 0;
  bool canClickRefresh = true;
  int loadsCompleted = 0;  // complete redraws so far

  static UserTaskCenterUI* Build(engine::GameObject* parent);
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

  engine::Task<void> RequestTaskCenterInfo(std::function<void()> succ);
  void RequestChangeGroupInfo();
  void SetGroupInfoUI();
  engine::Task<void> RequestLottery(int groupId);
  engine::Task<void> RequestReceiveReward(int taskId, int index);
  void SetTimeShow();
  void OnRefresh();
  void OnBack();
  void OnHome();
  // A touch somewhere on the screen while the bubble shows (on `name`).
  void OnTouch(const std::string& name);
  // The name of what a single finger (or the pointer) went down on this frame, or nothing.
  static std::optional<std::string> SingleFingerTouch();

 private:
  void Run(engine::Task<void> task);
  void OnRewardPop(const UserActivityRewardPop& m);
  std::vector<SubscriptionToken> tokens_;
};

}  // namespace quorin
