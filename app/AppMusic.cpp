#include "app/AppMusic.h"

#include "app/AppMusicPlayer.h"
#include "app/AppMusicRace.h"
#include "app/AppRide.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/plugins/avplayer/SimNativeAVPlayer.h"
#include "engine/Scene.h"
#include "home/guide/GuideManager.h"
#include "home/guide/HomeGuideUI.h"
#include "net/api/ContentApi.h"
#include "net/api/EventApi.h"
#include "net/session/NetworkController.h"
#include "results/finish/GameResultDataUI.h"
#include "results/finish/GameResultUI.h"
#include "results/finish/ResultUIAnim.h"
#include "results/history/GameResultUIForRec.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/RideQuit.h"
#include "ride/hud/scene/RidingSetting.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "workouts/launch/JoinEventManager.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/MusicBottomData.h"
#include "workouts/music/MusicDownloadManager.h"
#include "workouts/music/MusicDownloadingUI.h"
#include "workouts/music/MusicFreeRideManager.h"
#include "workouts/music/MusicFreeRideUI.h"
#include "workouts/music/MusicManager.h"
#include "workouts/music/MusicTrainingResultUI.h"
#include "workouts/music/MusicTrainingUI.h"
#include "workouts/music/ScoreManager.h"
#include "foundation/JsonNumbers.h"

