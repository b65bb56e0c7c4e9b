// The workout tabs of the class detail: the structured workout's training view (IF, TSS, length,
// chart and GO), the music class's training view (count, length, posture mix, chart with cadence
// labels and GO) and the class ranking with the rider's own row pinned below it when out of view.
//
//   normalView->SetData(pw, workout, 1, 0);     // GO then checks the devices and rides it
//   rankingView->SetContent();                  // after the ranking reply
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "workouts/model/WorkoutRecords.h"

namespace quorin {

class WorkoutNormalTrainingView : public engine::Component {
 public:
  engine::ui::ScrollRect* scrollRect = nullptr;
  engine::ui::Text* nameText = nullptr;
  std::vector<engine::ui::Image*> diffImages;
  engine::GameObject* diffImagesGroup = nullptr;
  engine::GameObject* needHideImg = nullptr;
  engine::ui::Text *ftpText = nullptr, *tssText = nullptr, *timeText = nullptr, *descText = nullptr;
  engine::ui::Button* tssTipButton = nullptr;  // beside the TSS: opens its explanation
  engine::ui::Image* chartImage = nullptr;
  engine::ui::Text *chartStartText = nullptr, *chartEndText = nullptr;  // the chart's time scale
  engine::ui::Button* startButton = nullptr;
  engine::ui::Text* startText = nullptr;
  engine::GameObject* videoTagGo = nullptr;
  NormalWorkoutPtr workout;

  static WorkoutNormalTrainingView* Build(engine::GameObject* parent);
  void SetData(const PreWorkoutPtr& preWorkout, const WorkoutPtr& workout, int weekNum, int stepNum);
  void SetVideoShow(const WorkoutPtr& w);
  // The training views' marks, on base "#989DA3".
  static void SetDiffImage(const std::vector<engine::ui::Image*>& diffImages, int diffculty);
  // Shows the workout's chart: the cached picture, else the download (then cached).
  static void ShowChart(const WorkoutPtr& w, engine::ui::Image* chartImage);

 private:
  void Start_();
};

class WorkoutMusicTrainingView : public engine::Component {
 public:
  engine::ui::Text *nameText = nullptr, *numText = nullptr, *timeText = nullptr, *typeText = nullptr;
  std::vector<engine::ui::Image*> diffImages;
  engine::ui::Image* chartImage = nullptr;
  std::vector<engine::ui::Text*> chartTexts;  // top first; the last is not written
  engine::ui::Button* startButton = nullptr;
  engine::ui::Text* startText = nullptr;
  engine::GameObject* videoTagGo = nullptr;
  engine::ui::CanvasGroup* canvasGroup = nullptr;
  MusicWorkoutPtr workout;

  static WorkoutMusicTrainingView* Build(engine::GameObject* parent);
  void SetContent(const PreWorkoutPtr& preWorkout, const WorkoutPtr& workout, int weekNum, int stepNum);
  void SetChartText(const WorkoutPtr& w);
  void SetVideoShow(const WorkoutPtr& w);
  // The posture mix text of codes 1..5 ("" for others).
  static std::string PostureStepKey(int posture);

 private:
  void Start_();
};

class WorkoutMusicRankingItem : public engine::Component {
 public:
  engine::ui::Image* numImage = nullptr;
  engine::ui::Text* numText = nullptr;
  engine::ui::Image *headerImageBg = nullptr, *headerImage = nullptr;
  engine::ui::Text *nameText = nullptr, *scoreText = nullptr;
  bool isSelect = false;

  static constexpr float kHeight = 80;
  static WorkoutMusicRankingItem* Create(engine::GameObject* parent);
  void SetContent(const MusicRank& rank, bool isSelect);
};

class WorkoutMusicRankingView : public engine::Component {
 public:
  WorkoutMusicRankingItem* workoutMusicRankingItem = nullptr;  // the pinned own row
  engine::GameObject* itemParent = nullptr;
  engine::GameObject* viewport = nullptr;
  int selfIndex = -1;
  std::vector<WorkoutMusicRankingItem*> rows;
  engine::GameObject* rowHolder = nullptr;

  static WorkoutMusicRankingView* Build(engine::GameObject* parent);
  void SetContent();
  // Two frames later: the pinned row hides while the rider's own row is in view.
  void SetSelfItemStatus();
  void OnEnable() override;
};

}  // namespace quorin
