/*
 * Shows a rider's figures, targets and class progress in a strip at the bottom of the screen and
 * moves the class on as time passes. Create builds the nodes and lays them out; InitGame then
 * needs the class to be selected, since the step marks and the starting step come from it. Each
 * frame Update reads the mode's clock into ridingTime, which the progress bar, step changes and
 * tips all compare against. TrainingMan holds the class and its current step, MusicManager the
 * tracks and tip audio, and optional hooks do the playing and saving.
 */
#include "workouts/music/MusicBottomData.h"

#include <cmath>
#include <cstdio>

#include "devices/bridge/BLEBridge.h"
#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "foundation/ScrollAlert.h"
#include "foundation/ShowTipUI.h"
#include "ride/bike/MBike.h"
#include "ride/hud/panels/PanelKit.h"
#include "ride/hud/panels/StatusIndicators.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/MusicManager.h"
#include "workouts/music/ScoreManager.h"

namespace quorin {
namespace {

// Rounds to the nearest whole number: 79.6 gives "80". Cadence is floored before it comes here, so
// it reads "79" instead.
std::string Whole(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
  return buf;
}

engine::GameObject* Node(engine::GameObject* parent, const char* name) {
  auto go = engine::GameObject::Create(name, parent);
  go->AddComponent<engine::ui::RectTransform>();
  return go.get();
}

engine::ui::Text* Label(engine::GameObject* parent, const char* name) {
  return Node(parent, name)->AddComponent<engine::ui::Text>();
}

// True when a device sits in the slot, even if it is not connected. Receiving below is the
// stricter test, and the gap between the two decides which hint a cell shows.
bool Filled(BLEType t) {
  auto* hub = BLEBridge::manager;
  return hub && hub->GetDeviceInfoByType(t) != nullptr;
}

// One connected device in any of the slots is enough.
bool Receiving(std::initializer_list<BLEType> slots) {
  auto* hub = BLEBridge::manager;
  if (!hub) return false;
  for (BLEType t : slots)
    if (auto d = hub->GetDeviceInfoByType(t); d && d->connectStatus == 1) return true;
  return false;
}

// On a spinning bike a single slot stands for both power and cadence.
bool Spinning() {
  return BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::SpinningBike;
}

// How long a slot may stay empty before the power or heart rate cell is hidden or, for cadence,
// the long tip comes up.
constexpr float kAbsentSeconds = 10;
// How long the cadence must be off target, or the pedals still, before a warning.
constexpr float kWarnSeconds = 30;

}  // namespace

MusicBottomData* MusicBottomData::Create(engine::GameObject* parent) {
  engine::GameObject* go = Node(parent, "MusicBottomData");
  auto* p = go->AddComponent<MusicBottomData>();
  p->longTipGO = Node(go, "longTipGO");
  p->longTipGO->SetActive(false);
  p->powerGO = Node(go, "powerGO");
  p->targetPowerText = Label(p->powerGO, "targetPowerText");
  p->powerDataGO = Node(p->powerGO, "powerDataGO");
  p->curPowerText = Label(p->powerDataGO, "curPowerText");
  p->powerTipText = Label(p->powerGO, "powerTipText");
  p->cadenceGO = Node(go, "cadenceGO");
  p->targetCadenceText = Label(p->cadenceGO, "targetCadenceText");
  p->cadenceDataGO = Node(p->cadenceGO, "cadenceDataGO");
  p->curCadenceText = Label(p->cadenceDataGO, "curCadenceText");
  p->cadenceTipText = Label(p->cadenceGO, "cadenceTipText");
  p->heartRateGO = Node(go, "heartRateGO");
  p->targetHeartRateText = Label(p->heartRateGO, "targetHeartRateText");
  p->heartRateDataGO = Node(p->heartRateGO, "heartRateDataGO");
  p->curHeartRateText = Label(p->heartRateDataGO, "curHeartRateText");
  p->heartRateTipText = Label(p->heartRateGO, "heartRateTipText");
  p->curCalorieText = Label(go, "curCalorieText");
  p->workoutProgressSlider = Node(go, "workoutProgressSlider")->AddComponent<engine::ui::Slider>();
  p->bgParent = Node(go, "bgParent");
  for (const char* n : {"bg", "fill", "handle"}) Node(p->bgParent, n);
  // The arrow hangs under the cell's data node, so hiding the figure hides its arrow as well.
  auto arrow = [](engine::GameObject* beside) {
    // The arrow nudges about its own origin inside its place.
    engine::GameObject* go = Node(Node(beside, "ArrowPlace"), "ArrowUI");
    auto* a = go->AddComponent<ArrowUI>();
    go->AddComponent<ArrowAnimationAct>();
    go->SetActive(false);
    return a;
  };
  p->powerArrow = arrow(p->powerDataGO);
  p->cadenceArrow = arrow(p->cadenceDataGO);
  p->heartRateArrow = arrow(p->heartRateDataGO);
  // Comes last because it reaches through the pointers set above.
  p->Layout();
  return p;
}

// Creates nodes as well as placing them: the ground, the fill, the units and the captions. It is
// therefore meant to run once, from Create; a second run would add them again.
void MusicBottomData::Layout() {
  using engine::ui::TextAnchor;
  engine::GameObject* go = gameObject();
  // A strip at the bottom of the screen on a dark ground: the class's progress along its top
  // edge, then power, cadence and heart rate (each its figure, unit and target) and calories.
  panels::Place(go, {0.5f, 1}, {0, -20}, {1080, 130});
  auto* ground = go->AddComponent<engine::ui::Image>();
  ground->color = {0.06f, 0.07f, 0.09f, 0.92f};
  ground->raycastTarget = false;
  auto style = [](engine::ui::Text* t, int size, engine::Color c, TextAnchor a = TextAnchor::MiddleLeft) {
    t->fontSize = size;
    t->color = c;
    t->alignment = a;
    t->raycastTarget = false;
  };
  const engine::Color grey{0.72f, 0.75f, 0.8f, 1};
  panels::Place(workoutProgressSlider->gameObject(), {0, 0}, {0, 0}, {1080, 6});
  auto* fill = panels::MakeBox(workoutProgressSlider->gameObject(), "Fill", {0, 0}, {1080, 6},
                               {0.75f, 1, 0.21f, 1});
  workoutProgressSlider->fillRect = engine::ui::RectTransform::Of(fill);
  workoutProgressSlider->fillRect->sizeDelta = {0, 0};
  // The bar only reports progress, so the rider cannot drag it.
  workoutProgressSlider->SetInteractable(false);
  panels::Place(bgParent, {0, 0}, {0, 0}, {1080, 6});
  // Must equal the width given to bgParent just above, because InitStepSlider turns step times
  // into positions with it.
  sliderWidth = 1080;
  struct Cell {
    engine::GameObject *cell, *data;
    engine::ui::Text *value, *target, *tip;
    ArrowUI* arrow;
    const char* unit;
  };
  const Cell cells[] = {
      {powerGO, powerDataGO, curPowerText, targetPowerText, powerTipText, powerArrow, "W"},
      {cadenceGO, cadenceDataGO, curCadenceText, targetCadenceText, cadenceTipText, cadenceArrow, "rpm"},
      {heartRateGO, heartRateDataGO, curHeartRateText, targetHeartRateText, heartRateTipText, heartRateArrow, "bpm"},
  };
  // The cells are 260 wide and 270 apart, so they start at 24, 294 and 564. The calories follow at
  // 834 and end at 994, inside the 1080 of the strip.
  float x = 24;
  for (const Cell& c : cells) {
    panels::Place(c.cell, {0, 0}, {x, 10}, {260, 120});
    panels::Place(c.data, {0, 0}, {0, 0}, {140, 66});
    panels::Place(c.value->gameObject(), {0, 0}, {0, 6}, {140, 60});
    style(c.value, 46, engine::Color::White());
    engine::ui::Text* unit = panels::MakeText(c.cell, std::string(c.cell->name()) + "Unit", {0, 66}, {140, 26}, 18,
                                              TextAnchor::MiddleLeft);
    unit->text = c.unit;
    unit->color = grey;
    panels::Place(c.target->gameObject(), {0, 0}, {140, 16}, {120, 40});
    style(c.target, 26, grey);
    // What the second figure is: the step's target.
    engine::ui::Text* caption = panels::MakeText(c.cell, std::string(c.cell->name()) + "TargetCaption", {140, 56}, {120, 24}, 15,
                                                 TextAnchor::MiddleLeft);
    caption->text = Tr("Target");
    caption->color = grey;
    panels::Place(c.tip->gameObject(), {0, 0}, {0, 92}, {260, 24});
    style(c.tip, 15, {1, 0.8f, 0.3f, 1});
    // The hint arrow and its tip stand just above the strip over their figure.
    panels::Place(c.arrow->gameObject()->parent(), {0, 0}, {0, -58}, {500, 36});
    panels::Place(c.arrow->gameObject(), {0, 0}, {0, 0}, {500, 36});
    x += 270;
  }
  panels::Place(curCalorieText->gameObject(), {0, 0}, {x, 16}, {160, 60});
  style(curCalorieText, 46, engine::Color::White());
  engine::ui::Text* kcal = panels::MakeText(go, "curCalorieUnit", {x, 76}, {160, 26}, 18, TextAnchor::MiddleLeft);
  kcal->text = Tr("kcal");
  kcal->color = grey;
  panels::Place(longTipGO, {0.5f, 0}, {0, -100}, {600, 40});
}

// The root's match type goes before the driver's, and with neither the strip behaves as for a
// class of one's own.
MatchType MusicBottomData::Mode() const {
  if (auto* gc = GameController::manager) return gc->CurMatchType();
  return driver ? driver->matchType : MatchType::MusicWorkout;
}

// The clock the class is followed by. In the class, free ride and live class modes it is the
// bike's CadenceRidingTime cut to whole seconds plus the time skipped: 62.8 s ridden and 30 s
// skipped give 92. Other modes, the race among them, use the driver's riding time. Without a
// driver or the rider's own bike it is 0.
float MusicBottomData::RidingTimeOfMode() const {
  if (!driver || !driver->primaryBike) return 0;
  TrainingMan* tm = TrainingMan::Instance();
  const MatchType m = Mode();
  if (m == MatchType::MusicWorkout || m == MatchType::MusicFreeRide || m == MatchType::MusicTeam)
    return std::floor(static_cast<float>(driver->primaryBike->CadenceRidingTime())) +
           (tm ? tm->skipedTime : 0);
  return static_cast<float>(driver->GetRidingTime());
}

// Also fits a ride that starts partway through a class, since both the step and the tip are chosen
// from the clock. InitTip's result is taken as the last tip already dealt with; ShowTipOffset
// looks at the one after it.
void MusicBottomData::InitGame() {
  InitStepSlider();
  ResetIndex();
  curTipIdx = MusicManager::Current()->InitTip(RidingTimeOfMode());
}

// Puts a mark where each step but the last ends; the last one's end is the end of the bar. On a
// 1080 wide bar a step ending at 300 s of a 1200 s class is marked at 270. The old marks go first,
// so calling it again does not pile them up.
void MusicBottomData::InitStepSlider() {
  for (engine::GameObject* m : markers_) engine::GameObject::Destroy(m);
  markers_.clear();
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm || !tm->selectedMusicWorkout) return;
  const MusicWorkout& w = *tm->selectedMusicWorkout;
  // With fewer than two steps there is no boundary to mark, and a duration of 0 would divide by
  // zero below.
  if (w.stepList.size() < 2 || w.duration <= 0) return;
  for (size_t i = 0; i + 1 < w.stepList.size(); ++i) {
    engine::GameObject* m = Node(bgParent, "icon");
    auto* rt = m->GetComponent<engine::ui::RectTransform>();
    rt->SetAnchoredPosition(
        {sliderWidth * static_cast<float>(w.stepList[i]->endTime) / static_cast<float>(w.duration),
         0});
    markers_.push_back(m);
  }
}

