/*
 * Runs a music class on screen from the first ready frame to teardown. Update does the setup once,
 * then on later frames refreshes ridingTime and drives the step countdown, the auto pause and the
 * volumes. The start runs through InitGame and InitCommon and ends in BeginClass, either at once,
 * after CountIn or after HeldStart. The score's pause status is the shared switch: the start and
 * the pause page set it, and Update copies it to the driver's context. ScoreManager, MusicManager
 * and TrainingMan are looked up when needed, because they can be replaced or absent.
 */
#include "workouts/music/MusicTrainingUI.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/ScrollAlert.h"
#include "foundation/ShowTipUI.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/CountDownAnim.h"
#include "ride/hud/GamePauseUI.h"
#include "shell/GameController.h"
#include "settings/MediaVolumes.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/ComboAnim.h"
#include "workouts/music/MusicBottomData.h"
#include "workouts/video/VideoManager.h"
#include "workouts/video/VideoPlayerCtrlUI.h"
#include "workouts/music/ScoreManager.h"

namespace quorin {

MusicTrainingUI* MusicTrainingUI::Create(engine::GameObject* parent, BikeManager* driver,
                                         CountDownAnim* countDown) {
  auto go = engine::GameObject::Create("MusicTrainingUI", parent);
  // The class's display fills the screen; its strip, score and tips place themselves in it.
  auto* rootRect = go->AddComponent<engine::ui::RectTransform>();
  // Anchors at the parent's corners with a zero size delta make the rect follow the parent's size.
  rootRect->anchorMin = {0, 0};
  rootRect->anchorMax = {1, 1};
  rootRect->sizeDelta = {0, 0};
  auto* page = go->AddComponent<MusicTrainingUI>();
  page->driver = driver;
  page->countDown = countDown;
  page->bottomObj = MusicBottomData::Create(go.get());
  page->bottomObj->driver = driver;
  page->bottomObj->tipUI = ShowTipUI::Create(go.get());
  page->bottomObj->banner = ScrollAlert::Create(go.get());
  page->bottomObj->playMusic = [page] { page->PlayCurrentMusic(); };
  page->bottomObj->playTip = [page](std::shared_ptr<engine::AudioClip> clip) {
    // The name is read before the clip is moved on in the next line; after the move the pointer is
    // empty.
    page->tipsPlayed.push_back(clip->name);
    if (StaticSoundMan::instance) StaticSoundMan::instance->PlayTipMusicAudio(std::move(clip));
  };
  // These hooks look up the page's own callback at call time, so the page's callbacks may be set
  // or changed after Create; an unset one counts as false.
  page->bottomObj->guideOpen = [page] { return page->guideOpen && page->guideOpen(); };
  // The class's coach video, on the display's video page.
  page->videoPlaying = [] { return VideoPlayerCtrlUI::instance && VideoPlayerCtrlUI::instance->GetIsPlaying(); };
  page->bottomObj->videoPlaying = [page] { return page->videoPlaying && page->videoPlaying(); };
  page->bottomObj->goalClassRunning = [page] {
    return page->goalClassRunning && page->goalClassRunning();
  };
  page->comboAnim = ComboAnim::Create(go.get());
  page->comboAnim->gameObject()->SetActive(false);
  auto pause = engine::GameObject::Create("GamePauseUI", go.get());
  pause->AddComponent<engine::ui::RectTransform>();
  page->pausePage = pause->AddComponent<GamePauseUI>();
  pause->SetActive(false);
  auto badge = engine::GameObject::Create("GameAutoPauseUI", go.get());
  badge->AddComponent<engine::ui::RectTransform>();
  badge->AddComponent<GameAutoPauseUI>();
  badge->SetActive(false);
  page->autoPauseGO = badge.get();
  // The class clock waits for the class to start (or for a resumed class's own time).
  if (driver) driver->context.scoringPaused = true;
  page->tipSource = go->AddComponent<engine::AudioSource>();
  if (StaticSoundMan::instance) StaticSoundMan::instance->tipSource = page->tipSource;
  return page;
}

// The game controller's mode wins over the driver's; with neither, the page acts as a plain music
// class.
MatchType MusicTrainingUI::Mode() const {
  if (auto* gc = GameController::manager) return gc->CurMatchType();
  return driver ? driver->matchType : MatchType::MusicWorkout;
}

void MusicTrainingUI::PlayCurrentMusic() {
  MusicManager& m = music();
  if (!m.currentMusicAudio) return;
  // The new track starts at the level the volume rules give it, not at full volume.
  CheckVolumeChange();
  m.currentMusicAudio->Play();
  played.push_back(std::filesystem::path(m.currentMusicAudio->filePath).filename().string());
  CheckVolumeChange();
}

void MusicTrainingUI::InitGame() {
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm || !tm->selectedMusicWorkout) return;
  // The class entry made the class's music; a class started without one (or a manager already
  // used) gets a fresh one.
  MusicManager* held = MusicManager::Current();
  if (held->workout() != tm->selectedMusicWorkout || held->currentMusicIndex != -1)
    MusicManager::Replace(std::make_unique<MusicManager>(tm->selectedMusicWorkout));
  // From here on a riding time above 0 is what marks a resumed class, both for the track below and
  // for the skipped count-in in InitCommon.
  bottomObj->InitGame();
  // A resumed class plays the track of the step it is in, not the first step's.
  const bool resumed = bottomObj->RidingTimeOfMode() > 0;
  if (resumed)
    music().EnterMusicAt(tm->StepIndex());
  else
    music().InitBackgroundMusic();
  // Comes after the track is chosen, because a resumed class goes straight to BeginClass, and
  // PlayCurrentMusic does nothing without a current track.
  InitCommon();
}

