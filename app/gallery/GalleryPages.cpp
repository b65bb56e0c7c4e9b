// The gallery's groups: how each page and scene is reached through the app's composition on the
// local services (the scripted sign-in and rides, the pages' own buttons and the page manager).
#include <atomic>
#include <sstream>

#include "app/AppRide.h"
#include "app/AppRowing.h"
#include "local/LocalServices.h"
#include "app/RideScript.h"
#include "app/gallery/Gallery.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "net/session/NetworkController.h"
#include "ride/bike/RideContext.h"
#include "shell/SceneFlow.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "home/HomepageUI.h"
#include "home/OptionsUI.h"
#include "home/RecentDevelopmentsUI.h"
#include "shell/UIManager.h"
#include "settings/SettingsUI.h"

namespace quorin::app::gallery {
namespace {

engine::MainLoop& Loop() { return engine::MainLoop::Get(); }

LocalServices* services = nullptr;

// Runs a ride script on the local services; false (with the reason noted) when it fails.
bool Script(Gallery& g, const std::string& script, RideScriptOptions opt = {}) {
  std::string error;
  if (!RideScript::Parse(script, &opt.actions, &error)) {
    g.Fail(script, error);
    return false;
  }
  opt.printSeconds = false;
  std::ostringstream out;
  RideResult r = RideScript::Run(*services, opt, out);
  if (!r.ok) g.Fail(script, r.failedStep + ": " + r.error);
  return r.ok;
}

// The pages the page manager opens by type, each drawn alone over the home page.
struct PageShot {
  UIPageType type;
  const char* name;
  const char* title;
};
const PageShot kPages[] = {
    {UIPageType::Device, "page-device", "Devices"},
    {UIPageType::Workout, "page-workouts", "Workout library"},
    {UIPageType::Settings, "page-settings", "Settings"},
    {UIPageType::SportType, "page-sport-type", "Sport type"},
    {UIPageType::FreeRide, "page-free-ride", "Free ride routes"},
    {UIPageType::Avatar, "page-avatar", "Avatar"},
    {UIPageType::Help, "page-help", "Help"},
    {UIPageType::Activities, "page-activities", "Activities (history)"},
    {UIPageType::Equip, "page-equip", "Equipment"},
    {UIPageType::Challenge, "page-challenge", "Challenges"},
    {UIPageType::RiderLevels, "page-levels", "Rider levels"},
    {UIPageType::HelpIndex, "page-help-centre", "Help centre"},
    {UIPageType::SpinningBikeMatch, "page-spin-match", "Spinning bike races"},
    {UIPageType::MyEventOrderUI, "page-event-orders", "My event orders"},
    {UIPageType::MusicMatchIndexUI, "page-music-races", "Music races"},
    {UIPageType::SeriesUI, "page-series", "Series"},
    {UIPageType::MyInfoUI, "page-my-info", "My info"},
    {UIPageType::BodyData, "page-body-data", "Body data"},
    {UIPageType::CommunityUI, "page-community", "Community"},
    {UIPageType::QuickPlayUI, "page-quick-play", "Quick play"},
    {UIPageType::MedalDetailsUI, "page-medals", "Medals"},
    {UIPageType::TrainingCampUI, "page-training-camp", "Training camp"},
    {UIPageType::MyPageUI, "page-my-page", "My page"},
    {UIPageType::DateRidingUI, "page-date-riding", "Date riding"},
    {UIPageType::ExploreFreeRide, "page-explore", "Explore map"},
    {UIPageType::RowerRoomHallUI, "page-rower-room-hall", "Rower rooms"},
    {UIPageType::RowerRoomUI, "page-rower-room", "Rower room"},
    {UIPageType::EcologyUI, "page-ecology", "Ecology"},
    {UIPageType::UserActivityUI, "page-user-activity", "User activity"},
    {UIPageType::UserTaskCenterUI, "page-task-centre", "Task centre"},
    {UIPageType::RoomUI, "page-room", "Room"},
    {UIPageType::RoomHallUI, "page-room-hall", "Room hall"},
    {UIPageType::FitRouteUI, "page-fit-route", "Fit route"},
    {UIPageType::RealNameVerificationUI, "page-real-name", "Real-name verification"},
    {UIPageType::Career, "page-career", "Career"},
    {UIPageType::MatchDetailUI, "page-event-detail", "Event detail"},
    {UIPageType::CreatePlayer, "page-create-player", "Create player"},
};

// Clicks the first row of the page's first list (a row's own button or one inside it); false
// when the page has no list with a row.
bool ClickFirstRow(engine::GameObject* page) {
  if (!page) return false;
  for (auto* scroll : page->GetComponentsInChildren<engine::ui::ScrollRect>()) {
    if (!scroll->content) continue;
    for (auto& row : scroll->content->gameObject()->children()) {
      if (!row->activeInHierarchy()) continue;
      auto* button = row->GetComponent<engine::ui::Button>();
      if (!button) button = row->GetComponentInChildren<engine::ui::Button>();
      if (button && button->Click()) return true;
    }
  }
  return false;
}

// A ride: its screen at the given seconds of riding and its result page.
bool Ride(Gallery& g, const std::string& key, const std::string& title, const std::string& script,
          std::vector<int> seconds, bool peers = true) {
  RideScriptOptions opt;
  opt.peers = peers;
  opt.eachSecond = [&](int second) {
    for (int at : seconds)
      if (second == at) g.Take(key + "-" + std::to_string(at) + "s", title + " at " + std::to_string(at) + " s", 0);
  };
  bool result = false;
  opt.atResultPage = [&] {
    g.Take(key + "-result", title + ": result page", 1.5);
    result = true;
  };
  bool ok = Script(g, script, opt);
  (void)result;  // races end on their own result panels, drawn in their ride pictures
  return ok;
}

// The list pages: each drawn, then the detail its first row opens.
struct ListShot {
  UIPageType type;
  const char* name;
  const char* title;
};
const ListShot kLists[] = {
    {UIPageType::Workout, "library-class-detail", "Library: class detail"},
    {UIPageType::TrainingCampUI, "training-camp-detail", "Training camp: detail"},
    {UIPageType::FreeRide, "free-ride-route", "Free ride: route"},
};

bool Details(Gallery& g) {
  if (!Script(g, "signin; connect")) return false;
  for (const ListShot& l : kLists) {
    UIManager::instance->ShowPage(l.type);
    Loop().RunFor(2);
    if (!ClickFirstRow(UIManager::instance->GetPage(l.type))) {
      g.Fail(l.name, "the list had no row to open");
      UIManager::instance->HidePage(l.type);
      continue;
    }
    g.Take(l.name, l.title, 1.5);
    // Back home: the pages the row opened go with the list's page.
    UIManager::instance->ShowPage(UIPageType::HomePage, true);
    Loop().RunFrames(2);
  }
  return true;
}

// The rowing runs keep the ride clock on the main loop's time, from a fixed start.
constexpr int64_t kRowEpoch = 1767225600000;
std::atomic<int64_t> rowClockMs{kRowEpoch};
int64_t RowClock() { return rowClockMs.load(); }
class RowClockTicker : public engine::Component {
 public:
  void Update() override { Tick(); }
  void FixedUpdate() override { Tick(); }
  static void Tick() { rowClockMs.store(kRowEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000)); }
};

// A rower picks the rowing machine on the home page, connects the simulated rower and rows
// freely on the rowing water.
bool Rowing(Gallery& g) {
  RideScriptOptions opt;
  opt.simDevices = [](engine::sim::SimBluetoothScript& s) { s.rider.steps = {{1e9, 300, 0, 0, 130, 26}}; };
  if (!Script(g, "signin; connect", opt)) return false;
  RideClock::Set(&RowClock);
  NetworkController::localClock = &RowClock;
  services->Realtime().SetClock(&RowClock);
  auto clock = engine::GameObject::Create("RowingClock");
  clock->DontDestroyOnLoad();
  clock->AddComponent<RowClockTicker>();
  RowClockTicker::Tick();
  std::string reason;
  auto why = [&](const char* r) {
    reason = r;
    return false;
  };
  bool ok = [&] {
    auto* home = HomepageUI::instance;
    if (!home || !home->sportTypeBtn->Click()) return why("the machine selector did not open");
    Loop().RunFor(0.5);
    if (!home->selectRowerBtn->Click()) return why("the rowing machine could not be picked");
    if (!Loop().RunUntil([] { return BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::Rower; }, 10))
      return why("the machine did not change to the rower");
    BLEBridge* hub = BLEBridge::manager;
    const char* rower = "5A:00:00:00:00:04";
    hub->StartScan(ToInt(BLEType::Rower));
    Loop().RunFor(1.5);
    for (auto& info : hub->ListSearchable(ToInt(BLEType::Rower)))
      if (info.uuid == rower) hub->Connect(BLEType::Rower, info);
    hub->StopScan();
    if (!Loop().RunUntil([rower] { return engine::sim::SimBluetooth::Instance()->IsConnected(rower); }, 5))
      return why("the simulated rower did not connect");
    g.Take("home-rower", "Home page of a rower", 1);
    bool entered = false;
    StartFreeRow([&](bool e) { entered = e; });
    if (!Loop().RunUntil([&] { return entered; }, 10)) return why("the free rowing was not entered");
    if (!Loop().RunUntil([] {
          return engine::SceneManager::ActiveScene().buildIndex() == SceneFlow::kRowingScene && !engine::SceneManager::IsLoading() &&
                 RideComposition::current && RideComposition::current->countDownDone;
        }, 30))
      return why("the rowing scene did not start");
    g.Take("ride-rowing-5s", "Free rowing at 5 s", 5);
    g.Take("ride-rowing-30s", "Free rowing at 30 s", 25);
    g.Take("ride-rowing-60s", "Free rowing at 60 s", 30);
    g.Take("ride-rowing-90s", "Free rowing at 90 s", 30);
    return true;
  }();
  if (!ok) g.Fail("ride-rowing", reason);
  RideClock::Set(nullptr);
  NetworkController::localClock = nullptr;
  return ok;
}

bool Home(Gallery& g) {
  RideScriptOptions opt;
  opt.atPage = [&g](const std::string& page) {
    std::string name = page;
    for (char& c : name)
      if (c == ' ') c = '-';
    g.Take("login-" + name, "Login: " + page);
  };
  if (!Script(g, "signin; connect", opt)) return false;
  auto* home = HomepageUI::instance;
  if (!home) return false;
  g.Take("home", "Home page", 2);
  home->menuBtn->Click();
  g.Take("home-side-menu", "Home: side menu", 1);
  home->optionsUI->quitBtn->Click();
  home->sportTypeBtn->Click();
  g.Take("home-sport-selector", "Home: machine selector", 0.5);
  home->sportTypeBtn->Click();
  for (const PageShot& p : kPages) {
    UIManager::instance->ShowPage(p.type);
    if (!UIManager::instance->GetPage(p.type)) {
      g.Fail(p.name, "the page did not open");
      continue;
    }
    g.Take(p.name, p.title, 1.5);
    UIManager::instance->HidePage(p.type);
    Loop().RunFrames(2);
  }
  // A notice of the feed opens what it tells of.
  g.Take("home-again", "Home page after the pages", 1);
  if (!home->recentDevelopmentsUI->items.empty()) {
    home->recentDevelopmentsUI->items[0]->OnJumpClick();
    g.Take("home-notice-target", "Home: a notice's target", 1.5);
  }
  return true;
}

bool SettingsTabs(Gallery& g) {
  if (!Script(g, "signin; connect")) return false;
  UIManager::instance->ShowPage(UIPageType::Settings);
  auto* page = UIManager::instance->GetPage(UIPageType::Settings);
  auto* settings = page ? page->GetComponent<SettingsUI>() : nullptr;
  if (!settings) return false;
  for (size_t i = 0; i < settings->togglesList.size(); ++i) {
    settings->togglesList[i]->SetIsOn(true);
    g.Take("settings-tab-" + std::to_string(i + 1), "Settings: tab " + std::to_string(i + 1), 1);
  }
  return true;
}

}  // namespace

