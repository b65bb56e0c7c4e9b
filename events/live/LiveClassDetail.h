// The detail panels of the two live classes on the event page: the live group workout class
// (`TeamWorkoutDetailUI`, one `WorkoutIntervalItem` row per workout step) and the live music
// class (`MusicTeamDetailUI`, one `MusicTeamIntervalItem` row per class step, the cadence axis
// labels of its chart and the music pre-download button). Both are filled from the selected
// event and the workout library.
//
//   auto* panel = TeamWorkoutDetailUI::Build(detailArea);
//   panel->SetContent(*EventManager::Instance()->selectedInfo);
//   panel->Rows()[0]->normalTimeText->text;   // "05:00"
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/text/Texts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "events/store/EventInfo.h"
#include "foundation/widgets/TextEffects.h"
#include "shell/RideTypes.h"
#include "workouts/model/WorkoutRecords.h"

namespace quorin {

namespace LiveClassText {
// The difficulty colours, index 0 (the base) to 5.
inline const std::vector<std::string> kDiffColors{"#989DA3", "#00A8D3", "#11B664",
                                                  "#FFDB14", "#FFA149", "#FF6849"};
// The colour of difficulty image `i` (from 0) for `difficulty`: the level's colour for the first
// `difficulty` images, the base colour after them (a level beyond 5 takes level 5's colour).
std::string DiffColor(int i, int difficulty);
// The enrolment text of `n` riders of `limit`; `previous` when the count is beyond the limit
// (or negative).
std::string OrderText(int n, int limit, const std::string& previous);
// The local date and time of `startAt` (s since 1970) as "MM.dd-HH:mm".
std::string StartTime(int64_t startAt);
}  // namespace LiveClassText

// One step row of the group workout's detail.
class WorkoutIntervalItem : public engine::Component {
 public:
  engine::ui::Text *numText = nullptr, *normalStageText = nullptr, *normalTimeText = nullptr,
                   *normalFTPText = nullptr;
  static WorkoutIntervalItem* Build(engine::GameObject* parent);
  // Row `index` (from 0) showing `step`.
  void SetContent(int index, const WorkoutStep& step);
};

// One step row of the music class's detail; the pointer over it lights it.
class MusicTeamIntervalItem : public engine::Component {
 public:
  engine::ui::Text *musicNoText = nullptr, *musicStageText = nullptr, *musicTimeText = nullptr,
                   *musicPositionText = nullptr, *musicCadenceText = nullptr;
  engine::ui::Image* bgImage = nullptr;
  std::vector<engine::ui::Text*> contentTexts;
  static MusicTeamIntervalItem* Build(engine::GameObject* parent);
  void SetContent(int number, const WorkoutStep& step);
  void OnPointerEnter();
  void OnPointerExit();
};

// What both detail panels share: the tabs, name, difficulty, type, time, introduction, the
// chart picture and the organiser's avatar.
class LiveClassDetailBase : public engine::Component {
 public:
  engine::ui::Text *startTimeText = nullptr, *enrollnumText = nullptr, *nameText = nullptr,
                   *typeText = nullptr, *timeText = nullptr, *introduceText = nullptr;
  engine::ui::Toggle *trainingToggle = nullptr, *detailsToggle = nullptr;
  engine::GameObject *trainingGO = nullptr, *detailsGO = nullptr, *itemParent = nullptr;
  std::vector<engine::ui::Image*> diffImages;
  engine::ui::Image* powerImage = nullptr;
  engine::ui::Button* headButton = nullptr;  // the organiser's avatar
  engine::ui::Image* headImage = nullptr;
  std::vector<std::string> diffColors = LiveClassText::kDiffColors;

  // The enrolment text of the selected event.
  void SetOrderStatus();
  // The training area (true) or the details area.
  void ShowTraining(bool training);

 protected:
  void BuildCommon(engine::GameObject* go, const std::string& headName);
  void FillCommon(const EventInfo& e);
  void ClearRows();
  int organiserId_ = 0;
  engine::ui::ToggleGroup* tabs_ = nullptr;
};

class TeamWorkoutDetailUI : public LiveClassDetailBase {
 public:
  engine::ui::Toggle* rankToggle = nullptr;
  static TeamWorkoutDetailUI* Build(engine::GameObject* parent);
  void SetContent(const EventInfo& e);
  std::vector<WorkoutIntervalItem*> Rows() const;
};

class MusicTeamDetailUI : public LiveClassDetailBase {
 public:
  engine::ui::Button* downloadBtn = nullptr;
  UnderLineText* downloadText = nullptr;  // the button's label and its underline picture
  std::vector<engine::ui::Text*> chartTexts;  // label 0 carries the highest cadence
  MusicWorkoutPtr musicWorkout = std::make_shared<MusicWorkout>();
  std::vector<std::string> downloadColors{"#C0FF35", "#FFFFFF"};

  // The neighbours of the pre-download; absent ones use the root's rider, the device bridge,
  // the sports-ability dialog and the launcher.
  struct Hooks {
    std::function<bool()> needsAbilityTest;  // spinning bike without a spinning ability value
    std::function<void()> showAbilityTest;
    std::function<bool(const MusicWorkout& w)> isDownloaded;
    // Starts the class's music download in mode `mode`; `done` when it ended.
    std::function<void(const MusicWorkoutPtr& w, std::function<void()> done, MatchType mode)> download;
    std::function<void()> hideDownloadPage;
  };
  static inline Hooks hooks;

  static MusicTeamDetailUI* Build(engine::GameObject* parent);
  void SetContent(const EventInfo& e);
  void SetChartText(const Workout& w);
  void SetDownloadState(bool interactable);
  // The pre-download button.
  void OnDownloadClick();
  // Whether every music file of the class is on the device.
  bool Downloaded() const;
  std::vector<MusicTeamIntervalItem*> Rows() const;
  void OnEnable() override;
  void OnDisable() override;

 private:
  // The mode before a pre-download made its own (restored when it ends).
  std::optional<MatchType> modeBefore_;
  void RestoreMode();
};

}  // namespace quorin
