// The task pages of an opened challenge: one horizontal page per task with its title, text,
// progress, reward icons and one button; a step counter ("2/5") and a strip of page dots that
// follows the pages. The pager snaps to a page when the motion after a drag settles, or jumps
// to a tapped dot. A done task's button claims its rewards, which a pop-up shows for 2 s.
//
//   panel->gameObject()->SetActive(true);
//   panel->SetContent();                         // the tasks of the current challenge
//   panel->challengeTaskListPanelAnim->JumpPage(3, 0.5f);
//   panel->Pages()[0]->rewardButton->Click();    // start, claim or nothing, by the button rules
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Tween.h"
#include "events/challenges/ChallengeManager.h"

namespace quorin {

// The pager on the scroll view's object.
class ChallengeTaskListPanelAnim : public engine::Component,
                                   public engine::ui::IBeginDragHandler,
                                   public engine::ui::IEndDragHandler {
 public:
  engine::ui::ScrollRect* scrollRect = nullptr;
  engine::ui::RectTransform* itemRect = nullptr;  // one page (its width is the page width)
  float DifferenceValue = 1;
  std::function<void(int)> OnChangePageAction;
  bool switchTag = false;
  float contentLayoutSpacing = 0, contentPositionStart = 0, itemSlidingUnit = 0, oldSlidingDistance = 0;
  engine::ui::TweenPtr slideTween;

  void Start() override;
  void Update() override;
  void OnBeginDrag(engine::ui::PointerEventData& e) override;
  void OnEndDrag(engine::ui::PointerEventData& e) override;
  // Tweens the pages so that page `pageIndex` is in view over `scendTime` s, then reports it.
  void JumpPage(int pageIndex, float scendTime);
  // The snap after a drag settles at content x `settledX`: the page it goes to.
  static int SnapPage(float settledX, float unit, float oldSlidingDistance);
  // Reads the layout and sizes the side margins (once shown; also after pages are added).
  void Layout();

 private:
  float ContentX() const;
  void ChangeContentPosition();
  // Tweens the pages to page `page` over `seconds`, then reports it (after a drag the settled
  // position is kept for the next snap).
  void SlideTo(int page, float seconds, bool afterDrag);
  bool laidOut_ = false;
};

// One page dot.
class BottomNaviItem : public engine::Component {
 public:
  engine::ui::Button* button = nullptr;
  engine::ui::CanvasGroup* selectImageCanvasGroup = nullptr;
  engine::ui::Image *defaultImage = nullptr, *selectImage = nullptr;
  std::array<engine::ui::Image*, 3> animImages{};
  int position = 0;

  static BottomNaviItem* Build(engine::GameObject* parent);
  void Start() override;
  void SetContent(int index, bool finishStatus, int selectIndex, std::function<void(int)> onClickAction);
  void SteSelectPosition(int selectIndex, float time);
  void SetAnim(engine::ui::Image* image);

 private:
  engine::ui::TweenPtr fade_;
};

// One reward icon of a page: star (0), equipment (1), avatar (2).
class ChallengeTaskRewardItem : public engine::Component {
 public:
  engine::ui::Image* rewardImage = nullptr;
  engine::GameObject* selectObg = nullptr;
  std::string starRewardSprite = "Challenge/star";

  static ChallengeTaskRewardItem* Build(engine::GameObject* parent, const std::string& name);
  void SetContent(int index, const std::string& imageUrl, bool isSelect);
};

// The pop-up of the rewards won.
class ChallengeRewardPanel : public engine::Component {
 public:
  engine::ui::Button* closeButton = nullptr;
  engine::ui::Image *rewardImage = nullptr, *headerImage = nullptr;
  engine::GameObject *rewardBg = nullptr, *headerBg = nullptr;

  static ChallengeRewardPanel* Build(engine::GameObject* parent);
  // Fills the pop-up (no equipment: `imageUrl` none) and starts its 2 s hide (real time).
  void SetContent(const std::optional<std::string>& imageUrl, const std::string& avatar);
  void OnDisable() override;