void MusicBottomData::ResetIndex() {
  if (TrainingMan* tm = TrainingMan::Instance()) tm->JumpToMusicStep(RidingTimeOfMode());
}

// Returns whether UpdateUI should write a figure or "--". A device that is present but not
// connected still returns true; its figure is hidden and the second hint stands in its place.
// While the guide is open the cell and its timer are left as they are.
bool MusicBottomData::CheckPowerDevice(float dt) {
  if (guideOpen && guideOpen()) return true;
  const bool present =
      Spinning() ? Filled(BLEType::SpinningBike)
                 : Filled(BLEType::Power) || Filled(BLEType::Fec) || Filled(BLEType::Speed);
  const bool receiving =
      Receiving({BLEType::Power, BLEType::Fec, BLEType::SpinningBike, BLEType::Speed});
  if (present) {
    // Starting again from 0 gives each later loss of the device its own full ten seconds.
    powerTimer = 0;
    powerGO->SetActive(true);
    powerDataGO->SetActive(receiving);
    powerTipText->gameObject()->SetActive(!receiving);
    if (!receiving) powerTipText->SetText(Tr(tipText[1]));
    return true;
  }
  // The first hint shows at once. After 10 s without a device the whole cell goes, and it returns
  // in the first frame that finds one.
  powerTimer += dt;
  powerDataGO->SetActive(false);
  powerTipText->gameObject()->SetActive(true);
  powerTipText->SetText(Tr(tipText[0]));
  if (powerTimer >= kAbsentSeconds) powerGO->SetActive(false);
  return false;
}

