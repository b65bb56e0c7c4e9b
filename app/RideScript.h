// The scripted run of the app: it starts the app on the local services and walks its scenes as a
// rider would, following a list of rider actions ("signin; connect; freeride; start; ride 5;
// finish"): the launcher, the login scene through its gate (consent given on the page), sign-in
// by typing and clicking on the login page, home, the free ride entered through the session's
// room entry, the loading scene, the ride scene (a class or a music race counting its rider
// in), the ride, the quit dialog, upload and result page, exit loading and home again. The
// simulated Bluetooth trainer, power meter and heart-rate strap follow the scripted rider. It
// prints a line per scene, one line a second while riding and at the end the result summary.
//
//   RideScriptOptions opt;  opt.script = "signin; connect; freeride; start; ride 1; finish";
//   RideScript::Parse(opt.script, &opt.actions, &error);
//   RideResult r = RideScript::Run(services, opt, std::cout);
//   if (!r.ok) std::cerr << r.failedStep << ": " << r.error;
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "devices/DeviceTypes.h"
#include "engine/plugins/sim/SimBluetooth.h"

namespace quorin::app {

class LocalServices;

// One action of the ride script.
struct RideAction {
  enum class Kind {
    SignIn,
    Connect,
    FreeRide,
    Start,
    Ride,
    Finish,
    Workout,
    Race,
    MusicClass,
    FitRoute,
    MusicFreeRide,
    Resume,
    MusicRace,
    Route,    // "route <lid>": the free-ride page's route, started from the page
    Explore,  // the explore page's chosen starting point
    RealRouteRace,
    Voice,  // "voice <room>": the local voice room joined as a speaker, speaker and microphone open
    Room,    // the rider's own race room from the hall, a member of the room readied, started
    FreeRow,  // the rowing machine chosen and connected, the quick-play page's free rowing
    FirstClass  // the home feed's first-course notice of a new rider: its class entered as the first
  };
  Kind kind = Kind::SignIn;
  double minutes = 0;  // Ride only
  std::string text;    // Route: the route's id; Voice: the voice room
  int startInSeconds = 120;  // Race: seconds to the race's start (negative: it started that long ago)
  int workoutId = 0;   // Workout only: the workout a friend's link names (of the local class)
                       // MusicClass: the music class a link names (of the local music class)
                       // MusicRace: the race's type (1 single, 2 two on two)
};

// The rider's effort from `fromSecond` after the devices connected on (the last step holds on).
struct RiderStep {
  double fromSecond = 0;
  int power = 200;
  float cadence = 85, heartRate = 140;
};

// The crowd's riders whose full states reach the rider: those within this many metres of it (the
// others are only on the mini-map reports).
inline constexpr float kCrowdNearMeters = 100;

struct RideScriptOptions {
  std::string script = "signin; connect; freeride; start; ride 5; finish";
  std::vector<RideAction> actions;
  std::vector<RiderStep> rider{RiderStep{}};
  // The account the sign-in types ("": the local rider's, with its password).
  std::string account, password;
  bool peers = true;  // two scripted riders on the fixture world
  bool bots = true;   // the free ride's own bot
  bool printSeconds = true;
  bool realtime = false;  // each ridden second takes a second of wall-clock time
  // The ride clock at the start (ms since 1970, UTC): fixed, so that a run's records and texts
  // are the same from run to run; the app sets the wall clock's time unless told one.
  int64_t epochMs = 1'766'000'000'000;
  // The run was given its epoch (byte-for-byte files at any pace): the link's time-sync
  // requests run on the ride's clock too. False (the app's own start time): they carry the
  // machine's UTC clock, as the session's GetTime does.
  bool epochFixed = true;
  int crowd = 0;          // riders the local real-time server scripts on the fixture world's loop
  // The free ride's map (0: the home page's start button, the fixture world); another map is
  // entered the way the home page enters its free ride, on its line 1.
  uint32_t freeRideMap = 0;
  // A failed upload's dialog is answered with RETRY once (a refused result text's with
  // REUPLOAD once); otherwise with leaving the ride, the ride queued for the next start.
  bool retryUpload = false;
  bool cadenceSensor = false;  // also connect the simulated cadence sensor
  // Ride the simulated trainer as a spinning bike (with this flywheel) and the heart-rate strap.
  bool spinningBike = false;
  DeviceFlywheel flywheel = DeviceFlywheel::LiveFly;
  bool pageProtocolTrainer = false;  // the simulated trainer also speaks the maker's page protocol
  std::function<void(engine::sim::SimBluetoothScript&)>
      simDevices;                              // changes the simulated devices
  std::function<void(int second)> eachSecond;  // after each ridden second (tests look at the ride)
  // Runs while the result page shows, before the rider leaves it (tests look at the page).
  std::function<void()> atResultPage;
  // Runs while page `index` (from 0) of the new-rider walkthrough shows, before its button.
  std::function<void(int index)> atWalkthroughPage;
  // Runs while a failed upload's dialog shows, before the rider answers it (the gallery draws it).
  std::function<void()> atUploadDialog;
  // Runs when a new rider's home data has put the sport type page with the device guide over
  // home, instead of the script's own walk (the machine of the script chosen, the device guide
  // skipped): the caller walks the page and the guide to the guide's end.
  std::function<void()> atFirstUse;
  // Runs as each page of the way in shows ("consent", "login", "login form", "welcome"), before
  // the rider acts on it (the gallery draws them).
  std::function<void(const std::string& page)> atPage;
  // Runs after each action (its index in `actions`), as a rider would between two steps; false
  // ends the script there.
  std::function<bool(size_t index)> afterAction;
};

struct RideResult {
  bool ok = false;
  std::string failedStep, error;  // the step that failed and why
  uint32_t riderId = 0;
  int seconds = 0;
  float distance = 0, avgPower = 0, avgHeartRate = 0, avgCadence = 0, calories = 0;
  std::vector<float> slopes;     // the grade (%) of each ridden second
  std::vector<float> distances;  // the ridden distance (m) after each second
  std::string recordPath;
  std::string recordKey;  // the record's object key in storage
  bool resultShown = false;
  bool discarded = false;  // quit under 500 m: the record was deleted, nothing uploaded
  bool recordClosed = false;
  std::string uploadStatus;
  int nearbyRiders = 0;             // other bikes seen at the end
  double rideWallSeconds = 0;       // wall-clock time the ride actions took
  double rideCpuSeconds = 0;        // of which the main thread was running
  std::vector<uint32_t> nearbyIds;  // their rider ids
  std::vector<std::string> scenes;  // every scene loaded, in order ("launcher", "login", ...)
  // What the home page showed at the last visit: header texts, notices in the feed, soon-start
  // rows.
  int homeVisits = 0;
  std::string homeNickname, homeLevel, homeStars;
  int homeNotices = 0, homeSoonStart = 0;
  bool machineChosen = false;        // the sport type page asked for the machine
  int walkthroughPages = 0;          // pages of the new-rider walkthrough read before the class
  // What each walkthrough page showed as it was pressed: "title | text | button caption".
  std::vector<std::string> walkthroughShown;
  std::vector<float> trainerGrades;  // the grade (%) the simulated trainer held after each second
  std::vector<int> trainerCommands;  // control commands the trainer had taken after each second
  bool finishedByRoute = false;      // the display's finish check completed the line
  int recordSamples = 0;             // sample entries written to the record
  int breakingWind = 0;              // the drafting model the ride's bikes used
  std::string freeRideResult;        // the line's result text posted to the rank
  std::map<std::string, std::string> resultTexts;  // the result page's figures by text name
  // The rider's bike as the physics saw it: masses (kg), resistance factor, drag area (m2 x air).
  float riderMass = 0, bikeMass = 0, additionResist = 1, airDensity = 0, dragArea = 0;
};

namespace RideScript {
// Parses "a; b; c" (actions: signin, connect, freeride, start, ride <minutes>, finish); false with
// `error`.
bool Parse(const std::string& text, std::vector<RideAction>* actions, std::string* error);
// Parses rider steps "SECOND:POWER/CADENCE/HR,..." (e.g. "0:200/85/140,120:250/90/150").
bool ParseRider(const std::string& text, std::vector<RiderStep>* steps, std::string* error);
// Runs the actions against `services`; lines and the summary go to `out`.
RideResult Run(LocalServices& services, const RideScriptOptions& options, std::ostream& out);
// The summary lines of a result.
void PrintSummary(const RideResult& r, std::ostream& out);
}  // namespace RideScript

}  // namespace quorin::app
