/*
 * Runs a rowing class to music on top of the free-rowing display: its steps, scoring, prompts,
 * tips, resistance and music. SetUp moves the workout to the time already rowed and either begins
 * the class or waits with a start prompt. Each Tick then works out ridingTime, and the checks that
 * follow read it, so their order matters. The current step is held by TrainingMan and the pause
 * state by ScoreManager, while music and app actions go through links that may be unset. The step
 * list follows the same TrainingMan index in its own Update.
 */
#include "rowing/solo/RowerTrainingUI.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "devices/bridge/BLEBridge.h"
#include "devices/bridge/DeviceStatus.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilDelay.h"
#include "foundation/UtilText.h"
#include "results/history/HistoryKit.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/CountDownAnim.h"
#include "ride/hud/GamePauseUI.h"
#include "rowing/solo/RowingUtil.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/model/WorkoutRecords.h"
#include "workouts/music/ScoreManager.h"

namespace quorin {
namespace {


// Null without a manager or a chosen workout. The pointer leads into the selected workout, so
// callers fetch it anew and do not keep it.
const std::vector<WorkoutStepPtr>* Steps() {
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm || !tm->selectedMusicWorkout) return nullptr;
  return &tm->selectedMusicWorkout->stepList;
}

float Height(engine::GameObject* go) {
  auto* rt = go ? engine::ui::RectTransform::Of(go) : nullptr;
  return rt ? rt->sizeDelta.y : 0;
}

}  // namespace

// --- step rows ---------------------------------------------------------------------------

RowerStepItem* RowerStepItem::Create(engine::GameObject* parent) {
  using namespace HistoryKit;
  auto go = Group(parent, "RowerStepItem", {0, 0}, {260, 22});
  auto* row = go->AddComponent<RowerStepItem>();
  row->backgroundImage = Picture(go, "backgroundImage", {0, 0}, {260, 22});
  row->ftpColorImage = Picture(go, "ftpColorImage", {-125, 0}, {6, 22});
  row->strokeRateText = Label(go, "strokeRateText", {-60, 0}, {100, 22});
  row->typeText = Label(go, "typeText", {60, 0}, {140, 22});
  return row;
}

// The row keeps a pointer to the step and does not own it, so the workout has to outlive the row.
// Steps with a unit other than "%" or "w", or with none, leave the colour bar as it was.
void RowerStepItem::SetContent(const WorkoutStep& step) {
  if (step.unit && (*step.unit == "%" || *step.unit == "w"))
    ftpColorImage->color = RowingUtil::GetRowerResistanceColor(RowingUtil::StepTargetPower(step));
  strokeRateText->text = RowingUtil::ShortNumber(step.targetCadence) + " SPM";
  typeText->text = RowingUtil::GetRowerPostureString(step.posture);
  selfStep = &step;
}

void RowerStepItem::SetSelected(bool on) {
  selected = on;
  backgroundImage->color = on ? selectedBgColor : normalBgColor;
  strokeRateText->color = on ? selectedTextColor : normalstrokrRateColor;
  typeText->color = on ? selectedTextColor : normaltypeColor;
  strokeRateText->fontSize = typeText->fontSize = on ? selectFont : normalFont;
}

// --- step list -----------------------------------------------------------------------------

RowerWorkoutLeftUI* RowerWorkoutLeftUI::Create(engine::GameObject* parent) {
  using namespace HistoryKit;
  auto go = Group(parent, "RowerWorkoutLeftUI", {-800, 100}, {280, 220});
  auto* ui = go->AddComponent<RowerWorkoutLeftUI>();
  ui->curStepText = Label(go, "curStepText", {0, 100}, {260, 30});
  auto view = Group(go, "leftDetailScrollRect", {0, -20}, {260, 172});
  ui->leftDetailScrollRect = view->AddComponent<engine::ui::ScrollRect>();
  ui->leftDetailScrollRect->horizontal = false;
  // The content starts with no height; BuildRows sets it once the number of steps is known.
  ui->detailParent = Group(view, "detailParent", {0, 0}, {260, 0});
  ui->leftDetailScrollRect->viewport = engine::ui::RectTransform::Of(view);
  ui->leftDetailScrollRect->content = engine::ui::RectTransform::Of(ui->detailParent);
  return ui;
}