// Works like CheckPowerDevice, but the cell stays up however long the slot is empty; after 10 s
// the long tip appears as well and stays until a device is present.
bool MusicBottomData::CheckCadenceDevice(float dt) {
  if (guideOpen && guideOpen()) return true;
  const bool present = Spinning() ? Filled(BLEType::SpinningBike) : Filled(BLEType::Cadence);
  const bool receiving = Receiving({BLEType::SpinningBike, BLEType::Cadence});
  if (present) {
    cadenceTimer = 0;
    longTipGO->SetActive(false);
    cadenceDataGO->SetActive(receiving);
    cadenceTipText->gameObject()->SetActive(!receiving);
    if (!receiving) cadenceTipText->SetText(Tr(tipText[1]));
    return true;
  }
  cadenceTimer += dt;
  cadenceDataGO->SetActive(false);
  cadenceTipText->gameObject()->SetActive(true);
  cadenceTipText->SetText(Tr(tipText[0]));
  if (cadenceTimer >= kAbsentSeconds) longTipGO->SetActive(true);
  return false;
}

// Works like CheckPowerDevice with one slot whatever the machine, and likewise hides the cell
// after 10 s without a device.
bool MusicBottomData::CheckHeartDevice(float dt) {
  if (guideOpen && guideOpen()) return true;
  const bool present = Filled(BLEType::Heart);
  const bool receiving = Receiving({BLEType::Heart});
  if (present) {
    heartRateTimer = 0;
    heartRateGO->SetActive(true);
    heartRateDataGO->SetActive(receiving);
    heartRateTipText->gameObject()->SetActive(!receiving);
    if (!receiving) heartRateTipText->SetText(Tr(tipText[1]));
    return true;
  }
  heartRateTimer += dt;
  heartRateDataGO->SetActive(false);
  heartRateTipText->gameObject()->SetActive(true);
  heartRateTipText->SetText(Tr(tipText[0]));
  if (heartRateTimer >= kAbsentSeconds) heartRateGO->SetActive(false);
  return false;
}

