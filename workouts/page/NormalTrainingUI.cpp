/*
 * Builds the workout page when the display instantiates its template, then runs it frame by frame.
 * Register stores a factory in the shared template table, and Build puts the widgets on the object
 * it is given. Start then moves the power chart into bottomObj, which Build must have created by
 * then. Update drives the video manager and, once a workout and a bike are present, the heart-rate
 * test and CheckTorsion, which share the TrainingMan singleton that OnDestroy empties.
 */
#include "workouts/page/NormalTrainingUI.h"

#include "engine/text/Texts.h"
#include "workouts/video/VideoManager.h"

#include "engine/MainLoop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/WarningAlert.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/page/PageStyle.h"
#include "workouts/page/RowSupport.h"
#include "workouts/page/TraniningTipAnimationUI.h"
#include "workouts/page/WorkoutLeftUI.h"

namespace quorin {

void NormalTrainingUI::Register() {
  // The display makes every mode's template; the page is built for a structured workout ride.
  GameUIControl::templates[kTemplate] = [](engine::GameObject* go) {
    // The mode is read when the display makes the object, not when the template is registered, so
    // one registration serves rides of different modes.
    if (page::Mode() == MatchType::Workout) Build(go);
  };
}

NormalTrainingUI* NormalTrainingUI::Build(engine::GameObject* go) {
  // A second call on the same object returns the existing page, so the canvas and widgets are not
  // created twice.
  if (auto* page = go->GetComponent<NormalTrainingUI>()) return page;
  auto* canvas = go->AddComponent<engine::ui::Canvas>();
  canvas->sortingOrder = 5;
  engine::ui::RectTransform::Of(go)->SetStretch();
  auto* page = go->AddComponent<NormalTrainingUI>();
  page->bottomObj = engine::GameObject::Create("bottomObj", go).get();
  auto* bottom = engine::ui::RectTransform::Of(page->bottomObj);
  // The power chart's corner: bottom left, beside the live-data strip.
  bottom->anchorMin = bottom->anchorMax = bottom->pivot = {0, 0};
  bottom->sizeDelta = {420, 200};
  page->leftUI = engine::GameObject::Create("WorkoutLeftUI", go)->AddComponent<WorkoutLeftUI>();
  // At home on the right of the screen; 500 units further right it waits out of sight.
  auto* banner = page::MakeRect(go, "TraniningTipAnimationUI", {1440, 140}, {460, 60});
  page->tipAnimation = banner->AddComponent<TraniningTipAnimationUI>();
  return page;
}

void NormalTrainingUI::Start() {
  SetChartGoParent();
  if (auto* vm = VideoManager::Current()) vm->RestoreIndex();
}

void NormalTrainingUI::SetChartGoParent() {
  auto* display = GameUIControl::instance;
  if (display && display->powerChart && bottomObj) display->powerChart->SetParent(bottomObj);
}

void NormalTrainingUI::Update() {
  // The area is switched back on every frame, so hiding it from elsewhere lasts no longer than
  // until the next Update.
  if (bottomObj && !bottomObj->activeSelf()) bottomObj->SetActive(true);
  if (auto* vm = VideoManager::Current()) vm->Update();
  TrainingMan* tm = TrainingMan::Instance();
  auto* bm = BikeManager::manager;
  // The video manager has already been updated above, so it runs even without a selected workout;
  // an empty step list counts as no workout here.
  if (!tm || !tm->selectedNormalWorkout || tm->selectedNormalWorkout->stepList.empty() || !bm || !bm->primaryBike)
    return;
  tm->CalCulateTestHeart(bm->primaryBike->HeartRate());
  CheckTorsion();
}

void NormalTrainingUI::CheckTorsion() {
  // The field starts at 20, so the first frame may already warn. After a warning it restarts at 0
  // and needs 20 s of frame time. Without a warning it stays full, and the test below runs every
  // frame.
  if (torsionCoolDown < 20) {
    torsionCoolDown += static_cast<float>(engine::Time::deltaTime());
    return;
  }
  TrainingMan* tm = TrainingMan::Instance();
  auto* bm = BikeManager::manager;
  auto* gc = GameController::manager;
  if (!tm || !bm || !bm->primaryBike || !gc) return;
  MBike& bike = *bm->primaryBike;
  WarningAlert* toast = gc->fullScreenWarningAlert;
  // Low torsion together with power above the target triggers the warning. While the toast is
  // already showing, nothing is replaced and the cooldown is not restarted, so the next frame
  // tries again.
  if (bike.Torsion() < 5 && bike.Power() > tm->TargetPower() && toast && !toast->IsShown() &&
      page::Machine() == ConnectMode::Bicycle) {
    toast->Show(Tr(kLowTargetKey));
    torsionCoolDown = 0;
  }
}

void NormalTrainingUI::OnDestroy() {
  if (TrainingMan* tm = TrainingMan::Instance()) tm->EmptyData();
}

}  // namespace quorin