// Opens the rider guide once per user on this store: the key carries the user id, and the default
// "--" means no entry yet. It needs a spinning bike connection and is skipped during the first
// riding class.
void MusicTrainingUI::InitGuide() {
  auto* hub = BLEBridge::manager;
  auto* gc = GameController::manager;
  if (!hub || hub->connectMode() != ConnectMode::SpinningBike || !gc || gc->bEnterFirstRidingClass)
    return;
  // A guide task's class has its own steps.
  if (bottomObj && bottomObj->newUserGuide && bottomObj->newUserGuide()) return;
  const std::string key = "hasShownNRGuide" + std::to_string(gc->userInfo.id);
  auto& store = engine::KeyValueStore::Get();
  if (store.GetString(key, "--") != "--") return;
  if (showRiderGuide) showRiderGuide();
  // Written as soon as the guide is opened, not when it is closed, so leaving it early does not
  // bring it back.
  store.SetString(key, "hasShownNRGuide");
}

// The common end of the start paths: lifts the pause set by InitCommon, starts the track, then
// tells the owner.
void MusicTrainingUI::BeginClass() {
  if (ScoreManager* s = ScoreManager::Current()) s->SetPauseStatus(false);
  PlayCurrentMusic();
  if (onStarted) onStarted();
}

void MusicTrainingUI::InitCommon() {
  // The list holds step indices of one class, so an old entry would suppress the countdown of the
  // same index in this one.
  finishedList.clear();
  ScoreManager* score = ScoreManager::Current();
  if (score) score->trainingFinished = false;
  if (bottomObj->RidingTimeOfMode() > 0) {
    // A live class under way: the rider joins it mid-way.
    if (heldStartMs) {
      if (TrainingMan* t = TrainingMan::Instance()) t->midWayJoin = true;
    }
    BeginClass();
    return;
  }
  // Score and music stay held until BeginClass, whichever of the two routines below gets there.
  if (score) score->SetPauseStatus(true);
  music().Pause();
  // An unset callback and one that returns no time both lead to the local count-in.
  if (auto start = heldStartMs ? heldStartMs() : std::nullopt) {
    engine::StartRoutine(HeldStart(*start), gameObject()->Handle());
    return;
  }
  engine::StartRoutine(CountIn(), gameObject()->Handle());
}

engine::Task<void> MusicTrainingUI::CountIn() {
  // The rider is counted in once the new-rider guide page is closed.
  co_await engine::WaitUntil{[this] { return !(guideOpen && guideOpen()); }};
  TrainingMan* tm = TrainingMan::Instance();
  WorkoutStep* step = tm ? tm->CurStep() : nullptr;
  // With nothing to show, the class still has to begin here, or it would stay paused.
  if (!countDown || !step) {
    BeginClass();
    co_return;
  }
  countDown->gameObject()->SetActive(true);
  // The first step's target shows for 4 seconds, then a count of 3 ends with the GO text and
  // starts the class.
  countDown->ShowTargetCadence(step->targetCadence, step->posture, 4, [this] {
    countDown->ShowCountDown(
        3, [this] { BeginClass(); }, Tr("GO"));
  });
}