const std::vector<Group>& Groups() {
  static const std::vector<Group> groups = {
      {"home", Home},
      {"settings", SettingsTabs},
      {"details", Details},
      {"ride-rowing", Rowing},
      {"ride-free", [](Gallery& g) { return Ride(g, "ride-free", "Free ride", "signin; connect; freeride; start; ride 1.5; finish", {5, 30, 60, 85}); }},
      {"ride-race", [](Gallery& g) { return Ride(g, "ride-race", "Race", "signin; connect; race; ride 3; finish", {5, 30, 60, 120, 170}); }},
      {"ride-workout", [](Gallery& g) { return Ride(g, "ride-workout", "Workout", "signin; connect; workout 501; start; ride 1.5; finish", {5, 30, 60, 85}); }},
      {"ride-music", [](Gallery& g) { return Ride(g, "ride-music", "Music class", "signin; connect; music 601; start; ride 1.2; finish", {5, 30, 60}); }},
      {"ride-explore", [](Gallery& g) { return Ride(g, "ride-explore", "Explore", "signin; connect; explore; start; ride 1.5; finish", {5, 30, 60, 85}, false); }},
      {"ride-real-route", [](Gallery& g) { return Ride(g, "ride-real-route", "Real-route race", "signin; connect; realrace; ride 2; finish", {5, 30, 60, 110}); }},
  };
  return groups;
}

void SetServices(LocalServices* s) { services = s; }

}  // namespace quorin::app::gallery