namespace quorin::app {
namespace {

MatchType ClassMode() {
  const bool rower = BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::Rower;
  return rower ? MatchType::RowMusicWorkout : MatchType::MusicWorkout;
}

// The class held under the entry's id, or a summary of it for a fetch.
MusicWorkoutPtr Held(const MusicWorkoutInfo& info) {
  TrainingMan* tm = TrainingMan::Instance();
  if (tm) {
    if (auto it = tm->musicWorkoutDict.find(info.id); it != tm->musicWorkoutDict.end())
      return it->second;
  }
  auto w = std::make_shared<MusicWorkout>();
  w->id = info.id;
  w->name = info.name;
  w->cid = info.cid;
  return w;
}

// The download page on the root's canvas, made on the first class entry and bound to the
// root's download manager.
void EnsureDownloadPage() {
  auto* gc = GameController::manager;
  MusicDownloadManager* mdm = MusicDownloadManager::Instance();
  if (!gc || !mdm || gc->musicLoadingUI) return;
  engine::GameObject* canvas = gc->gameObject()->Find("RootCanvas");
  auto* page = MusicDownloadingUI::Create(canvas ? canvas : gc->gameObject());
  page->Bind(*mdm);
  gc->musicLoadingUI = page->gameObject();
}

// The class page of the ride, while a class ride is up.
MusicTrainingUI* ClassPage() {
  RideComposition* ride = RideComposition::current;
  if (!ride) return nullptr;
  engine::GameObject* go = ride->gameObject()->Find("MusicTrainingUI");
  return go ? go->GetComponent<MusicTrainingUI>() : nullptr;
}

bool GoalClassRunning() {
  auto* m = MusicFreeRideManager::Instance();
  return m && m->DuringMusicFreeRide();
}

// What a finished class writes into its record: the class, its scores, completions, the
// rider's spinning ability and the longest streak.
void AddClassMembers(RidingRecord::Inputs& in) {
  TrainingMan* tm = TrainingMan::Instance();
  ScoreManager* score = ScoreManager::Current();
  const MatchType t = in.matchType;
  if (!tm || !tm->selectedMusicWorkout || !score ||
      (t != MatchType::MusicWorkout && t != MatchType::MusicTeam &&
       t != MatchType::RowMusicWorkout))
    return;
  auto all = score->GetAllCompletion();
  in.musicMembers["mwid"] = tm->selectedMusicWorkout->id;
  in.musicMembers["scores"] = {score->GetCadenceScore(), score->powerScore, score->heartScore};
  in.musicMembers["complete_scores"] = {all[0], all[1], all[2]};
  in.musicMembers["ability"] =
      GameController::manager ? GameController::manager->userInfo.spinAbility : 0;
  in.musicMembers["cadence_hits"] = score->GetMaxStableCount();
}

// The class modes' pages on the ride: the class page (modes 7 and 13, and the goal classes
// of a music free ride), the free-ride page of mode 8, the scoring tick, the record's class
// members and the result section.
void OnRideBuilt(RideComposition& ride) {
  TrainingMan* tm = TrainingMan::Instance();
  auto* gc = GameController::manager;
  if (!tm || !gc || !ride.driver) return;
  const MatchType mode = gc->CurMatchType();
  // A live music class (mode 9) rides its class on the same page, its start held by the class.
  const bool classMode = mode == MatchType::MusicWorkout || mode == MatchType::RowMusicWorkout ||
                         mode == MatchType::MusicTeam;
  if (!classMode && mode != MatchType::MusicFreeRide) return;
  if (classMode && !tm->selectedMusicWorkout) return;
  // A live music class rides its event's roads; a class of its own its class's.
  if (classMode && mode != MatchType::MusicTeam && !tm->selectedMusicWorkout->lines.empty())
    ride.driver->routeDirs = tm->selectedMusicWorkout->GetLineDir();
  RideComposition* r = &ride;
  // A class counts its rider in with its own card and count; a free ride starts as the others.
  ride.modeCountsIn = classMode;
  auto* page = MusicTrainingUI::Create(ride.gameObject(), ride.driver, ride.countDown);
  page->onStarted = [r] { r->rideStarted = true; };
  page->sceneReady = [r] {
    auto* root = GameController::manager;
    return root && root->sceneLoaded && r->driver && r->driver->finishInit;
  };
  page->rideFinished = [r] { return r->uploads.man.trainingFinished; };
  page->rideEnded = [r] { return r->uploads.man.activityFinish; };
  page->goalClassRunning = [] { return GoalClassRunning(); };
  page->quitRide = [] { Util::StartToQuitGame(); };
  page->bottomObj->storeManifest = [r] { r->record.man.StoreManiFest(); };
  // A guide task's ride: the class stores no manifest at its steps and shows no walkthrough.
  page->bottomObj->newUserGuide = [] {
    auto* gm = GuideManager::Get();
    return gm && gm->isInGuide;
  };
  // The spinning rider's first class: the three-page walkthrough over the ride display.
  page->guideOpen = [] { return NewRiderGuideUI::isInGuide; };
  page->showRiderGuide = [r] {
    engine::GameObject* host = r->display ? r->display->gameObject() : r->gameObject();
    if (auto* walk = NewRiderGuideUI::Build(host)) walk->gameObject()->SetActive(true);
  };
  ride.driver->hooks.scoreTick = [page] { page->ScoreTick(); };
  // The riding bar's pause button (and its settings and device buttons in a class) hold the
  // class on its pause page.
  if (ride.display && ride.display->ridingSetting)
    if (auto* bar = ride.display->ridingSetting->GetComponentInChildren<RidingSetting>(true))
      bar->hooks.pauseMusicClass = [page] { page->PauseFunc(); };
  // A resumed class goes on at the riding time its record stream brought back.
  page->beforeStart = [r] {
    MBike* me = r->driver ? r->driver->primaryBike : nullptr;
    const auto& times = r->driver ? r->driver->statsData.coachTimelst
                                  : decltype(r->driver->statsData.coachTimelst){};
    if (!me || r->record.restored.outcome != RestoredRide::Outcome::Restored || times.empty())
      return;
    const float t = static_cast<float>(times.back());
    me->SetCadenceRidingTime(t);
    me->SetPowerRidingTime(t);
    engine::Log::Info("[Music] the class resumes at ", t, " s");
  };
  ride.driver->musicScore = [] {
    return ScoreManager::Current() ? ScoreManager::Current()->GetCurrentCadenceScore() : 0;
  };
  ride.driver->stableCountSource = [] {
    return ScoreManager::Current() ? ScoreManager::Current()->GetStableCount() : 0;
  };
  ride.driver->hooks.hasEnteredMusicFreeRide = [] {
    auto* m = MusicFreeRideManager::Instance();
    return m && m->hasEnteredMusicFreeRide;
  };
  // The class ends at its length on the class clock.
  auto goals = std::move(ride.uploads.finishGoals);
  ride.uploads.finishGoals = [goals](RecordUploadMan::FinishInputs& in) {
    if (goals) goals(in);
    TrainingMan* t = TrainingMan::Instance();
    if (t && t->selectedMusicWorkout)
      in.musicWorkoutDuration = static_cast<float>(t->selectedMusicWorkout->duration);
    if (t) in.skipedTime = t->skipedTime;
    auto* m = MusicFreeRideManager::Instance();
    in.musicFreeRidePartBegun = m && m->hasEnteredMusicFreeRide;
  };
  auto prior = ride.uploads.man.summaryInputs;
  ride.uploads.man.summaryInputs = [prior, r] {
    RidingRecord::Inputs in = prior ? prior() : RidingRecord::Inputs{};
    // The finish check that ended the class may have run this frame.
    if (ScoreManager* s = ScoreManager::Current(); s && r->uploads.man.trainingFinished)
      s->trainingFinished = true;
    AddClassMembers(in);
    return in;
  };
  if (ride.display) {
    ride.display->duringMusicFreeRide = [] { return GoalClassRunning(); };
    ride.display->musicFreeRideEntered = [] {
      auto* m = MusicFreeRideManager::Instance();
      return m && m->hasEnteredMusicFreeRide;
    };
    ride.display->closeMusic = [page] { page->StopMusic(); };
  }
  if (mode != MatchType::MusicFreeRide) return;
  if (auto* m = MusicFreeRideManager::Instance()) m->Reset();
  auto* free = MusicFreeRideUI::Create(ride.gameObject(), ride.driver, page);
  free->joinClass = [](int id, std::function<void()> fetched, std::function<void()> downloaded) {
    JoinEventManager* launcher = JoinEventManager::Instance();
    if (!launcher) return;
    EnsureDownloadPage();
    auto w = std::make_shared<MusicWorkout>();
    w->id = id;
    // The goal class runs inside the free ride: the ride stays in its mode.
    launcher->JoinMusicWorkout(w, std::move(fetched), std::move(downloaded),
                               MatchType::MusicFreeRide);
  };
  free->closeMusic = [page] { page->StopMusic(); };
  // The goal class is what the ride keeps: the warm-up before it goes with its record, and the
  // record starts afresh with the class (a stream left deleted would lose the class too).
  free->clearRideRecord = [r] {
    const std::string before = r->record.man.FullName();
    r->record.man.EnSureFileClosed();
    QuorinSTManager::ClearManiFile();
    QuorinSTManager::ClearSTFile(before);
    if (r->driver) r->record.StartRecord(r->driver->LocalNow());
  };
  free->hideDownloadPage = [] {
    if (auto* m = MusicDownloadManager::Instance(); m && m->setPageStatus) m->setPageStatus(false);
  };
  // A guide task's music free ride: the guide shows and confirms the goal dialog itself.
  free->newUserGuide = [] {
    auto* gm = GuideManager::Get();
    return gm && gm->isInGuide;
  };
  free->serverNowMs = [r] { return r->driver ? r->driver->ServerNow() : 0; };
  free->earlierRacingTime = [r] {
    return r->driver ? static_cast<double>(r->driver->statsData.ctx.lastRacingTime) : 0.0;
  };
}

// The music section of the finish page: the class's row (with its rank) or the goal classes'.
void ShowResultSection(MatchType t, engine::GameObject* panel) {
  if (t != MatchType::MusicWorkout && t != MatchType::MusicTeam && t != MatchType::MusicFreeRide)
    return;
  engine::GameObject* go = panel->Find("MusicTrainingResultUI");
  auto* section =
      go ? go->GetComponent<MusicTrainingResultUI>() : MusicTrainingResultUI::Create(panel);
  auto* finish = panel->parent() ? panel->parent()->GetComponent<GameResultUI>() : nullptr;
  section->ridingSeconds = [] {
    RideComposition* ride = RideComposition::current;
    return ride && ride->display ? static_cast<double>(ride->display->totalRidingTime) : 0.0;
  };
  section->calories = [] {
    return BikeManager::manager ? BikeManager::manager->statsData.calorie : 0.0f;
  };
  section->camp = [] { return GameController::manager && GameController::manager->isCamp; };
  section->setPagerRows = [finish](const std::vector<engine::GameObject*>& rows) {
    if (!finish || !finish->resultUIAnim) return;
    finish->resultUIAnim->itemObjs = rows;
    finish->resultUIAnim->SetData();
  };
  section->setResultInfo = [finish](int rank, int total) {
    if (finish && finish->resultDataUI) finish->resultDataUI->SetResultInfo(rank, total);
  };
  section->Show(t);
}

}  // namespace

void EnsureMusicDownloadPage() { EnsureDownloadPage(); }

void InstallMusic() {
  // This platform has no native media player of its own: the simulated one stands in.
  if (!engine::PluginRegistry::Has(engine::SimNativeAVPlayer::kClassName)) engine::SimNativeAVPlayer::Install();
  InstallMusicRace();
  InstallMusicPlayer();
  // A music class's record in the history: its row of scores, hold, completion and rank.
  GameResultUIForRec::hooks.musicBody = [](engine::GameObject* host, const RecordDetailInfo& info) {
    engine::GameObject* held = host->Find("MusicTrainingResultUIForRec");
    auto* page = held ? held->GetComponent<MusicTrainingResultUIForRec>() : MusicTrainingResultUIForRec::Create(host);
    MusicTrainingRecord record;
    record.type = info.Type;
    record.name = info.Name;
    record.totalScore = info.TotalScore;
    record.scores = info.Scores;
    record.cadenceHits = info.CadenceHits;
    record.completionDegree = info.CompletionDegree;
    record.time = info.Time;
    record.rank = info.Rank;
    record.calorie = info.Calorie;
    page->ShowData(record);
    return !page->musicTrainingResultItems.empty();
  };
  MusicDownloadManager::Install();
  ScoreManager::Install();
  MusicManager::Install();
  MusicFreeRideManager::Install();
  // Joined on every install: a composition rebuilt since keeps one join, the newest (an
  // older join still in the chain passes the ride on without joining it again).
  static int joinGeneration = 0;
  const int generation = ++joinGeneration;
  auto priorBuilt = RideComposition::onBuilt;
  RideComposition::onBuilt = [priorBuilt, generation](RideComposition& ride) {
    if (priorBuilt) priorBuilt(ride);
    if (generation == joinGeneration) OnRideBuilt(ride);
  };
  // Every class entry scores from zero with a manager made for the class, and plays the
  // class's music with a music manager made for it.
  JoinEventManager::configureScoring = [](const MusicWorkoutPtr& w, MatchType mode) {
    if (!w) return;
    ScoreManager::Replace(ScoreManager::ForClass(*w, mode));
    MusicManager::Replace(std::make_unique<MusicManager>(w));
  };
  // A music class the session fetched (an event's group class, a class detail, a class entry)
  // gets its music manager at once: the store takes the reply, the manager is made for it.
  EventApi::eventHooks.prepareMusicClass = [](const api::WorkoutRecord& record) {
    TrainingMan* tm = TrainingMan::Instance();
    if (!tm) return;
    tm->AdoptRaceData();
    auto it = tm->musicWorkoutDict.find(static_cast<int>(record.id));
    if (it == tm->musicWorkoutDict.end() || !it->second) {
      engine::Log::Error("[Music] class ", record.id, " was fetched but cannot be read");
      return;
    }
    MusicManager::Replace(std::make_unique<MusicManager>(it->second));
  };
  auto priorPanel = GameResultUI::hooks.showModePanel;
  GameResultUI::hooks.showModePanel = [priorPanel, generation](MatchType t,
                                                               engine::GameObject* panel) {
    if (priorPanel) priorPanel(t, panel);
    if (generation == joinGeneration) ShowResultSection(t, panel);
  };
  GameResultUI::hooks.musicFreeRideResults = [] {
    auto* m = MusicFreeRideManager::Instance();
    return m && !m->infoList.empty();
  };
  auto& quit = Util::QuitHooks();
  quit.resumeScoring = [] {
    if (ScoreManager* s = ScoreManager::Current()) s->SetPauseStatus(false);
  };
  quit.classFinished = [] {
    return ScoreManager::Current() && ScoreManager::Current()->trainingFinished;
  };
  quit.musicPartEntered = [] {
    auto* m = MusicFreeRideManager::Instance();
    return m && m->hasEnteredMusicFreeRide;
  };
  quit.duringMusicPart = [] { return GoalClassRunning(); };
  quit.buildMusicFreeRideResult = [] {
    auto* m = MusicFreeRideManager::Instance();
    auto* bm = BikeManager::manager;
    if (!m || !bm) return;
    const float seconds = static_cast<float>(bm->ServerNow() - bm->startRidingTime) / 1000.0f;
    m->GenerateResultInfo(seconds, bm->statsData.GetMusicTrainingCalorie());
  };
  quit.stopMusic = [] {
    if (auto* page = ClassPage()) page->StopMusic();
  };
  GameController::joinMusicWorkout = [](const MusicWorkoutInfo& info, std::function<void()> done) {
    JoinEventManager* launcher = JoinEventManager::Instance();
    if (!launcher) {
      engine::Log::Error("[Music] no ride launcher");
      return;
    }
    EnsureDownloadPage();
    launcher->JoinMusicWorkout(Held(info), {}, std::move(done), ClassMode());
  };
  GameController::enterMusicWorkout = [](const MusicWorkoutInfo& info,
                                         std::function<void()> after) {
    JoinEventManager* launcher = JoinEventManager::Instance();
    TrainingMan* tm = TrainingMan::Instance();
    auto it = tm ? tm->musicWorkoutDict.find(info.id) : decltype(tm->musicWorkoutDict.end()){};
    if (!launcher || !tm || it == tm->musicWorkoutDict.end()) {
      engine::Log::Error("[Music] class ", info.id, " cannot be entered: it is not held");
      if (after) after();
      return;
    }
    auto* gc = GameController::manager;
    MatchType mode = gc && gc->CurMatchType() == MatchType::MusicFreeRide ? MatchType::MusicFreeRide
                                                                          : ClassMode();
    // The download page goes once the entry is answered.
    launcher->EnterMusicWorkout(
        it->second, 0,
        [after] {
          if (auto* m = MusicDownloadManager::Instance(); m && m->setPageStatus)
            m->setPageStatus(false);
          else if (auto* root = GameController::manager; root && root->musicLoadingUI)
            root->musicLoadingUI->SetActive(false);
          if (after) after();
        },
        {}, mode);
  };
  // A killed class ride goes back into its class: the steps fetched, the music checked (a
  // downloaded class fetches nothing), the room entered as a recovery.
  resumeModeRide = [prior = resumeModeRide](const RideManifest& m) {
    if (m.matchType != MatchType::MusicWorkout || !m.workoutInfo.is_object()) return prior ? prior(m) : false;
    JoinEventManager* launcher = JoinEventManager::Instance();
    if (!launcher) return false;
    MusicWorkoutInfo info{m.workoutInfo.value("name", ""), JsonValue(m.workoutInfo, "id", 0),
                          JsonValue(m.workoutInfo, "cid", 0)};
    if (info.id <= 0) return false;
    EnsureDownloadPage();
    auto w = Held(info);
    launcher->JoinMusicWorkout(
        w, {},
        [info] {
          JoinEventManager* l = JoinEventManager::Instance();
          TrainingMan* tm = TrainingMan::Instance();
          auto it =
              tm ? tm->musicWorkoutDict.find(info.id) : decltype(tm->musicWorkoutDict.end()){};
          if (!l || !tm || it == tm->musicWorkoutDict.end()) return;
          l->EnterMusicWorkout(
              it->second, 1,
              [] {
                if (auto* d = MusicDownloadManager::Instance(); d && d->setPageStatus)
                  d->setPageStatus(false);
              },
              {}, MatchType::MusicWorkout);
        },
        MatchType::MusicWorkout);
    return true;
  };
  // A class the API fetched (its reply kept by the session) downloads through the launcher.
  ContentApi::contentHooks.startToDownload = [](const api::WorkoutRecord& record,
                                                Util::NoneParamFunction done) {
    TrainingMan* tm = TrainingMan::Instance();
    JoinEventManager* launcher = JoinEventManager::Instance();
    if (!tm || !launcher) return;
    tm->AdoptRaceData();
    auto it = tm->musicWorkoutDict.find(static_cast<int>(record.id));
    if (it == tm->musicWorkoutDict.end()) {
      engine::Log::Error("[Music] class ", record.id, " was fetched but cannot be read");
      return;
    }
    launcher->StartToDownload(it->second, std::move(done));
  };
}

void StartMusicFreeRide(uint32_t mapId, std::function<void(bool)> done) {
  auto* gc = GameController::manager;
  auto* net = NetworkController::manager;
  if (!gc || !gc->logined || !net) {
    if (done) done(false);
    return;
  }
  SceneFlow::rideMaps.freeRideMapId = mapId;
  gc->predefinedLines = {1};
  gc->CurMatchType(MatchType::MusicFreeRide);
  net->SendEnterRoom(
      MatchType::MusicFreeRide, mapId, 1, true, 0, 0, 0,
      [done] {
        engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
        if (done) done(true);
      },
      [done] {
        if (done) done(false);
      });
}

}  // namespace quorin::app