// 1 is the top of the list and 0 the bottom. With 20 rows the content is 440 high and the view
// 172, so the span is 268: index 5 gives 1 - 110 / 268, about 0.59, and index 13 is clamped to 0.
// A list that fits its view stays at 1.
float RowerWorkoutLeftUI::ScrollPositionFor(int index) const {
  const float span = Height(detailParent) - Height(leftDetailScrollRect->gameObject());
  if (span <= 0) return 1;
  return 1 - std::clamp(static_cast<float>(index) * 22 / span, 0.0f, 1.0f);
}

void RowerWorkoutLeftUI::BuildRows() {
  // Set before the steps are looked up, so the rows are built in one attempt only.
  built = true;
  const auto* steps = Steps();
  if (!steps) return;
  for (size_t i = 0; i < steps->size(); ++i) {
    RowerStepItem* row = RowerStepItem::Create(detailParent);
    // Rows hang down from the top by their centres: row 0 at -11, row 1 at -33. The 22 has to
    // match the row height in Create and the step in ScrollPositionFor.
    engine::ui::RectTransform::Of(row->gameObject())->SetAnchoredPosition({0, -22 * (static_cast<float>(i) + 0.5f)});
    row->SetContent(*(*steps)[i]);
    row->SetSelected(false);
    detailItemList.push_back(row);
  }
  engine::ui::RectTransform::Of(detailParent)->sizeDelta = {260, 22 * static_cast<float>(steps->size())};
  if (!detailItemList.empty()) detailItemList[0]->SetSelected(true);
  // A count of 0 or more is what lets Update make the first placement.
  framesWaited_ = 0;
}

void RowerWorkoutLeftUI::Update() {
  TrainingMan* tm = TrainingMan::Instance();
  const auto* steps = Steps();
  if (!built) BuildRows();
  if (!tm || !steps || steps->empty() || !driver || !driver->GetFocusPlayer()) return;
  const int n = static_cast<int>(steps->size());
  // The index is held within the list, so the lookups and the "(3/12)" caption stay in range.
  const int index = std::clamp(tm->StepIndex(), 0, n - 1);
  // The first placement waits for the rows and two frames, then shows the current step's row.
  if (framesWaited_ >= 0 && !findPos) {
    // Frames count only once rows exist. The counts 0 and 1 return early, so the third such frame
    // places the list.
    if (detailParent->ChildCount() == 0 || framesWaited_++ < 2) return;
    // BuildRows marked row 0, so every row is cleared before the current one is marked.
    for (auto* r : detailItemList) r->SetSelected(false);
    if (index < static_cast<int>(detailItemList.size())) detailItemList[static_cast<size_t>(index)]->SetSelected(true);
    leftDetailScrollRect->SetVerticalNormalizedPosition(ScrollPositionFor(index));
    StepIndex = index;
    findPos = true;
  }
  curStepText->text = Tr("Course break") + " (" + std::to_string(index + 1) + "/" + std::to_string(n) + ")";
  // From here on the rows are touched only when the step changes, which leaves the rider's own
  // scrolling alone during a step.
  if (index != StepIndex) {
    StepIndex = index;
    for (auto* r : detailItemList) r->SetSelected(false);
    if (index < static_cast<int>(detailItemList.size())) detailItemList[static_cast<size_t>(index)]->SetSelected(true);
    leftDetailScrollRect->SetVerticalNormalizedPosition(ScrollPositionFor(index));
  }
  preferredHeight = std::min(Height(detailParent), maxHeight);
}

// --- the class screen --------------------------------------------------------------------------

