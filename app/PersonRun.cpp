#include "app/PersonRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>

#include "app/AppDisplay.h"
#include "app/AppRide.h"
#include "app/AppServices.h"
#include "local/LocalEvents.h"
#include "local/LocalLiveClass.h"
#include "local/LocalSeries.h"
#include "local/LocalServices.h"
#include "devices/bridge/BLEBridge.h"
#include "devices/control/SlopeTransMan.h"
#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/desktop/Desktop.h"
#include "engine/plugins/bluez/BluetoothBackend.h"
#include "engine/plugins/mdns/MDNSBackend.h"
#include "engine/plugins/mdns/SimMDNS.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/storage/Paths.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Keyboard.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "net/realtime/NetManager.h"
#include "net/session/NetworkController.h"
#include "ride/bike/RideContext.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/RideQuit.h"
#include "shell/GameController.h"
#include "shell/SceneFlow.h"
#include "local/servers/WebPagesServer.h"
#include "local/servers/realtime/LocalRealtimeServer.h"
#include "engine/text/Texts.h"

namespace quorin::app {
namespace {

using engine::ui::Input;
using engine::ui::KeyCode;

// The ride clock of a person's run: the main loop's time from the run's start (the machine's
// UTC clock then, or a given epoch). The loop's time follows the wall clock, so this is the one
// clock of the run: the ride's time, the HUD's time of day, the record's and the server's
// clock all move with the frames. Readable from any thread.
std::atomic<int64_t> epochMs{0};
std::atomic<int64_t> clockMs{0};
int64_t Clock() { return clockMs.load(); }
void Tick() { clockMs.store(epochMs.load() + static_cast<int64_t>(engine::MainLoop::Get().UnscaledTime() * 1000)); }

// Paced frames until `done` holds or `wallSeconds` of the wall clock have passed.
bool RunPacedUntil(const std::function<bool()>& done, double wallSeconds) {
  auto& loop = engine::MainLoop::Get();
  const double end = loop.WallNow() + wallSeconds;
  while (!done()) {
    if (loop.WallNow() >= end) return false;
    loop.RunPaced();
  }
  return true;
}

class ClockTicker : public engine::Component {
 public:
  void Update() override { Tick(); }
  void FixedUpdate() override { Tick(); }
};

bool ResultShown() { return GameUIControl::instance && GameUIControl::instance->isShowGameResult; }

// A ride is being ridden (not yet on its result page).
bool Riding() { return BikeManager::manager && RideComposition::current && !ResultShown(); }

const char* NameOf(const engine::Scene& s) {
  switch (s.buildIndex()) {
    case SceneFlow::kLauncherScene: return "launcher";
    case SceneFlow::kLoginScene: return "login";
    case SceneFlow::kHomeScene: return "home";
    case SceneFlow::kRideLoadingScene: return "loading";
    case SceneFlow::kExitLoadingScene: return "exit loading";
    default: return nullptr;
  }
}

// Held keys repeat after half a second, five times a second (unscaled time: the wall clock
// in a person's run).
constexpr double kRepeatDelay = 0.5, kRepeatEvery = 0.2;

// The local races' and live classes' start after the app's start.
constexpr int64_t kStartsAfterS = 120;

}  // namespace

const std::vector<RiderKeys::HelpRow>& RiderKeys::HelpRows() {
  static const std::vector<HelpRow> rows = {
      {"Up / Down", "power +10 / -10 W (Shift: 50 W)"},
      {"Left / Right", "cadence -5 / +5 rpm, stroke rate -1 / +1"},
      {"PageUp / PageDown", "heart rate +5 / -5 bpm"},
      {"1 - 5", "cameras"},
      {"Escape", "leave the app (asks first)"},
      {"Ride settings", "QUIT RIDING ends the ride"},
      {"Tab / Return", "next field / the page's button"},
      {"F1", "show or hide this list"},
  };
  return rows;
}

void RiderKeys::ToggleHelp() {
  if (!help_) {
    help_ = engine::GameObject::Create("RiderKeysHelp");
    help_->DontDestroyOnLoad();
    help_->AddComponent<engine::ui::Canvas>()->sortingOrder = 32000;
    auto panel = engine::GameObject::Create("Panel", help_.get());
    auto* rt = engine::ui::RectTransform::Of(panel.get());
    rt->sizeDelta = {1000, 420};
    panel->AddComponent<engine::ui::Image>()->color = {0.03f, 0.04f, 0.05f, 0.94f};
    // A table: the title over two columns, each key in the left one beside what it does in the
    // right one, every row on its own line of the panel.
    auto cell = [&](const std::string& name, const std::string& words, engine::Vector2 at, float width,
                    engine::ui::TextAnchor anchor) {
      auto go = engine::GameObject::Create(name, panel.get());
      auto* r = engine::ui::RectTransform::Of(go.get());
      r->sizeDelta = {width, 40};
      r->SetAnchoredPosition(at);
      auto* text = go->AddComponent<engine::ui::Text>();
      text->text = words;
      text->fontSize = 26;
      text->alignment = anchor;
      text->color = engine::Color::White();
      text->raycastTarget = false;
      return text;
    };
    const auto& rows = HelpRows();
    const float top = 170, step = 40;
    cell("Title", Tr("Keys in a ride"), {0, top}, 940, engine::ui::TextAnchor::MiddleCenter)->fontStyle =
        engine::ui::FontStyle::Bold;
    for (size_t i = 0; i < rows.size(); ++i) {
      const float y = top - step * static_cast<float>(i + 1);
      cell("Key" + std::to_string(i), Tr(rows[i].keys), {-320, y}, 300, engine::ui::TextAnchor::MiddleLeft);
      cell("Does" + std::to_string(i), Tr(rows[i].does), {160, y}, 620, engine::ui::TextAnchor::MiddleLeft);
    }
    help_->SetActive(true);
    return;
  }
  help_->SetActive(!help_->activeSelf());
}

void RiderKeys::Update() {
  if (Input::GetKeyDown(KeyCode::F1)) ToggleHelp();
  auto* sim = engine::sim::SimBluetooth::Instance();
  if (!sim || !Riding() || engine::ui::Keyboard::FocusedField()) return;
  double now = engine::MainLoop::Get().UnscaledTime();
  // A press counts once at once, then again while held (the keyboard's own repeat reaches the
  // pages as one press).
  auto pressed = [&](KeyCode k) {
    size_t i = static_cast<size_t>(k);
    if (Input::GetKeyDown(k)) {
      heldSince_[i] = now;
      nextRepeat_[i] = now + kRepeatDelay;
      return true;
    }
    if (Input::GetKey(k) && heldSince_[i] >= 0 && now >= nextRepeat_[i]) {
      nextRepeat_[i] = now + kRepeatEvery;
      return true;
    }
    if (!Input::GetKey(k)) heldSince_[i] = -1;
    return false;
  };
  bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
  float power = 0, cadence = 0, heart = 0, strokes = 0;
  if (pressed(KeyCode::UpArrow)) power += shift ? 50.0f : 10.0f;
  if (pressed(KeyCode::DownArrow)) power -= shift ? 50.0f : 10.0f;
  if (pressed(KeyCode::RightArrow)) cadence += 5, strokes += 1;
  if (pressed(KeyCode::LeftArrow)) cadence -= 5, strokes -= 1;
  if (pressed(KeyCode::PageUp)) heart += 5;
  if (pressed(KeyCode::PageDown)) heart -= 5;
  // While ERG holds the step's target the trainer gives that whatever the legs push: the held
  // power stays as it was (it would come out once ERG lets go, or in the next ride), and the
  // rider is told why the keys change nothing.
  if (power != 0 && SlopeTransMan::HoldsTarget()) {
    power = 0;
    TellErgHolds();
  }
  if (power == 0 && cadence == 0 && heart == 0) return;
  // Never past what a strong rider gives on a trainer.
  engine::sim::SimRiderStep was = sim->RiderNow();
  power = std::min(power, std::max(0.0f, 2000.0f - was.power));
  heart = std::min(heart, std::max(0.0f, 220.0f - was.heartRate));
  engine::sim::SimRiderStep is = sim->AdjustRider(power, cadence, heart, strokes);
  engine::Log::Info("[RiderKeys] effort ", static_cast<int>(is.power), " W, ", static_cast<int>(is.cadence), " rpm, ",
                    static_cast<int>(is.heartRate), " bpm");
}

const char* RiderKeys::ErgHoldsText() { return "ERG holds the workout's target power: turn ERG off to set the power with the keys"; }

void RiderKeys::TellErgHolds() {
  auto* gc = GameController::manager;
  WarningAlert* toast = gc ? gc->fullScreenWarningAlert : nullptr;
  if (!toast) return;
  // Once while it stands or waits: a held key repeats five times a second.
  const std::string text = Tr(ErgHoldsText());
  if (toast->IsShown() && toast->warningText && toast->warningText->text == text) return;
  for (const auto& queued : toast->queue)
    if (queued.text == text) return;
  toast->Show(text);
}

void PersonRun::UseLocalHelpArticle(LocalServices& services) {
  if (!engine::AppConfig::IsOverridden("help_article_url"))
    engine::AppConfig::Set("help_article_url", services.ApiBaseUrl() + testing::WebPagesServer::kHelp);
}

int PersonRun::Run(LocalServices& services, int64_t epoch, std::ostream& out) {
  auto& loop = engine::MainLoop::Get();
  epochMs = (epoch > 0 ? epoch : NetManager::GetTime()) - static_cast<int64_t>(loop.UnscaledTime() * 1000);
  Tick();
  // Frames follow the wall clock, catching up undrawn when one runs long.
  loop.SetPacing(true);
  RideClock::Set(&Clock);
  NetworkController::localClock = &Clock;
  services.Realtime().SetClock(&Clock);
  // A person's desktop: web pages in WebKitGTK, pictures from the desktop's file chooser, links
  // and shares through the desktop, permissions as a desktop has them (before the app's own
  // services, which simulate only what is not installed).
  std::string platform;
  engine::Desktop::Install(&platform);
  out << "platform: " << platform << std::endl;
  InstallAppServices();
  UseLocalHelpArticle(services);
  RegisterAppScenes();
  // The phone's permission service keeps what the person granted between the app's starts, as
  // a phone does: the location question of the device page is asked once.
  engine::SimPermissions::RememberGrantsIn(
      (std::filesystem::path(engine::Paths::PersistentDataPath()) / "platform_permissions").string());
  // Workouts ride the fixture world (the default world's resources are not shipped), as the
  // scripted workouts do. The local race, the real-route race and the two live classes start
  // two minutes after the app on the servers' clock and take entries until they close (a start
  // a caller set stays).
  SceneFlow::rideMaps.workoutMapId = LocalServices::kFixtureMapId;
  // The starts set here are this run's: they go with it (a later run in the process sets its
  // own two minutes after its own start).
  std::vector<std::atomic<int64_t>*> startsSet;
  for (std::atomic<int64_t>* start : {&LocalEventFixture::startAt, &LocalRealRouteFixture::startAt, &LocalLiveClassFixture::startAt})
    if (start->load() == 0) {
      *start = services.Realtime().ServerTime() / 1000 + kStartsAfterS;
      startsSet.push_back(start);
    }
  // The rider's own devices through bluetoothd where the computer has a Bluetooth adapter (or
  // as the setting says), else the simulated trainer, power meter, strap, cadence sensor and
  // rower; the device page finds them as a scan would.
  std::string why;
  if (engine::bluez::BluetoothBackend::Choose(false, &why) == engine::bluez::BluetoothBackend::Kind::Bluez) {
    engine::sim::SimBluetooth::Uninstall();
    engine::bluez::BluetoothBackend::InstallBluez();
  } else {
    // The person's legs: a steady effort that changes only with the keys.
    engine::sim::SimBluetoothScript legs = engine::sim::SimBluetooth::DefaultScript();
    legs.rider.steps.resize(1);
    legs.rider.steps[0].untilSeconds = 1e9;
    engine::sim::SimBluetooth::Install(std::move(legs));
  }
  out << "Bluetooth: " << why << std::endl;
  // Network trainers through the computer's avahi-daemon where it runs (or as the setting
  // says), else the simulated discovery, which knows none.
  if (engine::mdns::MDNSBackend::Choose(false, &why) == engine::mdns::MDNSBackend::Kind::Avahi)
    engine::mdns::MDNSBackend::InstallAvahi();
  else
    engine::sim::SimMDNS::Install({});
  out << "network trainers: " << why << std::endl;
  auto keep = engine::GameObject::Create("PersonRun");
  keep->DontDestroyOnLoad();
  keep->AddComponent<ClockTicker>();
  auto* keys = keep->AddComponent<RiderKeys>();
  (void)keys;
  std::shared_ptr<engine::GameObject> hub;
  if (!BLEBridge::manager) {
    hub = engine::GameObject::Create("BLEBridge");
    hub->DontDestroyOnLoad();
    hub->AddComponent<BLEBridge>();
  }
  int listener = engine::SceneManager::AddSceneLoadedListener([&out](const engine::Scene& s) {
    const char* name = NameOf(s);
    out << "scene: " << (name ? name : ("ride (" + s.name() + ")").c_str()) << std::endl;
  });
  out << "the app is up in its window: sign in as " << LocalServices::kRiderAccount
      << " (the local rider; its password is in the README); F1 shows the keys" << std::endl;
  engine::SceneManager::LoadSceneAsync(SceneFlow::kLauncherScene);
  // Until the window closes or the person confirms the back key's quit dialog.
  while (!AppDisplay::CloseRequested() && !loop.Quitting()) loop.RunPaced();

  // The window closed or the app quit: a ride still going ends as its quit dialog would.
  if (Riding()) {
    RideComposition* ride = RideComposition::current;
    Util::StartToQuitGame();
    auto* gc = GameController::manager;
    InfoConfirmAlert* alert = gc ? gc->infoConfirmAlert : nullptr;
    bool leaving = false;
    int exitListener = engine::SceneManager::AddSceneLoadedListener([&leaving](const engine::Scene& sc) {
      if (sc.buildIndex() == SceneFlow::kExitLoadingScene) leaving = true;
    });
    bool queued = false;
    std::string recordPath;
    if (alert && RunPacedUntil([&] { return alert->IsShown(); }, 5)) {
      alert->confirmBtn->Press();
      auto failedAsked = [&] { return RideComposition::current == ride && ride->UploadFailed() && alert->IsShown(); };
      RunPacedUntil([&] { return ResultShown() || leaving || failedAsked(); }, 60);
      // Nobody is left to retry: the ride goes with its record queued for the next start.
      if (failedAsked()) {
        recordPath = ride->record.man.FullName();
        queued = true;
        AnswerUploadDialog(*ride, false);
        RunPacedUntil([&] { return leaving; }, 30);
      }
    }
    engine::SceneManager::RemoveSceneLoadedListener(exitListener);
    if (queued) {
      out << "ride finished: record " << recordPath << ", upload queued for the next start" << std::endl;
    } else if (ResultShown() && RideComposition::current == ride) {
      out << "ride finished: record " << ride->record.man.FullName() << ", "
          << (ride->uploads.man.uploadKey.empty() ? "upload queued for the next start" : "uploaded") << std::endl;
    } else if (leaving) {
      out << "ride finished: under 500 m, no record kept" << std::endl;
    } else {
      out << "ride left unfinished: it is offered for resume at the next start" << std::endl;
    }
  }
  engine::SceneManager::RemoveSceneLoadedListener(listener);
  for (std::atomic<int64_t>* start : startsSet) *start = 0;
  engine::SimPermissions::RememberGrantsIn("");
  engine::Desktop::Uninstall();
  services.Realtime().SetClock(nullptr);
  RideClock::Set(nullptr);
  NetworkController::localClock = nullptr;
  loop.SetPacing(false);
  return 0;
}

}  // namespace quorin::app
