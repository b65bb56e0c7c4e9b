// The workout library's catalogue: the category tabs of the rider's machine in a snapping tab
// bar, the class rows of the selected tab, and the all/bought toggle pair. A pressed class row
// loads its class and hands it on (the library page then opens the class).
//
//   panel->SetClassItemClickCallback([](const PreWorkoutPtr& pw) { OpenClass(pw); });
//   panel->gameObject()->SetActive(true);   // asks for the categories of the machine
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/Tween.h"
#include "foundation/UtilCallbacks.h"
#include "foundation/widgets/ToggleWidgets.h"
#include "workouts/model/WorkoutRecords.h"

namespace quorin {

using ClassCallback = std::function<void(const PreWorkoutPtr&)>;

// One category tab.
class WorkoutCatalogItem : public engine::Component {
 public:
  engine::ui::Toggle* toggle = nullptr;
  engine::ui::Image* bgImage = nullptr;
  engine::ui::Image* checkmark = nullptr;  // shown while the tab is on
  engine::ui::Text* nameText = nullptr;
  int _index = 0;
  std::function<void(int)> _selectCallback;

  static WorkoutCatalogItem* Create(engine::GameObject* parent);
  // Fills the tab: 366 units wide when `isLargeSize`, else 200 (`isSelect` has no effect).
  void SetContent(int index, bool isLargeSize, const std::string& name, bool isSelect,
                  std::function<void(int)> selectCallback);
};

// One class row (also the recommendation page's rows).
class WorkoutClassItem : public engine::Component {
 public:
  engine::ui::Button* button = nullptr;
  engine::GameObject* lastTrainGo = nullptr;
  engine::ui::Text* nameText = nullptr;
  std::vector<engine::ui::Image*> diffImages;
  engine::ui::Text* typeText = nullptr;
  engine::GameObject* videoTag = nullptr;
  engine::GameObject* coachGo = nullptr;
  engine::ui::Image* coachHeader = nullptr;
  std::string defaultAvatar = "Image/defaultAvatar";
  PreWorkoutPtr _pw;

  static constexpr float kHeight = 120;
  static WorkoutClassItem* Create(engine::GameObject* parent);
  // Fills the row; `action` receives the class once pressing the row has loaded it.
  void SetContent(const PreWorkoutPtr& pw, int lastClassid, ClassCallback action);
  // Colours the marks for `diffculty` on the row's base colour.
  static void SetDiffImage(const std::vector<engine::ui::Image*>& diffImages, int diffculty);
  // The class request of a row (by machine and kind); its reply goes to the workout library.
  static std::string ClassPath(const PreWorkout& pw);

 private:
  void Load(ClassCallback action);
};

// The snap of the scrollable tab bar.
class WorkoutCatalogBarAnim : public engine::Component,
                              public engine::ui::IBeginDragHandler,
                              public engine::ui::IEndDragHandler {
 public:
  engine::ui::ScrollRect* ScrollRect = nullptr;
  engine::GameObject* HorizontalLayoutGroup = nullptr;  // the tab layout (its width)
  float childWidth = 200, spacing = 10;                 // the snap unit's parts
  float DifferenceValue = 0.2f;
  engine::ui::TweenPtr _slideTween;
  bool switchTag = false;
  float contentPositionStart = 0;
  float itemSlidingUnit = 0;
  float scrollRectDecelerationRate = 0;
  int count = 2;
  ToggleSwitchAnim* toggleSwitchAnim = nullptr;
  std::vector<engine::ui::Toggle*> _buttons;

  void Start() override;
  void Update() override;
  void OnBeginDrag();
  void OnEndDrag();
  void ChangeContentPosition(float time);
  // The content's horizontal position.
  float ContentX() const;
  void SetContentX(float x);
  // The bar's drag events (beside the scroll view's own handling).
  void OnBeginDrag(engine::ui::PointerEventData&) override { OnBeginDrag(); }
  void OnEndDrag(engine::ui::PointerEventData&) override { OnEndDrag(); }
};

class WorkoutCatalogPanel : public engine::Component {
 public:
  engine::GameObject* workoutCatalogItemParent = nullptr;
  engine::ui::ToggleGroup* tabGroup = nullptr;
  engine::GameObject* workoutClassItemParent = nullptr;
  ToggleSwitchAnim* toggleSwitchAnim = nullptr;
  ToggleBgGifAnim* toggleBgGifAnim = nullptr;
  WorkoutCatalogBarAnim* barAnim = nullptr;
  int index = 0;
  std::vector<WorkoutCatalogItem*> _workoutCatalogItems;
  std::vector<WorkoutClassItem*> _workoutClassItems;
  engine::GameObject* rowHolder = nullptr;
  ClassCallback _classItemClickCallback;
  int type = 0;
  engine::ui::Toggle *totalToggle = nullptr, *purchasedToggle = nullptr;
  engine::ui::Image* ToggleBg = nullptr;
  engine::GameObject* toggleGroup = nullptr;
  // The category request sent last, and how many replies rebuilt the tabs so far.
  std::string lastCatalogPath;
  int rebuilds = 0;

  static WorkoutCatalogPanel* Build(engine::GameObject* parent);

  void Start() override;
  void OnEnable() override;

  void GetCat(Util::NoneParamFunction success, Util::NoneParamFunction fail, int deviceType);
  void SetData();
  void SetWorkoutCatalogView();
  void FreshCatItems(bool isShowTotal);
  void SetToggleStatus();
  void OnWorkoutCatalogItemClick(int i);
  void OnWorkoutClassItemClick(const PreWorkoutPtr& pw);
  void SetClassItemClickCallback(ClassCallback callback) { _classItemClickCallback = std::move(callback); }
};

}  // namespace quorin