RowerTrainingUI* RowerTrainingUI::Build(engine::GameObject* go) {
  using namespace HistoryKit;
  auto* s = go->AddComponent<RowerTrainingUI>();
  // The shared builder fills the inherited members, so the base class can refresh the figures of
  // this screen too.
  FreeRowerGameUI::BuildFigures(s, go);
  // The class's own.
  s->curStrokeRateText = Label(go, "curStrokeRateText", {-100, 300});
  s->targetStrokeRateText = Label(go, "targetStrokeRateText", {100, 300});
  s->strokeRateIconParent = Group(go, "strokeRateIconParent", {250, 300});
  s->strokeRateIcon = Picture(s->strokeRateIconParent, "strokeRateIcon");
  s->typeText = Label(go, "typeText", {0, 240}, {300, 40});
  s->typeQuestionButton = Press(go, "typeQuestionButton", {180, 240}, {40, 40}, "?");
  s->remainDurationText = Label(go, "remainDurationText", {0, 190});
  auto sliderGo = Group(go, "slider", {0, 160}, {400, 10});
  s->slider = sliderGo->AddComponent<engine::ui::Slider>();
  s->resistanceText = Label(go, "resistanceText", {0, 120});
  s->scoreText = Label(go, "scoreText", {700, 300});
  s->comboScoreText = Label(go, "comboScoreText", {700, 250});
  s->scrollAlert = Group(go, "scrollAlert", {0, -300}, {380, 60});
  s->alertText = Label(s->scrollAlert, "alertText", {0, 0}, {380, 60});
  s->whiteRect = Group(s->scrollAlert, "whiteRect", {0, 0}, {0, 60});
  s->whiteImage = Picture(s->whiteRect, "whiteImage", {0, 0}, {380, 60});
  s->blackRect = Group(s->scrollAlert, "blackRect", {0, 0}, {0, 60});
  s->blackImage = Picture(s->blackRect, "blackImage", {0, 0}, {380, 60});
  auto pause = Group(go, "GamePauseUI", {0, 0}, {1920, 1080});
  s->pausePage = pause->AddComponent<GamePauseUI>();
  // The pause page stays hidden until PauseFunc shows it.
  pause->SetActive(false);
  s->autoPauseGO = Group(go, "GameAutoPauseUI", {0, -140}, {200, 60});
  s->autoPauseGO->AddComponent<GameAutoPauseUI>();
  s->autoPauseGO->SetActive(false);
  s->leftUI = RowerWorkoutLeftUI::Create(go);
  return s;
}

void RowerTrainingUI::Awake() {
  // The base step picks up the ride driver when none was linked.
  FreeRowerGameUI::Awake();
  if (MessageHub* hub = HistoryKit::Hub())
    token = hub->Subscribe<UpdateRowerAlertMessage>(
        [this](const UpdateRowerAlertMessage& m) { UpdataAlert(m.current, m.target); });
}

void RowerTrainingUI::OnDestroy() {
  // Only a screen that ran its class clears the class (the display makes it in every mode).
  if (ranClass_) {
    if (links.stopMusic) links.stopMusic();
    if (TrainingMan* tm = TrainingMan::Instance()) tm->EmptyData();
    if (commonSource) commonSource->Stop();
  }
  // The subscribed callback holds this screen's pointer, so the subscription must end with the
  // screen.
  if (MessageHub* hub = HistoryKit::Hub()) hub->Unsubscribe(token);
  token = {};
}

void RowerTrainingUI::SetUp() {
  // The base set-up comes first: it links the buttons, finds an audio source and restores the gate
  // counters.
  FreeRowerGameUI::SetUp();
  if (Mode() != MatchType::RowMusicWorkout) return;
  // Tick and OnDestroy test this flag, so in other modes the screen neither runs nor clears a
  // class.
  ranClass_ = true;
  // The step list stops early in its Update without a driver, so it is handed this one.
  if (leftUI) leftUI->driver = driver;
  InitGame();
  if (auto* badge = autoPauseGO ? autoPauseGO->GetComponent<GameAutoPauseUI>() : nullptr)
    badge->SetAnchoredPosition({0, -140, 0});
  // Resuming undoes PauseFunc: the page closes, scoring runs again and the music goes on. The stop
  // button closes the page and leaves the ride without lifting the pause.
  pausePage->SetPlayBtn([this] {
    pausePage->gameObject()->SetActive(false);
    if (ScoreManager* s = ScoreManager::Current()) s->SetPauseStatus(false);
    if (links.unpauseMusic) links.unpauseMusic();
  });
  pausePage->SetStopBtn([this] {
    pausePage->gameObject()->SetActive(false);
    if (links.quitRide) links.quitRide();
  });
  typeQuestionButton->onClick.AddListener([this] {
    TrainingMan* tm = TrainingMan::Instance();
    WorkoutStep* step = tm ? tm->CurStep() : nullptr;
    if (links.showIntroduction)
      links.showIntroduction(Tr("Action introduction"), RowingUtil::GetRowerPostureIntroduce(step ? step->posture : 0));
  });
  scrollAlert->SetActive(false);
  strokeRateIcon->gameObject()->SetActive(false);
  strokeRateIconParent->SetActive(false);
  whiteWidth = 0;
}