// Starts the class at a given server time. The wait ends 8 seconds ahead of it, or later if the
// scene is not ready: for a start at 100000 ms, a scene ready early goes on at 92000 with 8
// seconds to show, one ready at 97000 with 3.
engine::Task<void> MusicTrainingUI::HeldStart(int64_t startMs) {
  auto now = [this] { return serverNowMs ? serverNowMs() : driver ? driver->ServerNow() : 0; };
  co_await engine::WaitUntil{[this, now, startMs] {
    const bool ready = sceneReady ? sceneReady() : driver && driver->finishInit;
    return ready && now() >= startMs - 8000;
  }};
  TrainingMan* tm = TrainingMan::Instance();
  WorkoutStep* step = tm ? tm->CurStep() : nullptr;
  if (!countDown || !step) {
    BeginClass();
    co_return;
  }
  // Measured after the wait, so a slow scene load shortens the display instead of delaying the
  // start.
  const float seconds = static_cast<float>(startMs - now()) / 1000.0f;
  countDown->gameObject()->SetActive(true);
  countDown->ShowTargetCadence(step->targetCadence, step->posture, seconds, [this] {
    BeginClass();
    countDown->gameObject()->SetActive(false);
  });
}

// Announces the next step so that the display ends with the current one: 2 seconds of target plus
// a count of 4 fill the last 6. For a step ending at 120 it opens at riding time 114. The last
// step has no successor and gets none.
void MusicTrainingUI::CheckCountDown() {
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm || !tm->selectedMusicWorkout || !countDown || isInCountDown) return;
  const int i = tm->StepIndex();
  const auto& steps = tm->selectedMusicWorkout->stepList;
  if (i < 0 || i + 1 >= static_cast<int>(steps.size())) return;
  if (static_cast<float>(steps[static_cast<size_t>(i)]->endTime) - ridingTime > 6) return;
  // isInCountDown clears when the count ends, but the riding time may still be inside the same
  // step; this list stops a second run.
  if (std::find(finishedList.begin(), finishedList.end(), i) != finishedList.end()) return;
  finishedList.push_back(i);
  isInCountDown = true;
  const WorkoutStep& next = *steps[static_cast<size_t>(i) + 1];
  countDown->gameObject()->SetActive(true);
  countDown->ShowTargetCadence(next.targetCadence, next.posture, 2, [this] {
    countDown->ShowCountDown(
        4, [this] { isInCountDown = false; }, "");
  });
}

// Stops the music while the rider does not pedal and resumes it when the cadence returns. It
// leaves the score's pause status alone.
void MusicTrainingUI::SetAutoPause() {
  ScoreManager* score = ScoreManager::Current();
  if (!driver || !driver->primaryBike || !score) return;
  const float cadence = driver->primaryBike->Cadence();
  const bool paused = score->GetPauseStatus();
  // Set before the return below, so that a pause by the rider also takes the badge away.
  autoPauseGO->SetActive(cadence <= 0 && !paused);
  // During a manual pause the music must stay as PauseFunc left it; otherwise pedalling on would
  // restart it behind the pause page.
  if (paused || (rideEnded && rideEnded()) || !music().currentMusicAudio) return;
  const bool playing = music().IsPlaying();
  if (cadence <= 0 && playing)
    music().Pause();
  else if (cadence > 0 && !playing)
    music().UnPause();
}

void MusicTrainingUI::PauseFunc() {
  pausePage->gameObject()->SetActive(true);
  if (ScoreManager* s = ScoreManager::Current()) s->SetPauseStatus(true);
  music().Pause();
}

void MusicTrainingUI::CheckVolumeChange() {
  const bool video = videoPlaying && videoPlaying();
  music().CheckVolumeChange(video);
  // Without the sound manager the page's own tip source takes the tip level.
  if (!StaticSoundMan::instance && tipSource && music().currentMusicAudio) {
    auto* gc = GameController::manager;
    const SystemSettingsInfo* s = gc && gc->settingsInfo ? &*gc->settingsInfo : nullptr;
    // Without loaded settings, background and tip play at full level and the video voice counts as
    // 0.
    const float b = s ? s->bgVolumeValue : 1, t = s ? s->tipVolumeValue : 1, v = s ? s->videoVoiceVolume : 0;
    const auto vol = MusicManager::Balance(b, t, v, false, video, tipSource->isPlaying());
    music().currentMusicAudio->SetVolume(vol.music);
    tipSource->SetVolume(vol.tip);
  }
}

// Tells whether a score tick counts now. A free ride depends on its running goal class instead of
// trainingFinished, and a rowing class falls to the default because RowingTick scores it.
bool MusicTrainingUI::CountsTicks() const {
  ScoreManager* score = ScoreManager::Current();
  if (!score || !started_ || (guideOpen && guideOpen()) || (rideEnded && rideEnded())) return false;
  switch (Mode()) {
    case MatchType::MusicWorkout:
    case MatchType::MusicTeam:
      return !score->trainingFinished;
    case MatchType::MusicFreeRide:
      return goalClassRunning && goalClassRunning();
    default:
      return false;
  }
}

