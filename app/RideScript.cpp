#include "app/RideScript.h"

#include "app/AppMusicRace.h"
#include "app/AppExplore.h"
#include "app/AppResults.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "account/login/LoginData.h"
#include "account/login/LoginPageCtrl.h"
#include "account/pages/AccountLoginUI.h"
#include "account/pages/IndexLoginUI.h"
#include "account/pages/LoginAlertUI.h"
#include "account/pages/SwitchAccountUI.h"
#include "account/pages/QuickLoginUI.h"
#include "app/AppDisplay.h"
#include "app/AppHome.h"
#include "app/AppMusic.h"
#include "app/AppRide.h"
#include "app/RideCrowd.h"
#include "ride/routes/CatmullRomSpline.h"
#include "ride/routes/RouteNet.h"
#include "app/AppServices.h"
#include "local/LocalServices.h"
#include "local/LocalEvents.h"
#include "local/LocalSeries.h"
#include "local/LocalMusic.h"
#include "local/LocalClassVideo.h"
#include "local/LocalWorkouts.h"
#include "services/QuickJumpManager.h"
#include "services/voice/VoiceManager.h"
#include "engine/voice/VoiceEngine.h"
#include "devices/bridge/BLEBridge.h"
#include "devices/network/WahooNetManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "net/realtime/NetManager.h"
#include "net/realtime/LinkTraffic.h"
#include "net/realtime/MessageDispatcher.h"
#include "engine/Scene.h"
#include "engine/SettleChecks.h"
#include "engine/plugins/bluez/BluetoothBackend.h"
#include "engine/plugins/bluez/BluezBluetooth.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/plugins/mdns/AvahiMDNS.h"
#include "engine/plugins/mdns/MDNSBackend.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "app/AppHistory.h"
#include "home/HomepageCtrl.h"
#include "home/HomepageUI.h"
#include "home/guide/HomeGuideUI.h"
#include "results/routes/FitRouteUI.h"
#include "shell/UIManager.h"
#include "home/RecentDevelopmentsUI.h"
#include "home/SoonStartUI.h"
#include "home/SportTypeUI.h"
#include "devices/pages/DeviceGuideUI.h"
#include "engine/ui/Input.h"
#include "rooms/quickplay/QuickPlayUI.h"
#include "rooms/RoomHallUI.h"
#include "rooms/RoomManager.h"
#include "rooms/RoomRoomUI.h"
#include "rooms/RoomSettingUI.h"
#include "local/LocalRooms.h"
#include "workouts/musicrace/MusicMatchIndexUI.h"
#include "foundation/InfoConfirmAlert.h"
#include "engine/ui/EventSystem.h"
#include "devices/pages/DeviceUI.h"
#include "net/gate/LoginGate.h"
#include "net/proto/RidingState.pb.h"
#include "net/realtime/Message.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "net/session/NetworkController.h"
#include "net/session/SessionExit.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/CountDownAnim.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/RideQuit.h"
#include "foundation/WarningAlert.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "shell/update/UpdateProtoUI.h"

namespace quorin::app {
namespace {

using quorinnet::Message;

constexpr double kWallWait = 20.0;  // wall seconds a step may wait on the local servers
constexpr double kAnswerSeconds = 0.05;  // ride time from a frame's asking to its answers, riding
// The simulated plug-in's trainer, power meter and heart-rate strap (its default script).
constexpr const char* kSimTrainer = "5A:00:00:00:00:01";
constexpr const char* kSimPowerMeter = "5A:00:00:00:00:02";
constexpr const char* kSimHeartRate = "5A:00:00:00:00:03";
constexpr const char* kSimCadence = "5A:00:00:00:00:05";
constexpr const char* kSimRower = "5A:00:00:00:00:04";
// The local room server's member who sits down and readies in the rider's room.
constexpr uint32_t kRoomMember = 2001;

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\n"), b = s.find_last_not_of(" \t\n");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The one clock of the run: the main loop's virtual time from the run's epoch, or in a run at
// the wall clock's pace without an epoch the machine's UTC clock; readable from any thread (the
// real-time worker and the local real-time server read it too).
std::atomic<int64_t> rideEpoch{RideScriptOptions{}.epochMs};
std::atomic<bool> machineClock{false};
std::atomic<int64_t>& ClockMs() {
  static std::atomic<int64_t> ms{rideEpoch.load()};
  return ms;
}
int64_t RunClock() { return machineClock.load() ? NetManager::GetTime() : ClockMs().load(); }
void TickClock() { ClockMs().store(rideEpoch.load() + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000)); }

// The calling thread's processor time, s.
double ThreadCpuSeconds() {
  timespec ts{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return 0;
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Keeps the clock on the main loop's time, first of every frame's updates.
class ClockTicker : public engine::Component {
 public:
  void Update() override { TickClock(); }
  void FixedUpdate() override { TickClock(); }
};

// Waits on the sockets with virtual time standing still.
bool WaitFrozen(const std::function<bool()>& done, double wall = kWallWait) {
  return engine::MainLoop::Get().RunUntilFrozen(done, wall);
}
// Set while the devices are the system's: they keep the wall clock's time (a trainer's
// services, its control point, its notifications), so every wait of the script then takes its
// frames no faster than the wall clock.
bool pacedToWall = false;

// Runs frames until `done`, each frame's time no sooner than the wall clock reaches it; at most
// `wall` seconds of real time.
bool RunPaced(const std::function<bool()>& done, double wall) {
  auto& loop = engine::MainLoop::Get();
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::duration<double>(wall);
  const double from = loop.UnscaledTime();
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    loop.RunFrame();
    std::this_thread::sleep_until(
        start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(loop.UnscaledTime() - from)));
  }
  return true;
}

// Runs frames until `done` (virtual time goes on; between frames the loop waits briefly for
// the workers, or for the wall clock with real devices), at most `wall` seconds of real time.
bool RunUntil(const std::function<bool()>& done, double /*virtualSeconds*/, double wall = kWallWait) {
  if (pacedToWall) return RunPaced(done, wall);
  return engine::MainLoop::Get().RunUntil(done, wall);
}

// Runs frames until `done` or for at most `seconds` of the run's time (a look for something the
// app may not show at all); true when `done`.
bool LookFor(const std::function<bool()>& done, double seconds) {
  auto& loop = engine::MainLoop::Get();
  const double until = loop.UnscaledTime() + seconds;
  RunUntil([&] { return done() || loop.UnscaledTime() >= until; }, seconds);
  return done();
}

// The toasts the rider is shown from its making on: Text() is the first one shown since ("" while
// none). A toast already up at the start counts once its text changes or it has gone.
class ToastSeen {
 public:
  ToastSeen() {
    if (WarningAlert* t = Toast(); t && t->IsShown() && t->warningText) upAtStart_ = t->warningText->text;
  }
  const std::string& Text() {
    WarningAlert* t = Toast();
    if (!text_.empty() || !t) return text_;
    if (!t->IsShown()) {
      upAtStart_.reset();
    } else if (t->warningText && !t->warningText->text.empty() && t->warningText->text != upAtStart_) {
      text_ = t->warningText->text;
    }
    return text_;
  }

 private:
  static WarningAlert* Toast() {
    auto* gc = GameController::manager;
    return gc ? gc->fullScreenWarningAlert : nullptr;
  }
  std::optional<std::string> upAtStart_;
  std::string text_;
};

// How long a toast stays up (virtual seconds): the app's own retry after one has that long.
constexpr double kToastSeconds = 2.0;

// A scripted rider of the room riding the fixture world's loop (road 1 forward, then road 2
// forward back to road 1's start) at a steady speed; the real-time server passes its states on
// to the room. Its state names the road it is on, its distance along that road and the road
// after it, as a real rider's does.
struct ScriptedPeer {
  uint32_t id;
  float speed, distance;  // m/s; m ridden from road 1's start
  uint32_t power;
  // The loop's roads and their lengths (m); none: road 1 without an end.
  std::vector<std::pair<uint32_t, float>> loop;
  proto::MsgRidingState Next(int64_t t) {
    proto::MsgRidingState s;
    proto::Clear(s);
    s.set_id(id);
    s.set_power(power);
    proto::SetSpeed(s, speed);
    proto::SetAccelaration(s, 0);
    uint32_t road = 1, next = 2;
    float along = distance;
    float lap = 0;
    for (const auto& [r, length] : loop) lap += length;
    if (lap > 0) {
      along = std::fmod(distance, lap);
      for (size_t i = 0; i < loop.size(); ++i) {
        road = loop[i].first;
        next = loop[(i + 1) % loop.size()].first;
        if (along < loop[i].second || i + 1 == loop.size()) break;
        along -= loop[i].second;
      }
    }
    proto::SetDistance(s, along);
    s.set_totaldistance(static_cast<uint32_t>(distance));
    proto::SetServerTime(s, t);
    proto::SetRoadInfo(s, road, 1, next, 1);
    distance += speed;
    return s;
  }
};

std::string SceneName(const engine::Scene& s) {
  switch (s.buildIndex()) {
    case SceneFlow::kLauncherScene: return "launcher";
    case SceneFlow::kLoginScene: return "login";
    case SceneFlow::kHomeScene: return "home";
    case SceneFlow::kRideLoadingScene: return "loading";
    case SceneFlow::kExitLoadingScene: return "exit loading";
    default: return "ride (" + s.name() + ")";
  }
}

class Runner {
 public:
  Runner(LocalServices& services, const RideScriptOptions& opt, std::ostream& out)
      : services_(services), opt_(opt), out_(out) {}
  ~Runner() {
    if (sceneListener_ >= 0) engine::SceneManager::RemoveSceneLoadedListener(sceneListener_);
    services_.Realtime().SetClock(nullptr);
    services_.MusicRace().SetClock(nullptr);
    if (crowd_) services_.Realtime().SetCrowd(nullptr);
    RideClock::Set(nullptr);
    NetworkController::localClock = nullptr;
    quorinnet::LinkTraffic::wireClock = nullptr;
    RideComposition::onDriverInit = priorDriverInit_;
    peers_.clear();
    pacedToWall = false;
    machineClock = false;
  }