// ResetIndex comes first so that the start prompt and the tips work from the step that fits the
// time already rowed. The music link is told whether the ride is being resumed.
void RowerTrainingUI::InitGame() {
  ResetIndex();
  MBike* own = OwnBike();
  if (links.initMusic) links.initMusic(own && own->StrokeRateTime() > 0);
  InitCommon();
  TrainingMan* tm = TrainingMan::Instance();
  const double clock = (own ? own->StrokeRateTime() : 0) + (tm ? tm->skipedTime : 0);
  // The link returns the index of the last tip already dealt with; ShowTipOffset goes on with the
  // one after it.
  if (links.initTip) curTipIdx = links.initTip(static_cast<float>(clock));
}

// Jumps to the step that matches the own boat's stroke-rate time, or to time 0 without a boat.
void RowerTrainingUI::ResetIndex() {
  TrainingMan* tm = TrainingMan::Instance();
  MBike* own = OwnBike();
  if (tm) tm->JumpToMusicStep(own ? static_cast<float>(own->StrokeRateTime()) : 0);
}

// Reached straight away on a resumed ride, after the count on a new one, or without a count when
// there is no countdown or no step. classStarted then lets SetAutoPause restart the music.
void RowerTrainingUI::BeginClass() {
  if (ScoreManager* s = ScoreManager::Current()) s->SetPauseStatus(false);
  if (links.playMusic) links.playMusic();
  classStarted = true;
  if (links.onStarted) links.onStarted();
}

void RowerTrainingUI::InitCommon() {
  finishedList.clear();
  ScoreManager* score = ScoreManager::Current();
  if (score) score->trainingFinished = false;
  MBike* own = OwnBike();
  // Time already rowed means the ride was resumed, so the class goes on without a start prompt.
  if (own && own->StrokeRateTime() > 0) {
    BeginClass();
    return;
  }
  // Tick passes this pause on to the driver, so the class clock stands still while the start
  // prompt is up.
  if (score) score->SetPauseStatus(true);
  if (links.pauseMusic) links.pauseMusic();
  // The start prompt waits for the ride's hand-over and for the new-rider guide to close.
  Util::DelayExecute(
      [handle = gameObject()->Handle(), this] {
        // The handle is tested before any member is touched, since the screen may have been
        // destroyed during the wait.
        if (handle.expired()) return;
        TrainingMan* tm = TrainingMan::Instance();
        WorkoutStep* step = tm ? tm->CurStep() : nullptr;
        if (!countDown || !step) {
          BeginClass();
          return;
        }
        // The calls are chained: the target display ends by starting the count, and the count ends
        // by beginning the class.
        countDown->ShowTargetStrokeRate(step->targetCadence, step->posture, static_cast<float>(step->duration), 4,
                                        [this] { countDown->ShowCountDown(3, [this] { BeginClass(); }, Tr("GO")); });
      },
      [handle = gameObject()->Handle(), this] {
        // A destroyed screen counts as ready, which ends the wait; the action above then returns
        // at once.
        if (handle.expired()) return true;
        return (!links.sceneReady || links.sceneReady()) && !(links.guideOpen && links.guideOpen());
      });
}

void RowerTrainingUI::Tick() {
  FreeRowerGameUI::Tick();
  if (!ranClass_) return;
  TrainingMan* tm = TrainingMan::Instance();
  MBike* own = OwnBike();
  if (!tm || !tm->selectedMusicWorkout || !own) return;
  ScoreManager* score = ScoreManager::Current();
  // The class clock runs only while scoring runs.
  if (driver) driver->context.scoringPaused = score && score->GetPauseStatus();
  // Skipped time counts as ridden: 300 s rowed and 60 s skipped put the class at 360 s.
  ridingTime = own->StrokeRateTime() + tm->skipedTime;
  ScoreStroke();
  CheckCountDown();
  SetAutoPause();
  if (links.checkVolume) links.checkVolume();
  // Everything above still sees the old step, everything below the new one. Resistance, tips and
  // texts therefore follow a step change in the same frame.
  CheckStepEndAndFinish();
  CheckSendRowerResistance();
  ShowTipOffset();
  if (links.checkVolume) links.checkVolume();
  UpdateUI();
}