// Fills the strip for the bike being followed, which may be another rider's. It also sets isSelf,
// which ShowWarningTip reads later in the same frame.
void MusicBottomData::UpdateUI() {
  TrainingMan* tm = TrainingMan::Instance();
  if (!driver || !tm || !tm->selectedMusicWorkout) return;
  MBike* followed = driver->FocusBike();
  if (!followed) return;
  const float dt = static_cast<float>(engine::MainLoop::Get().DeltaTime());
  isSelf = followed == driver->primaryBike;
  char cal[32];
  std::snprintf(cal, sizeof cal, "%.1f", static_cast<double>(followed->Calorie()));
  curCalorieText->SetText(cal);
  // The targets belong to the rider's own class, so they are hidden while another rider is
  // followed.
  for (engine::ui::Text* t : {targetPowerText, targetCadenceText, targetHeartRateText})
    t->gameObject()->SetActive(isSelf);
  WorkoutStep* step = tm->CurStep();
  targetPowerText->SetText(Whole(tm->TargetPower()));
  targetCadenceText->SetText(Whole(step ? step->targetCadence : 0));
  targetHeartRateText->SetText(Whole(tm->TargetMinHeart()) + "-" + Whole(tm->TargetMaxHeart()));
  if (isSelf) {
    // All three checks run each frame before any result is used, because each one also moves its
    // own timer and switches its own nodes. Joining them in one condition could skip some.
    const bool power = CheckPowerDevice(dt), cadence = CheckCadenceDevice(dt),
               heart = CheckHeartDevice(dt);
    curPowerText->SetText(power ? Whole(followed->Power()) : "--");
    curCadenceText->SetText(cadence ? Whole(std::floor(followed->Cadence())) : "--");
    curHeartRateText->SetText(heart ? Whole(followed->HeartRate()) : "--");
  } else {
    // The device slots say nothing about another rider, so the figures are shown without the
    // checks and the hints are put away. The heart rate cell appears only when there is a reading
    // above 0.
    for (engine::GameObject* g : {powerDataGO, cadenceDataGO, heartRateDataGO}) g->SetActive(true);
    for (engine::ui::Text* t : {powerTipText, cadenceTipText, heartRateTipText})
      t->gameObject()->SetActive(false);
    curPowerText->SetText(Whole(followed->Power()));
    curCadenceText->SetText(Whole(std::floor(followed->Cadence())));
    heartRateGO->SetActive(followed->HeartRate() > 0);
    curHeartRateText->SetText(Whole(followed->HeartRate()));
  }
  const int duration = tm->selectedMusicWorkout->duration;
  // A fraction of the class, such as 0.25 at 300 s of 1200 s, set without telling the slider's
  // listeners. A class without a duration shows 0.
  workoutProgressSlider->SetValueWithoutNotify(
      duration > 0 ? ridingTime / static_cast<float>(duration) : 0);
}