  RideResult Run() {
    rideEpoch = opt_.epochMs;
    // Paced to the wall clock without an epoch, every wait of the run keeps the wall clock's
    // pace and the ride's clock is the machine's.
    machineClock = opt_.realtime && !opt_.epochFixed;
    if (machineClock) pacedToWall = true;
    // Without the machine's clock the run's clock is the reading its ticks store.
    RideClock::Set(&RunClock, machineClock ? nullptr : &ClockMs());
    NetworkController::localClock = &RunClock;
    // At a given epoch the time sync's round trips are measured on the run's clock too: the
    // frames wait for its answers, so the server time the ride reckons with is the same at any
    // pace. Otherwise the requests carry the machine's UTC clock.
    quorinnet::LinkTraffic::wireClock = opt_.epochFixed ? &RunClock : nullptr;
    services_.Realtime().SetClock(&RunClock);
    services_.MusicRace().SetClock(&RunClock);
    TickClock();
    // Music races are for spinning bikes: a script with one rides the simulated trainer as one
    // (with a dead flywheel, as the race's own switch makes it).
    spinning_ = opt_.spinningBike;
    flywheel_ = opt_.flywheel;
    for (const RideAction& a : opt_.actions)
      if ((a.kind == RideAction::Kind::MusicRace || a.kind == RideAction::Kind::FirstClass) && !spinning_) {
        spinning_ = true;
        flywheel_ = DeviceFlywheel::DeadFly;
      }
    // A script that plays music has its files made while the app launches and signs in.
    for (const RideAction& a : opt_.actions)
      if (a.kind == RideAction::Kind::MusicRace || a.kind == RideAction::Kind::MusicClass ||
          a.kind == RideAction::Kind::MusicFreeRide || a.kind == RideAction::Kind::FirstClass)
        services_.PrepareMusic();
    InstallAppServices();
    RegisterAppScenes();
    // Without bots the ride's driver makes none (the free-ride modes make them at the start).
    priorDriverInit_ = RideComposition::onDriverInit;
    RideComposition::onDriverInit = [this, prior = priorDriverInit_](RideComposition& ride) {
      if (prior) prior(ride);
      if (ride.driver && !opt_.bots) ride.driver->spawnBots = false;
    };
    sceneListener_ = engine::SceneManager::AddSceneLoadedListener([this](const engine::Scene& s) {
      std::string name = SceneName(s);
      result_.scenes.push_back(name);
      out_ << "scene: " << name << "\n";
    });
    if (!Launch()) return result_;
    for (size_t index = 0; index < opt_.actions.size(); ++index) {
      const RideAction& a = opt_.actions[index];
      bool ok = false;
      switch (a.kind) {
        case RideAction::Kind::SignIn: ok = SignIn(); break;
        case RideAction::Kind::Connect: ok = Connect(); break;
        case RideAction::Kind::FreeRide: ok = FreeRide(); break;
        case RideAction::Kind::MusicFreeRide: ok = MusicFreeRide(); break;
        case RideAction::Kind::Resume: ok = Resume(); break;
        case RideAction::Kind::Start: ok = Start(); break;
        case RideAction::Kind::Ride: ok = Ride(a.minutes); break;
        case RideAction::Kind::Finish: ok = Finish(); break;
        case RideAction::Kind::Workout: ok = FollowWorkoutLink(a.workoutId); break;
        case RideAction::Kind::Race: ok = EnterLocalRace(services_.Realtime().ServerTime(), a.startInSeconds, out_) && Start(); break;
        case RideAction::Kind::RealRouteRace: ok = EnterLocalRealRouteRace(services_.Realtime().ServerTime(), 30, out_) && Start(); break;
        case RideAction::Kind::MusicClass: ok = FollowMusicLink(a.workoutId); break;
        case RideAction::Kind::FitRoute: ok = FitRouteRide(); break;
        case RideAction::Kind::MusicRace: ok = EnterMusicRace(a.workoutId); break;
        case RideAction::Kind::Route: ok = EnterLocalRoute(a.text, out_) || Fail("route", "the route did not lead to a ride"); break;
        case RideAction::Kind::Voice: ok = JoinVoiceRoom(a.text); break;
        case RideAction::Kind::Room: ok = EnterOwnRoomRace(); break;
        case RideAction::Kind::FreeRow: ok = EnterFreeRow(); break;
        case RideAction::Kind::FirstClass: ok = EnterFirstClass(); break;
        case RideAction::Kind::Explore:
          AddScriptedPeers();  // the explore map's room has the scripted riders too
          ok = EnterLocalExplore(out_) || Fail("explore", "the explore map did not lead to a ride");
          break;
      }
      if (!ok) return result_;
      if (opt_.afterAction && !opt_.afterAction(index)) {
        Fail("between steps", "the step after action " + std::to_string(index + 1) + " did not succeed");
        return result_;
      }
    }
    result_.ok = true;
    return result_;
  }

 private:
  bool Fail(const std::string& step, const std::string& why) {
    result_.failedStep = step;
    result_.error = why;
    return false;
  }
  // Runs frames until `done`, or until the page has told the rider the step failed: a toast
  // (its text in `told`) that the app did not follow with `done` within the toast's time, or
  // `failed` (the page's own failed state). A page that shows nothing holds the step until the
  // wall limit. True when `done`.
  bool RunUntilOrTold(const std::function<bool()>& done, std::string* told, const std::function<bool()>& failed = {}) {
    ToastSeen toast;
    auto& loop = engine::MainLoop::Get();
    std::optional<double> toastUntil;
    RunUntil(
        [&] {
          if (done()) return true;
          if (failed && failed()) return true;
          if (!toastUntil && !toast.Text().empty()) toastUntil = loop.UnscaledTime() + kToastSeconds;
          return toastUntil && loop.UnscaledTime() >= *toastUntil;
        },
        0);
    if (done()) return true;
    if (told) *told = toast.Text();
    return false;
  }
  // "why", or with what the page said: "why: the page said \"…\"".
  static std::string Told(const std::string& why, const std::string& told) {
    return told.empty() ? why : why + ": the page said \"" + told + "\"";
  }
  static bool InScene(int index) { return engine::SceneManager::ActiveScene().buildIndex() == index && !engine::SceneManager::IsLoading(); }

  // The app starts: the launcher, then the login scene runs its gate (maintenance and version,
  // the catalogue and the preload, language texts, consent, boot configuration, node list).
  bool Launch() {
    engine::SceneManager::LoadSceneAsync(SceneFlow::kLauncherScene);
    auto persistent = engine::GameObject::Create("RunClock");
    persistent->DontDestroyOnLoad();
    persistent->AddComponent<ClockTicker>();
    clockObject_ = persistent;
    auto consentShown = [] {
      auto* page = LoginPageCtrl::manager;
      return page && page->gate && page->gate->updateProtoUI && page->gate->updateProtoUI->IsShown();
    };
    auto contentShown = [] { return LoginPageCtrl::manager && LoginPageCtrl::manager->contentShown; };
    // The gate's own dialog (a failed asset download with its retry, a server error): the rider
    // retries where it says it retries, a few times, and otherwise the launch ends with its text.
    auto gateAlert = []() -> InfoConfirmAlert* {
      auto* gc = GameController::manager;
      auto* alert = gc ? gc->infoConfirmAlert : nullptr;
      return alert && alert->IsShown() ? alert : nullptr;
    };
    for (int retries = 0;; ++retries) {
      if (!RunUntil([&] { return consentShown() || contentShown() || gateAlert(); }, 120))
        return Fail("launch", "the login page did not show (gate or node list)");
      InfoConfirmAlert* alert = consentShown() || contentShown() ? nullptr : gateAlert();
      if (!alert) break;
      const std::string text = alert->contentText->text;
      // "…click OK to retry": the dialog's own words say its confirm button retries.
      const bool retry = text == LoginGate::AssetFailureText() ||
                         text == Tr("下载失败，请检查网络后，点击确定重试") ||
                         text == Tr("MD5校验失败，请检查网络后,点击确定重试") || text == Tr("打开apk文件失败，点击确定重试");
      if (!retry || retries == 3) return Fail("launch", "the launcher said \"" + text + "\"");
      out_ << "launcher: \"" << text << "\", retrying\n";
      alert->confirmBtn->Press();
      if (!RunUntil([&] { return !alert->IsShown(); }, 10)) return Fail("launch", "the launcher's retry did not answer");
    }
    if (consentShown()) {
      if (opt_.atPage) opt_.atPage("consent");
      LoginPageCtrl::manager->gate->updateProtoUI->agreeBtn->Press();
      out_ << "consent given\n";
    }
    if (!RunUntil(contentShown, 120)) return Fail("launch", "the login page did not show after the consent page");
    return true;
  }

  // The rider signs in on the login page: the choice page's login button, the two consents,
  // account and password typed, login; then the start button of the welcome page.
  bool SignIn() {
    auto* page = LoginPageCtrl::manager;
    if (!page) return Fail("sign-in", "the login page is not up");
    auto logined = [] { return GameController::manager && GameController::manager->logined; };
    // A login remembered from an earlier run: the welcome page's start tries its token; a token
    // this server never issued brings the choice page back.
    std::string told;
    // Another account than the one remembered: the rider switches account on the welcome page
    // (the remembered one is forgotten) and signs in on the form.
    bool onForm = false;
    if (!logined() && !opt_.account.empty() && page->quickLoginUI->gameObject()->activeInHierarchy()) {
      auto* view = page->loginAlertUI->switchAccountUI;
      if (!page->switchAccountBtn->Press()) return Fail("sign-in", "the welcome page's switch account did not answer");
      if (view->rememberedPage->activeInHierarchy() && view->emailText->text == opt_.account) {
        page->loginAlertUI->closeBtn->Press();  // the account remembered is the one to sign in
      } else {
        if (!view->switchAccountBtn->Press()) return Fail("sign-in", "the switch account view did not answer");
        onForm = true;
        out_ << "switched account\n";
      }
    }
    if (!logined() && !onForm && page->quickLoginUI->gameObject()->activeInHierarchy()) {
      page->quickLoginUI->startBtn->Press();
      RunUntilOrTold([&] { return logined() || page->indexLoginUI->gameObject()->activeInHierarchy(); }, &told);
      if (logined() && !RunUntilOrTold([] { return InScene(SceneFlow::kHomeScene); }, &told))
        return Fail("sign-in", Told("the home scene did not load", told));
    }
    if (!logined()) {
      if (!onForm) {
        if (opt_.atPage) opt_.atPage("login");
        if (!page->indexLoginUI->loginBtn->Press()) return Fail("sign-in", "the login button did not answer");
      }
      page->loginAlertUI->agreementToggle->SetIsOn(true);
      page->loginAlertUI->adultToggle->SetIsOn(true);
      auto* form = page->loginAlertUI->accountLoginUI;
      form->accountInput->SetText(opt_.account.empty() ? LocalServices::kRiderAccount : opt_.account);
      form->passwordInput->SetText(opt_.account.empty() ? LocalServices::kRiderPassword : opt_.password);
      if (opt_.atPage) opt_.atPage("login form");
      if (!form->loginBtn->Press()) return Fail("sign-in", "the form's login button did not answer");
      if (!RunUntilOrTold(logined, &told))
        return Fail("sign-in", Told("the account server refused the sign-in or did not answer", told));
    }
    if (InScene(SceneFlow::kHomeScene)) {
      auto* gc = GameController::manager;
      result_.riderId = gc->userInfo.id;
      out_ << "signed in as " << gc->userInfo.nickname << " (id " << result_.riderId << ")\n";
      return HomeVisit("sign-in");
    }
    if (!RunUntilOrTold([&] { return page->quickLoginUI->gameObject()->activeInHierarchy(); }, &told))
      return Fail("sign-in", Told("the welcome page did not show", told));
    if (opt_.atPage) opt_.atPage("welcome");
    if (!page->quickLoginUI->startBtn->Press()) return Fail("sign-in", "the start button did not answer");
    if (!RunUntilOrTold([] { return InScene(SceneFlow::kHomeScene); }, &told))
      return Fail("sign-in", Told("the home scene did not load", told));
    auto* gc = GameController::manager;
    result_.riderId = gc->userInfo.id;
    out_ << "signed in as " << gc->userInfo.nickname << " (id " << result_.riderId << ")\n";
    return HomeVisit("sign-in");
  }