// Scores once for each change of the stroke count, and once more when the rate drops to zero.
void RowerTrainingUI::ScoreStroke() {
  ScoreManager* score = ScoreManager::Current();
  TrainingMan* tm = TrainingMan::Instance();
  MBike* own = OwnBike();
  if (!score || !tm || !own) return;
  const float rate = own->strokeRate();
  // A negative last count means there is no earlier sample, so the first frame cannot pass for a
  // stroke.
  const bool stroke = lastStrokeCount_ >= 0 && own->strokeCount != lastStrokeCount_;
  const bool stopped = lastStrokeRate_ > 0 && rate <= 0;
  // The samples are stored before the early returns below, so strokes made while scoring is off
  // are not scored afterwards.
  lastStrokeCount_ = own->strokeCount;
  lastStrokeRate_ = rate;
  if (score->trainingFinished || (links.rideEnded && links.rideEnded())) return;
  WorkoutStep* step = tm->CurStep();
  // The last five seconds of a step are not scored: with an end at 300 s, scoring stops at 295 s.
  if (!step || static_cast<double>(step->endTime) - ridingTime <= 5) return;
  if (stroke || stopped)
    score->CalScore(own->Power(), static_cast<int>(step->targetCadence), static_cast<int>(rate), own->HeartRate());
}

// Adds the current step once; CheckCountDown uses the list to announce the change out of a step a
// single time.
void RowerTrainingUI::UpdateFinishedList() {
  TrainingMan* tm = TrainingMan::Instance();
  if (tm && !IsPlayedAnim()) finishedList.push_back(tm->StepIndex());
}

bool RowerTrainingUI::IsPlayedAnim() const {
  TrainingMan* tm = TrainingMan::Instance();
  return tm && std::find(finishedList.begin(), finishedList.end(), tm->StepIndex()) != finishedList.end();
}

void RowerTrainingUI::CheckCountDown() {
  TrainingMan* tm = TrainingMan::Instance();
  const auto* steps = Steps();
  WorkoutStep* step = tm ? tm->CurStep() : nullptr;
  if (!step || !steps || isInCountDown) return;
  const int i = tm->StepIndex();
  // The last step has no next one to announce.
  if (i + 1 >= static_cast<int>(steps->size())) return;
  // With a step end at 300 s the announcement starts at 294 s.
  if (static_cast<double>(step->endTime) - ridingTime > 6 || IsPlayedAnim()) return;
  isInCountDown = true;
  // Recorded at once and not when the count ends, so the same step cannot start a second
  // announcement after the flag is cleared.
  UpdateFinishedList();
  const WorkoutStep& next = *(*steps)[static_cast<size_t>(i) + 1];
  // Without a countdown the step stays recorded and the flag is released, so later steps are still
  // handled.
  if (!countDown) {
    isInCountDown = false;
    return;
  }
  // The target of the next step is shown first and then the count; isInCountDown stays set until
  // the count has ended.
  countDown->ShowTargetStrokeRate(next.targetCadence, next.posture, static_cast<float>(next.duration), 2, [this] {
    countDown->ShowCountDown(4, [this] { isInCountDown = false; }, "");
  });
}

void RowerTrainingUI::SetAutoPause() {
  ScoreManager* score = ScoreManager::Current();
  MBike* own = OwnBike();
  if (!own) return;
  const float s = own->strokeRate();
  const bool paused = score && score->GetPauseStatus();
  // The badge is updated before the returns below, so it also goes away when the class is paused.
  if (autoPauseGO) autoPauseGO->SetActive(s <= 0 && !paused);
  auto* gc = GameController::manager;
  // During a pause, or after the ride has ended, the music is left as it is and not driven by the
  // stroke rate.
  if (paused || (gc && gc->ridingEnd) || (links.rideEnded && links.rideEnded())) return;
  const bool playing = links.musicPlaying && links.musicPlaying();
  if (s <= 0 && playing) {
    if (links.pauseMusic) links.pauseMusic();
  } else if (s > 0 && !playing && classStarted) {
    if (links.unpauseMusic) links.unpauseMusic();
  }
}

void RowerTrainingUI::CheckStepEndAndFinish() {
  TrainingMan* tm = TrainingMan::Instance();
  WorkoutStep* step = tm ? tm->CurStep() : nullptr;
  // From the workout's full duration on no step is entered, so a last step that ends exactly then
  // stays current.
  if (!step || ridingTime >= static_cast<double>(tm->selectedMusicWorkout->duration)) return;
  if (ridingTime < static_cast<double>(step->endTime)) return;
  // One step at most is entered per frame; a jump in time over several steps is worked off over
  // the next frames.
  tm->EnterNextStep();
  // The music is started only when the link reports that it moved to another piece.
  if (links.enterNextMusic && links.enterNextMusic() && links.playMusic) links.playMusic();
  if (!tm->skipedTraining && links.storeManifest) links.storeManifest();
}