// Moves on by at most one step per call, so when the clock jumps over several steps they are
// entered one per frame until the current step's end lies ahead.
void MusicBottomData::CheckStepEndAndFinish() {
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm || !tm->selectedMusicWorkout) return;
  WorkoutStep* step = tm->CurStep();
  // Once the class's duration is reached no further step is entered, and the last one stays
  // current.
  if (!step || ridingTime >= static_cast<float>(tm->selectedMusicWorkout->duration)) return;
  if (ridingTime < static_cast<float>(step->endTime)) return;
  tm->EnterNextStep();
  // EnterNextMusic comes first in the condition so that the track moves on even when no play hook
  // is set; the hook runs only if it returns true.
  if (MusicManager::Current()->EnterNextMusic() && playMusic) playMusic();
  const bool guide = newUserGuide && newUserGuide();
  // Each step change saves the ride for resuming, except after training was skipped or during the
  // new user guide.
  if (!tm->skipedTraining && !guide && storeManifest) storeManifest();
}

// Looks only at the tip after curTipIdx and takes at most one per frame. Nothing is taken while
// scoring is paused or before a race has started.
void MusicBottomData::ShowTipOffset() {
  TrainingMan* tm = TrainingMan::Instance();
  ScoreManager* score = ScoreManager::Current();
  MusicManager* music = MusicManager::Current();
  if (!tm || !tm->selectedMusicWorkout || (score && score->GetPauseStatus())) return;
  const MatchType m = Mode();
  if (m == MatchType::MusicMatch && !(driver && driver->context.musicMatchStarted)) return;
  // A live music class's tips follow its clock from the class start, as a class of one's own
  // does; before the start none is due (the clock stands at 0 and scoring is held).
  if (m == MatchType::MusicTeam && ridingTime <= 0) return;
  const auto& tips = tm->selectedMusicWorkout->tipList;
  // With curTipIdx at -1 the first tip is the next one due. An index outside the list means there
  // is none left to show.
  const int k = curTipIdx + 1;
  if (k < 0 || k >= static_cast<int>(tips.size()) ||
      ridingTime < tips[static_cast<size_t>(k)]->beginTime)
    return;
  // Moved on before the video test, so a tip that falls due during a video is passed over and not
  // shown late.
  curTipIdx = k;
  if (videoPlaying && videoPlaying()) {
    // Passed over: its audio goes so that the next tip plays its own.
    if (music->currentTipIndex == k) music->DropNextTip();
    return;
  }
  const std::string text = Tr(tips[static_cast<size_t>(k)]->tip);
  if (banner) banner->ShowWithText(text, 3);
  shownTips.push_back(text);
  // Only marks the tip as waiting for its sound; Update plays it once the clip is ready. A newer
  // tip takes the place of one still waiting.
  pendingTip_ = k;
}

