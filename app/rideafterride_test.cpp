// Ride after ride in one start of the app, through its own command line: a free ride, the ladder
// workout in ERG with the ride keys pressed, a race, a music class, a room race and free rowing,
// one after another in one process. Each ride starts as from a fresh start: the simulated legs
// at the script's effort (no held power, no cadence or heart-rate offset of a ride before), the
// devices connected with the power meter as the power source, the display without a panel,
// toast or dialog of the ride before, its ride clock and distance at zero, and only this ride's
// riders on the road and in the nearby list. The keys are the person's (RiderKeys, the window's
// component) fed through the engine's input as the window's keys are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppCommandLine.h"
#include "app/AppRide.h"
#include "app/PersonRun.h"
#include "devices/bridge/BLEBridge.h"
#include "devices/control/SlopeTransMan.h"
#include "engine/GameObject.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/text/Texts.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "local/LocalServices.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/panels/NearByUI.h"
#include "shell/GameController.h"
#include "services/voice/VoiceManager.h"
#include "testing/TempDataDir.h"
#include "workouts/model/TrainingMan.h"

namespace quorin::app {
namespace {

using engine::ui::Input;
using engine::ui::KeyCode;

constexpr const char* kTrainer = "5A:00:00:00:00:01";
constexpr int kPower = 300, kCadence = 85, kHeart = 140;

// What a ride showed and held as it started, and who rode it.
struct RideSeen {
  int mode = -1;
  // The legs: the effort now, and whether the keys hold a power.
  float power = -1, cadence = -1, heart = -1;
  bool holdsPower = true;
  // The devices: the slots connected, the power source.
  bool trainer = false, powerMeter = false, strap = false, rower = false;
  int powerSource = -1;
  // The display: the ride's own, no result page, toast or dialog, the clocks and the distance.
  bool ownDisplay = false, resultShown = true;
  std::string toast, dialog;
  double ridingTime = -1;
  float distance = -1, bikeDistance = -1, displayTime = -1;
  // What stands over every scene (the root's pages and overlays) while the ride starts.
  std::set<std::string> overlays;
  // The trainer's control as the ride finds it; the voice's microphone and speaker; the
  // workout's step.
  engine::sim::SimTrainerMode trainerMode = engine::sim::SimTrainerMode::Erg;
  int trainerTarget = -1;
  bool micOpen = true, speakerOpen = true;
  int workoutStep = -1;
  // The race control: the mode it controls (none, or this ride's own), its start.
  MatchType control = MatchType::Workout;
  bool controlStarted = true;
  // The ride clock at the start (ms); the toasts the ride showed.
  int64_t clock = 0;
  std::set<std::string> toasts;
  // The ride's seconds as the script counts them, at the ride's first.
  int firstSecond = -1;
  // The riders: on the road and in the nearby list, at the start and over the ride.
  std::set<uint32_t> roadAtStart, road, nearby;
};

std::string Ids(const std::set<uint32_t>& ids) {
  std::string s;
  for (uint32_t id : ids) s += (s.empty() ? "" : " ") + std::to_string(id);
  return "{" + s + "}";
}
std::string Names(const std::set<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
  return "{" + s + "}";
}

// The active objects of the persistent scene, two levels down: what a ride finds over every
// page as it starts.
std::set<std::string> Overlays() {
  std::set<std::string> shown;
  for (auto& root : engine::SceneManager::PersistentScene().rootObjects()) {
    if (!root->activeSelf()) continue;
    shown.insert(root->name());
    for (auto& child : root->children()) {
      if (!child->activeSelf()) continue;
      shown.insert(root->name() + "/" + child->name());
      for (auto& grand : child->children())
        if (grand->activeSelf()) shown.insert(root->name() + "/" + child->name() + "/" + grand->name());
    }
  }
  return shown;
}

RideSeen AtStart() {
  RideSeen s;
  BikeManager* bm = BikeManager::manager;
  auto* gc = GameController::manager;
  if (auto* sim = engine::sim::SimBluetooth::Instance()) {
    engine::sim::SimRiderStep now = sim->RiderNow();
    s.power = now.power, s.cadence = now.cadence, s.heart = now.heartRate;
    s.holdsPower = sim->Rider().holdsPower;
  }
  if (BLEBridge* hub = BLEBridge::manager) {
    auto on = [hub](BLEType t) {
      auto d = hub->GetDeviceInfoByType(t);
      return d && d->connectStatus == 1;
    };
    s.trainer = on(BLEType::Fec), s.powerMeter = on(BLEType::Power), s.strap = on(BLEType::Heart), s.rower = on(BLEType::Rower);
    s.powerSource = hub->defaultPowerDevice;
  }
  if (gc) s.mode = static_cast<int>(gc->CurMatchType());
  if (auto* ui = GameUIControl::instance) {
    s.ownDisplay = RideComposition::current && ui == RideComposition::current->display;
    s.resultShown = ui->isShowGameResult;
    s.displayTime = ui->totalRidingTime;
  }
  if (bm) {
    s.ridingTime = bm->statsData.ridingTime;
    s.distance = bm->statsData.AccumulateDistance();
    if (bm->primaryBike) s.bikeDistance = bm->primaryBike->AccumulateDistance();
    for (auto& [id, bike] : bm->GetPeers())
      if (bike != bm->primaryBike) s.roadAtStart.insert(id);
  }
  if (auto* sim = engine::sim::SimBluetooth::Instance()) {
    s.trainerMode = sim->Trainer(kTrainer).mode;
    s.trainerTarget = sim->Trainer(kTrainer).targetPower;
  }
  if (auto* voice = VoiceManager::instance) s.micOpen = voice->MicOpen(), s.speakerOpen = voice->SpeakerOpen();
  if (auto* tm = TrainingMan::Instance()) s.workoutStep = tm->StepIndex();
  if (auto* ctl = ActivityCtrlMan::Instance()) s.control = ctl->Mode(), s.controlStarted = ctl->matchStart;
  s.clock = RideClock::Now();
  return s;
}

// What the rider is shown as the ride is handed over: toasts, the dialog, what stands over
// every page.
void AtHandOver(RideSeen& s) {
  if (auto* gc = GameController::manager) {
    for (WarningAlert* t : {gc->fullScreenWarningAlert, gc->topWarningAlert})
      if (t && t->IsShown() && t->warningText) s.toast += t->warningText->text;
    if (gc->infoConfirmAlert && gc->infoConfirmAlert->IsShown()) s.dialog = gc->infoConfirmAlert->contentText->text;
  }
  s.overlays = Overlays();
}

// Takes the ride's look in the first frame of its ride (the driver set up), and what it shows
// in the frame it is handed over (the loading scene gone, a class's count-in through).
class StartWatch : public engine::Component {
 public:
  RideComposition* ride = nullptr;
  std::vector<RideSeen>* rides = nullptr;
  bool taken = false, handedOver = false;
  void Update() override {
    if (!ride || !ride->driver || !ride->driver->finishInit) return;
    if (!taken) {
      taken = true;
      rides->push_back(AtStart());
    }
    if (!handedOver && ride->rideStarted) {
      handedOver = true;
      AtHandOver(rides->back());
    }
  }
};

// The riders of the ride now: on the road, and in the nearby list shown.
void Riders(RideSeen& s) {
  BikeManager* bm = BikeManager::manager;
  if (!bm) return;
  for (auto& [id, bike] : bm->GetPeers())
    if (bike != bm->primaryBike) s.road.insert(id);
  if (NearByUI* list = NearByUI::instance)
    for (NearByItem* row : list->Rows())
      if (row->gameObject()->activeSelf() && row->hasMsg && row->nearbyMsg.id() != GameController::manager->userInfo.id)
        s.nearby.insert(row->nearbyMsg.id());
}

class RideAfterRideTest : public testing::DataDirTest {
 protected:
  void TearDown() override {
    RideComposition::onBuilt = priorBuilt_;
    Input::Reset();
    testing::DataDirTest::TearDown();
  }
  std::function<void(RideComposition&)> priorBuilt_ = RideComposition::onBuilt;
};

// A key the person presses in a ride's second `second` (with `held` held down), and what the
// legs then give: the power, cadence and heart rate changed by these amounts.
struct Press {
  int second;
  KeyCode key;
  std::vector<KeyCode> held;
  float power, cadence, heart;
};

TEST_F(RideAfterRideTest, EachRideOfOneStartStartsAsFromAFreshStart) {
  // The rides in their order, with the riders each may have beside the rider (the free ride's
  // bots and scripted riders, the race's two, the room's member) and the keys pressed in it.
  std::set<uint32_t> freeRide = {2001, 2002};
  for (uint32_t bot = 5000; bot < 6000; ++bot) freeRide.insert(bot);
  struct Ride {
    const char* name;
    const char* actions;
    MatchType mode;
    std::set<uint32_t> riders;
    std::vector<Press> keys;
  };
  const std::vector<Ride> plan = {
      {"free ride", "freeride; start; ride 1.5; finish", MatchType::FreeRide, freeRide,
       {{10, KeyCode::UpArrow, {}, 10, 0, 0},
        {12, KeyCode::UpArrow, {KeyCode::LeftShift}, 50, 0, 0},
        {14, KeyCode::RightArrow, {}, 0, 5, 0},
        {16, KeyCode::PageUp, {}, 0, 0, 5}}},
      // ERG holds the ladder's targets: the power keys change nothing (to the end of the ride),
      // the cadence and heart-rate keys still count.
      {"ERG workout", "workout 501; start; ride 1; finish", MatchType::Workout, {},
       {{10, KeyCode::UpArrow, {}, 0, 0, 0},
        {12, KeyCode::UpArrow, {KeyCode::LeftShift}, 0, 0, 0},
        {14, KeyCode::RightArrow, {}, 0, 5, 0},
        {16, KeyCode::PageUp, {}, 0, 0, 5},
        {58, KeyCode::UpArrow, {KeyCode::LeftShift}, 0, 0, 0}}},
      {"race", "race 10; ride 1.5; finish", MatchType::Match, {2001, 2002}, {}},
      {"music class", "music 601; start; ride 1; finish", MatchType::MusicWorkout, {}, {}},
      {"room race", "room; start; ride 1.5; finish", MatchType::DateRidingMatch, {2001}, {}},
      {"free row", "freerow; start; ride 1.5; finish", MatchType::FreeRow, {}, {}},
  };
  std::string script = "signin; connect";
  for (const Ride& r : plan) script += std::string("; ") + r.actions;
  std::vector<std::string> args = {"quorin", "--local-services", "--data-dir", data().Path(), "--quiet",
                                   "--power", std::to_string(kPower), "--cadence", std::to_string(kCadence),
                                   "--hr", std::to_string(kHeart), "--script", script};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<RideSeen> rides;
  std::vector<std::string> keysDid;  // what a key did not do, as it was pressed
  const std::string ergToast = Tr(RiderKeys::ErgHoldsText());
  bool ergToastShown = false;
  auto toastNow = [] {
    auto* gc = GameController::manager;
    WarningAlert* t = gc ? gc->fullScreenWarningAlert : nullptr;
    return t && t->IsShown() && t->warningText ? t->warningText->text : std::string();
  };
  auto sim = [] { return engine::sim::SimBluetooth::Instance(); };
  engine::sim::SimRiderStep before;
  std::shared_ptr<engine::GameObject> keysObject;
  CommandLineHooks hooks;
  hooks.adjust = [&](RideScriptOptions& opt) {
    // The window's ride keys, as a person's run has them.
    keysObject = engine::GameObject::Create("PersonKeys");
    keysObject->DontDestroyOnLoad();
    keysObject->AddComponent<RiderKeys>();
    RideComposition::onBuilt = [&, prior = priorBuilt_](RideComposition& ride) {
      if (prior) prior(ride);
      auto* watch = ride.gameObject()->AddComponent<StartWatch>();
      watch->ride = &ride;
      watch->rides = &rides;
    };
    opt.eachSecond = [&](int ridden) {
      if (rides.empty() || rides.size() > plan.size() || !BikeManager::manager) return;
      const size_t index = rides.size() - 1;
      RideSeen& ride = rides.back();
      Riders(ride);
      if (!toastNow().empty()) ride.toasts.insert(toastNow());
      if (ride.firstSecond < 0) ride.firstSecond = ridden;
      const int second = ridden - ride.firstSecond + 1;
      for (const Press& p : plan[index].keys) {
        if (second == p.second) {
          before = sim()->RiderNow();
          for (KeyCode k : p.held) Input::KeyDown(k);
          Input::PressKey(p.key);
        } else if (second == p.second + 1) {
          for (KeyCode k : p.held) Input::KeyUp(k);
          const engine::sim::SimRiderStep now = sim()->RiderNow();
          std::ostringstream what;
          if (now.power != before.power + p.power) what << "power " << before.power << " -> " << now.power << "; ";
          if (now.cadence != before.cadence + p.cadence) what << "cadence " << before.cadence << " -> " << now.cadence << "; ";
          if (now.heartRate != before.heartRate + p.heart) what << "heart rate " << before.heartRate << " -> " << now.heartRate << "; ";
          if (plan[index].mode == MatchType::Workout && p.key == KeyCode::UpArrow) {
            if (!SlopeTransMan::HoldsTarget()) what << "ERG held no target; ";
            if (sim()->Rider().holdsPower) what << "the legs hold a power; ";
            if (toastNow() == ergToast) ergToastShown = true;
          }
          if (!what.str().empty()) keysDid.push_back(std::string(plan[index].name) + ", second " + std::to_string(p.second) + ": " + what.str());
        }
      }
    };
  };
  std::ostringstream out, err;
  const int rc = AppCommandLine::Run(static_cast<int>(argv.size()) - 1, argv.data(), out, err, hooks);
  ASSERT_EQ(rc, 0) << out.str() << err.str();
  ASSERT_EQ(rides.size(), plan.size()) << out.str();
  EXPECT_TRUE(keysDid.empty()) << ::testing::PrintToString(keysDid);
  EXPECT_TRUE(ergToastShown) << "no toast said why the power keys changed nothing in ERG";

  const RideSeen& fresh = rides.front();  // the first ride of the start
  for (size_t i = 0; i < plan.size(); ++i) {
    const RideSeen& r = rides[i];
    SCOPED_TRACE(plan[i].name);
    EXPECT_EQ(r.mode, static_cast<int>(plan[i].mode));
    // The legs: the script's effort, nothing the keys set in a ride before.
    EXPECT_EQ(r.power, kPower);
    EXPECT_EQ(r.cadence, kCadence);
    EXPECT_EQ(r.heart, kHeart);
    EXPECT_FALSE(r.holdsPower);
    // The devices: the bicycle's three with the power meter as the power source; the rower
    // alone on the rowing machine. The trainer holds no target of a ride before.
    if (plan[i].mode == MatchType::FreeRow) {
      EXPECT_TRUE(r.rower);
    } else {
      EXPECT_TRUE(r.trainer && r.powerMeter && r.strap) << r.trainer << r.powerMeter << r.strap;
      EXPECT_EQ(r.powerSource, ToInt(BLEType::Power));
    }
    EXPECT_FALSE(r.trainerMode == engine::sim::SimTrainerMode::Erg && r.trainerTarget > 0)
        << "the trainer holds " << r.trainerTarget << " W as the ride starts";
    // The display: the ride's own, no result page, no toast or dialog of the ride before, the
    // clocks and the distance at zero, the workout at its first step.
    EXPECT_TRUE(r.ownDisplay);
    EXPECT_FALSE(r.resultShown);
    if (i > 0) {
      EXPECT_EQ(rides[i - 1].toasts.count(r.toast), 0u) << r.toast;
    }
    EXPECT_EQ(r.dialog, "");
    EXPECT_EQ(r.ridingTime, 0);
    EXPECT_EQ(r.displayTime, 0);
    EXPECT_EQ(r.distance, 0);
    EXPECT_EQ(r.bikeDistance, 0);
    EXPECT_EQ(r.workoutStep, 0);
    // The race control holds nothing of a race before: it controls this ride or none.
    EXPECT_TRUE(r.control == MatchType::None || static_cast<int>(r.control) == r.mode) << static_cast<int>(r.control);
    EXPECT_FALSE(r.controlStarted);
    EXPECT_FALSE(r.micOpen);
    EXPECT_FALSE(r.speakerOpen);
    // What stands over every page is what stood at the first ride (the plug-ins' own objects
    // aside: they come with the first use of their service and stay; the toasts are looked at
    // above).
    auto pages = [](std::set<std::string> names) {
      for (auto it = names.begin(); it != names.end();)
        it = it->rfind("__", 0) == 0 || it->find("WarningAlert") != std::string::npos ? names.erase(it) : std::next(it);
      return names;
    };
    EXPECT_EQ(pages(r.overlays), pages(fresh.overlays)) << Names(r.overlays) << "\nfirst: " << Names(fresh.overlays);
    // Only this ride's riders, on the road and in the nearby list.
    EXPECT_TRUE(r.roadAtStart.empty()) << Ids(r.roadAtStart);
    for (uint32_t id : r.road) EXPECT_EQ(plan[i].riders.count(id), 1u) << id << " on the road";
    for (uint32_t id : r.nearby) EXPECT_EQ(plan[i].riders.count(id), 1u) << id << " in the nearby list";
    // The ride clock runs on from ride to ride: each ride starts within a few minutes of the
    // one before (its minute and a half, the result page, home and the way in).
    if (i > 0) {
      EXPECT_GT(r.clock, rides[i - 1].clock);
      EXPECT_LT(r.clock - rides[i - 1].clock, 5 * 60 * 1000);
    }
  }
  // Each ride had its riders where it has any: the check above looked at them.
  EXPECT_FALSE(rides[0].road.empty());
  EXPECT_FALSE(rides[2].road.empty());
}

}  // namespace
}  // namespace quorin::app