float RowerTrainingUI::GetTargetPower(const WorkoutStep& step) const { return RowingUtil::StepTargetPower(step); }

void RowerTrainingUI::CheckSendRowerResistance() {
  TrainingMan* tm = TrainingMan::Instance();
  WorkoutStep* step = tm ? tm->CurStep() : nullptr;
  std::shared_ptr<DeviceStatus> rower = BLEBridge::manager ? BLEBridge::manager->GetDeviceInfoByType(BLEType::Rower) : nullptr;
  if (!rower || !rower->sendedFTMSStart || !rower->deviceSupportResistanceLevel) {
    // Sent again, for the current step, once the machine is ready again.
    resistenceSendedStep = nullptr;
    return;
  }
  // Steps are told apart by address, so each one is sent once while the machine stays ready.
  if (!step || step == resistenceSendedStep) return;
  // Noted before sending, so a step that yields no level is not tried again every frame;
  // levelsSent records only real levels.
  resistenceSendedStep = step;
  if (std::optional<int> level = RowingUtil::SendRowerResistance(GetTargetPower(*step))) levelsSent.push_back(*level);
}

// Shows the next tip once the class clock reaches its begin time, at most one per frame and none
// while scoring is paused.
void RowerTrainingUI::ShowTipOffset() {
  ScoreManager* score = ScoreManager::Current();
  TrainingMan* tm = TrainingMan::Instance();
  if ((score && score->GetPauseStatus()) || !tm || !tm->selectedMusicWorkout) return;
  const auto& tips = tm->selectedMusicWorkout->tipList;
  const int i = curTipIdx + 1;
  if (i < 0 || i >= static_cast<int>(tips.size()) || !tips[static_cast<size_t>(i)]) return;
  if (ridingTime < static_cast<double>(tips[static_cast<size_t>(i)]->beginTime)) return;
  // Moved on before the audio is ready, so the same tip cannot be queued again while it waits.
  curTipIdx = i;
  if (links.scrollText) links.scrollText(tips[static_cast<size_t>(i)]->tip, 3);
  Util::DelayExecute(
      [handle = gameObject()->Handle(), this] {
        if (!handle.expired() && links.playTip) links.playTip();
      },
      [handle = gameObject()->Handle(), this] {
        // A destroyed screen ends the wait, and without a tipAudioReady link the tip plays without
        // waiting.
        return handle.expired() || !links.tipAudioReady || links.tipAudioReady();
      });
}

void RowerTrainingUI::UpdateUI() {
  TrainingMan* tm = TrainingMan::Instance();
  const auto* steps = Steps();
  WorkoutStep* step = tm ? tm->CurStep() : nullptr;
  MBike* own = OwnBike();
  if (!step || !steps || !own) return;
  ScoreManager* score = ScoreManager::Current();
  scoreText->text = std::to_string(score ? score->GetCurrentCadenceScore() : 0);
  comboScoreText->text = std::to_string(score ? score->GetStableCount() : 0);
  const int i = tm->StepIndex();
  const bool last = i + 1 >= static_cast<int>(steps->size());
  float target = step->targetCadence;
  // For the last five seconds the next step's cadence is shown as the target, the same span in
  // which ScoreStroke does not score.
  if (!last && static_cast<double>(step->endTime) - ridingTime <= 5) target = (*steps)[static_cast<size_t>(i) + 1]->targetCadence;
  targetStrokeRateText->text = "/" + RowingUtil::ShortNumber(target) + " SPM";
  curStrokeRateText->text = HistoryKit::Fixed(std::round(own->strokeRate()), 0);
  // Time left and progress follow the class clock: the own boat's stroke-rate time.
  const double rowed = own->StrokeRateTime();
  remainDurationText->text =
      Util::SecondToStringWithFormat(std::max(static_cast<double>(step->endTime) - rowed - tm->skipedTime, 0.0), "m:s");
  const double length = static_cast<double>(step->endTime) - step->beginTime;
  // A step without length shows a full bar instead of dividing by zero.
  slider->SetValueWithoutNotify(length > 0 ? static_cast<float>((rowed - step->beginTime) / length) : 1.0f);
  typeText->text = RowingUtil::GetRowerPostureString(step->posture);
  const float power = RowingUtil::StepTargetPower(*step);
  resistanceText->text = RowingUtil::GetRowerResistance(power);
  resistanceText->color = RowingUtil::GetRowerResistanceColor(power);
}