// Warns only about the rider's own bike, never while another rider is followed. A free ride is
// covered while a goal class runs, and a live class or race once its clock has left 0.
void MusicBottomData::ShowWarningTip(float dt) {
  if (!driver || !driver->primaryBike || !isSelf) return;
  const MatchType m = Mode();
  const bool on = m == MatchType::MusicWorkout ||
                  (m == MatchType::MusicFreeRide && goalClassRunning && goalClassRunning()) ||
                  ((m == MatchType::MusicTeam || m == MatchType::MusicMatch) && ridingTime > 0);
  if (!on) return;
  TrainingMan* tm = TrainingMan::Instance();
  // Up when the rider is 5 to 10 below the target, down when 5 to 10 above.
  if (WorkoutStep* step = tm ? tm->CurStep() : nullptr) {
    if (powerArrow) powerArrow->SetContent(driver->primaryBike->Power(), tm->TargetPower());
    if (cadenceArrow) cadenceArrow->SetContent(driver->primaryBike->Cadence(), step->targetCadence);
  }
  // Called whether or not there is a tip UI to show the result. Result 1 puts up a warning for the
  // length of the class, which result 3 takes down; 2 shows one for 5 s, and other values change
  // nothing.
  const int heart = driver->statsData.CheckHeartRate(*driver->primaryBike, false, dt);
  if (tipUI && tm && tm->selectedMusicWorkout) {
    if (heart == 1)
      tipUI->ShowWithText(
          Tr("Attention, please！Your heart rate has exceeded the safe range, it is dangerous now.Please lower your intensity and keep deep breathing."),
          static_cast<float>(tm->selectedMusicWorkout->duration), TipType::First);
    else if (heart == 2)
      tipUI->ShowWithText(
          Tr("Your heart rate is above the target heart rate zone.Please lower your intensity."),
          5, TipType::Second);
    else if (heart == 3)
      tipUI->Hide(TipType::First);
  }
  CheckCadence(*driver->primaryBike, dt);
}