 private:
  void Hide();
};

class ChallengeTaskListPanel;

// One task page.
class ChallengeTaskListItem : public engine::Component {
 public:
  engine::ui::Text *titleText = nullptr, *contentMsgText = nullptr, *contentTagText = nullptr;
  engine::ui::Image *titleImage = nullptr, *contentImage = nullptr, *contentTagImage = nullptr;
  std::array<ChallengeTaskRewardItem*, 3> rewardImages{};
  engine::ui::Button* rewardButton = nullptr;
  engine::ui::Text* rewardButtonText = nullptr;
  std::vector<std::string> courseList = ChallengeCondition::CourseList();
  ChallengeTaskBean _challengeTaskBean;

  static ChallengeTaskListItem* Build(engine::GameObject* parent);
  void SetContent(int i, const ChallengeTaskBean& challengeTaskBean);
  void SetViewStatus(const ChallengeTaskBean::TasksItem& tasksItem);
  static std::string GetContentTagText(const ChallengeTaskBean::TasksItem& tasksItem);

  // The button rules (A, B, C0-C3) of task `i`.
  void SetButtonStatus(int i, const ChallengeTaskBean& challengeTaskBean);
  static std::string getStartText(int i, const ChallengeTaskBean& challengeTaskBean);
  // Sends the challenge start; on success refreshes both panels and, with `isCourse`, starts
  // task `index` of the list held before the refresh.
  static void OnStartChallenge(const ChallengeTaskBean& challengeTaskBean, int index, bool isCourse);
  // Marks task `index` in the guide and leads to what its condition asks for.
  static void OnStartTask(int index, const ChallengeTaskBean& challengeTaskBean);
  // Claims the rewards of the task at 1-based position `index` of challenge `cid`.
  static void OnClainReward(int cid, const std::optional<std::string>& rid, const std::string& avatar, int index);
  // The equipment resource id for the signed-in rider (female_rid for sex 0); none without
  // equipment.
  static std::optional<std::string> RiderEquipRid(const ChallengeTaskBean::TasksItem& task);

 private:
  // The tap of rule A: the home status check, the end times, then the start dialog.
  static void StartChallengeTap(const ChallengeTaskBean& bean, int i);
};

class ChallengeTaskListPanel : public engine::Component {
 public:
  engine::ui::Button* backButton = nullptr;
  engine::ui::Text *titleText = nullptr, *titleStepText = nullptr;
  engine::GameObject* itemParent = nullptr;
  ChallengeTaskListPanelAnim* challengeTaskListPanelAnim = nullptr;
  engine::GameObject* bottomNaviParent = nullptr;
  engine::ui::Image* bottomNaviTagImage = nullptr;
  bool loadFinish = false;
  std::vector<ChallengeTaskListItem*> challengeTaskListItems;
  std::vector<BottomNaviItem*> bottomNaviItems;
  std::optional<ChallengeTaskBean> CurrentChallengeTaskBean;
  int currentPageIndex = 0;

  static constexpr float kPageWidth = 900, kPageSpacing = 40, kDotPitch = 111;

  static ChallengeTaskListPanel* Build(engine::GameObject* parent);
  void OnEnable() override;
  void OnDisable() override;

  // Requests the task list of the current challenge and builds the pages.
  void SetContent();
  // Requests the task list again and refills the pages and dots in place.
  void OnRefreshData();
  // Builds pages and dots from a task list the caller has, with page `index` current.
  void SetUI(const ChallengeTaskBean& bean, int index);
  void OnPageChanged(int index);
  void OnScrollRectValueChange(engine::Vector2 position);
  void OnDotTap(int a);

  const std::vector<ChallengeTaskListItem*>& Pages() const { return challengeTaskListItems; }

 private:
  void Build(const ChallengeTaskBean& bean);
  bool wired_ = false;
  uint64_t serial_ = 0;
};

}  // namespace quorin