// Grades the gap between the current and the target stroke rate. With a target of 24, a rate of 25
// is Perfect, 22 is Cool, 20 asks for more and 28 for less; only a gap above 2 shows the arrow.
void RowerTrainingUI::UpdataAlert(int current, int target) {
  const int d = std::abs(target - current);
  const bool arrow = d > 2;
  strokeRateIconParent->SetActive(arrow);
  strokeRateIcon->gameObject()->SetActive(arrow);
  std::string key, colour;
  if (d == 0) {
    alertType = AlertType::Amazing;
    key = "Amazing! it is beyond logic and above reason! Keep it up!";
    colour = "#F3FF00";
  } else if (d == 1) {
    alertType = AlertType::Perfect;
    key = "Perfect! fierce! Keep going!";
    colour = "#1CD9FF";
  } else if (d == 2) {
    alertType = AlertType::Cool;
    key = "Cool! fantastic! Keep going!";
    colour = "#34FFBB";
  } else if (current > target) {
    alertType = AlertType::Reduce;
    key = "Please reduce the propeller frequency and keep it consistent with the target propeller frequency";
    colour = "#FF7751";
    strokeRateIcon->sprite = sps[1];
  } else {
    alertType = AlertType::Up;
    key = "Please speed up the propeller frequency and keep it consistent with the target propeller frequency";
    colour = "#51FF6D";
    strokeRateIcon->sprite = sps[0];
  }
  alertText->text = Tr(key);
  alertText->color = Util::GetColorFromString(colour);
  // Text and colour change with every message, but a visible alert is animated again only when its
  // kind changes.
  if (scrollAlert->activeSelf()) {
    if (alertType != preAlertType) {
      preAlertType = alertType;
      PlayAlertAnim();
    }
  } else {
    scrollAlert->SetActive(true);
    PlayStartAlertAnim();
    preAlertType = alertType;
  }
}

// Opens the alert in timed steps: a white bar grows to 10 and then 380, black takes its place at
// 0.6 s, and the text appears at 0.7 s.
void RowerTrainingUI::PlayStartAlertAnim() {
  ++startAnimations;
  // Each animation takes a new number, and a delayed step runs only while its number is the
  // latest, so steps of an older animation cannot disturb a newer one.
  const int g = ++alertGeneration_;
  blackWidth = 0;
  blackImage->color.a = 0;
  whiteImage->color.a = 1;
  alertTextScale = 0;
  auto at = [this, g](float seconds, std::function<void()> step) {
    Util::DelayExecuteWithSecondByHost(this, seconds, [this, g, step] {
      if (g == alertGeneration_) step();
    });
  };
  at(0.1f, [this] { whiteWidth = 10; });
  at(0.4f, [this] { whiteWidth = 380; });
  at(0.6f, [this] {
    whiteImage->color.a = 0;
    blackWidth = 380;
    blackImage->color.a = 1;
  });
  at(0.7f, [this] { alertTextScale = 1; });
}

void RowerTrainingUI::ResetTween() {
  ++alertGeneration_;  // the running scale steps are dropped
  alertTextScale = 1;
}

// Hides the text at 0.3 s and brings it back at 0.7 s.
void RowerTrainingUI::PlayAlertAnim() {
  ++alertAnimations;
  ResetTween();
  // Read after ResetTween has raised the number; a value read earlier would make both steps below
  // drop out.
  const int g = alertGeneration_;
  Util::DelayExecuteWithSecondByHost(this, 0.3f, [this, g] {
    if (g == alertGeneration_) alertTextScale = 0;
  });
  Util::DelayExecuteWithSecondByHost(this, 0.7f, [this, g] {
    if (g == alertGeneration_) alertTextScale = 1;
  });
}

// Setting the score pause also stops the class clock, because Tick copies it to the driver. The
// page's play button lifts it again.
void RowerTrainingUI::PauseFunc() {
  pausePage->gameObject()->SetActive(true);
  if (ScoreManager* s = ScoreManager::Current()) s->SetPauseStatus(true);
  if (links.pauseMusic) links.pauseMusic();
}

}  // namespace quorin