// Times how long the cadence stays more than 10 off the target. For a target of 80, anything from
// 70 to 90 is in range, both ends included, and going back into that range clears both timers, so
// short lapses do not add up to a warning.
void MusicBottomData::CheckCadence(const MBike& player, float dt) {
  TrainingMan* tm = TrainingMan::Instance();
  WorkoutStep* step = tm ? tm->CurStep() : nullptr;
  if (!step) return;
  const float target = step->targetCadence, cadence = player.Cadence();
  if (cadence > 0) {
    noCadenceTimer = 0;
    // While a Low warning stands, a low cadence matches none of the three branches and the timers
    // stay put, so the warning is not raised again on top of itself. High works the same way.
    if (cadence < target - 10 && cadWarnType != CadenceWarningType::Low) {
      cadenceLowerTimer += dt;
      cadenceHigherTimer = 0;
    } else if (cadence > target + 10 && cadWarnType != CadenceWarningType::High) {
      cadenceHigherTimer += dt;
      cadenceLowerTimer = 0;
    } else if (!(cadence < target - 10) && !(cadence > target + 10)) {
      cadenceLowerTimer = cadenceHigherTimer = 0;
    }
  } else {
    noCadenceTimer += dt;
    cadenceLowerTimer = cadenceHigherTimer = 0;
  }
  if (!tipUI) return;
  // Once the tip is gone its warning is forgotten, and the same one can come up again after
  // another 30 s off target.
  if (!tipUI->IsShown()) cadWarnType = CadenceWarningType::None;
  const float duration =
      tm->selectedMusicWorkout ? static_cast<float>(tm->selectedMusicWorkout->duration) : 0;
  if (cadenceLowerTimer >= kWarnSeconds) {
    cadenceLowerTimer = 0;
    tipUI->ShowWithText(Tr("Please increase the cadence.Try to focus on the target cadence."), 5,
                        TipType::Third);
    cadWarnType = CadenceWarningType::Low;
  }
  if (cadenceHigherTimer >= kWarnSeconds) {
    cadenceHigherTimer = 0;
    tipUI->ShowWithText(Tr("Please decrease the cadence.Try to focus on the target cadence."), 5,
                        TipType::Third);
    cadWarnType = CadenceWarningType::High;
  }
  // This timer is not set back here. It returns to 0 only when the cadence rises above 0, and that
  // is what takes the class-long tip down in the branch below.
  if (noCadenceTimer >= kWarnSeconds) {
    tipUI->ShowWithText(Tr("Your riding process is interrupted.Please go on to make sure the training continuity."),
                        duration, TipType::Third);
    cadWarnType = CadenceWarningType::NoCadence;
  } else if (noCadenceTimer == 0 && cadWarnType == CadenceWarningType::NoCadence) {
    tipUI->Hide(TipType::Third);
    cadWarnType = CadenceWarningType::None;
  }
}

// The clock is read first because everything after it compares against ridingTime. The figures are
// written before the step check, so a new step's targets appear one frame after the change. A free
// ride with no goal class running leaves the strip untouched.
void MusicBottomData::Update() {
  const MatchType m = Mode();
  if (m == MatchType::MusicFreeRide && !(goalClassRunning && goalClassRunning())) return;
  const float dt = static_cast<float>(engine::MainLoop::Get().DeltaTime());
  ridingTime = RidingTimeOfMode();
  UpdateUI();
  CheckStepEndAndFinish();
  // An open guide holds back tips and warnings, while the figures and steps above keep going.
  if (!(guideOpen && guideOpen())) {
    ShowTipOffset();
    ShowWarningTip(dt);
  }
  // A shown tip's audio plays as soon as its clip has loaded.
  MusicManager* music = MusicManager::Current();
  if (pendingTip_ >= 0 && music->nextTipReady) {
    // Cleared first so that each shown tip plays once. currentTipAudio is read after EnterNextTip,
    // which makes the loaded clip the current one.
    pendingTip_ = -1;
    music->EnterNextTip();
    if (music->currentTipAudio && playTip) playTip(music->currentTipAudio);
  }
}

}  // namespace quorin
