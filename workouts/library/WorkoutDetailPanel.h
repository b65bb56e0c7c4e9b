// The class detail of the workout library: the plan list (a flat list, or one opening list per
// week under "WEEK n" headers) with the class description at the top, and beside it either the
// description or the selected workout's tabs (training view, step list, ranking) by class kind
// and machine. Selecting an entry loads its steps and, for music and rowing classes, its ranking.
//
//   panel->GetDetailData([] { Shown(); }, pw, [] { Failed(); });
//   panel->OnClassDetailItemClickCallback(2, 1, workout);   // week 2's second workout
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "foundation/UtilCallbacks.h"
#include "workouts/model/WorkoutRecords.h"

namespace quorin {

class WorkoutNormalTrainingView;
class WorkoutMusicTrainingView;
class WorkoutMusicRankingView;

// One row of a workout's step list.
class WorkoutStageItem : public engine::Component {
 public:
  engine::ui::Text* numText = nullptr;
  engine::ui::Text *normalStageText = nullptr, *normalTimeText = nullptr, *normalFTPText = nullptr;
  engine::ui::Text *musicStageText = nullptr, *musicTimeText = nullptr, *musicPositionText = nullptr,
                   *musicCadanceText = nullptr;
  static WorkoutStageItem* Create(engine::GameObject* parent);
  void SetContent(int index, bool isMusic, const WorkoutStep& step);
};

// The introduction tab: the step list of the selected workout.
class WorkoutDetailsView : public engine::Component {
 public:
  engine::GameObject *normalTopBar = nullptr, *musicTopBar = nullptr, *rowerMusicTopBar = nullptr;
  engine::GameObject* scrollRect = nullptr;  // the list area
  engine::ui::ScrollRect* scroll = nullptr;
  engine::GameObject* itemParent = nullptr;  // its first two children stay
  std::vector<WorkoutStageItem*> rows;
  static WorkoutDetailsView* Build(engine::GameObject* parent);
  void SetData(int workoutStepId, bool isMusic);
  // The list area's bottom offset (46 on a rower).
  float bottomOffset = 0;
};

class WorkoutClassDetailItem : public engine::Component {
 public:
  engine::GameObject* lastWorkoutTagGo = nullptr;
  engine::ui::Text* lastWorkoutTagText = nullptr;
  engine::GameObject* lastWorkoutTagImageGo = nullptr;
  engine::ui::Image* lastWorkoutTagImage = nullptr;
  engine::ui::Image* _lastWorkoutTagGoImage = nullptr;
  engine::ui::Button* button = nullptr;
  engine::GameObject* selectBg = nullptr;
  engine::ui::Text* nameText = nullptr;
  WorkoutPtr dataBean;
  int rIndex = 0, index = 0;
  // The progress bar's horizontal scale (0..1).
  float progressScale = 0;

  static constexpr float kHeight = 62;
  using ClickCallback = std::function<void(int rIndex, int index, const WorkoutPtr& bean)>;
  static WorkoutClassDetailItem* Create(engine::GameObject* parent);
  void SetContent(int rIndex, int index, const WorkoutPtr& bean, ClickCallback itemClickCallback,
                  const LastWorkout* preWorkoutLastWorkout, bool select);
  void SetSelect(bool select);
  // Seconds since 1970 (UTC) as the tags count them (tests set their own).
  static inline std::function<long long()> now;
};

class WorkoutClassDetailRootItem : public engine::Component {
 public:
  engine::GameObject *contentRectTransform = nullptr, *lastWorkoutGo = nullptr, *selectBg = nullptr,
                     *itemParent = nullptr, *arrowImageOn = nullptr, *arrowImageOff = nullptr;
  engine::ui::Button* button = nullptr;
  engine::ui::Text* nameText = nullptr;
  bool isOn = false;
  const WorkoutList* dataBean = nullptr;
  float height = 0, childHeight = 0;

  static WorkoutClassDetailRootItem* Create(engine::GameObject* parent);
  void SetData(int index, const WorkoutList& bean, std::function<void(int)> callback);
  void SetSelect(bool select);
  void SetChildStatusOn(bool status);
  void SetLastWorkout();
  bool GetIsOn() const { return isOn; }
  void Update() override;
};

class WorkoutDetailPanel : public engine::Component {
 public:
  engine::ui::ScrollRect* scrollRect = nullptr;
  engine::GameObject* workoutClassDetailItemParent = nullptr;
  engine::GameObject* descGObj = nullptr;
  engine::ui::Text *descTitleText = nullptr, *descTypeText = nullptr, *descDetailText = nullptr;
  std::vector<engine::ui::Image*> descDiffImages;
  engine::GameObject *descDiffImagesGroup = nullptr, *descNeedImage = nullptr;
  engine::GameObject* detailGObj = nullptr;
  std::array<engine::ui::Toggle*, 7> detailTopToggles{};
  engine::ui::Image* toggleBg = nullptr;
  WorkoutNormalTrainingView* workoutNormalTrainingView = nullptr;
  WorkoutMusicTrainingView* workoutMusicTrainingView = nullptr;
  WorkoutMusicRankingView* workoutMusicRankingView = nullptr;
  WorkoutDetailsView* workoutDetailsView = nullptr;
  engine::GameObject* coachGo = nullptr;
  engine::ui::Image* coachHeader = nullptr;
  engine::ui::Text *coachnameText = nullptr, *coachDescText = nullptr;
  engine::ui::Button* coachButton = nullptr;
  engine::GameObject* lookDetailUI = nullptr;
  engine::ui::Image* lookDetailImage = nullptr;
  engine::ui::Button* closeLookDetailButton = nullptr;
  engine::GameObject* videoTagGo = nullptr;
  PreWorkoutPtr _preWorkout;
  std::vector<WorkoutClassDetailRootItem*> _workoutClassDetailRootItems;
  std::vector<std::vector<WorkoutClassDetailItem*>> _workoutClassDetailItems;
  int _rIndex = 0, _index = 0;
  // The start button's place on a rower (moved under the step list).
  bool startInIntroduction = false;

  static WorkoutDetailPanel* Build(engine::GameObject* parent);

  void SetContent(const PreWorkoutPtr& pw);
  void GetDetailData(Util::NoneParamFunction succeed, const PreWorkoutPtr& preworkout, Util::NoneParamFunction fail);
  void OnClassDetailRootItemClickCallback(int rIndex);
  void OnClassDetailItemClickCallback(int rIndex, int index, const WorkoutPtr& bean);
  void SetDetailPanelData(int workoutStepId, int weekNum, int stepNum);
  void GetStepData(int workoutStepId, const WorkoutPtr& workout, bool isMusic);
  void GetRankData(int workoutStepId, bool isMusic);
  WorkoutClassDetailItem* GetDetaiItem(int pid) const;
  WorkoutClassDetailRootItem* GetDetaiRootItem(int pid) const;
  void ResetAllRootItems();
  int GetRootCount() const { return static_cast<int>(_workoutClassDetailRootItems.size()); }
  int GetDetailCount(int rIndex) const;
  void SetScrollRate(const WorkoutClassDetailItem& item);
  // Whether the plan list is built (100 ms after SetContent).
  bool planBuilt = false;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void BuildPlan();
  void FillDescription();
  void ShowDescription(bool description);
  void SwitchTab(int tab, bool on);
  void ClearPlan();
  bool IsMusicClass() const;
  int generation_ = 0;
};

}  // namespace quorin