  // The home page opens with the rider's data from the home requests; a rider who never chose
  // a machine first picks the bicycle on the sport type page.
  bool HomeVisit(const char* step) {
    auto filled = [] { return HomepageUI::instance && HomepageUI::instance->headerFills > 0; };
    // The page's requests for the rider's data failed: it stays as it was.
    auto failed = [] { return HomepageUI::instance && HomepageUI::instance->homeRequestFailed; };
    std::string told;
    const char* unfilled = "the home page did not show the rider's data";
    // The home scene's own dialog when the rider's data could not be loaded: the rider takes its
    // retry a few times, as on the launcher, and otherwise the step ends with its text.
    int retries = 0;
    auto retryOffered = [&]() -> InfoConfirmAlert* {
      auto* gc = GameController::manager;
      auto* alert = gc ? gc->infoConfirmAlert : nullptr;
      auto* ctrl = HomepageCtrl::instance;
      return ctrl && ctrl->retriesOffered > retries && alert && alert->IsShown() ? alert : nullptr;
    };
    for (;;) {
      if (!RunUntilOrTold([&] { return filled() || SportTypeUI::instance || retryOffered(); }, &told, failed))
        return Fail(step, Told(failed() ? "the home page did not show the rider's data (its requests failed)" : unfilled, told));
      InfoConfirmAlert* alert = filled() || SportTypeUI::instance ? nullptr : retryOffered();
      if (!alert) break;
      const std::string text = alert->contentText->text;
      if (retries == 3) return Fail(step, "the home page said \"" + text + "\"");
      out_ << "home: \"" << text << "\", retrying\n";
      ++retries;
      alert->confirmBtn->Press();
      if (!RunUntil([&] { return !alert->IsShown(); }, 10)) return Fail(step, "the home page's retry did not answer");
    }
    if (SportTypeUI::instance && SportTypeUI::instance->gameObject()->activeInHierarchy()) {
      // The confirm closes the page (its object goes with the click).
      if (!ChooseMachine()) return Fail(step, "the sport type page did not take the machine");
      result_.machineChosen = true;
    }
    if (!RunUntilOrTold(filled, &told, failed))
      return Fail(step, Told(failed() ? "the home page did not show the rider's data (its requests failed)" : unfilled, told));
    // A new rider's home data brings the sport type page back with the device guide over it.
    if (DeviceGuideUI* guide = DeviceGuideUI::instance) {
      engine::MainLoop::Get().RunFrames(2);
      if (opt_.atFirstUse) {
        opt_.atFirstUse();  // the caller walks them
      } else {
        // The rider chooses the machine, follows the guide to the device page, allows the
        // location access it asks for there and skips the rest (the script connects its
        // devices itself).
        if (SportTypeUI::instance && !ChooseMachine()) return Fail(step, "the sport type page did not take the machine");
        RunUntil([&] { return !DeviceGuideUI::instance || (guide->currentstep == 1 && DeviceUI::instance); }, 10);
        engine::MainLoop::Get().RunFrames(3);
        if (auto* alert = GameController::manager->infoConfirmAlert; alert && alert->IsShown()) {
          out_ << "device page: \"" << alert->contentText->text << "\", allowed\n";
          alert->confirmBtn->Press();
          engine::MainLoop::Get().RunFrames(2);
        }
        if (DeviceGuideUI::instance && !guide->skipStepBtn->Click())
          return Fail(step, "the device guide's skip did not answer (" +
                                engine::ui::EventSystem::WhyNotClickable(guide->skipStepBtn->gameObject()) + ")");
        if (!RunUntil([] { return DeviceGuideUI::instance == nullptr; }, 10))
          return Fail(step, "the device guide did not end on its skip");
        out_ << "device guide skipped\n";
      }
      if (DeviceGuideUI::instance) return Fail(step, "the device guide is still up");
      RunUntil([] { return engine::GameObject::FindObject("HomeGuide") != nullptr; }, 5);
    }
    // The feed and the strip follow the notice reply in the same chain.
    RunUntil([] { return HomepageUI::instance && HomepageUI::instance->recentDevelopmentsUI->gameObject()->activeSelf(); }, 5);
    // A new rider's home guide (a spinning rider offered a first class) goes at the first touch.
    if (engine::GameObject::FindObject("HomeGuide")) {
      engine::ui::Input::TouchBegan(0, {100, 100});
      engine::MainLoop::Get().RunFrames(2);
      engine::ui::Input::Reset();
      out_ << "home guide closed\n";
    }
    auto* ui = HomepageUI::instance;
    ++result_.homeVisits;
    result_.homeNickname = ui->nickNameText->text;
    result_.homeLevel = ui->levelText->text;
    result_.homeStars = ui->starText->text;
    result_.homeNotices = static_cast<int>(ui->recentDevelopmentsUI->items.size());
    result_.homeSoonStart = 0;
    for (auto* row : ui->soonStartUI->rows)
      if (row->gameObject()->activeSelf()) ++result_.homeSoonStart;
    out_ << "home page: " << result_.homeNickname << " " << result_.homeLevel << ", " << result_.homeStars
         << " stars, " << result_.homeNotices << " notices, " << result_.homeSoonStart << " starting soon\n";
    return true;
  }

  // The sport type page's choice of the script's machine, confirmed (the page goes with it).
  bool ChooseMachine() {
    engine::ui::Button* machine = spinning_ ? SportTypeUI::instance->spinBikeBtn : SportTypeUI::instance->bikeBtn;
    if (!machine->Click()) return false;
    SportTypeUI::instance->confirmButton->Click();
    if (SportTypeUI::instance && SportTypeUI::instance->gameObject()->activeInHierarchy()) return false;
    out_ << "machine chosen: " << (spinning_ ? "spinning bike" : "bicycle") << "\n";
    return true;
  }

  // The simulated Bluetooth plug-in with the scripted rider; the device hub scans for and connects
  // its trainer, power meter and heart-rate strap; the power meter is the power source.
  bool Connect() {
    using engine::sim::SimBluetooth;
    using engine::bluez::BluetoothBackend;
    std::string why;
    const bool bluez = BluetoothBackend::Choose(true, &why) == BluetoothBackend::Kind::Bluez;
    realDevices_ = bluez;
    pacedToWall = bluez || machineClock;
    if (bluez) {
      // The system's devices: the hub's plug-in is bluetoothd's, the scripted rider is the
      // person on the bike.
      SimBluetooth::Uninstall();
      BluetoothBackend::InstallBluez();
      out_ << "Bluetooth: " << why << "\n";
    } else {
      InstallSim();
    }
    // Network trainers through avahi-daemon when asked: the trainer slot takes the first one
    // found on the network instead of a Bluetooth trainer.
    using engine::mdns::MDNSBackend;
    netTrainer_ = MDNSBackend::Choose(true, &why) == MDNSBackend::Kind::Avahi;
    if (netTrainer_) {
      MDNSBackend::InstallAvahi();
      out_ << "network trainers: " << why << "\n";
    }
    return ConnectDevices(bluez);
  }

  // Scans for a network trainer and connects the first one found; "" (with the reason in
  // `why`) when none was found or its link did not come up.
  std::string ConnectNetworkTrainer(std::string* why) {
    auto& net = WahooNetManager::Instance();
    auto* avahi = engine::mdns::AvahiMDNS::Instance();
    auto discoveryFailed = [avahi] {
      std::string s = avahi ? avahi->Status() : "";
      return s == "no bus" || s == "no avahi-daemon" || s == "browse failed";
    };
    hub_->StartScan(ToInt(BLEType::Fec));
    RunUntilAnswered([&] { return !net.scanDeviceDic.empty() || discoveryFailed(); }, 15);
    if (net.scanDeviceDic.empty()) {
      hub_->StopScan();
      std::string status = avahi ? avahi->Status() : "not installed";
      std::string error = avahi ? avahi->LastError() : "";
      *why = "no network trainer was found (Avahi: " + (status.empty() ? "no answer" : status) + (error.empty() ? "" : ", " + error) + ")";
      return "";
    }
    BLEBriefInfo info = net.scanDeviceDic.begin()->second;
    hub_->Connect(BLEType::Fec, info);
    hub_->StopScan();
    auto connected = [&] {
      auto d = hub_->GetDeviceInfoByUUID(info.uuid);
      return d && d->connectStatus == 1;
    };
    RunUntilAnswered([&] { return connected() || !net.IsConnectingDevice(info.uuid); }, 35);
    if (!connected()) {
      *why = "the network trainer " + info.name + " at " + info.uuid + " did not connect";
      return "";
    }
    engine::MainLoop::Get().RunFor(1.0);
    return (info.name.empty() ? info.uuid : info.name) + " (network " + info.uuid + ")";
  }

  void InstallSim() {
    using engine::sim::SimBluetooth;
    auto script = SimBluetooth::DefaultScript();
    script.rider.steps.clear();
    for (size_t i = 0; i < opt_.rider.size(); ++i) {
      const RiderStep& r = opt_.rider[i];
      double until = i + 1 < opt_.rider.size() ? opt_.rider[i + 1].fromSecond : 1e9;
      // On the rowing machine the rider pulls 24 strokes a minute.
      script.rider.steps.push_back({until, static_cast<float>(r.power), r.cadence, 30, r.heartRate, 24});
    }
    if (opt_.pageProtocolTrainer)
      for (auto& d : script.devices)
        if (d.uuid == kSimTrainer) d.page.enabled = true;
    if (opt_.simDevices) opt_.simDevices(script);
    SimBluetooth::Install(script);
  }

