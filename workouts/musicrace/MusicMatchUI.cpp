/*
 * Carries a music race from the ride's hand-over to the rider's final score. Update waits for the
 * scene, then sets up once through InitGame and InitCommon, which either begin at once in a race
 * already running or hold score and music for the start count. BeginRace is the gate: until it has
 * run, neither ScoreTick nor the step countdowns do anything. Pause status, track, race data and
 * current step live in shared managers that are looked up at each use, since they can be absent
 * or, as with MusicManager, replaced.
 */
#include "workouts/musicrace/MusicMatchUI.h"

#include <algorithm>
#include <filesystem>

#include "engine/Log.h"
#include "engine/Task.h"
#include "engine/ui/RectTransform.h"
#include "foundation/ScrollAlert.h"
#include "foundation/ShowTipUI.h"
#include "net/session/NetworkController.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/CountDownAnim.h"
#include "ride/hud/GamePauseUI.h"
#include "shell/GameController.h"
#include "settings/MediaVolumes.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/ComboAnim.h"
#include "workouts/music/MusicBottomData.h"
#include "workouts/music/ScoreManager.h"
#include "workouts/musicrace/MusicMatchManager.h"
#include "workouts/video/VideoPlayerCtrlUI.h"

namespace quorin {
namespace {
bool ClassVideoPlaying() { return VideoPlayerCtrlUI::instance && VideoPlayerCtrlUI::instance->GetIsPlaying(); }
}  // namespace

MusicMatchUI* MusicMatchUI::Create(engine::GameObject* parent, BikeManager* driver, CountDownAnim* countDown) {
  auto go = engine::GameObject::Create("MusicMatchUI", parent);
  // The race's display fills the screen, as the class's does: its strip, score and tips place
  // themselves in it.
  auto* rootRect = go->AddComponent<engine::ui::RectTransform>();
  rootRect->anchorMin = {0, 0};
  rootRect->anchorMax = {1, 1};
  rootRect->sizeDelta = {0, 0};
  auto* page = go->AddComponent<MusicMatchUI>();
  page->driver = driver;
  page->countDown = countDown;
  page->bottomObj = MusicBottomData::Create(go.get());
  page->bottomObj->driver = driver;
  page->bottomObj->tipUI = ShowTipUI::Create(go.get());
  page->bottomObj->banner = ScrollAlert::Create(go.get());
  // The lambda asks for music() when it runs instead of keeping a reference, because InitGame may
  // replace the manager after Create.
  page->bottomObj->playMusic = [page] {
    MusicManager& m = page->music();
    if (!m.currentMusicAudio) return;
    m.CheckVolumeChange(ClassVideoPlaying());  // the track starts at the rider's music volume
    m.currentMusicAudio->Play();
    // Keeps the file name without its folders, so "/cache/a/one.mp3" is noted as "one.mp3"; a
    // track started twice is listed twice.
    page->played.push_back(std::filesystem::path(m.currentMusicAudio->filePath).filename().string());
  };
  page->bottomObj->playTip = [](std::shared_ptr<engine::AudioClip> clip) {
    if (StaticSoundMan::instance) StaticSoundMan::instance->PlayTipMusicAudio(std::move(clip));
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
  // Holds the driver's scoring until the page is set up; from then on Update overwrites this flag
  // each frame.
  if (driver) driver->context.scoringPaused = true;
  return page;
}

// Server clock in milliseconds. Without a hook or a session it is 0, which keeps the start check
// in Update from passing for any real start time.
int64_t MusicMatchUI::Now() const {
  if (serverTime) return serverTime();
  return NetworkController::manager ? NetworkController::manager->GetServerTime() : 0;
}

void MusicMatchUI::InitGame() {
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm || !tm->selectedMusicWorkout) return;
  MusicManager* held = MusicManager::Current();
  // The held manager is reused only if it belongs to this class and its track index is still -1.
  // Otherwise a second ride of the same class would go on from the index the last one reached.
  if (held->workout() != tm->selectedMusicWorkout || held->currentMusicIndex != -1)
    MusicManager::Replace(std::make_unique<MusicManager>(tm->selectedMusicWorkout));
  bottomObj->InitGame();
  if (bottomObj->RidingTimeOfMode() > 0)
    music().EnterMusicAt(tm->StepIndex());
  else
    music().InitBackgroundMusic();
  InitCommon();
}

void MusicMatchUI::BeginRace() {
  // InitCommon and Update can both lead here, so the flag lets the music start and onStarted fire
  // once.
  if (begun_) return;
  begun_ = true;
  if (ScoreManager* s = ScoreManager::Current()) s->SetPauseStatus(false);
  bottomObj->playMusic();
  if (onStarted) onStarted();
}

void MusicMatchUI::InitCommon() {
  finishedList.clear();
  ScoreManager* score = ScoreManager::Current();
  // Cleared for the new ride; if it stayed true, ScoreTick would return early and Update would
  // never store a final score.
  if (score) score->trainingFinished = false;
  if (bottomObj->RidingTimeOfMode() > 0) {
    // Back into a running race: no count, the music of the step ridden now.
    BeginRace();
    if (TrainingMan* tm = TrainingMan::Instance()) tm->midWayJoin = true;
    return;
  }
  // The pause status also keeps SetAutoPause from resuming the music when the rider pedals before
  // the start.
  if (score) score->SetPauseStatus(true);
  music().Pause();
  waitingStart_ = true;
}

// Polls every half second, so isStartGame may turn true up to about 0.5 s late. It opens the
// automatic pause and the combo display, while begun_ separately opens scoring and the step
// countdowns.
engine::Task<void> MusicMatchUI::WatchStart() {
  for (;;) {
    auto* m = MusicMatchManager::Instance();
    if (m && m->IsMusicMatchStart()) break;
    co_await engine::WaitSeconds(0.5);
  }
  isStartGame = true;
}

void MusicMatchUI::CheckCountDown() {
  TrainingMan* tm = TrainingMan::Instance();
  if (!tm || !tm->selectedMusicWorkout || !countDown || isInCountDown) return;
  const int i = tm->StepIndex();
  const auto& steps = tm->selectedMusicWorkout->stepList;
  // The last step has no successor whose target could be shown, so it gets no countdown.
  if (i < 0 || i + 1 >= static_cast<int>(steps.size())) return;
  // Six seconds are the 2 s target card plus the count of 4. For a step ending at 60 the card
  // appears once ridingTime reaches 54.
  if (static_cast<float>(steps[static_cast<size_t>(i)]->endTime) - ridingTime > 6) return;
  // Each step index is announced once. Without the list, a count that ends just before the step
  // changes would start again.
  if (std::find(finishedList.begin(), finishedList.end(), i) != finishedList.end()) return;
  finishedList.push_back(i);
  isInCountDown = true;
  const WorkoutStep& next = *steps[static_cast<size_t>(i) + 1];
  countDown->gameObject()->SetActive(true);
  countDown->ShowTargetCadence(next.targetCadence, next.posture, 2,
                               [this] { countDown->ShowCountDown(4, [this] { isInCountDown = false; }, ""); });
}

void MusicMatchUI::SetAutoPause() {
  ScoreManager* score = ScoreManager::Current();
  if (!driver || !driver->primaryBike || !score || !isStartGame) return;
  if (auto* gc = GameController::manager; gc && gc->CurMatchType() != MatchType::MusicMatch) return;
  const float cadence = driver->primaryBike->Cadence();
  const bool paused = score->GetPauseStatus();
  autoPauseGO->SetActive(cadence <= 0 && !paused);
  // While the score is paused the music is left alone, so this check does not undo the start wait.
  if (paused || !music().currentMusicAudio) return;
  const bool playing = music().IsPlaying();
  // Acts only when pedalling and playback disagree, so Pause and UnPause are not called again on
  // every frame.
  if (cadence <= 0 && playing)
    music().Pause();
  else if (cadence > 0 && !playing)
    music().UnPause();
}

void MusicMatchUI::ScoreTick() {
  ScoreManager* score = ScoreManager::Current();
  auto* m = MusicMatchManager::Instance();
  // Stopping at trainingFinished keeps the total equal to the one Update handed to the manager.
  if (!score || !begun_ || !m || !m->IsMusicMatchStart() || m->IsMusicMatchEnd() || score->trainingFinished) return;
  if (!driver || !driver->primaryBike) return;
  TrainingMan* tm = TrainingMan::Instance();
  WorkoutStep* step = tm ? tm->CurStep() : nullptr;
  if (!step) return;
  const MBike& b = *driver->primaryBike;
  // Cadence is cut to whole numbers, not rounded: 89.7 counts as 89.
  score->CalScore(b.Power(), static_cast<int>(step->targetCadence), static_cast<int>(b.Cadence()), b.HeartRate());
}

void MusicMatchUI::Update() {
  if (!set_) {
    const bool ready = sceneReady ? sceneReady() : driver && driver->finishInit;
    if (!ready) return;
    set_ = true;
    pausePage->SetPlayBtn([this] {
      pausePage->gameObject()->SetActive(false);
      if (ScoreManager* s = ScoreManager::Current()) s->SetPauseStatus(false);
      music().UnPause();
    });
    pausePage->SetStopBtn([this] {
      pausePage->gameObject()->SetActive(false);
      if (quitRide) quitRide();
    });
    auto* gc = GameController::manager;
    // With no GameController the page assumes a music race; in another mode it skips InitGame, so
    // waitingStart_ stays false.
    if (!gc || gc->CurMatchType() == MatchType::MusicMatch) InitGame();
    StartCoroutine(WatchStart());
    return;
  }
  auto* m = MusicMatchManager::Instance();
  // startTime is in seconds and Now() in milliseconds: a start at 1000 opens the card at 996000.
  // The 4 s are used up by the 1 s card and the count of 3.
  if (waitingStart_ && m && m->IsFinishMatch() && Now() >= m->musicMatchInfo.startTime * 1000 - 4000) {
    // Cleared before the card is shown, or the next frame would start a second count.
    waitingStart_ = false;
    TrainingMan* tm = TrainingMan::Instance();
    WorkoutStep* step = tm ? tm->CurStep() : nullptr;
    // With nothing to show the race begins right here; ScoreTick still waits for
    // IsMusicMatchStart.
    if (!countDown || !step) {
      BeginRace();
    } else {
      countDown->gameObject()->SetActive(true);
      countDown->ShowTargetCadence(step->targetCadence, step->posture, 1, [this] {
        countDown->ShowCountDown(
            3,
            [this] {
              BeginRace();
              countDown->gameObject()->SetActive(false);
            },
            "GO");
      });
    }
  }
  ScoreManager* score = ScoreManager::Current();
  if (driver) driver->context.scoringPaused = score && score->GetPauseStatus();
  bottomObj->gameObject()->SetActive(true);
  ridingTime = bottomObj->RidingTimeOfMode();
  // The class ridden to its length: the rider's race score is final.
  TrainingMan* tm = TrainingMan::Instance();
  // Runs once per ride, because trainingFinished is set in the same pass. The total is stored
  // before that flag goes up.
  if (score && m && m->IsFinishMatch() && tm && tm->selectedMusicWorkout && begun_ && !score->trainingFinished &&
      ridingTime >= static_cast<float>(tm->selectedMusicWorkout->duration)) {
    m->totalScore = score->GetTotalScore();
    score->trainingFinished = true;
    engine::Log::Info("[MusicMatch] race ridden to its end, score ", m->totalScore);
  }
  if (begun_) CheckCountDown();
  SetAutoPause();
  music().CheckVolumeChange(ClassVideoPlaying());
  comboAnim->gameObject()->SetActive(isStartGame && (!ownCamera || ownCamera()));
}

void MusicMatchUI::StopMusic() {
  music().StopNativeMusic();
}

void MusicMatchUI::OnDestroy() {
  StopMusic();
  if (TrainingMan* tm = TrainingMan::Instance()) tm->EmptyData();
}

}  // namespace quorin