void MusicTrainingUI::ScoreTick() {
  if (!CountsTicks() || !driver || !driver->primaryBike) return;
  if (driver->connectMode == ConnectMode::Rower) return;
  TrainingMan* tm = TrainingMan::Instance();
  WorkoutStep* step = tm ? tm->CurStep() : nullptr;
  if (!step) return;
  const MBike& b = *driver->primaryBike;
  // CountsTicks has already checked that a current ScoreManager exists. The casts cut fractions: a
  // cadence of 79.9 scores as 79.
  ScoreManager::Current()->CalScore(b.Power(), static_cast<int>(step->targetCadence),
                                    static_cast<int>(b.Cadence()), b.HeartRate());
}

// Scores a rowing class by strokes instead of by time: a changed stroke count gives one sample,
// and so does the moment the rate falls to 0.
void MusicTrainingUI::RowingTick() {
  ScoreManager* score = ScoreManager::Current();
  TrainingMan* tm = TrainingMan::Instance();
  if (!score || !driver || !driver->primaryBike || !tm || score->trainingFinished ||
      (rideEnded && rideEnded()))
    return;
  WorkoutStep* step = tm->CurStep();
  const MBike& b = *driver->primaryBike;
  const float rate = b.strokeRate();
  // A negative last count means no earlier reading, so the first pass only stores the baseline and
  // scores nothing.
  const bool stroke = lastStrokeCount_ >= 0 && b.strokeCount != lastStrokeCount_;
  const bool stopped = lastStrokeRate_ > 0 && rate <= 0;
  // Stored before the return below, so strokes from the unscored last 5 seconds of a step are not
  // scored late in the next one.
  lastStrokeCount_ = b.strokeCount;
  lastStrokeRate_ = rate;
  if (!step || static_cast<float>(step->endTime) - ridingTime <= 5) return;
  if (stroke || stopped)
    score->CalScore(b.Power(), static_cast<int>(step->targetCadence), static_cast<int>(rate),
                    b.HeartRate());
}

void MusicTrainingUI::Update() {
  if (!started_) {
    const bool ready = sceneReady ? sceneReady() : driver && driver->finishInit;
    if (!ready) return;
    // The buttons and the start below run once; per-frame work begins with the next frame, as this
    // one returns early.
    started_ = true;
    pausePage->SetPlayBtn([this] {
      pausePage->gameObject()->SetActive(false);
      if (ScoreManager* s = ScoreManager::Current()) s->SetPauseStatus(false);
      music().UnPause();
    });
    pausePage->SetStopBtn([this] {
      pausePage->gameObject()->SetActive(false);
      if (quitRide) quitRide();
    });
    if (beforeStart) beforeStart();
    if (Mode() != MatchType::MusicFreeRide) {
      // The new-rider walkthrough belongs to a music class (a live class or a music race starts
      // on the server's clock and shows none); it opens first, so that the count-in waits for it.
      if (Mode() == MatchType::MusicWorkout) InitGuide();
      InitGame();
    }
    if (auto* vm = VideoManager::Current()) vm->RestoreIndex();
    return;
  }
  if (auto* vm = VideoManager::Current()) vm->Update();
  ScoreManager* score = ScoreManager::Current();
  // Kept ahead of the early returns, so the driver's clock follows the pause status even while the
  // guide is open or no goal class runs.
  if (driver) driver->context.scoringPaused = score && score->GetPauseStatus();
  if (score && rideFinished && rideFinished()) score->trainingFinished = true;
  if (Mode() == MatchType::MusicFreeRide && !(goalClassRunning && goalClassRunning())) return;
  if (guideOpen && guideOpen()) return;
  // Must precede RowingTick and CheckCountDown, which both subtract it from the step's end time.
  ridingTime = bottomObj->RidingTimeOfMode();
  if (Mode() == MatchType::RowMusicWorkout) RowingTick();
  CheckCountDown();
  SetAutoPause();
  CheckVolumeChange();
  comboAnim->gameObject()->SetActive(bottomObj->isSelf);
}

void MusicTrainingUI::StopMusic() {
  music().StopNativeMusic();
  if (tipSource) tipSource->Stop();
}

void MusicTrainingUI::OnDestroy() {
  StopMusic();
  // Cleared only if it is still this page's source, so a source registered since by another owner
  // stays; left in place, ours would point to a destroyed component.
  if (StaticSoundMan::instance && StaticSoundMan::instance->tipSource == tipSource)
    StaticSoundMan::instance->tipSource = nullptr;
  if (TrainingMan* tm = TrainingMan::Instance()) tm->EmptyData();
}

}  // namespace quorin