  // Steps the app until `done`, for at most `seconds` of wall-clock time: the answers of a real
  // Bluetooth stack come in their own time, not the ride's.
  static bool RunUntilAnswered(const std::function<bool()>& done, double seconds) {
    if (pacedToWall) return RunPaced(done, seconds);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto& loop = engine::MainLoop::Get();
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      loop.RunFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Scans for a device of `type` and connects the one the scan offers: the simulated one at
  // `uuid`, or on the system's stack the first one offered that no slot holds yet (a rider taps
  // the first row). Its name, or "" when none was offered or it did not connect.
  std::string ConnectSlot(BLEType type, const char* uuid, bool bluez) {
    auto& loop = engine::MainLoop::Get();
    auto offered = [&]() -> std::optional<BLEBriefInfo> {
      std::optional<BLEBriefInfo> first;
      for (auto& info : hub_->ListSearchable(ToInt(type))) {
        if (info.uuid == uuid) return info;
        if (bluez && !first && !hub_->ContainsDevice(info.uuid)) first = info;
      }
      return first;
    };
    hub_->StartScan(ToInt(type));
    if (bluez) RunUntilAnswered([&] { return offered().has_value(); }, 15);
    else loop.RunFor(1.5);
    std::string name, address;
    if (auto info = offered()) {
      name = info->name.empty() ? info->uuid : info->name;
      address = info->uuid;
      hub_->Connect(type, *info);
    }
    hub_->StopScan();
    if (bluez && !name.empty() &&
        !RunUntilAnswered([&] {
          auto d = hub_->GetDeviceInfoByUUID(address);
          return d && d->connectStatus == 1;
        }, 35))
      return "";
    if (bluez) {
      const double until = loop.UnscaledTime() + 1.0;
      RunPaced([&] { return loop.UnscaledTime() >= until; }, 5);
    } else {
      loop.RunFor(1.0);
    }
    return name;
  }

  bool ConnectDevices(bool bluez) {
    const char* kind = bluez ? "Bluetooth" : "simulated";
    if (!BLEBridge::manager) {
      hubObject_ = engine::GameObject::Create("BLEBridge");
      hubObject_->DontDestroyOnLoad();
      hubObject_->AddComponent<BLEBridge>();
    }
    hub_ = BLEBridge::manager;
    auto& loop = engine::MainLoop::Get();
    loop.RunFrames(2);
    if (bluez) {
      auto* plugin = engine::bluez::BluezBluetooth::Instance();
      RunUntilAnswered([&] { return plugin && !plugin->Status().empty(); }, 10);
      std::string status = plugin ? plugin->Status() : "";
      if (status != "ready") return Fail("connect", "Bluetooth is not available: " + (status.empty() ? "no answer" : status));
      loop.RunFrames(2);
    }
    auto connect = [&](BLEType type, const char* uuid) { return ConnectSlot(type, uuid, bluez); };
    if (spinning_) {
      hub_->SetMode(ConnectMode::SpinningBike);
      hub_->SetDeviceFlywheel(flywheel_);
      std::string bike = connect(BLEType::SpinningBike, kSimTrainer);
      if (bike.empty()) return Fail("connect", std::string("the ") + kind + " spinning bike was not found in the scan");
      std::string heart = connect(BLEType::Heart, kSimHeartRate);
      if (heart.empty()) return Fail("connect", std::string("the ") + kind + " heart-rate strap was not found in the scan");
      if (bluez) RunUntilAnswered([&] { return hub_->GetHeartRate() > 0; }, 10);
      out_ << "connected spinning bike " << bike << " and heart-rate strap " << heart << "\n";
      return true;
    }
    std::string netWhy;
    std::string trainer = netTrainer_ ? ConnectNetworkTrainer(&netWhy) : connect(BLEType::Fec, kSimTrainer);
    if (trainer.empty() && netTrainer_) return Fail("connect", netWhy);
    if (trainer.empty()) return Fail("connect", std::string("the ") + kind + " trainer was not found in the scan");
    std::string meter = connect(BLEType::Power, kSimPowerMeter);
    if (meter.empty()) return Fail("connect", std::string("the ") + kind + " power meter was not found in the scan");
    std::string strap = connect(BLEType::Heart, kSimHeartRate);
    if (strap.empty()) return Fail("connect", std::string("the ") + kind + " heart-rate strap was not found in the scan");
    if (opt_.cadenceSensor && connect(BLEType::Cadence, kSimCadence).empty())
      return Fail("connect", std::string("the ") + kind + " cadence sensor was not found in the scan");
    if (!hub_->SetDefaultPowerDevice(ToInt(BLEType::Power)))
      return Fail("connect", "the power meter could not be made the power source");
    // A real stack's first readings come in their own time, however fast the ride's clock runs:
    // as a rider waits for the numbers to show, the ride goes on once the devices are heard.
    if (bluez) RunUntilAnswered([&] { return hub_->GetPower() > 0 && hub_->GetHeartRate() > 0; }, 10);
    out_ << "connected trainer " << trainer << ", power meter " << meter << " and heart-rate strap " << strap << "\n";
    return true;
  }

  // The two scripted riders on the fixture world (with the peers option): their records as the
  // room's participant list gives them; their states go out each second of the ride.
  void AddScriptedPeers() {
    auto* gc = GameController::manager;
    if (!opt_.peers || !gc) return;
    if (peers_.empty()) {
      peers_.push_back({2001, 7.5f, 60, 190, {}});
      peers_.push_back({2002, 9.0f, 20, 280, {}});
    }
    for (auto& p : peers_) {
      sync_messages::UserInfo u;
      u.id = p.id;
      u.nickname = "Rider " + std::to_string(p.id);
      u.weight = 70;
      gc->UpdateUser(u);
    }
  }

  // The free ride as the home scene starts it: the line of the fixture world chosen, the room
  // entered through the session (node, real-time connection), then the loading scene.
  bool FreeRide() {
    auto* gc = GameController::manager;
    auto* net = NetworkController::manager;
    if (!gc || !gc->logined || !net) return Fail("free ride", "nobody is signed in (the script needs signin first)");
    AddScriptedPeers();
    auto* home = HomepageUI::instance;
    if (!home || !InScene(SceneFlow::kHomeScene)) return Fail("free ride", "the home page is not up");
    if (opt_.freeRideMap != 0) {
      auto answer = std::make_shared<int>(0);  // 1 entered, -1 refused
      StartFreeRide(opt_.freeRideMap, {1}, [answer](bool entered) { *answer = entered ? 1 : -1; });
      if (!RunUntil([&] { return *answer != 0; }, 30)) return Fail("free ride", "room entry did not answer");
      if (*answer < 0) return Fail("free ride", "room entry was refused");
      out_ << "free ride on map " << opt_.freeRideMap << " (node " << net->serverStatus.name << ")\n";
      return true;
    }
    // The home page's start button, as a rider taps it.
    if (!home->startBtn->Click()) {
      // A question over the page takes the tap: the script names what it asks.
      auto* alert = gc->infoConfirmAlert;
      const std::string asked = alert && alert->IsShown() && alert->contentText ? ", the page asks \"" + alert->contentText->text + "\"" : "";
      return Fail("free ride", "the home page's start button did not answer (" +
                                   engine::ui::EventSystem::WhyNotClickable(home->startBtn->gameObject()) + asked + ")");
    }
    auto state = [] { return HomeFreeRideState(); };
    if (!RunUntil([&] { return state() == FreeRideEntry::Entered || state() == FreeRideEntry::Refused; }, 30))
      return Fail("free ride", "room entry did not answer");
    if (state() == FreeRideEntry::Refused) return Fail("free ride", "room entry was refused");
    out_ << "free ride on the fixture world (node " << net->serverStatus.name << ", grid slot " << net->enterRoomInfo.position << ")\n";
    return true;
  }

  // The rider talks in voice room `room` of the local services: the voice service set up (the
  // microphone allowed when the app asks), the room joined as a speaker, then the speaker and
  // the microphone (--mic) opened as a voice panel's buttons open them.
  bool JoinVoiceRoom(const std::string& room) {
    auto* voice = VoiceManager::instance;
    auto* gc = GameController::manager;
    if (!voice || !gc) return Fail("voice", "the voice manager is not up");
    auto ready = std::make_shared<bool>(false);
    voice->InitVoice([ready] { *ready = true; });
    auto* alert = gc->infoConfirmAlert;
    if (!RunUntil([&] { return *ready || (alert && alert->IsShown()); }, 10))
      return Fail("voice", "the voice service did not set up");
    if (!*ready) alert->confirmBtn->Press();  // the microphone's permission question
    if (!RunUntil([&] { return *ready; }, 10)) return Fail("voice", "the voice service did not set up");
    if (!voice->JoinRoom(room, true)) return Fail("voice", "voice room " + room + " could not be joined");
    const std::string me = std::to_string(gc->userInfo.id);
    testing::LocalVoiceRoom* server = services_.Voice().Room();
    if (!server || !RunUntil([&] { return server->RoleOf(room, me) == engine::VoiceEngine::kRoleAnchor; }, 10))
      return Fail("voice", "voice room " + room + " did not take the rider in");
    voice->SpeakerOperation(true);
    voice->MicOperation(true);
    out_ << "voice room " << room << " joined\n";
    return true;
  }

  // The home page offers the ride the app left unfinished; the rider goes back into it.
  bool Resume() {
    auto* gc = GameController::manager;
    auto* alert = gc ? gc->infoConfirmAlert : nullptr;
    if (!alert || !RunUntil([&] { return alert->IsShown(); }, 10)) return Fail("resume", "no unfinished ride was offered");
    alert->confirmBtn->Press();
    if (!RunUntil([] { return RideComposition::current != nullptr || InScene(SceneFlow::kRideLoadingScene); }, 30))
      return Fail("resume", "the unfinished ride was not entered again");
    out_ << "unfinished ride resumed\n";
    return true;
  }

  // A music free ride on the fixture world: free riding with the goal dialog offered.
  bool MusicFreeRide() {
    bool answered = false, entered = false;
    StartMusicFreeRide(LocalServices::kFixtureMapId, [&](bool ok) {
      answered = true;
      entered = ok;
    });
    if (!RunUntil([&] { return answered; }, 30)) return Fail("music free ride", "room entry did not answer");
    if (!entered) return Fail("music free ride", "room entry was refused (or nobody is signed in)");
    out_ << "music free ride on the fixture world\n";
    return true;
  }

  // A friend's workout link (as the friend's join sends it) followed from the home scene: the
  // class and the workout fetched, the room entered; the fixture world stands in for the
  // default world workouts ride on (its resources are not shipped).
  bool FollowWorkoutLink(int workoutId) {
    auto* gc = GameController::manager;
    auto* jumps = gc ? gc->Get<QuickJumpManager>() : nullptr;
    if (!gc || !gc->logined || !jumps) return Fail("workout", "nobody is signed in (the script needs signin first)");
    SceneFlow::rideMaps.workoutMapId = LocalServices::kFixtureMapId;
    // The coached workout has a class of its own; every other workout is of the fixture class.
    const int classId = workoutId == LocalClassVideoFixture::kWorkoutId ? LocalClassVideoFixture::kClassId
                                                                         : LocalWorkoutFixture::kClassId;
    jumps->Jump(0, static_cast<int>(MatchType::Workout), std::to_string(workoutId), classId, 0);
    std::string told;
    if (!RunUntilOrTold([] { return RideComposition::current != nullptr || InScene(SceneFlow::kRideLoadingScene); }, &told))
      return Fail("workout", Told("the workout link did not lead to a ride (no such workout, or the entry was refused)", told));
    out_ << "workout " << workoutId << " of class " << classId << " entered\n";
    return true;
  }

  // A music class link followed from the home scene: the class fetched, its music downloaded,
  // the room entered on the class's own roads.
  bool FollowMusicLink(int workoutId) {
    auto* gc = GameController::manager;
    auto* jumps = gc ? gc->Get<QuickJumpManager>() : nullptr;
    if (!gc || !gc->logined || !jumps) return Fail("music", "nobody is signed in (the script needs signin first)");
    // The link names the machine it is for: a bicycle, or a dead (1) or live (2) flywheel.
    const int machine = !spinning_ ? 0 : flywheel_ == DeviceFlywheel::DeadFly ? 1 : 2;
    jumps->Jump(0, static_cast<int>(MatchType::MusicWorkout), std::to_string(workoutId), LocalMusicFixture::kClassId, machine);
    if (!RunUntil([] { return RideComposition::current != nullptr || InScene(SceneFlow::kRideLoadingScene); }, 30))
      return Fail("music", "the music class link did not lead to a ride (no such class, its music failed, or the entry was refused)");
    out_ << "music class " << workoutId << " of class " << LocalMusicFixture::kClassId << " entered\n";
    return true;
  }

  // A new rider's first class as the home feed offers it: the first-course notice tapped (on a
  // spinning bike), the class entered as the rider's first.
  bool EnterFirstClass() {
    auto* home = HomepageUI::instance;
    if (!home || !InScene(SceneFlow::kHomeScene)) return Fail("firstclass", "the home page is not up");
    RecentDevelopmentsItem* first = nullptr;
    RunUntil([&] {
      for (auto* it : home->recentDevelopmentsUI->items)
        if (it->data && it->data->type == 11 && it->gameObject()->activeInHierarchy()) first = it;
      return first != nullptr;
    }, 10);
    if (!first) return Fail("firstclass", "the home feed offers no first class (the rider is not new, or rode it)");
    first->OnJumpClick();
    if (!RunUntil([] { return RideComposition::current != nullptr || InScene(SceneFlow::kRideLoadingScene); }, 60))
      return Fail("firstclass", "the first class did not lead to a ride");
    out_ << "first class entered\n";
    return true;
  }

  // A music race of `type` (1 single, 2 two on two) as a rider enters it: the race's other
  // riders seated on the local real-time server first; the home page's modes, the quick-play
  // page's music race card (the race's class and opening hours come with the page), the race
  // page's kind; the race class downloaded, the race room entered, the rider paired and the race
  // set by the real-time server.
  bool EnterMusicRace(int type) {
    auto* gc = GameController::manager;
    auto* home = HomepageUI::instance;
    if (!gc || !gc->logined) return Fail("musicrace", "nobody is signed in (the script needs signin first)");
    if (!home || !InScene(SceneFlow::kHomeScene)) return Fail("musicrace", "the home page is not up");
    std::string why;
    if (!services_.MusicRace().SeatRivals(type, LocalMusicFixture::kWorkoutId, &why)) return Fail("musicrace", why);
    if (!OpenQuickPlay("musicrace")) return false;
    QuickPlayItem* card = QuickPlayCard(QuickPlayItemType::MusicMatchUI);
    if (!card || !card->startBtn->Click()) return Fail("musicrace", "the quick-play page shows no music race card");
    auto indexPage = [] {
      auto* ui = UIManager::instance;
      engine::GameObject* go = ui ? ui->GetPage(UIPageType::MusicMatchIndexUI) : nullptr;
      return go && go->activeInHierarchy() ? go->GetComponent<MusicMatchIndexUI>() : nullptr;
    };
    if (!RunUntil([&] { return indexPage() != nullptr; }, 10)) return Fail("musicrace", "the music race page did not open");
    engine::ui::Button* kind = type == 1 ? indexPage()->singleBtn : indexPage()->doubleBtn;
    if (!kind->Click()) return Fail("musicrace", "the music race page's race button did not answer");
    auto* alert = gc->infoConfirmAlert;
    auto entered = [] { return RideComposition::current != nullptr || InScene(SceneFlow::kRideLoadingScene); };
    if (!RunUntil([&] { return entered() || (alert && alert->IsShown()); }, 30) || !entered()) {
      if (alert && alert->IsShown())
        return Fail("musicrace", "the race was not entered: \"" + alert->titleText->text + "\" (" + alert->contentText->text + ")");
      return Fail("musicrace", "the race did not lead to a ride (its music failed, or the entry was refused)");
    }
    if (!RunUntil([] { return MusicRaceSet(); }, 90))
      return Fail("musicrace", "no race was set (no opponent, no confirmation or no start from the server)");
    out_ << "music race " << (type == 1 ? "single" : "two on two") << " set\n";
    return true;
  }

  // ", the page asks \"…\"" while the app's question dialog is up, else "".
  static std::string Asked() {
    auto* gc = GameController::manager;
    auto* alert = gc ? gc->infoConfirmAlert : nullptr;
    return alert && alert->IsShown() && alert->contentText ? ", the page asks \"" + alert->contentText->text + "\"" : "";
  }

  // The home page's modes button: the quick-play page, its cards loaded.
  bool OpenQuickPlay(const char* step) {
    auto* home = HomepageUI::instance;
    const int loads = QuickPlayUI::instance ? QuickPlayUI::instance->loads : 0;
    if (!home || !home->modesBtn->Click()) return Fail(step, "the home page's modes button did not answer");
    if (!RunUntil([&] { return QuickPlayUI::instance && QuickPlayUI::instance->loads > loads; }, 10))
      return Fail(step, "the quick-play page did not load");
    return true;
  }
  // The quick-play page's card of `type` (its groups' cards, then the small ones below).
  static QuickPlayItem* QuickPlayCard(QuickPlayItemType type) {
    if (!QuickPlayUI::instance) return nullptr;
    for (auto* group : QuickPlayUI::instance->Groups())
      for (auto* c : group->Cards())
        if (c->_info.type == static_cast<int>(type)) return c;
    for (auto* c : QuickPlayUI::instance->SubCards())
      if (c->_info.type == static_cast<int>(type)) return c;
    return nullptr;
  }

  // The rider's own race room: the quick-play page's room card opens the hall, the rider
  // creates a room on the local route and saves it, a member of the local room server sits
  // down and readies, the rider starts; the entry follows the seat delay. Back home after the
  // ride the app brings the rider into the kept room, which the rider leaves (Finish).
  bool EnterOwnRoomRace() {
    auto* gc = GameController::manager;
    if (!gc || !gc->logined) return Fail("room", "nobody is signed in (the script needs signin first)");
    if (!HomepageUI::instance || !InScene(SceneFlow::kHomeScene)) return Fail("room", "the home page is not up");
    RoomManager* rooms = RoomManager::Instance();
    testing::OnlineRoomServer* server = LocalRoomServer();
    if (!rooms || !server) return Fail("room", "the rooms are not installed");
    if (!OpenQuickPlay("room")) return false;
    QuickPlayItem* card = QuickPlayCard(QuickPlayItemType::DateRidingUI);
    if (!card || !card->startBtn->Click()) return Fail("room", "the quick-play page shows no room card");
    if (!RunUntil([] { return RoomHallUI::instance && RoomHallUI::instance->Polling(); }, 10))
      return Fail("room", "the room hall did not open");
    if (!RoomHallUI::instance->createRoomButton->Click()) return Fail("room", "the hall's create button did not answer");
    if (!RunUntil([] { return RoomRoomUI::instance && RoomRoomUI::instance->roomSettingUI->hasMatch; }, 10))
      return Fail("room", "the room's settings offered no route");
    if (!RoomRoomUI::instance->roomSettingUI->saveBtn->Click()) return Fail("room", "the room's settings did not save");
    if (!RunUntil([] { return RoomRoomUI::instance && RoomRoomUI::instance->Polling(); }, 10))
      return Fail("room", "the room page did not open");
    const int no = rooms->roomID;
    server->AddMember(no, kRoomMember, true);
    if (!RunUntil([rooms] { return rooms->participantInfoDic.size() >= 2 && RoomRoomUI::instance && RoomRoomUI::instance->startBtn->interactable(); }, 10))
      return Fail("room", "the start stayed closed with the member ready");
    AllowMicrophone();
    if (!RoomRoomUI::instance->startBtn->Click())
      return Fail("room", "the room's start did not answer (" +
                              engine::ui::EventSystem::WhyNotClickable(RoomRoomUI::instance->startBtn->gameObject()) +
                              Asked() + ")");
    // The room's own notices (a member joined) come meanwhile: the entry follows the seat delay.
    ToastSeen toast;
    if (!RunUntil([] { return RideComposition::current != nullptr || InScene(SceneFlow::kRideLoadingScene); }, 30))
      return Fail("room", Told("the room race was not entered", toast.Text()));
    roomRide_ = true;
    out_ << "room " << no << " started with rider " << kRoomMember << "\n";
    return true;
  }

  // The room's voice asks for the microphone when the room shows with a voice node: the rider
  // allows it (once allowed, it is not asked again); where the app sends the rider to the
  // system settings instead (a question it took for refused), the rider declines.
  void AllowMicrophone() {
    auto* alert = GameController::manager ? GameController::manager->infoConfirmAlert : nullptr;
    const std::string question = Tr("开通麦克风权限，以使用【教练语音】、【约骑语音】等功能，是否允许？");
    const std::string settings = Tr("请前往系统设置中打开麦克风权限，以便正常使用【教练语音】、【约骑语音】等功能");
    auto says = [&](const std::string& text) { return alert && alert->IsShown() && alert->contentText && alert->contentText->text == text; };
    for (int answered = 0; answered < 2 && LookFor([&] { return says(question) || says(settings); }, 1); ++answered) {
      (says(question) ? alert->confirmBtn : alert->cancelBtn)->Press();
      RunUntil([&] { return !alert->IsShown(); }, 5);
    }
  }

  // Back home from a room ride the app brings the rider into the kept room: the rider leaves
  // it (its back button, the owner's question confirmed).
  bool LeaveKeptRoom() {
    roomRide_ = false;
    RoomManager* rooms = RoomManager::Instance();
    if (!rooms || !RunUntil([] { return RoomRoomUI::instance && RoomRoomUI::instance->Polling(); }, 20))
      return Fail("finish", "the kept room did not show after the room ride");
    AllowMicrophone();
    auto* alert = GameController::manager ? GameController::manager->infoConfirmAlert : nullptr;
    if (!RoomRoomUI::instance->backBtn->Click())
      return Fail("finish", "the room's back button did not answer (" +
                                engine::ui::EventSystem::WhyNotClickable(RoomRoomUI::instance->backBtn->gameObject()) + Asked() + ")");
    // The owner is asked first.
    if (alert && LookFor([&] { return alert->IsShown(); }, 2)) alert->confirmBtn->Press();
    if (!RunUntil([rooms] { return rooms->roomState == RoomRoomState::None; }, 10)) return Fail("finish", "the room was not left");
    // Out of the room the hall shows again: its back button is the way home.
    auto hallShown = [] { return RoomHallUI::instance && RoomHallUI::instance->gameObject()->activeInHierarchy(); };
    if (LookFor(hallShown, 2)) {
      // The tap closes the hall with its button (Click() cannot tell that from no answer).
      const std::string why = engine::ui::EventSystem::WhyNotClickable(RoomHallUI::instance->back->gameObject());
      RoomHallUI::instance->back->Click();
      if (!RunUntil([&] { return !hallShown(); }, 5))
        return Fail("finish", "the room hall's back button did not bring the home page" + (why.empty() ? "" : " (" + why + ")"));
    }
    out_ << "room left\n";
    return true;
  }

  // Free rowing: the home page's machine switched to the rowing machine, the simulated rower
  // scanned for and connected, then the quick-play page's free rowing card.
  bool EnterFreeRow() {
    auto* gc = GameController::manager;
    auto* home = HomepageUI::instance;
    if (!gc || !gc->logined) return Fail("freerow", "nobody is signed in (the script needs signin first)");
    if (!home || !InScene(SceneFlow::kHomeScene)) return Fail("freerow", "the home page is not up");
    if (!hub_) return Fail("freerow", "no devices (the script needs connect first)");
    for (engine::ui::Button* b : {home->sportTypeBtn, home->selectRowerBtn})
      if (!b->Click())
        return Fail("freerow", "the home page's " + b->gameObject()->name() + " did not answer (" +
                                   engine::ui::EventSystem::WhyNotClickable(b->gameObject()) + ")");
    if (!RunUntil([&] { return hub_->connectMode() == ConnectMode::Rower; }, 10))
      return Fail("freerow", "the rowing machine was not chosen");
    const bool bluez = realDevices_;
    std::string rower = ConnectSlot(BLEType::Rower, kSimRower, bluez);
    if (rower.empty()) return Fail("freerow", std::string("the ") + (bluez ? "Bluetooth" : "simulated") + " rower was not found in the scan");
    out_ << "connected rower " << rower << "\n";
    if (!OpenQuickPlay("freerow")) return false;
    QuickPlayItem* card = QuickPlayCard(QuickPlayItemType::FreeRowUI);
    if (!card || !card->startBtn->Click()) return Fail("freerow", "the quick-play page shows no free rowing card");
    std::string told;
    if (!RunUntilOrTold([] { return RideComposition::current != nullptr || InScene(SceneFlow::kRideLoadingScene); }, &told))
      return Fail("freerow", Told("free rowing was not entered", told));
    out_ << "free rowing entered\n";
    return true;
  }

  // The first of the rider's activity-file routes started from its page.
  bool FitRouteRide() {
    auto* gc = GameController::manager;
    if (!gc || !gc->logined) return Fail("fitroute", "nobody is signed in (the script needs signin first)");
    if (!OpenFitRoutes()) return Fail("fitroute", "the activity-file routes page did not open");
    auto* page = UIManager::instance->GetPage(UIPageType::FitRouteUI)->GetComponent<FitRouteUI>();
    if (!page || !RunUntil([&] { return !page->Rows().empty(); }, 10)) return Fail("fitroute", "no activity-file route listed");
    FitRouteItem* row = page->Rows().front();
    // The page goes with the home scene: keep what is printed before the ride loads.
    const std::string name = row->_fitRouteInfo.name;
    const auto distance = row->_fitRouteInfo.totalDistance;
    if (!row->startBtn->Click()) return Fail("fitroute", "the route's start button did not answer");
    if (!RunUntil([] { return RideComposition::current != nullptr || InScene(SceneFlow::kRideLoadingScene); }, 30))
      return Fail("fitroute", "the route did not lead to a ride (file, conversion or room entry failed)");
    out_ << "route " << name << " (" << distance << " m) entered\n";
    return true;
  }

  // The loading scene loads the ride scene; the map loader places the world and the driver
  // sets up; a class or a music race then counts its rider in.
  bool Start() {
    // Race entries set their ride up themselves: a "start" after one finds it running.
    if (RideComposition* up = RideUp(); up && up->rideStarted) return true;
    auto* gc = GameController::manager;
    if (!gc || !RideComposition::current) {
      if (!RunUntil([] { return RideComposition::current != nullptr; }, 30))
        return Fail("start", "no ride scene was loaded (the script needs freeride before start)");
    }
    // The map's assets load with virtual time standing still, so the ride starts at the same
    // moment of its scene however long the files took; the loading scene's own waits follow.
    if (!WaitFrozen([] { return RideComposition::current && RideComposition::current->driver->finishInit; }, 60))
      return Fail("start", "the ride scene did not load or the ride did not set up");
    if (!RunUntil([&] { return gc->sceneLoaded && RideComposition::current; }, 90))
      return Fail("start", "the loading scene did not hand the ride over");
    TakeRide(RideComposition::current);
    RideComposition* ride = RideComposition::current;
    bm_ = ride->driver;
    if (bm_->routeNet) {
      std::vector<std::pair<uint32_t, float>> loop;
      for (uint32_t road : {1u, 2u})
        if (CatmullRomSpline* r = bm_->routeNet->GetRouteById(static_cast<int>(road)); r && r->totalDistance() > 0)
          loop.emplace_back(road, r->totalDistance());
      if (loop.size() == 2)
        for (auto& p : peers_) p.loop = loop;
    }
    // The crowd the local real-time server scripts on the fixture world, answering the rider.
    if (opt_.crowd > 0 && bm_->routeNet) {
      testing::LocalCrowd::Plan plan = FixtureCrowdPlan(*bm_->routeNet, opt_.crowd, result_.riderId, services_.Realtime().ServerTime());
      plan.nearMeters = kCrowdNearMeters;  // as a real server relays only the riders around one
      crowd_ = std::make_shared<testing::LocalCrowd>(plan);
      services_.Realtime().SetCrowd(crowd_);
    }
    // A spinning-bike rider's first class opens the new-rider walkthrough over the class, which
    // holds the count-in: the scripted rider reads on, one page a frame.
    int pages = 0;
    if (!RunUntil(
            [&] {
              if (PressWalkthroughPage()) ++pages;
              return !RideUp() || RideUp()->rideStarted;
            },
            10) ||
        !RideUp())
      return RideUp() ? Fail("start", "the count-in did not end") : Fail("start", RideEnded("before its count-in ended"));
    if (pages > 0) {
      result_.walkthroughPages = pages;
      out_ << "new-rider walkthrough read (" << pages << " pages)\n";
    }
    if (ride->modeCountsIn) out_ << "countdown 3, 2, 1, GO\n";
    result_.recordPath = ride->record.man.FullName();
    if (result_.recordPath.empty())
      out_ << "ride started; recording starts with the race\n";
    else
      out_ << "ride started; recording to " << result_.recordPath << "\n";
    return true;
  }

  // Presses the button of the walkthrough page shown, when the walkthrough is open.
  bool PressWalkthroughPage() {
    RideComposition* ride = RideUp();
    if (!NewRiderGuideUI::isInGuide || !ride) return false;
    engine::GameObject* go = ride->gameObject()->FindDeep("NewRiderGuideUI");
    auto* walk = go ? go->GetComponent<NewRiderGuideUI>() : nullptr;
    if (!walk) return false;
    engine::ui::Button* buttons[] = {walk->btn1, walk->btn2, walk->btn3};
    for (size_t i = 0; i < walk->tips.size() && i < 3; ++i) {
      if (!walk->tips[i]->activeSelf() || !buttons[i]) continue;
      // The rider reads the page, then taps its button where it is drawn.
      auto text = [&](const char* name) {
        engine::GameObject* t = walk->tips[i]->FindDeep(name);
        auto* label = t && t->activeInHierarchy() ? t->GetComponent<engine::ui::Text>() : nullptr;
        return label ? label->text : std::string();
      };
      const auto* caption = buttons[i]->gameObject()->GetComponentInChildren<engine::ui::Text>();
      std::string shown = text("TitleText") + " | " + text("ContentText") + " | " +
                          (caption ? caption->text : std::string());
      if (opt_.atWalkthroughPage) opt_.atWalkthroughPage(static_cast<int>(i));
      if (!buttons[i]->Click()) return false;
      result_.walkthroughShown.push_back(std::move(shown));
      return true;
    }
    return false;
  }

  bool Ride(double minutes) {
    if (!bm_ || !RideUp()) return Fail("ride", "the ride was not started (the script needs start before ride)");
    auto& loop = engine::MainLoop::Get();
    int seconds = static_cast<int>(std::lround(minutes * 60));
    auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    auto* sim = engine::sim::SimBluetooth::Instance();
    // The scripted riders' states of each next second go out while this second is ridden; the
    // ride takes them when that second starts, as if they had come just then.
    std::optional<HeldStates> held;
    // While riding, the answers to what a frame asks of the services come some 50 ms of ride
    // time later (three frames at 60 fps, the next one at a frame a second), as over a network,
    // and the frames in between go on meanwhile instead of waiting.
    struct AnswerWindow {
      explicit AnswerWindow(engine::MainLoop& l) : loop(l), before(l.AnswerFrames()) {
        loop.SetAnswerFrames(static_cast<int>(std::lround(kAnswerSeconds / loop.FrameInterval())));
      }
      ~AnswerWindow() { loop.SetAnswerFrames(before); }
      engine::MainLoop& loop;
      int before;
    } answers(loop);
    if (!peers_.empty()) {
      std::set<uint32_t> ids;
      for (auto& p : peers_) ids.insert(p.id);
      held.emplace(quorinnet::MessageDispatcher::Instance(), std::move(ids));
    }
    int64_t stamp = 0;  // the peers' clock: their states' server time, a second apart
    bool sentAhead = false;
    for (int i = 0; i < seconds && !AppDisplay::CloseRequested(); ++i) {
      int64_t t = RideClock::Now();
      if (held) {
        held->Hold(false);
        held->Release();
        // The peers' states carry the server's time, as the server relays them.
        if (!sentAhead) SendPeerStates(stamp = services_.Realtime().ServerTime());
      }
      auto* net = NetworkController::manager;
      if (!peers_.empty() && (!net || !net->enetClient)) return Fail("ride", "the real-time link is gone");
      if (!peers_.empty() && !WaitOnLink(*net->enetClient, [&] {
            if (!RideUp()) return true;
            for (auto& p : peers_) {
              MBike* b = bm_->GetPlayerById(p.id);
              if (!b || b->lastRecvStatusStamp < t) return false;
            }
            return true;
          }, kWallWait))
        return Fail("ride", "the real-time server stopped passing on the riders' states");
      if (!RideUp()) return Fail("ride", RideEnded("while riding"));
      sentAhead = held && i + 1 < seconds;
      const int frames = static_cast<int>(std::lround(1.0 / loop.FrameInterval()));
      if (sentAhead) {
        held->Cover();
        held->Hold(true);
        // They go out with the rider's own state of this second, so that the frame after it
        // waits for the server's answers to both at once (they are held until the next second
        // all the same).
        const int published = bm_->publishedCount;
        int ridden = 0;
        while (ridden + 1 < frames && RideUp() && bm_->publishedCount == published) {
          loop.RunFrames(1);
          ++ridden;
        }
        if (!RideUp()) return Fail("ride", RideEnded("while riding"));
        SendPeerStates(stamp += 1000);
        loop.RunFrames(frames - ridden);
      } else {
        loop.RunFrames(frames);
      }
      if (!RideUp()) return Fail("ride", RideEnded("while riding"));
      ++result_.seconds;
      MBike* me = bm_->primaryBike;
      result_.slopes.push_back(me->CurrentSlope());
      result_.distances.push_back(me->AccumulateDistance());
      if (sim) {
        auto st = sim->Trainer(kSimTrainer);
        result_.trainerGrades.push_back(st.gradePercent);
        result_.trainerCommands.push_back(st.commands);
      }
      if (RideUp()->routeCompleted && !routeCompletedSeen_) {
        routeCompletedSeen_ = true;
        if (bm_->matchType == MatchType::Workout)
          out_ << "workout completed after " << static_cast<int>(bm_->primaryBike->PowerRidingTime()) << " s\n";
        else
          out_ << "route completed after " << static_cast<int>(bm_->statsData.AccumulateDistance()) << " m\n";
        result_.finishedByRoute = true;
      }
      // The race's other riders ride this second too (their states reach the server first).
      services_.MusicRace().RideSecond(result_.seconds, RideClock::Now());
      ReportRaceProgress(out_);
      ReportToast();
      if (opt_.printSeconds) PrintSecond();
      if (opt_.eachSecond) opt_.eachSecond(result_.seconds);
      // Real devices speak at their own pace: a ride on them takes its seconds in wall time,
      // or their readings would go stale between notifications.
      if (opt_.realtime || realDevices_) std::this_thread::sleep_until(wallStart + std::chrono::seconds(i + 1));
    }
    result_.rideWallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    result_.rideCpuSeconds += ThreadCpuSeconds() - cpuStart;
    return true;
  }

  // The scripted riders' states at server time `t`, in one combined frame as the server relays
  // a room's states.
  void SendPeerStates(int64_t t) {
    engine::SettleChecks::NoteAsked();  // the frames wait for the server's relay as for a packet
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> states;
    for (auto& p : peers_) {
      std::string bytes = p.Next(t).SerializeAsString();
      if (bytes.empty() || bytes.size() > quorinnet::FrameCodec::kMaxCombinedPayload)
        services_.Realtime().SendToAll(Message::MSG_RIDING_INFO_SYNC, bytes, false);
      else
        states.emplace_back(Message::MSG_RIDING_INFO_SYNC, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    if (!states.empty()) services_.Realtime().SendCombinedToAll(std::move(states), /*reliable=*/false);
  }

  void PrintSecond() {
    MBike* me = bm_->primaryBike;
    auto st = me->MakeState(RideClock::Now());
    int secs = result_.seconds;
    char line[256];
    std::snprintf(line, sizeof line,
                  "%02d:%02d  %7.3f km  %5.1f km/h  %4.0f W  %3.0f rpm  %3.0f bpm  %+5.1f %%  road %d at %6.1f m  near:",
                  secs / 60, secs % 60, bm_->statsData.AccumulateDistance() / 1000, me->Speed() * 3.6f, me->Power(),
                  me->Cadence(), me->HeartRate(), me->CurrentSlope(), static_cast<int>(proto::GetCurRoadInfo(st).first),
                  me->CurrentDistance());
    out_ << line;
    for (auto& [id, bike] : bm_->GetPeers()) {
      if (bike == me) continue;
      char n[64];
      std::snprintf(n, sizeof n, " %u%s %+.0f m", id, BikeManager::IsRobot(id) ? "(bot)" : "",
                    bike->CurrentDistance() - me->CurrentDistance());
      out_ << n;
    }
    out_ << "\n";
  }

  // The rider presses the exit button and confirms the quit dialog: the ride ends, the record
  // is uploaded, the result page shows; the rider leaves it through the exit loading scene.
  bool Finish() {
    if (!bm_ || !RideUp()) return Fail("finish", bm_ ? RideEnded("before the rider quit it") : "the ride was not started");
    RidingStatusData& s = bm_->statsData;
    result_.distance = s.AccumulateDistance();
    result_.avgPower = s.AvgPower(false);
    result_.avgCadence = s.AvgCadence(false);
    result_.avgHeartRate = s.AvgHeartRate(false);
    result_.calories = s.calorie;
    for (auto& [id, bike] : bm_->GetPeers())
      if (bike != bm_->primaryBike) {
        ++result_.nearbyRiders;
        result_.nearbyIds.push_back(id);
      }
    MBike* me = bm_->primaryBike;
    result_.riderMass = me->Muser;
    result_.bikeMass = me->Mbicyle;
    result_.additionResist = me->AdditionResist;
    result_.airDensity = me->Dair;
    result_.dragArea = me->Sfrontal() * me->CAir;
    result_.breakingWind = bm_->context.breakingWind;
    auto* gc = GameController::manager;
    auto* alert = gc ? gc->infoConfirmAlert : nullptr;
    RideComposition* ride = RideUp();
    bool leaving = false;
    auto shown = [] { return GameUIControl::instance && GameUIControl::instance->isShowGameResult; };
    // A ride that ended by itself (a workout or class at its length) is on its result page, or
    // on its way there once the server has answered: the rider waits for it and does not quit.
    bool answered = shown();
    const MatchType mode = bm_->matchType;
    const bool endsByItself = mode == MatchType::Workout || mode == MatchType::TeamWorkout || mode == MatchType::MusicWorkout ||
                              mode == MatchType::RowMusicWorkout || mode == MatchType::DateRidingWorkout;
    // A failed step of the upload puts its dialog to the rider: it is read, and answered with
    // RETRY once when the script says so, otherwise with leaving (the ride stays queued).
    int failuresSeen = 0;
    auto failedAsked = [&] {
      RideComposition* up = RideUp();
      return up && up->uploads.man.uploadFailures > failuresSeen && alert && alert->IsShown();
    };
    if (!answered && routeCompletedSeen_ && endsByItself) answered = RunUntil([&] { return shown() || failedAsked(); }, 30);
    answered = answered || failedAsked();
    int exitListener = engine::SceneManager::AddSceneLoadedListener([&leaving](const engine::Scene& sc) {
      if (sc.buildIndex() == SceneFlow::kExitLoadingScene) leaving = true;
    });
    if (!answered) {
      Util::StartToQuitGame();
      if (!alert || !RunUntil([&] { return alert->IsShown(); }, 5)) {
        engine::SceneManager::RemoveSceneLoadedListener(exitListener);
        return Fail("finish", "the quit request showed no dialog");
      }
      alert->confirmBtn->Press();
      out_ << "quit confirmed\n";
      answered = RunUntil([&] { return !RideUp() || shown() || leaving || failedAsked(); }, 60);
    }
    // From here on the ride is read only while its scene is up.
    ride = RideUp();
    if (leaving && !shown()) {
      engine::SceneManager::RemoveSceneLoadedListener(exitListener);
      ForgetRide();
      result_.recordClosed = true;
      out_ << "a ride under 500 m: no record is kept\n";
      result_.discarded = true;
      if (!RunUntil([] { return InScene(SceneFlow::kHomeScene); }, 30)) return Fail("finish", "the home scene did not load");
      return BackHome();
    }
    if (!ride) {
      engine::SceneManager::RemoveSceneLoadedListener(exitListener);
      return Fail("finish", RideEnded("before its result page"));
    }
    // A race's record starts at the race start, after the countdown named none. Read while the
    // ride stands: leaving after a failed upload takes it down.
    result_.recordPath = ride->record.man.FullName();
    result_.recordClosed = ride->record.finished && ride->record.finishedOk;
    result_.recordSamples = ride->record.samples;
    result_.recordKey = ride->uploads.man.ridingRecord ? ride->uploads.man.ridingRecord->FitUrl() : "";
    const bool endWaiting = !result_.recordClosed && ride->record.man.EndWaiting();
    bool retried = false, left = false;
    while (answered && failedAsked()) {
      ride = RideUp();
      failuresSeen = ride->uploads.man.uploadFailures;
      if (opt_.atUploadDialog) opt_.atUploadDialog();
      const bool retry = opt_.retryUpload && !retried && !endWaiting;
      out_ << "upload: \"" << AnswerUploadDialog(*ride, retry) << "\", " << (retry ? "retrying" : "leaving the ride") << "\n";
      if (!retry) {
        left = true;
        RunUntil([&] { return leaving; }, 30);
        break;
      }
      retried = true;
      answered = RunUntil([&] { return shown() || leaving || failedAsked(); }, 60);
    }
    engine::SceneManager::RemoveSceneLoadedListener(exitListener);
    if (left) {
      ForgetRide();
      if (!RunUntil([] { return InScene(SceneFlow::kHomeScene); }, 30)) return Fail("finish", "the home scene did not load");
      // A full disk at the ride's end: the record keeps its last seconds for when there is
      // space, and the ride stays queued instead of going out cut.
      if (endWaiting) {
        out_ << "record waits for space: the ride stays queued\n";
        return BackHome();
      }
      if (!result_.recordClosed) return Fail("finish", "the ride record was not closed cleanly");
      return Fail("upload", "the server did not take the record (it stays queued for the next start)");
    }
    if (endWaiting) {
      if (!answered) return Fail("upload", "the upload did not answer within a minute");
      return Fail("upload", "a record not yet whole was uploaded");
    }
    if (!result_.recordClosed) return Fail("finish", "the ride record was not closed cleanly");
    if (!answered) return Fail("upload", "the upload did not finish within a minute");
    ride = RideUp();
    if (!ride || ride->uploads.man.uploadKey.empty())
      return Fail("upload", "the server did not take the record (it stays queued for the next start)");
    result_.uploadStatus = "uploaded as " + result_.recordKey + " (summary " + ride->uploads.man.uploadKey + ")";
    result_.resultShown = shown();
    result_.freeRideResult = gc ? gc->FreeRideResult : "";
    result_.resultTexts = ResultPageTexts();
    out_ << "result page shown\n";
    if (opt_.atResultPage) opt_.atResultPage();
    // The result page's leave button: the exit loading scene, then home.
    ForgetRide();
    if (!LeaveResultPage()) Util::ExitGame();
    if (!RunUntil([] { return InScene(SceneFlow::kHomeScene); }, 30)) return Fail("finish", "the home scene did not load after the ride");
    return BackHome();
  }

  // Home after a ride: out of the kept room first after a room ride, then the home page's
  // visit.
  bool BackHome() {
    if (roomRide_ && !LeaveKeptRoom()) return false;
    return HomeVisit("finish");
  }

  // The ride this script rides while its composition is up; nullptr once the scene that held it
  // went (a session closed under it, a return to the login): nothing of it is read after that.
  RideComposition* RideUp() const {
    auto object = rideObject_.lock();
    if (!object || object->destroyed() || RideComposition::current != rideComposition_) return nullptr;
    return rideComposition_;
  }
  void TakeRide(RideComposition* ride) {
    rideComposition_ = ride;
    rideObject_ = ride ? ride->gameObject()->Handle() : std::weak_ptr<engine::GameObject>();
  }
  // The ride is over for the script: what it kept of that ride goes with it (its scripted
  // riders, its completed route), so that the next ride starts on its own.
  void ForgetRide() {
    TakeRide(nullptr);
    bm_ = nullptr;
    peers_.clear();
    routeCompletedSeen_ = false;
  }
  // The script's error for a ride whose scene went `when`: where the app is now and what it
  // last told the rider. The ride is forgotten; its record stays where the app left it.
  std::string RideEnded(const std::string& when) {
    ForgetRide();
    ReportToast();
    std::string why = "the ride ended " + when + ": the app is in the " + SceneName(engine::SceneManager::ActiveScene()) + " scene";
    auto* gc = GameController::manager;
    if (auto* alert = gc ? gc->infoConfirmAlert : nullptr; alert && alert->IsShown() && alert->titleText)
      why += " (asked \"" + alert->titleText->text + "\")";
    else if (!lastToast_.empty())
      why += " (told \"" + lastToast_ + "\")";
    if (!result_.recordPath.empty()) why += "; the record stays at " + result_.recordPath;
    return why;
  }

  LocalServices& services_;
  const RideScriptOptions& opt_;
  std::ostream& out_;
  RideResult result_;
  bool realDevices_ = false;  // the devices are the system's (BlueZ), not the simulated ones
  int sceneListener_ = -1;
  std::shared_ptr<engine::GameObject> clockObject_;
  std::vector<ScriptedPeer> peers_;
  std::shared_ptr<engine::GameObject> hubObject_;
  BLEBridge* hub_ = nullptr;
  bool routeCompletedSeen_ = false;
  // The ride, by a handle that knows when its scene object is gone.
  std::weak_ptr<engine::GameObject> rideObject_;
  RideComposition* rideComposition_ = nullptr;
  BikeManager* bm_ = nullptr;  // the ride's driver, read only while RideUp()
  std::shared_ptr<testing::LocalCrowd> crowd_;
  std::function<void(RideComposition&)> priorDriverInit_;
  // A full-screen toast the rider is shown while riding, printed once per text.
  void ReportToast() {
    auto* gc = GameController::manager;
    auto* toast = gc ? gc->fullScreenWarningAlert : nullptr;
    if (!toast || !toast->IsShown() || !toast->warningText) return;
    const std::string& text = toast->warningText->text;
    if (text.empty() || text == lastToast_) return;
    lastToast_ = text;
    out_ << "toast: " << text << "\n";
  }

  std::string lastToast_;
  bool roomRide_ = false;  // the ride is the rider's room race: the kept room is left after it
  bool spinning_ = false;  // the simulated trainer rides as a spinning bike
  bool netTrainer_ = false;  // the trainer is a network trainer found through avahi-daemon
  DeviceFlywheel flywheel_ = DeviceFlywheel::LiveFly;
};

}  // namespace

bool RideScript::Parse(const std::string& text, std::vector<RideAction>* actions, std::string* error) {
  actions->clear();
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ';')) {
    item = Trim(item);
    if (item.empty()) continue;
    std::istringstream words(item);
    std::string verb;
    words >> verb;
    RideAction a;
    if (verb == "signin") {
      a.kind = RideAction::Kind::SignIn;
    } else if (verb == "connect") {
      a.kind = RideAction::Kind::Connect;
    } else if (verb == "freeride") {
      a.kind = RideAction::Kind::FreeRide;
    } else if (verb == "musicfreeride") {
      a.kind = RideAction::Kind::MusicFreeRide;
    } else if (verb == "resume") {
      a.kind = RideAction::Kind::Resume;
    } else if (verb == "start") {
      a.kind = RideAction::Kind::Start;
    } else if (verb == "ride") {
      a.kind = RideAction::Kind::Ride;
      if (!(words >> a.minutes) || !(a.minutes > 0) || a.minutes > 24 * 60) {
        if (error) *error = "\"" + item + "\": ride takes minutes (more than 0, at most a day)";
        return false;
      }
    } else if (verb == "finish") {
      a.kind = RideAction::Kind::Finish;
    } else if (verb == "race") {
      a.kind = RideAction::Kind::Race;
      if (std::string start; words >> start) {
        char* end = nullptr;
        const long s = std::strtol(start.c_str(), &end, 10);
        if (end == start.c_str() || *end != '\0' || s < -3600 || s > 24 * 3600) {
          if (error) *error = "\"" + item + "\": race takes the seconds to its start (negative: started that long ago, at most an hour)";
          return false;
        }
        a.startInSeconds = static_cast<int>(s);
      }
    } else if (verb == "realrace") {
      a.kind = RideAction::Kind::RealRouteRace;
    } else if (verb == "firstclass") {
      a.kind = RideAction::Kind::FirstClass;
    } else if (verb == "music") {
      a.kind = RideAction::Kind::MusicClass;
      if (!(words >> a.workoutId) || a.workoutId <= 0) {
        if (error) *error = "\"" + item + "\": music takes the music class's id";
        return false;
      }
    } else if (verb == "musicrace") {
      a.kind = RideAction::Kind::MusicRace;
      if (!(words >> a.workoutId) || (a.workoutId != 1 && a.workoutId != 2)) {
        if (error) *error = "\"" + item + "\": musicrace takes the race's type (1 single, 2 two on two)";
        return false;
      }
    } else if (verb == "route") {
      a.kind = RideAction::Kind::Route;
      if (!(words >> a.text)) {
        if (error) *error = "\"" + item + "\": route takes the route's id";
        return false;
      }
    } else if (verb == "voice") {
      a.kind = RideAction::Kind::Voice;
      if (!(words >> a.text)) {
        if (error) *error = "\"" + item + "\": voice takes the voice room's name";
        return false;
      }
    } else if (verb == "explore") {
      a.kind = RideAction::Kind::Explore;
    } else if (verb == "fitroute") {
      a.kind = RideAction::Kind::FitRoute;
    } else if (verb == "room") {
      a.kind = RideAction::Kind::Room;
    } else if (verb == "freerow") {
      a.kind = RideAction::Kind::FreeRow;
    } else if (verb == "workout") {
      a.kind = RideAction::Kind::Workout;
      if (!(words >> a.workoutId) || a.workoutId <= 0) {
        if (error) *error = "\"" + item + "\": workout takes the workout's id";
        return false;
      }
    } else {
      if (error) *error = "unknown action \"" + item + "\"";
      return false;
    }
    std::string extra;
    if (words >> extra) {
      if (error) *error = "\"" + item + "\": unexpected \"" + extra + "\"";
      return false;
    }
    actions->push_back(a);
  }
  if (actions->empty()) {
    if (error) *error = "the script holds no action";
    return false;
  }
  return true;
}

bool RideScript::ParseRider(const std::string& text, std::vector<RiderStep>* steps, std::string* error) {
  steps->clear();
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ',')) {
    item = Trim(item);
    RiderStep s;
    char c1 = 0, c2 = 0, c3 = 0;
    std::istringstream in(item);
    std::string rest;
    if (!(in >> s.fromSecond >> c1 >> s.power >> c2 >> s.cadence >> c3 >> s.heartRate) || c1 != ':' || c2 != '/' ||
        c3 != '/' || (in >> rest) || s.fromSecond < 0 || s.power < 0 || s.power > 3000 || s.cadence < 0 ||
        s.cadence > 250 || s.heartRate < 0 || s.heartRate > 250 ||
        (!steps->empty() && s.fromSecond <= steps->back().fromSecond)) {
      if (error) *error = "bad rider step \"" + item + "\" (SECOND:POWER/CADENCE/HR, seconds rising)";
      return false;
    }
    steps->push_back(s);
  }
  if (steps->empty()) {
    if (error) *error = "no rider step";
    return false;
  }
  return true;
}

