// The workout library page (UIPageType::Workout): the catalogue, or the detail of one class,
// with the back button and, on a bicycle, the rider's own workouts. Callers show the page, then
// may open one class directly (from a notice, the home page or a recommendation); back then
// closes the page instead of returning to the catalogue.
//
//   UIManager::instance->ShowPage(UIPageType::Workout);
//   WorkoutUI::Instance->jumpFromActivities(-1, 0, 88, [] { Failed(); }, {});
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "foundation/UtilCallbacks.h"
#include "workouts/model/WorkoutRecords.h"

namespace quorin {

class WorkoutCatalogPanel;
class WorkoutDetailPanel;

class WorkoutUI : public engine::Component {
 public:
  static WorkoutUI* Instance;

  engine::ui::Button* backButton = nullptr;
  engine::ui::Button* myWorkoutButton = nullptr;
  engine::ui::Text* titleText = nullptr;
  WorkoutCatalogPanel* workoutCatalogPanel = nullptr;
  WorkoutDetailPanel* workoutDetailPanel = nullptr;
  bool isJumpFromActivities = false;
  bool jumpFromHomepage = false;
  bool jumpFromRecommend = false;

  // The page object with its panels (the page template).
  static std::shared_ptr<engine::GameObject> Build(engine::GameObject* parent);

  void OnWorkoutCatalogPanelClassItemClick(const PreWorkoutPtr& preWorkout);
  void jumpFromActivities(int mode, int catId, int id, Util::NoneParamFunction fail, Util::NoneParamFunction succ);
  void JumpFromHomePage(const PreWorkoutPtr& preWorkout);
  void JumpFromRecommend() { jumpFromRecommend = true; }
  void OnBackButtonClick();
  // The rider's own workouts (class 0), opened as a class.
  void RequestMyWorkouts();

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool Direct() const { return isJumpFromActivities || jumpFromHomepage || jumpFromRecommend; }
  int shown_ = 0;  // counts showings: a reply of an earlier showing is not applied
};

}  // namespace quorin
