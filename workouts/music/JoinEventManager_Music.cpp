// The ride launcher's music classes: preparing a class (steps and media), its download and its
// room entry.
#include "devices/bridge/BLEBridge.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/UtilDelay.h"
#include "net/http/RequestUrl.h"
#include "net/http/SmartHTTP.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/SceneFlow.h"
#include "workouts/launch/JoinEventManager.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/MusicDownloadManager.h"

namespace quorin {
namespace {

// An empty callback is skipped, so the public methods below may be given none.
void Call(const JoinEventManager::Callback& f) {
  if (f) f();
}

// The download manager's own page hook wins. The root's loading page is only the fallback when
// there is no manager or its hook is unset, and with neither of them the call does nothing.
void SetDownloadPage(bool show) {
  MusicDownloadManager* mdm = MusicDownloadManager::Instance();
  if (mdm && mdm->setPageStatus) {
    mdm->setPageStatus(show);
    return;
  }
  if (auto* gc = GameController::manager; gc && gc->musicLoadingUI) gc->musicLoadingUI->SetActive(show);
}

// The media could not be had: the page goes, and unless the rider cancelled, the rider is told.
void DownloadFailed() {
  SetDownloadPage(false);
  MusicDownloadManager* mdm = MusicDownloadManager::Instance();
  // The cancel flag is only read here. A caller whose failure must be told whatever happened
  // earlier has to clear it first, as the step request below does.
  if (mdm && mdm->manuCancelDownloading) return;
  if (JoinEventManager::showDownloadFailed) {
    JoinEventManager::showDownloadFailed();
    return;
  }
  auto* gc = GameController::manager;
  if (gc && gc->infoConfirmAlert) {
    gc->infoConfirmAlert->ShowWithText("Tips", Tr("The music failed to load.Please try again!"), {}, {},
                                       "YES", "NO", ConfirmAlertType::Single);
  } else {
    engine::Log::Warning("[Music] the music failed to load");
  }
}

// Without a bridge the rider counts as being on a bicycle, so the step request then goes to the
// music class address and not to the rower's.
ConnectMode RiderMachine() { return BLEBridge::manager ? BLEBridge::manager->connectMode() : ConnectMode::Bicycle; }

}  // namespace

// Gives 140 line ids: the same 14 in the same order, ten times over. The first, 2, is also the
// line that the room entries below send for a class without roads, so the entry and this list
// agree on where the ride starts.
std::vector<int> JoinEventManager::DefaultMusicLines() {
  static constexpr int kRoads[] = {2, 31, 6, 24, 15, 19, 1, 51, 12, 46, 3, 33, 16, 39};
  std::vector<int> lines;
  for (int round = 0; round < 10; ++round) lines.insert(lines.end(), std::begin(kRoads), std::end(kRoads));
  return lines;
}

// Gets the class's steps, from the library if they are held and by a request otherwise, then
// starts the media download. fetchDataFinishCallback runs once the steps are there and before the
// download begins. If the entry is turned down at the top or the steps cannot be had, neither
// callback runs; a failed fetch ends in DownloadFailed.
void JoinEventManager::JoinMusicWorkout(const WorkoutPtr& workout, Callback fetchDataFinishCallback,
                                        Callback downloadFinishCallback, MatchType matchType) {
  auto* gc = GameController::manager;
  TrainingMan* tm = TrainingMan::Instance();
  if (!gc || !tm || !workout) {
    engine::Log::Error("[Music] class entry without the root, the workout library or a class");
    return;
  }
  gc->CurMatchType(matchType);
  const int id = workout->id;
  // A class the library does not hold yet leaves the previous selection standing until its steps
  // have been parsed.
  if (auto it = tm->musicWorkoutDict.find(id); it != tm->musicWorkoutDict.end()) tm->selectedMusicWorkout = it->second;
  SetDownloadPage(true);
  tm->isWorkoutInfoJoin = false;
  // The work waits one frame after the page was asked for, so the library is looked up again
  // inside. The lambdas hold this object, which has to outlive both the delay and the request.
  Util::DelayExecuteWithFrame(1, [this, workout, id, fetchDataFinishCallback, downloadFinishCallback] {
    TrainingMan* t = TrainingMan::Instance();
    if (!t) return;
    auto held = t->musicWorkoutDict.find(id);
    // An entry with an empty step list counts as not held and is fetched like an unknown one.
    if (held != t->musicWorkoutDict.end() && !held->second->stepList.empty()) {
      Call(fetchDataFinishCallback);
      StartToDownload(workout, downloadFinishCallback);
      return;
    }
    // Null when the class passed in is of another kind; the cid is then not carried over below.
    auto summary = std::dynamic_pointer_cast<MusicWorkout>(workout);
    auto fail = [](int64_t code) {
      // Without its steps the class cannot be ridden: the page goes and the rider may try again.
      engine::Log::Error("[Music] the class's steps could not be fetched: ", code);
      // An earlier cancel would otherwise make DownloadFailed return without telling the rider
      // about this failure.
      if (auto* m = MusicDownloadManager::Instance()) m->manuCancelDownloading = false;
      DownloadFailed();
    };
    std::string_view path =
        RiderMachine() == ConnectMode::Rower ? RequestUrl::getRowerWorkoutStepUrl : RequestUrl::getMusicWorkoutStepUrl;
    auto* root = GameController::manager;
    auto started = SmartHTTP::GET(
        NetworkController::HttpReqUrl() + std::string(path) + std::to_string(id), root ? root->serverToken : "",
        [this, workout, id, summary, fetchDataFinishCallback, downloadFinishCallback, fail](const nlohmann::json& data) {
          TrainingMan* t2 = TrainingMan::Instance();
          // Any result but 0 from the parse counts as a failure. The -1 is only a local code for
          // the log line in fail.
          if (!t2 || t2->ParseOneMusicWorkout(summary, data) != 0) return fail(-1);
          // The parsed class is read back from the library and not from summary, so it must be
          // held under the same id and have at least one step.
          auto it = t2->musicWorkoutDict.find(id);
          if (it == t2->musicWorkoutDict.end() || it->second->stepList.empty()) {
            engine::Log::Error("[Music] class ", id, " has no steps");
            return fail(-1);
          }
          // The cid of the class the rider picked replaces the parsed one, because the room entry
          // sends it. A cid of 0 means there is none to carry over.
          if (summary && summary->cid != 0) it->second->cid = summary->cid;
          // Selected before the callback runs, so the callback already finds the class with its
          // steps.
          t2->selectedMusicWorkout = it->second;
          Call(fetchDataFinishCallback);
          StartToDownload(workout, downloadFinishCallback);
        },
        fail);
    if (!started) fail(-1);
  });
}

// Only the id of the class passed in is used; the manager gets the library's entry, which holds
// the steps. Each refusal here goes through DownloadFailed and leaves downloadCallback uncalled.
void JoinEventManager::StartToDownload(const WorkoutPtr& workout, Callback downloadCallback) {
  TrainingMan* tm = TrainingMan::Instance();
  MusicDownloadManager* mdm = MusicDownloadManager::Instance();
  if (!tm || !mdm || !workout) {
    engine::Log::Error("[Music] no music download here");
    DownloadFailed();
    return;
  }
  auto it = tm->musicWorkoutDict.find(workout->id);
  if (it == tm->musicWorkoutDict.end()) {
    engine::Log::Error("[Music] class ", workout->id, " is not held");
    DownloadFailed();
    return;
  }
  mdm->StartToDownload(
      it->second,
      [](float downloaded, float total) {
        // The manager is looked up afresh for each report, and a report with no page hook to take
        // it is dropped.
        if (auto* m = MusicDownloadManager::Instance(); m && m->showPageProgress) m->showPageProgress(downloaded, total);
      },
      std::move(downloadCallback), DownloadFailed, 3, 60);
}

// Asks for a room and, once it is granted, sets up the ride and loads its scene. callback runs on
// each outcome: no session, an entry still pending, granted or refused. sucessCallback runs only
// when the room is granted, right after callback.
void JoinEventManager::EnterMusicWorkout(const MusicWorkoutPtr& workout, int recover, Callback callback,
                                         Callback sucessCallback, MatchType matchType) {
  auto* gc = GameController::manager;
  auto* net = NetworkController::manager;
  if (!gc || !net || !workout) {
    engine::Log::Error("[Music] room entry without the session");
    Call(callback);
    return;
  }
  // A second entry is turned away while one is pending; it is not queued.
  if (gc->inRequestEnterRoom) {
    engine::Log::Warning("[Music] a room entry is still pending; the class was not entered");
    Call(callback);
    return;
  }
  // The reply handlers capture this shared pointer, which keeps the class alive until the answer
  // arrives even if the library lets go of it.
  MusicWorkoutPtr w = workout;
  const bool hasRoads = !w->lines.empty();
  const uint32_t map = hasRoads ? static_cast<uint32_t>(w->map_id) : 6u;
  const int lid = hasRoads ? w->lines.front().id : 2;
  const bool dir = hasRoads ? w->lines.front().dir : true;
  net->SendEnterRoom(
      matchType, map, lid, dir, 0, w->cid, recover,
      [w, matchType, callback, sucessCallback] {
        if (TrainingMan* tm = TrainingMan::Instance()) tm->selectedMusicWorkout = w;
        // A class with its own roads rides its own map; the others the music class map.
        if (!w->lines.empty() && matchType != MatchType::MusicFreeRide) {
          SceneFlow::rideMaps.musicWorkoutMapId = static_cast<uint32_t>(w->map_id);
          SceneFlow::rideMaps.musicWorkoutMapLabel = w->map_label;
        }
        // Scoring is set up after the class is selected and before the ride scene loads; the hook
        // may be unset.
        if (configureScoring) configureScoring(w, matchType);
        if (auto* root = GameController::manager) {
          root->predefinedLines = w->lines.empty() ? DefaultMusicLines() : w->GetLineId();
          // The resume manifest names the class, so that a killed ride can go back into it.
          if (matchType != MatchType::MusicFreeRide) root->rideSelections.musicWorkout = MusicWorkoutInfo{w->name, w->id, w->cid};
        }
        // Both callbacks come after the selection, the scoring and the lines are in place, and the
        // scene load comes last, so the callbacks and the ride find them set.
        Call(callback);
        Call(sucessCallback);
        engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
      },
      [callback] {
        engine::Log::Warning("[Music] the room entry was refused");
        Call(callback);
      },
      w->id, false);
}

// Enters a race much as EnterMusicWorkout enters a class, with the same rules for the two
// callbacks. The class's own roads are ignored in favour of the fixed map and line, and neither
// the ride map nor the resume selection is touched.
void JoinEventManager::EnterMusicMatch(const MusicWorkoutPtr& workout, Callback callback, Callback sucessCallback) {
  auto* gc = GameController::manager;
  auto* net = NetworkController::manager;
  if (!gc || !net || !workout) {
    engine::Log::Error("[MusicMatch] room entry without the session");
    Call(callback);
    return;
  }
  if (gc->inRequestEnterRoom) {
    engine::Log::Warning("[MusicMatch] a room entry is still pending; the race was not entered");
    Call(callback);
    return;
  }
  MusicWorkoutPtr w = workout;
  net->SendEnterRoom(
      MatchType::MusicMatch, 6, 2, true, 0, w->cid, 0,
      [w, callback, sucessCallback] {
        if (TrainingMan* tm = TrainingMan::Instance()) tm->selectedMusicWorkout = w;
        if (configureScoring) configureScoring(w, MatchType::MusicMatch);
        // The race takes its lines from the hook when one is set, and otherwise the same 140
        // entries as a class without roads.
        if (auto* root = GameController::manager)
          root->predefinedLines = musicMatchLines ? musicMatchLines() : DefaultMusicLines();
        Call(callback);
        Call(sucessCallback);
        engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
      },
      [callback] {
        engine::Log::Warning("[MusicMatch] the room entry was refused");
        Call(callback);
      },
      0, false);
}

}  // namespace quorin
