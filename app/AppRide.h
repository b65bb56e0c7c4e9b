// The app's ride scenes: the scene table the app registers (login page, exit loading, the ride
// scenes 5 and 7-11) and the composition of a ride scene: the ride driver filled from the root,
// the record stream with the devices and the map's projection, the record uploads with the
// finish check, the in-ride display with the countdown widget the class and race pages count
// their riders in with and, on a downloadable map, the map loader that hands the road network
// and the driver's set-up over.
//
//   RegisterAppScenes();                       // once, before the launcher loads
//   engine::SceneManager::LoadSceneAsync(0);
//   ...
//   RideComposition* ride = RideComposition::current;   // while a ride scene is up
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "records/QuorinSTManager.h"
#include "records/RideRecorder.h"
#include "ride/driver/RideLinks.h"
#include "ride/bike/RouteChanger.h"
#include "shell/MessageHub.h"
#include "records/upload/RideUploads.h"

namespace quorin {
class BikeManager;
class CountDownAnim;
class GameUIControl;
class RouteNet;
}  // namespace quorin

namespace quorin::app {

// The ride's record stream: the driver's record hooks on the signed-in rider's stream, with the
// power meter and trainer of the device hub and the projection of the ride's map.
class AppRideRecord : public IRideRecord {
 public:
  QuorinSTManager man;
  std::unique_ptr<RideRecorder> rec;
  RideRestoreContext ctx;
  RestoredRide restored;  // what a resumed ride brought back (empty for a new ride)
  bool finished = false, finishedOk = false;
  int samples = 0;

  AppRideRecord();
  // Runs after a saved ride was read back into the running one.
  static inline std::function<void(const RestoredRide&)> onRestored;
  void StartRecord(int64_t nowMs) override;
  bool DuringRecording() const override { return rec->Recording(); }
  void WriteSample(const RideRecordSample& s) override;
  void WriteLapStart(int64_t t) override { rec->LapStart(t); }
  void WriteLapEnd(const RideRecordTotals& l) override;
  void Finish(const RideRecordTotals& r) override;
  void EnsureFileClosed() override { man.EnSureFileClosed(); }
};

// One ride scene's parts, on the scene's "RideComposition" object (they go with the scene).
class RideComposition : public engine::Component {
 public:
  static RideComposition* current;
  // Runs once a ride scene's parts are made (the subsystems join their rides here).
  static inline std::function<void(RideComposition&)> onBuilt;
  // Runs when the ride's driver is about to start, after the record's map projection is set.
  static inline std::function<void(RideComposition&)> onDriverInit;
  AppRideRecord record;
  RideUploads uploads;
  BikeManager* driver = nullptr;
  GameUIControl* display = nullptr;
  CountDownAnim* countDown = nullptr;
  int sceneBuildIndex = 5;
  // The distance that completes the free ride's line (m); 0: the line has none.
  float goalDistance = 0;
  // The ride is under way: the loading scene handed it over and, in a mode that counts its
  // rider in, the mode's page said the count-in is through.
  bool rideStarted = false;
  // The mode's page (a class, a music race) counts the rider in and sets `rideStarted` at "GO";
  // every other ride starts at the hand-over.
  bool modeCountsIn = false;
  bool routeCompleted = false;  // the display's finish check ran the finish action
  // A step of the ride's upload failed (the rider was asked to leave or retry).
  bool UploadFailed() const { return uploads.man.uploadFailures > 0; }
  // The junction choice of the own bike; it listens to the smart shifter's buttons on the
  // root's hub from the ride's set-up until the scene goes.
  RouteChanger routeChanger;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // The map loader's hand-over: the road network of the placed template (its road
  // description), its route assets and route configuration from the catalogue.
  engine::Task<bool> InitRouteNet(engine::GameObject* placed);
  // The driver's set-up (the map loader calls it once the roads are in place).
  void InitDriver();
  // The record uploads' hooks and the display's finish check (before the display is made).
  void InstallUploads();

 private:
  void FillContext();
  void InstallCompanions();
  RouteNet* routeNet_ = nullptr;
};

// Starts a free ride the way the home scene does: the map and line chosen, the mode set, the
// room entered through the session (node, real-time connection), then the loading scene.
// `done(false)` when the room entry is refused or nobody is signed in.
void StartFreeRide(uint32_t mapId, std::vector<int> lines, std::function<void(bool entered)> done);

// The dialog of a failed step of `ride`'s upload while it is on screen, answered as a rider
// would: `retry` takes RETRY (or REUPLOAD of a refused result text), otherwise the ride is left
// with the ride queued. Returns the dialog's text, or "" when no such dialog is shown.
std::string AnswerUploadDialog(RideComposition& ride, bool retry);

// Goes back into a saved ride of a mode whose owner installs it (true: the entry is under way).
inline std::function<bool(const RideManifest&)> resumeModeRide;
// Goes back into a saved ride that was watched, not ridden (installed by spectator mode).
inline std::function<bool(const RideManifest&)> resumeObservedRide;
// The rider declined going back into a saved room ride (its room number); the rooms install it.
inline std::function<void(int32_t roomId)> declineRoomRide;

// Runs the unfinished-ride check of the home page (once the home scene is up): a crashed free
// ride is offered for resuming, the others are converted into queued uploads.
void CheckUnfinishedRide();

// Registers the app's scenes: the shell's (launcher, login with the login page, home, ride
// loading), exit loading with the in-ride display's loading screen, and the ride scenes.
void RegisterAppScenes();

// The distance that completes a free-ride line of the fixture world (m).
inline constexpr float kFixtureLineDistance = 1500;

}  // namespace quorin::app