RideResult RideScript::Run(LocalServices& services, const RideScriptOptions& options, std::ostream& out) {
  Runner runner(services, options, out);
  return runner.Run();
}

void RideScript::PrintSummary(const RideResult& r, std::ostream& out) {
  char buf[512];
  if (!r.ok) {
    out << "ride failed at " << r.failedStep << ": " << r.error << "\n";
    return;
  }
  std::snprintf(buf, sizeof buf,
                "result: finished\n"
                "  distance      %.3f km\n"
                "  time          %d:%02d\n"
                "  average power %.0f W, cadence %.0f rpm, heart rate %.0f bpm\n"
                "  calories      %.1f kcal\n"
                "  riders nearby %d\n",
                r.distance / 1000, r.seconds / 60, r.seconds % 60, r.avgPower, r.avgCadence, r.avgHeartRate,
                r.calories, r.nearbyRiders);
  out << buf << "  record file   " << r.recordPath
      << (r.discarded ? " (deleted: under 500 m)" : r.uploadStatus.empty() ? "" : " (uploaded, then removed here)")
      << "\n  upload        " << (r.uploadStatus.empty() ? "none" : r.uploadStatus) << "\n"
      << "  result page   " << (r.resultShown ? "shown" : "not shown");
  // The page's own figures: distance, average power and the server's rank of the line.
  auto shown = [&r](const char* name) {
    auto it = r.resultTexts.find(name);
    return it == r.resultTexts.end() ? std::string() : it->second;
  };
  // Race pages show no best rank (the race's rank has its own panel and line).
  if (r.resultShown && !shown("DistanceText").empty())
    out << " (" << shown("DistanceText") << " km, " << shown("ApText") << " W"
        << (shown("BestRankText").empty() ? "" : ", best rank " + shown("BestRankText")) << ")";
  out << "\n";
}

}  // namespace quorin::app
