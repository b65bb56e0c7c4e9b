// The detail view of a camp: its weeks on the left (the current week selected), the courses and
// calendar days of the selected week on the right, and above them the rider's place and
// progress. A tap on a course starts its ride as a music class; the ride is then a camp course
// (GameController::isCamp, TrainingCampManager::selectedCampWorkout).
//
//   detail->SetContent(store->selfCampUserInfo, store->selfCampRankInfo, camp);
//   detail->CourseRows()[0]->clickButton->Click();   // the course's ride
//
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "events/camps/CampRecords.h"
#include "foundation/UtilCallbacks.h"
#include "foundation/widgets/RecyclingScrollView.h"
#include "foundation/UtilColor.h"

namespace quorin {

class CampWeekItem : public engine::Component {
 public:
  engine::ui::Image* bg = nullptr;
  engine::ui::Text *nameText = nullptr, *timeText = nullptr, *statusText = nullptr;
  engine::ui::Button* clickButton = nullptr;
  std::string selectedSp = "Camp/WeekSelected";
  engine::Color normalColor{0.12f, 0.13f, 0.16f, 1};
  const CampScheduleInfo* _info = nullptr;
  engine::Color jinxingzhongColor{Util::AccentColor()}, noJinxingzhongColor{0.6f, 0.62f, 0.64f, 1};
  bool selected = false;

  static CampWeekItem* Build(engine::GameObject* parent);
  void SetContent(const CampScheduleInfo& info, Util::NoneParamFunction callback);
  void SetSelected(bool isSelected);
};

class CampCourseItem : public engine::Component {
 public:
  engine::ui::Image* bg = nullptr;
  std::string finishbgSp = "Camp/CourseOver";
  engine::Color normalColor{0.16f, 0.17f, 0.2f, 1};
  engine::ui::Text *nameText = nullptr, *timeText = nullptr, *calText = nullptr;
  engine::ui::Image* statusImage = nullptr;
  engine::ui::Button* clickButton = nullptr;
  std::string finishSp = "Camp/CourseDone", noFinishSp = "Camp/CourseOpen";

  static CampCourseItem* Build(engine::GameObject* parent);
  virtual void SetContent(const CampWorkoutInfo& info, Util::NoneParamFunction callback);
  // "30min30s" for 1830 seconds.
  static std::string Duration(int32_t seconds);
};

// A course row for screens with a pointer: hover backgrounds and status colours.
class CampCourseItemPC : public CampCourseItem, public engine::ui::IPointerEnterHandler,
                         public engine::ui::IPointerExitHandler {
 public:
  std::string finishPointBgSp = "Camp/CourseOverHover";
  engine::Color finishColor{0.6f, 0.62f, 0.64f, 1}, noFinishColor{1, 1, 1, 1};
  engine::ui::Image *timeIcon = nullptr, *calIcon = nullptr;
  CampWorkoutInfo tempInfo;

  static CampCourseItemPC* Build(engine::GameObject* parent);
  void SetContent(const CampWorkoutInfo& info, Util::NoneParamFunction callback) override;
  void OnPointerEnter(engine::ui::PointerEventData& e) override;
  void OnPointerExit(engine::ui::PointerEventData& e) override;
};

class CalendarItem : public engine::Component {
 public:
  engine::ui::Text *dayText = nullptr, *weekText = nullptr;
  engine::GameObject *statusImage = nullptr, *todayImage = nullptr;
  engine::Color todayColor{Util::AccentColor()}, normalColor{1, 1, 1, 1};
  std::array<std::string, 7> weekdays{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

  static CalendarItem* Build(engine::GameObject* parent);
  void SetContent(const CampDayInfo& info);
};

class TrainingCampDetailUI : public engine::Component {
 public:
  // What the course ride needs beyond the launcher; each may be empty.
  struct Hooks {
    // Makes sure the music download page exists before a class download starts.
    std::function<void()> prepareDownloadPage;
  };
  static inline Hooks hooks;
  // Builds course rows of the pointer kind (`CampCourseItemPC`) instead of plain ones.
  static inline bool pointerRows = false;

  RecyclingScrollView* superScrollView = nullptr;
  engine::GameObject *weekContent = nullptr, *weekItem = nullptr;
  engine::ui::ScrollRect* courseScrollview = nullptr;
  engine::GameObject *courseContent = nullptr, *freeCourseItem = nullptr;
  engine::GameObject* calendarContent = nullptr;
  engine::ui::Text *curText = nullptr, *allText = nullptr, *rankText = nullptr;
  engine::ui::Slider* slider = nullptr;
  engine::ui::Button* aniPlaybutton = nullptr;
  engine::GameObject *contentPanel = nullptr, *loadPanel = nullptr;
  // Whether the loading panel catches input.
  bool loadPanelBlocks = false;

  static TrainingCampDetailUI* Build(engine::GameObject* parent);
  void OnDisable() override;

  void SetLoadingUI();
  void SetContent(const CampUserPtr& selfCampUserInfo, const CampRankPtr& selfCampRankInfo,
                  const CampEntrancePtr& selectedEntranceInfo);
  void SetContentLeftWeek();
  void SetContentRankStatus(const CampRankInfo& info, const CampEntranceInfo& selectedEntranceInfo);
  void SetContentRightCourse(const CampEntrancePtr& selectedEntranceInfo, const std::vector<CampWorkoutInfo>& workoutList);
  void SetContentRightCalendar(const std::vector<CampDayInfo>& dayList);
  void RefreshWeekItemUIState(int jumpIndex);
  void UpdateItemMethod(engine::GameObject* row, int index, const CampEntrancePtr& selectedEntranceInfo);
  // The course tap: checks, then the ride of the course as a music class.
  void OnCourse(const CampEntrancePtr& camp, const CampWorkoutInfo& course);
  // The index of the current week of the store's schedule (the last ongoing, else 0).
  static int CurrentWeek(const std::vector<CampScheduleInfo>& weeks);

  std::vector<CampWeekItem*> WeekRows() const;
  std::vector<CampCourseItem*> CourseRows() const;
  std::vector<CalendarItem*> CalendarCells() const;
  // The week row shown selected, or -1.
  int SelectedWeek() const { return selectedWeek_; }

 private:
  void SelectWeek(CampWeekItem* row, int index, const CampEntrancePtr& camp);
  int selectedWeek_ = -1;
  int loadGeneration_ = 0;
};

}  // namespace quorin
