#include "app/AppMusic.h"

#include "app/AppRide.h"
#include "ride/driver/BikeManager.h"

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "net/api/ContentApi.h"
#include "shell/GameController.h"
#include "workouts/launch/JoinEventManager.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/MusicDownloadManager.h"
#include "workouts/music/MusicDownloadingUI.h"
#include "workouts/music/MusicRideLink.h"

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
    if (auto it = tm->musicWorkoutDict.find(info.id); it != tm->musicWorkoutDict.end()) return it->second;
  }
  auto w = std::make_shared<MusicWorkout>();
  w->id = info.id;
  w->name = info.name;
  w->cid = info.cid;
  return w;
}

// A class ridden on its own roads: the driver follows their directions (the entry set the roads).
void OnRideBuilt(RideComposition& ride) {
  TrainingMan* tm = TrainingMan::Instance();
  auto* gc = GameController::manager;
  if (!tm || !gc || !ride.driver || !tm->selectedMusicWorkout) return;
  const MatchType mode = gc->CurMatchType();
  if (mode != MatchType::MusicWorkout && mode != MatchType::RowMusicWorkout) return;
  if (!tm->selectedMusicWorkout->lines.empty()) ride.driver->routeDirs = tm->selectedMusicWorkout->GetLineDir();
  // The class's steps and music follow the ride's riding time.
  ride.gameObject()->AddComponent<MusicRideLink>()->driver = ride.driver;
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

}  // namespace

void InstallMusic() {
  MusicDownloadManager::Install();
  static bool rideJoined = false;
  if (!rideJoined || !RideComposition::onBuilt) {
    rideJoined = true;
    auto prior = RideComposition::onBuilt;
    RideComposition::onBuilt = [prior](RideComposition& ride) {
      if (prior) prior(ride);
      OnRideBuilt(ride);
    };
  }
  GameController::joinMusicWorkout = [](const MusicWorkoutInfo& info, std::function<void()> done) {
    JoinEventManager* launcher = JoinEventManager::Instance();
    if (!launcher) {
      engine::Log::Error("[Music] no ride launcher");
      return;
    }
    EnsureDownloadPage();
    launcher->JoinMusicWorkout(Held(info), {}, std::move(done), ClassMode());
  };
  GameController::enterMusicWorkout = [](const MusicWorkoutInfo& info, std::function<void()> after) {
    JoinEventManager* launcher = JoinEventManager::Instance();
    TrainingMan* tm = TrainingMan::Instance();
    auto it = tm ? tm->musicWorkoutDict.find(info.id) : decltype(tm->musicWorkoutDict.end()){};
    if (!launcher || !tm || it == tm->musicWorkoutDict.end()) {
      engine::Log::Error("[Music] class ", info.id, " cannot be entered: it is not held");
      if (after) after();
      return;
    }
    auto* gc = GameController::manager;
    MatchType mode = gc && gc->CurMatchType() == MatchType::MusicFreeRide ? MatchType::MusicFreeRide : ClassMode();
    // The download page goes once the entry is answered.
    launcher->EnterMusicWorkout(
        it->second, 0,
        [after] {
          if (auto* m = MusicDownloadManager::Instance(); m && m->setPageStatus) m->setPageStatus(false);
          else if (auto* root = GameController::manager; root && root->musicLoadingUI) root->musicLoadingUI->SetActive(false);
          if (after) after();
        },
        {}, mode);
  };
  // A class the API fetched (its reply kept by the session) downloads through the launcher.
  ContentApi::contentHooks.startToDownload = [](const api::WorkoutRecord& record, Util::NoneParamFunction done) {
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

}  // namespace quorin::app
