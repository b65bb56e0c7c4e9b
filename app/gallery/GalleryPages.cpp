// The gallery's groups: how each page and scene is reached through the app's composition on the
// local services (the scripted sign-in and rides, the pages' own buttons and the page manager).
#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <sstream>

#include "account/pages/CreatePlayerUI.h"
#include "engine/plugins/permission/SimPermissions.h"
#include "account/login/LoginData.h"
#include "account/pages/MyInfoUI.h"
#include "app/AppRide.h"
#include "app/AppRowing.h"
#include "events/challenges/SpinningBikeMatch.h"
#include "local/ChallengeServer.h"
#include "local/LocalEvents.h"
#include "local/LocalFaults.h"
#include "local/LocalHistory.h"
#include "rewards/activity/UserActivityUI.h"
#include "workouts/library/WorkoutDetailPanel.h"
#include "rewards/medals/MedalController.h"
#include "local/servers/EventServer.h"
#include "local/LocalRooms.h"
#include "local/LocalServices.h"
#include "local/LocalSpectator.h"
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
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "home/HomepageUI.h"
#include "home/guide/GuideManager.h"
#include "home/OptionsUI.h"
#include "home/RecentDevelopmentsUI.h"
#include "shell/UIManager.h"
#include "foundation/UiUtils.h"
#include "social/UserPageUI.h"
#include "settings/SettingsEntry.h"
#include "settings/SettingsUI.h"
#include "settings/SystemSettingsUI.h"
#include "events/pages/MatchDetailUI.h"
#include "events/pages/RuzoRMainPage.h"
#include "events/raceday/EventPreUI.h"
#include "events/raceday/MatchRankResult.h"
#include "events/raceday/SelfMatchResultView.h"
#include "events/store/EventManager.h"
#include "foundation/InfoConfirmAlert.h"
#include "results/finish/GameResultUI.h"
#include "results/finish/ResultUIAnim.h"
#include "results/history/MyActivityUI.h"
#include "rewards/medals/MedalPages.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "series/pages/SeriesDetailUI.h"
#include "series/pages/SeriesUI.h"
#include "shell/GameController.h"
#include "engine/text/Texts.h"
#include "foundation/WarningAlert.h"
#include "spectator/ObserverGroupUI.h"
#include "devices/pages/LimitCheckerUI.h"
#include "spectator/ObserverMainUI.h"
#include "spectator/RaceInformationUI.h"
#include "spectator/ObserverManager.h"
#include "rooms/RoomHallUI.h"
#include "rowing/rooms/RowerRoomHallUI.h"
#include "rowing/rooms/RowerRoomPanels.h"
#include "rowing/rooms/RowerRoomUI.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "rooms/RoomManager.h"
#include "rooms/RoomRoomUI.h"
#include "rooms/RoomSeatRows.h"
#include "rooms/RoomSettingUI.h"
#include "rooms/quickplay/QuickPlayManager.h"
#include "rooms/quickplay/QuickPlayUI.h"
#include "series/pages/SeriesEntranceUI.h"
#include "ride/hud/CountDownAnim.h"
#include "ride/hud/scene/RidingSetting.h"
#include "foundation/LargeInfoConfirmAlert.h"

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

// The medal detail page alone shows a medal the rider has not received yet, as a tap on its
// cell of the wall chooses it; false when the rider's list holds none.
bool ChooseLockedMedal() {
  auto* net = NetworkController::manager;
  MedalController* mc = MedalController::instance;
  if (!net || !mc) return false;
  bool listed = false;
  net->RequestMedalList([&] { listed = true; });
  if (!Loop().RunUntil([&] { return listed; }, 10)) return false;
  for (const api::MedalInfo& m : SocialApi::socialData.medals.medaleInfoList)
    if (!m.is_has) {
      mc->currentMedal = m;
      return true;
    }
  return false;
}

// The rider joins the running activity with the activity page's join button, then rides: a free
// ride and three workouts over the day, kept in the history as the app's uploads are (the task
// centre counts them: the free ride's badge to collect, four of the five rides of the jersey);
// false when the page or its button did not answer.
bool JoinActivity() {
  UIManager::instance->ShowPage(UIPageType::UserActivityUI);
  Loop().RunFor(1.5);
  auto* page = UserActivityUI::instance;
  if (!page || !page->joinButton->Click()) return false;
  Loop().RunFor(1.5);
  if (LocalHistory* history = HistoryStandIns(services->Http())) {
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    struct Ridden {
      const char* name;
      int type;
      double metres, seconds, climbed;
    } rides[] = {{"Free ride", 12, 12400, 1860, 64},
                 {"Endurance ladder", 15, 18200, 2700, 95},
                 {"Sweet spot", 15, 21000, 3000, 120},
                 {"Recovery spin", 15, 9600, 1800, 30}};
    int64_t at = now - 4 * 3600 * 1000LL;
    for (const Ridden& r : rides) {
      history->AddStoredRide({{"name", r.name}, {"type", r.type}, {"totalDistance", r.metres}, {"time", r.seconds},
                              {"elevation", r.climbed}, {"cal", r.seconds / 6}, {"startRidingTime", at}});
      at += 3600 * 1000LL;
    }
  }
  UIManager::instance->HidePage(UIPageType::UserTaskCenterUI);
  UIManager::instance->HidePage(UIPageType::UserActivityUI);
  Loop().RunFrames(2);
  return true;
}

// Back home after a ride: the history with that ride and the ride's detail from its row.
bool History(Gallery& g) {
  UIManager::instance->ShowPage(UIPageType::Activities);
  auto* page = UIManager::instance->GetPage(UIPageType::Activities);
  MyActivityUI* history = page ? page->GetComponent<MyActivityUI>() : nullptr;
  if (!history || !Loop().RunUntil([&] { return !history->Rows(history->recordItemParent).empty(); }, 10)) {
    g.Fail("history", "the history showed no ride");
    return false;
  }
  g.Take("history", "History with the ride", 1);
  if (!ClickFirstRow(page) || !Loop().RunUntil([&] { return history->gameResult && history->gameResult->gameObject()->activeInHierarchy(); }, 10)) {
    g.Fail("history-ride-detail", "the ride's detail did not open");
    return false;
  }
  g.Take("history-ride-detail", "History: the ride's detail", 2);
  return true;
}

// A ride: its screen at the given seconds of riding and its result page. A ride that ends by
// itself (a class at its length) is waited for after its riding step: its result page comes
// once the record is uploaded, which under load can take longer than the seconds ridden past
// the end, and quitting meanwhile would leave through the exit scene without it.
bool Ride(Gallery& g, const std::string& key, const std::string& title, const std::string& script,
          std::vector<int> seconds, bool peers = true, bool endsByItself = false) {
  RideScriptOptions opt;
  opt.peers = peers;
  // The free ride is kept in the history: it is ridden today, as the app's rides are.
  if (key == "ride-free") {
    opt.epochMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch()).count();
    opt.epochFixed = false;
  }
  std::vector<RideAction> actions;
  std::string error;
  if (endsByItself && RideScript::Parse(script, &actions, &error))
    opt.afterAction = [actions](size_t index) {
      if (index >= actions.size() || actions[index].kind != RideAction::Kind::Ride) return true;
      return Loop().RunUntil([] { return GameUIControl::instance && GameUIControl::instance->isShowGameResult; }, 60);
    };
  opt.eachSecond = [&](int second) {
    for (int at : seconds)
      if (second == at) g.Take(key + "-" + std::to_string(at) + "s", title + " at " + std::to_string(at) + " s", 0);
    // The ride's settings opened from its gear, over the ride, and closed again.
    if (key == "ride-free" && second == 40 && GameUIControl::instance && GameUIControl::instance->ridingSetting)
      if (SettingHelpUI* panel = OpenRideSettings(GameUIControl::instance->ridingSetting)) {
        g.Take("ride-free-settings", title + ": its settings over the ride", 1);
        panel->gameObject()->SetActive(false);
      }
  };
  bool result = false;
  opt.atResultPage = [&] {
    g.Take(key + "-result", title + ": result page", 1.5);
    result = true;
    // A cycling ride's next result page: the power, heart rate and cadence over the ride.
    auto* ui = GameUIControl::instance;
    auto* page = ui ? dynamic_cast<GameResultUI*>(ui->gameResultUI) : nullptr;
    ResultUIAnim* pager = page ? page->resultUIAnim : nullptr;
    // Only a result with a page to slide to: a class's one score row has none.
    if (pager && key != "ride-explore" && pager->itemObjs.size() > 1 && page->gameObject()->FindDeep("GameResultChartUI")) {
      pager->switchNextPage = true;  // the rider's swipe: the page slides and its dot lights
      g.Take(key + "-result-charts", title + ": the ride's charts", 1.5);
    }
  };
  bool ok = Script(g, script, opt);
  // Races end on their own result panels, drawn in their ride pictures, and a guide ride is too
  // short to be kept; the other rides end on their result page.
  static const std::set<std::string> kResultPages = {"ride-free", "ride-workout", "ride-music", "ride-explore"};
  if (ok && !result && kResultPages.count(key)) g.Fail(key + "-result", "the ride ended without its result page");
  if (ok && key == "ride-free") ok = History(g);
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
    // The class shows its first workout, as a rider picks it to see its steps and start it.
    if (l.type == UIPageType::Workout) {
      Loop().RunFor(1);
      auto items = UIManager::instance->GetPage(l.type)->GetComponentsInChildren<WorkoutClassDetailItem>();
      if (items.size() > 1 && items[1]->button) items[1]->button->Click();
    }
    g.Take(l.name, l.title, 1.5);
    // Back home: the pages the row opened go with the list's page.
    UIManager::instance->ShowPage(UIPageType::HomePage, true);
    Loop().RunFrames(2);
  }
  return true;
}

// The rowing runs keep the ride clock on the main loop's time, from a fixed start (a morning:
// the status bar's clock shows the time of day).
constexpr int64_t kRowEpoch = 1767259800000;  // 2026-01-01 09:30 UTC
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
// A rower's own room, made in the hall as a rower makes it (the settings as offered): the
// rider in the first seat, free seats numbered up to the room's limit, the rest closed. The
// room is dismissed again after its picture.
bool RowerRoomPicture(Gallery& g, std::string* reason) {
  auto fail = [reason](const char* r) {
    *reason = r;
    return false;
  };
  auto entry = HomepageUI::hooks.entries.find(UIPageType::RowerRoomHallUI);
  if (entry == HomepageUI::hooks.entries.end() || !entry->second) return fail("no rower room hall entry");
  entry->second();
  if (!Loop().RunUntil([] { return RowerRoomHallUI::instance && RowerRoomHallUI::instance->gameObject()->activeInHierarchy(); }, 10))
    return fail("the rower room hall did not open");
  if (!RowerRoomHallUI::instance->createRoomButton->Click()) return fail("the hall's create button did not answer");
  auto room = [] { return RowerRoomUI::instance ? RowerRoomUI::instance->rowerRoomRoomUI : nullptr; };
  if (!Loop().RunUntil([&] { return room() && !room()->rowerRoomSettingUI->Maps().empty() &&
                                    room()->rowerRoomSettingUI->saveBtn->gameObject()->activeInHierarchy(); }, 10))
    return fail("the rower room settings did not open");
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  if (!rooms || !room()->rowerRoomSettingUI->saveBtn->Click() ||
      !Loop().RunUntil([&] { return rooms->roomID != 0 && room()->Polling(); }, 10))
    return fail("the rower room was not made");
  g.Take("page-rower-room", "Rower room: its owner waiting for rowers", 1.5);
  if (!room()->backBtn->Click()) return fail("the rower room's back button did not answer");
  Loop().RunFrames(2);
  if (auto* alert = GameController::manager ? GameController::manager->infoConfirmAlert : nullptr; alert && alert->IsShown())
    alert->confirmBtn->Click();
  if (!Loop().RunUntil([&] { return rooms->roomID == 0; }, 10)) return fail("the rower room was not dismissed");
  Loop().RunFrames(2);
  UIManager::instance->DestoryPage(UIPageType::RowerRoomHallUI);
  Loop().RunFrames(2);
  return true;
}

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
    if (std::string why_not; !RowerRoomPicture(g, &why_not)) {
      reason = why_not;
      return false;
    }
    bool entered = false;
    StartFreeRow([&](bool e) { entered = e; });
    if (!Loop().RunUntil([&] { return entered; }, 10)) return why("the free rowing was not entered");
    if (!Loop().RunUntil([] {
          return engine::SceneManager::ActiveScene().buildIndex() == SceneFlow::kRowingScene && !engine::SceneManager::IsLoading() &&
                 RideComposition::current && RideComposition::current->rideStarted;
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

// The login page's other pages, each drawn over the login page and closed again: the
// registration, the account recovery, the account switch and the server list.
void LoginPages(Gallery& g) {
  const struct {
    LoginAlertType type;
    const char* name;
    const char* title;
  } views[] = {{LoginAlertType::Register, "login-register", "Login: registration"},
               {LoginAlertType::Find, "login-recovery", "Login: account recovery"},
               {LoginAlertType::SwitchAccount, "login-switch-account", "Login: switch account"}};
  for (const auto& v : views) {
    LoginData::ChangeAlertPage(v.type);
    g.Take(v.name, v.title);
    LoginData::ChangeAlertPage(LoginAlertType::None);
  }
  LoginData::ChangeServerPanelStatus(true);
  g.Take("login-server-list", "Login: server list");
  LoginData::ChangeServerPanelStatus(false);
  Loop().RunFrames(2);
}

// Opens a page by type over the home page and draws it as `name`; a question the page asked
// (the device page's location permission) is answered as a rider would, so that it does not
// stand over the pages after it, `answered` is called and the page closes again. The medal
// detail shows a medal the rider has not received yet, the task centre the tasks of an
// activity the rider joined on the activity page; false (noted) when the page did not open.
bool TakePage(Gallery& g, const PageShot& p, const std::string& name, const std::string& title,
              const std::function<void(UIPageType)>& answered = {}) {
  if (p.type == UIPageType::MedalDetailsUI && !ChooseLockedMedal()) {
    g.Fail(name, "no locked medal in the rider's list");
    return false;
  }
  if (p.type == UIPageType::UserTaskCenterUI && !JoinActivity()) {
    g.Fail(name, "the activity could not be joined");
    return false;
  }
  // The event page opens as a quick join opens it: the races' list, the first one shown.
  if (p.type == UIPageType::MatchDetailUI) {
    EventManager::Instance()->isQuickJoin = true;
    if (auto* net = NetworkController::manager) LocalEventFixture::startAt = net->GetServerTime() / 1000 + 3600;
  }
  // The competition page shows the cup a rider opened it on (the services' cup).
  if (p.type == UIPageType::SpinningBikeMatch) SpinningBikeMatch::jumpToCompetitionId = testing::ChallengeServer::kCompetitionId;
  UIManager::instance->ShowPage(p.type);
  if (!UIManager::instance->GetPage(p.type)) {
    g.Fail(name, "the page did not open");
    return false;
  }
  if (p.type == UIPageType::MatchDetailUI && MatchDetailUI::Instance) {
    Loop().RunFrames(1);
    MatchDetailUI::Instance->SetInfoType("match");
    MatchDetailUI::Instance->FetchData("match");
  }
  g.Take(name, title, name == "page-task-centre" ? 6 : 1.5);
  for (int n = 0; n < 4 && GameController::manager && GameController::manager->infoConfirmAlert &&
                  GameController::manager->infoConfirmAlert->IsShown();
       ++n) {
    GameController::manager->infoConfirmAlert->confirmBtn->Click();
    Loop().RunFrames(2);
  }
  if (answered) answered(p.type);
  UIManager::instance->HidePage(p.type);
  Loop().RunFrames(2);
  return true;
}

bool Home(Gallery& g) {
  RideScriptOptions opt;
  opt.atPage = [&g](const std::string& page) {
    std::string name = page;
    for (char& c : name)
      if (c == ' ') c = '-';
    g.Take("login-" + name, "Login: " + page);
    if (page == "login") LoginPages(g);
    // A message over the form: it stands above the form's buttons on a plate of its own. It
    // asks for the agreement, so the agreement is unticked while it shows, as when a rider taps
    // LOG IN without it.
    auto* agreement = engine::GameObject::FindObject("agreementToggle");
    auto* toggle = agreement ? agreement->GetComponent<engine::ui::Toggle>() : nullptr;
    if (page == "login form" && toggle && GameController::manager && GameController::manager->fullScreenWarningAlert) {
      toggle->SetIsOn(false);
      GameController::manager->fullScreenWarningAlert->Show(Tr("agreePolicy"));
      g.Take("login-form-message", "Login: a message over the form", 0.5);
      GameController::manager->fullScreenWarningAlert->Hide();
      toggle->SetIsOn(true);
    }
  };
  if (!Script(g, "signin; connect", opt)) return false;
  auto* home = HomepageUI::instance;
  if (!home) return false;
  g.Take("home", "Home page", 2);
  // The showroom's rider turned by a drag on the picture's right half, as a rider turns it.
  if (home->showroomView) {
    engine::Rect v = engine::ui::RectTransform::WorldRectOf(home->showroomView->gameObject());
    const engine::Vector2 at{v.x + v.width * 0.8f, v.y + v.height / 2};
    engine::ui::EventSystem::PointerDown(at);
    Loop().RunFrames(1);
    for (int i = 1; i <= 4; ++i) {
      engine::ui::EventSystem::PointerHeldMove({at.x + 10.0f * static_cast<float>(i), at.y});
      Loop().RunFrames(1);
    }
    engine::ui::EventSystem::PointerUp({at.x + 40, at.y});
    g.Take("home-showroom", "Home: the showroom's rider turned", 0.5);
  }
  home->menuBtn->Click();
  g.Take("home-side-menu", "Home: side menu", 1);
  home->optionsUI->quitBtn->Click();
  home->sportTypeBtn->Click();
  g.Take("home-sport-selector", "Home: machine selector", 0.5);
  home->sportTypeBtn->Click();
  for (const PageShot& p : kPages)
    TakePage(g, p, p.name, p.title, [&g](UIPageType type) {
      // The device page itself once the question is answered: the slots of the rider's machine.
      if (type == UIPageType::Device) g.Take("page-device-slots", "Devices: the machine's slots", 1.5);
    });
  // The new rider's form itself, once its introduction is read: fields, sex, skin and bike.
  UIManager::instance->ShowPage(UIPageType::CreatePlayer);
  if (auto* pageGo = UIManager::instance->GetPage(UIPageType::CreatePlayer);
      pageGo && pageGo->GetComponent<CreatePlayerUI>() && pageGo->GetComponent<CreatePlayerUI>()->tipsGoBtn->Click())
    g.Take("create-player-form", "Create player: the form", 1);
  else
    g.Fail("create-player-form", "the form's introduction did not close");
  UIManager::instance->HidePage(UIPageType::CreatePlayer);
  // Another rider's page, opened as a tap on a rider's name opens it.
  UiUtils::jumpToUserMainPage(3003);
  g.Take("user-page", "Another rider's page", 1.5);
  if (auto* page = UserPageUI::instance) page->backBtn->Click();
  Loop().RunFrames(2);
  // A notice of the feed opens what it tells of.
  g.Take("home-again", "Home page after the pages", 1);
  if (!home->recentDevelopmentsUI->items.empty()) {
    home->recentDevelopmentsUI->items[0]->OnJumpClick();
    g.Take("home-notice-target", "Home: a notice's target", 1.5);
  }
  return true;
}

// A new rider's guided free ride: the guide task started on the first arrival home, as the
// task centre starts it; its tips over the ride.
bool GuideRide(Gallery& g) {
  bool started = false;
  const int listener = engine::SceneManager::AddSceneLoadedListener([&started](const engine::Scene& s) {
    if (s.buildIndex() != SceneFlow::kHomeScene || started) return;
    if (auto* gm = GuideManager::Get()) {
      gm->StartTask(77, "newguy-free");
      started = true;
    }
  });
  bool ok = Ride(g, "ride-guide", "New-rider guide ride", "signin; connect; freeride; start; ride 0.5; finish", {5, 20});
  engine::SceneManager::RemoveSceneLoadedListener(listener);
  if (!started) g.Fail("ride-guide", "the guide task did not start");
  return ok && started;
}

// A spinning-bike rider's first class: the new-rider walkthrough's pages over the class.
bool Walkthrough(Gallery& g) {
  RideScriptOptions opt;
  opt.spinningBike = true;
  opt.peers = false;
  opt.bots = false;
  int taken = 0;
  opt.atWalkthroughPage = [&](int i) {
    g.Take("walkthrough-" + std::to_string(i + 1), "New-rider walkthrough: page " + std::to_string(i + 1), 0);
    ++taken;
  };
  bool ok = Script(g, "signin; connect; music 601; start; ride 0.1; finish", opt);
  if (ok && taken != 3) g.Fail("walkthrough", "the walkthrough showed " + std::to_string(taken) + " pages");
  return ok && taken == 3;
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
  // The language list open on the first tab, as a tap on the language row opens it.
  settings->togglesList.front()->SetIsOn(true);
  Loop().RunFrames(2);
  if (auto* system = page->GetComponentInChildren<SystemSettingsUI>(); system && system->languageDropdown) {
    system->languageDropdown->Click();
    g.Take("settings-language-list", "Settings: the language list", 0.5);
    system->languageDropdown->Hide();
  }
  return true;
}

// The event pages on the local event store: the race's page with its data, the organiser's
// page with its events; the series and a leg's panel; a medal's detail from the wall.
// The race's page on the local event store, an hour before its start; nullptr (the reason
// noted under `name`) when it did not open.
MatchDetailUI* OpenRacePage(Gallery& g, const std::string& name) {
  auto* net = NetworkController::manager;
  if (!net) return nullptr;
  LocalEventFixture::startAt = net->GetServerTime() / 1000 + 3600;  // an hour to go
  int read = 0;
  net->GetEventInfo(LocalEventFixture::kRaceId, [&] { read = 1; }, [&] { read = -1; });
  if (!Loop().RunUntil([&] { return read != 0; }, 10) || read != 1) {
    g.Fail(name, "the race was not read");
    return nullptr;
  }
  EventManager::Instance()->AdoptRaceData();
  UIManager::instance->ShowPage(UIPageType::MatchDetailUI);
  MatchDetailUI* page = MatchDetailUI::Instance;
  if (!page || !Loop().RunUntil([&] { return page->detailObj->activeSelf(); }, 10)) {
    g.Fail(name, "the race's page did not open");
    return nullptr;
  }
  return page;
}

bool EventPages(Gallery& g) {
  if (!Script(g, "signin; connect")) return false;
  auto* net = NetworkController::manager;
  MatchDetailUI* page = OpenRacePage(g, "event-detail");
  if (!page) return false;
  g.Take("event-detail-race", "Event: the race's page", 2);
  int read = 0;
  // An organiser's race on the same page, and the organiser's own page, as its row opens it.
  net->GetEventInfo(testing::EventServer::kOrganiserEventId, [&] { read = 1; }, [&] { read = -1; });
  if (!Loop().RunUntil([&] { return read != 0; }, 10) || read != 1) {
    g.Fail("event-detail-organiser", "the organiser's race was not read");
    return false;
  }
  // Selected by its id: the store keeps the race selected before otherwise (and its page would
  // ask for that race's organiser, which it has none of).
  EventManager::Instance()->AdoptRaceData(testing::EventServer::kOrganiserEventId);
  // The list is built again from the store, which now holds the race read, and its row is
  // pressed as a rider presses it; a race the list does not hold leaves no other row marked.
  page->SetMatchItems();
  MatchItem* row = nullptr;
  for (auto& c : page->content->children())
    if (auto* item = c->GetComponent<MatchItem>(); item && item->eventInfo.eid == testing::EventServer::kOrganiserEventId) row = item;
  if (row) row->ClickSelf();
  else if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(UnSelectAllMatchItemMessage{});
  page->SetEventInfo(*EventManager::Instance()->selectedInfo);
  g.Take("event-detail-organiser", "Event: an organiser's race", 2);
  RuzoRMan::Get().ruzoR_id = EventManager::Instance()->selectedInfo->organiser_id;
  UIManager::instance->ShowPage(UIPageType::RuzoRMainPage);
  if (RuzoRMainPage* club = RuzoRMainPage::Instance;
      club && Loop().RunUntil([&] { return club->nameText->text != "---" && !club->nameText->text.empty(); }, 10))
    g.Take("event-organiser", "Event: the organiser's page", 1);
  else
    g.Fail("event-organiser", "the organiser's page did not fill");
  UIManager::instance->ShowPage(UIPageType::HomePage, true);
  Loop().RunFrames(2);

  // The series: its cards, the enrolled series' legs, a leg's panel.
  auto* home = HomepageUI::instance;
  if (home && home->modesBtn->Click() && Loop().RunUntil([] { return QuickPlayUI::instance != nullptr; }, 10)) {
    ::quorin::Util::Join(static_cast<int>(QuickPlayItemType::SeriesUI), "card");
    if (Loop().RunUntil([] { return SeriesUI::instance && SeriesUI::instance->gameObject()->activeInHierarchy() &&
                                    SeriesUI::instance->entranceUI->Item(0) &&
                                    SeriesUI::instance->entranceUI->Item(0)->gameObject()->activeSelf(); },
                        10)) {
      g.Take("series-cards", "Series: the cards", 1);
      SeriesDetailUI* detail = SeriesUI::instance->detailUI;
      if (SeriesUI::instance->entranceUI->Item(0)->clickButton->Click() &&
          Loop().RunUntil([&] { return detail->gameObject()->activeInHierarchy() && !detail->Rows().empty(); }, 10)) {
        g.Take("series-legs", "Series: the legs", 1.5);
        if (detail->Row(0)->clickButton->Click() &&
            Loop().RunUntil([&] { return detail->pageType == 1 && detail->animFinish; }, 10))
          g.Take("series-leg-detail", "Series: a leg's panel", 1.5);
        else
          g.Fail("series-leg-detail", "the leg's panel did not open");
      } else {
        g.Fail("series-legs", "the series' legs did not open");
      }
    } else {
      g.Fail("series-cards", "the series page did not open");
    }
  } else {
    g.Fail("series-cards", "the quick-play page did not open");
  }
  UIManager::instance->ShowPage(UIPageType::HomePage, true);
  Loop().RunFrames(2);

  // The medal wall (the rider's information page, second tab) and a medal's detail.
  UIManager::instance->ShowPage(UIPageType::MyInfoUI);
  auto* infoPage = UIManager::instance->GetPage(UIPageType::MyInfoUI);
  auto* info = infoPage ? infoPage->GetComponent<MyInfoUI>() : nullptr;
  MedalInfoUI* wall = nullptr;
  if (info && info->toggles.size() > 1 && info->toggles[1]->Click() &&
      Loop().RunUntil([&] {
        engine::GameObject* found = info->pages[1]->FindDeep("MedalInfoUI");
        wall = found ? found->GetComponent<MedalInfoUI>() : nullptr;
        return wall && !wall->groups.empty() && !wall->groups[0]->cells.empty();
      }, 10)) {
    g.Take("medal-wall", "Medals: the wall", 1);
    if (wall->groups[0]->cells[0]->button->Click() &&
        Loop().RunUntil([] { return UIManager::instance->GetPage(UIPageType::MedalDetailsUI) != nullptr; }, 10))
      g.Take("medal-detail", "Medals: a medal's detail", 1.5);
    else
      g.Fail("medal-detail", "the medal's detail did not open");
  } else {
    g.Fail("medal-wall", "the medal wall did not fill");
  }
  return true;
}

// The race: its screen at some seconds and the race-day panels as they come (the pre-race
// panel, the start countdown and the finish strip; the race's two other riders finish first).
bool RaceDay(Gallery& g) {
  RideScriptOptions opt;
  std::set<std::string> taken;
  auto once = [&](const std::string& name, const std::string& title, double settle = 0) {
    if (taken.insert(name).second) g.Take(name, title, settle);
  };
  opt.eachSecond = [&](int second) {
    for (int at : {5, 30, 60, 120, 170})
      if (second == at) g.Take("ride-race-" + std::to_string(at) + "s", "Race at " + std::to_string(at) + " s", 0);
    if (auto* gc = GameController::manager) gc->isGaoguang = true;  // the full display: the podium
    if (EventPreUI* pre = EventPreUI::instance; pre && pre->window->activeInHierarchy()) {
      if (pre->curStep == 0 && !pre->nameText->text.empty()) once("raceday-pre-race", "Race day: the pre-race panel");
      if (pre->curStep >= 2) once("raceday-countdown", "Race day: the start countdown");
    }
    if (SelfMatchResultView* own = SelfMatchResultView::instance) {
      if (own->topGo->activeSelf()) once("raceday-finish-strip", "Race day: the finish strip");
      // The card once its rows have slid in and its buttons stand under it.
      if (own->dataGo->activeInHierarchy() && !own->nickname->text.empty() && own->buttonsGo->activeInHierarchy())
        once("raceday-own-result", "Race day: the own result card", 0.5);
    }
    // The podium behind its rank list; the rider closes the list and sees the podium.
    const bool podium = SelfMatchResultView::hooks.podiumActive && SelfMatchResultView::hooks.podiumActive();
    if (MatchRankResult* ranks = MatchRankResult::instance; podium && ranks && ranks->rankBgObj->activeInHierarchy() &&
                                                                    ranks->rankParentTrans->ChildCount() > 1) {
      once("raceday-podium-ranks", "Race day: the podium's rank list");
      if (podium && taken.count("raceday-podium-ranks")) ranks->closeButton->Click();
    } else if (SelfMatchResultView* own = SelfMatchResultView::instance;
               podium && own && own->buttonsGo->activeInHierarchy() && taken.count("raceday-podium-ranks")) {
      // The podium at its end: the list closed, the riders standing on their steps.
      once("raceday-podium", "Race day: the podium once its rank list is closed", 3);
    }
  };
  bool ok = Script(g, "signin; connect; race; ride 8; finish", opt);
  for (const char* name : {"raceday-pre-race", "raceday-countdown", "raceday-finish-strip", "raceday-own-result", "raceday-podium", "raceday-podium-ranks"})
    if (ok && !taken.count(name)) g.Fail(name, "the panel never showed");
  return ok;
}

// A ride on the route with road feel: its settings with the road-feel row's tip button, and
// the dialog the tip opens.
bool RoadTipRide(Gallery& g) {
  // The settings open three seconds into the ride, while the ride's own clock runs (after the
  // script the machine's clock would stand in for it).
  bool taken = false;
  RideScriptOptions opt;
  opt.eachSecond = [&](int second) {
    if (second != 3 || taken) return;
    taken = true;
    GameUIControl* ui = GameUIControl::instance;
    RidingSetting* bar = ui ? ui->ridingSetting->GetComponentInChildren<RidingSetting>(true) : nullptr;
    if (!bar || !bar->settingButton->Click()) {
      g.Fail("ride-road-feel-settings", "the bar's settings button did not answer");
      return;
    }
    SettingHelpUI* panel = OpenRideSettings(ui->ridingSetting);
    SystemSettingsUI* page = panel ? panel->systemSettingsUI : nullptr;
    if (!page || !Loop().RunUntil([&] { return page->LanguagesReady(); }, 10)) {
      g.Fail("ride-road-feel-settings", "the ride's settings did not open");
      return;
    }
    g.Take("ride-road-feel-settings", "Road-feel route: the ride's settings with the road-feel tip", 1);
    engine::GameObject* tip = page->roadIntensionGo ? page->roadIntensionGo->FindDeep("RoadTip") : nullptr;
    auto* tipButton = tip ? tip->GetComponent<engine::ui::Button>() : nullptr;
    if (!tipButton || !tipButton->Click()) {
      g.Fail("ride-road-tip", "the road-feel tip is not on the settings' road-feel row");
      return;
    }
    g.Take("ride-road-tip", "Road-feel route: the road-feel tip", 1);
    if (auto* alert = GameController::manager->largeInfoConfirmAlert) alert->confirmBtn->Click();
    panel->gameObject()->SetActive(false);
  };
  if (!Script(g, "signin; connect; route 2; start; ride 0.1", opt)) return false;
  if (!taken) g.Fail("ride-road-feel-settings", "the ride ended before its settings were opened");
  return true;
}

// A series race entered from its leg's start button: the start video at the race control's
// message, the display's count onto the release and the race some seconds on.
bool SeriesStart(Gallery& g) {
  if (!Script(g, "signin; connect")) return false;
  auto* home = HomepageUI::instance;
  if (!home || !home->modesBtn->Click() || !Loop().RunUntil([] { return QuickPlayUI::instance != nullptr; }, 10)) {
    g.Fail("series-start-video", "the quick-play page did not open");
    return false;
  }
  ::quorin::Util::Join(static_cast<int>(QuickPlayItemType::SeriesUI), "card");
  if (!Loop().RunUntil([] { return SeriesUI::instance && SeriesUI::instance->gameObject()->activeInHierarchy() &&
                                   SeriesUI::instance->entranceUI->Item(0) &&
                                   SeriesUI::instance->entranceUI->Item(0)->gameObject()->activeSelf(); },
                       10)) {
    g.Fail("series-start-video", "the series page did not open");
    return false;
  }
  SeriesDetailUI* detail = SeriesUI::instance->detailUI;
  if (!SeriesUI::instance->entranceUI->Item(0)->clickButton->Click() ||
      !Loop().RunUntil([&] { return detail->gameObject()->activeInHierarchy() && detail->Rows().size() == 3; }, 10) ||
      !detail->Row(2)->clickButton->Click() ||
      !Loop().RunUntil([&] { return detail->pageType == 1 && detail->animFinish; }, 10) ||
      !Loop().RunUntil([&] { return detail->downloadOver || detail->downloadMapBtn->gameObject()->activeSelf(); }, 10)) {
    g.Fail("series-start-video", "the competition leg's panel did not open");
    return false;
  }
  if (!detail->downloadOver) {
    auto* sizeDialog = GameController::manager->infoConfirmAlert;
    if (!detail->downloadMapBtn->Click() || !Loop().RunUntil([&] { return sizeDialog->IsShown(); }, 5) ||
        !sizeDialog->confirmBtn->Click() || !Loop().RunUntil([&] { return detail->downloadOver; }, 20)) {
      g.Fail("series-start-video", "the leg's map did not download");
      return false;
    }
  }
  if (!detail->startButton->Click()) {
    g.Fail("series-start-video", "the leg's start button did not answer");
    return false;
  }
  auto step = [](int at) {
    return Loop().RunUntil([at] { return EventPreUI::instance && EventPreUI::instance->curStep >= at; }, 60);
  };
  if (!step(1)) {
    g.Fail("series-start-video", "the start video did not play");
    return false;
  }
  g.Take("series-start-video", "Series race: the start video", 2);
  if (!step(2)) {
    g.Fail("series-start-countdown", "the count did not begin");
    return false;
  }
  g.Take("series-start-countdown", "Series race: the count onto the start", 0.5);
  EventPreUI* pre = EventPreUI::instance;
  if (pre->countDown && Loop().RunUntil([&] { return pre->countDown->timeText->text == "GO"; }, 10)) {
    g.Take("series-start-go", "Series race: GO", 0.3);
    // Some seconds on along the leg's route.
    g.Take("series-race-10s", "Series race: riding the leg's route", 10);
  } else {
    g.Fail("series-start-go", "the count did not reach GO");
  }
  return true;
}

// One clock for the spectator's app, the real-time server and the race, from the day the
// pictures are drawn (as every other page's dates are).
const int64_t kWatchEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch()).count();
std::atomic<int64_t> watchClockMs{kWatchEpoch};
int64_t WatchClock() { return watchClockMs.load(); }
class WatchClockTicker : public engine::Component {
 public:
  void Update() override { Tick(); }
  void FixedUpdate() override { Tick(); }
  static void Tick() { watchClockMs.store(kWatchEpoch + static_cast<int64_t>(engine::MainLoop::Get().Time() * 1000)); }
};

// A spectator watches the local race from its event page (the race's page is drawn) and the
// watch starts.
bool Spectator(Gallery& g, const std::string& prefix = "") {
  if (!Script(g, "signin; connect")) return false;
  WatchClockTicker::Tick();
  auto ticker = engine::GameObject::Create("WatchClock");
  ticker->DontDestroyOnLoad();
  ticker->AddComponent<WatchClockTicker>();
  RideClock::Set(&WatchClock);
  NetworkController::localClock = &WatchClock;
  services->Realtime().SetClock(&WatchClock);
  std::string reason;
  bool ok = [&] {
    LocalSpectator race(*services, 6, &WatchClock, 60, {"Racer 2001", "Racer 2002", "Racer 2003", "Racer 2004", "Racer 2005", "Racer 2006"});
    race.KnowRiders();
    auto* net = NetworkController::manager;
    LocalEventFixture::startAt = net->GetServerTime() / 1000 - 60;  // started a minute ago
    int read = 0;
    net->GetEventInfo(LocalEventFixture::kRaceId, [&] { read = 1; }, [&] { read = -1; });
    if (!Loop().RunUntil([&] { return read != 0; }, 10) || read != 1) return (reason = "the race was not read", false);
    EventManager::Instance()->AdoptRaceData();
    UIManager::instance->ShowPage(UIPageType::MatchDetailUI);
    MatchDetailUI* page = MatchDetailUI::Instance;
    if (!page || !Loop().RunUntil([&] { return page->detailObj->activeSelf(); }, 10)) return (reason = "no race page", false);
    Loop().RunFrames(2);
    if (!Loop().RunUntil([&] { return page->downloadOver || page->downloadMapBtn->gameObject()->activeSelf(); }, 10))
      return (reason = "the map check did not end", false);
    if (!page->downloadOver) {
      auto* sizeDialog = GameController::manager->infoConfirmAlert;
      if (!page->downloadMapBtn->Click() || !Loop().RunUntil([&] { return sizeDialog->IsShown(); }, 5) ||
          !sizeDialog->confirmBtn->Click() || !Loop().RunUntil([&] { return page->downloadOver; }, 20))
        return (reason = "the map did not download", false);
      Loop().RunFrames(2);
    }
    g.Take(prefix + "spectator-event-page", "Spectator: the running race's page", 0.5);
    if (!page->observerBtn->gameObject()->activeSelf() || !page->observerBtn->Click()) return (reason = "no watch button", false);
    if (!Loop().RunUntil([] { return RideComposition::current && RideComposition::current->driver &&
                                     RideComposition::current->driver->finishInit; }, 30))
      return (reason = "the watch did not start", false);
    race.StartTicking(false);
    Loop().RunFor(8);
    auto* ui = GameUIControl::instance;
    auto* found = ui && ui->observerMainUI ? ui->observerMainUI->FindDeep("ObserverMainUI") : nullptr;
    ObserverMainUI* screen = found ? found->GetComponent<ObserverMainUI>() : nullptr;
    if (!screen) return (reason = "no spectator screen", false);
    g.Take(prefix + "spectator-screen", "Spectator: the watch screen", 4);
    // The packs' detail page and the race information panel, each from its own button.
    if (screen->groupDetailBtn->Click() && screen->observerGroupDetailUI) {
      g.Take(prefix + "spectator-pack-detail", "Spectator: the packs' detail", 1.5);
      screen->observerGroupDetailUI->gameObject()->SetActive(false);
    } else {
      g.Fail(prefix + "spectator-pack-detail", "the packs' detail did not open");
    }
    if (screen->matchDetailBtn->Click() && screen->raceInformationUI) {
      g.Take(prefix + "spectator-race-information", "Spectator: the race information", 2);
      // Its second page: the riders of the race, to search and compare.
      RaceInfomationUIAnim* pager = screen->raceInformationUI->anim;
      if (pager && pager->showInfoListToggle && pager->showInfoListToggle->Click())
        g.Take(prefix + "spectator-race-riders", "Spectator: the race information's riders", 2);
      else
        g.Fail(prefix + "spectator-race-riders", "the race information's riders page did not open");
    } else {
      g.Fail(prefix + "spectator-race-information", "the race information did not open");
    }
    race.StopTicking();
    if (ObserverManager* ob = ObserverManager::Existing()) ob->InObserverMode(false);
    return true;
  }();
  if (!ok) g.Fail(prefix + "spectator", reason);
  services->Realtime().SetClock(nullptr);
  RideClock::Set(nullptr);
  NetworkController::localClock = nullptr;
  return ok;
}

// A free ride whose upload the storage refuses: the rider's dialog over the ride, before the
// rider leaves with the ride queued.
bool UploadFailed(Gallery& g) {
  std::vector<LocalFaults::Fault> faults;
  std::string error;
  if (!LocalFaults::Parse("storage=503", &faults, &error)) {
    g.Fail("ride-upload-failed", error);
    return false;
  }
  for (const auto& f : faults) services->Faults().Add(f);
  RideScriptOptions opt;
  opt.peers = false;
  opt.printSeconds = false;
  bool drawn = false;
  opt.atUploadDialog = [&] {
    if (drawn) return;
    drawn = true;
    g.Take("ride-upload-failed", "Free ride: the upload failed", 0.5);
  };
  if (!RideScript::Parse("signin; connect; freeride; start; ride 2; finish", &opt.actions, &error)) {
    g.Fail("ride-upload-failed", error);
    return false;
  }
  std::ostringstream out;
  RideResult r = RideScript::Run(*services, opt, out);
  if (!drawn) g.Fail("ride-upload-failed", "no upload dialog: " + r.failedStep + ": " + r.error);
  return drawn;
}

}  // namespace

// An online room as its owner makes it: the settings panel the hall's create button opens, then
// the room with the rider in the first seat, the other seats free.
bool RoomPages(Gallery& g) {
  if (!Script(g, "signin; connect")) return false;
  engine::SimPermissions::SetGranted("android.permission.RECORD_AUDIO", true);
  UIManager::instance->ShowPage(UIPageType::RoomHallUI);
  if (!Loop().RunUntil([] { return RoomHallUI::instance && RoomHallUI::instance->gameObject()->activeInHierarchy(); }, 10) ||
      !RoomHallUI::instance->createRoomButton->Click() ||
      !Loop().RunUntil([] { return RoomRoomUI::instance && RoomRoomUI::instance->roomSettingUI->hasMatch; }, 10)) {
    g.Fail("room-settings", "the new room's settings did not open");
    return false;
  }
  g.Take("room-settings", "Room: a new room's settings", 1);
  RoomManager* rooms = RoomManager::Instance();
  if (!RoomRoomUI::instance->roomSettingUI->saveBtn->Click() ||
      !Loop().RunUntil([rooms] { return RoomRoomUI::instance->Polling() && rooms && !rooms->participantInfoDic.empty(); }, 10)) {
    g.Fail("room-waiting", "the room was not made");
    return false;
  }
  g.Take("room-waiting", "Room: its owner waiting for riders", 1.5);
  // A rider sits down who is not ready yet, and somebody watches.
  testing::OnlineRoomServer* server = LocalRoomServer();
  RoomRoomUI* page = RoomRoomUI::instance;
  const int no = rooms->roomID;
  server->AddMember(no, 2002, false);
  server->AddMember(no, 2003, false, 3);
  if (!Loop().RunUntil([rooms, page] {
        return rooms->participantInfoDic.size() == 2 && page->Seats().size() == 8 && page->Watchers().size() == 1 &&
               page->Seats()[1]->otherGO->activeSelf() && page->Watchers()[0]->otherGO->activeSelf();
      }, 10)) {
    g.Fail("room-members", "the new rider and the watcher were not shown");
    return false;
  }
  g.Take("room-members", "Room: a rider not ready yet and a watcher", 1.5);
  // Another rider's password training room at a venue, joined with its password.
  page->LeaveRoom();
  server->options().shopName = "Local Cycle Studio";
  const int other = server->CreateRoom(2001, 12, "Evening spin", "0420", 2, 1, 8, 35);
  rooms->ClickRoomInputPassword(other, "0420");
  auto* alert = GameController::manager->infoConfirmAlert;
  bool asked = false;
  if (!Loop().RunUntil([&] {
        if (!asked && alert->IsShown()) asked = alert->confirmBtn->Click();
        RoomRoomUI* p = RoomRoomUI::instance;
        return rooms->roomID == other && p && p->Polling() && p->Seats().size() == 8 &&
               p->Seats()[1]->selfGO->activeSelf();
      }, 15)) {
    g.Fail("room-joined", "the password room was not joined");
    return false;
  }
  g.Take("room-joined", "Room: a rider's seat in another's password training room at a venue", 1.5);
  return true;
}

// Drawn with Chinese chosen: the login gate, a free ride's screen and its result, the home page,
// the device page and the race's page.
bool Chinese(Gallery& g) {
  RideScriptOptions opt;
  opt.atPage = [&g](const std::string& page) {
    if (page == "login") g.Take("chinese-login", "Chinese: the login gate");
  };
  opt.eachSecond = [&g](int second) {
    if (second == 5) g.Take("chinese-ride-5s", "Chinese: a free ride at 5 s", 0);
  };
  opt.atResultPage = [&g] { g.Take("chinese-ride-result", "Chinese: the ride's result page", 1.5); };
  if (!Script(g, "signin; connect; freeride; start; ride 1.5; finish", opt)) return false;
  if (!Loop().RunUntil([] { return HomepageUI::instance != nullptr; }, 20)) {
    g.Fail("chinese-home", "the home page did not come back after the ride");
    return false;
  }
  g.Take("chinese-home", "Chinese: the home page", 2);
  // The device page asks once for the location permission (the simulated phone plug-ins know
  // none granted): its picture shows the question, answered as a rider would, then the slots.
  const PageShot device{UIPageType::Device, "chinese-page-device", "Chinese: devices"};
  TakePage(g, device, device.name, device.title,
           [&g](UIPageType) { g.Take("chinese-page-device-slots", "Chinese: the machine's slots", 1); });
  if (!OpenRacePage(g, "chinese-event-detail")) return false;
  g.Take("chinese-event-detail", "Chinese: the race's page", 2);
  // A question of a page drawn before stands over no later page.
  if (auto* alert = GameController::manager ? GameController::manager->infoConfirmAlert : nullptr; alert && alert->IsShown())
    g.Fail("chinese-event-detail", "a dialog stands over the race's page: " + alert->contentText->text);
  return true;
}

// The main page of each family drawn with Chinese chosen, each as the home page opens it.
const PageShot kChinesePages[] = {
    {UIPageType::Settings, "chinese-page-settings", "Chinese: settings"},
    {UIPageType::Workout, "chinese-page-workouts", "Chinese: the workout library"},
    {UIPageType::TrainingCampUI, "chinese-page-training-camp", "Chinese: training camps"},
    {UIPageType::SeriesUI, "chinese-page-series", "Chinese: series"},
    {UIPageType::RoomHallUI, "chinese-page-room-hall", "Chinese: the room hall"},
    {UIPageType::RowerRoomHallUI, "chinese-page-rower-room-hall", "Chinese: rower rooms"},
    {UIPageType::Activities, "chinese-page-activities", "Chinese: activities (history)"},
    {UIPageType::MedalDetailsUI, "chinese-page-medals", "Chinese: medals"},
    {UIPageType::RiderLevels, "chinese-page-levels", "Chinese: rider levels"},
    {UIPageType::Avatar, "chinese-page-avatar", "Chinese: avatar"},
    {UIPageType::Equip, "chinese-page-equip", "Chinese: equipment"},
    {UIPageType::UserActivityUI, "chinese-page-user-activity", "Chinese: a campaign's page"},
    {UIPageType::UserTaskCenterUI, "chinese-page-task-centre", "Chinese: the task centre"},
    {UIPageType::MyPageUI, "chinese-page-my-page", "Chinese: my page"},
    {UIPageType::Help, "chinese-page-help", "Chinese: help"},
    {UIPageType::QuickPlayUI, "chinese-page-quick-play", "Chinese: the modes"},
    {UIPageType::FreeRide, "chinese-page-free-ride", "Chinese: free ride routes"},
    {UIPageType::ExploreFreeRide, "chinese-page-explore", "Chinese: the explore map"},
    {UIPageType::Career, "chinese-page-career", "Chinese: career"},
    {UIPageType::MusicMatchIndexUI, "chinese-page-music-races", "Chinese: music races"},
    {UIPageType::Challenge, "chinese-page-challenge", "Chinese: challenges"},
    {UIPageType::MyInfoUI, "chinese-page-my-info", "Chinese: my info"},
};

bool ChinesePages(Gallery& g) {
  if (!Script(g, "signin; connect")) return false;
  for (const PageShot& p : kChinesePages) TakePage(g, p, p.name, p.title);
  UiUtils::jumpToUserMainPage(3003);
  g.Take("chinese-user-page", "Chinese: another rider's page", 1.5);
  if (auto* page = UserPageUI::instance) page->backBtn->Click();
  Loop().RunFrames(2);
  return true;
}

const std::vector<Group>& Groups() {
  static const std::vector<Group> groups = {
      {"home", Home},
      {"settings", SettingsTabs},
      {"details", Details},
      {"events", EventPages},
      {"rooms", RoomPages},
      {"spectator", [](Gallery& g) { return Spectator(g); }},
      {"ride-rowing", Rowing},
      {"ride-free", [](Gallery& g) { return Ride(g, "ride-free", "Free ride", "signin; connect; freeride; start; ride 1.5; finish", {5, 30, 60, 85}); }},
      {"ride-race", RaceDay},
      {"ride-race-late", [](Gallery& g) { return Ride(g, "ride-race-late", "Race entered a minute after its start", "signin; connect; race -60; ride 1; finish", {5, 40}); }},
      // The ladder ridden past 500 m, the shortest ride that is kept and gets its result page.
      {"ride-workout", [](Gallery& g) { return Ride(g, "ride-workout", "Workout", "signin; connect; workout 501; start; ride 2.5; finish", {5, 30, 60, 85}); }},
      {"ride-music", [](Gallery& g) { return Ride(g, "ride-music", "Music class", "signin; connect; music 601; start; ride 1.2; finish", {5, 30, 60}, true, true); }},
      // A music race against its rival, to the two teams' result.
      {"ride-music-race", [](Gallery& g) { return Ride(g, "ride-music-race", "Music race", "signin; connect; musicrace 1; start; ride 1.3; finish", {5, 30}); }},
      {"ride-explore", [](Gallery& g) { return Ride(g, "ride-explore", "Explore", "signin; connect; explore; start; ride 1.5; finish", {5, 30, 60, 85}, false); }},
      {"ride-upload-failed", UploadFailed},
      {"ride-guide", GuideRide},
      {"walkthrough", Walkthrough},
      // A rider far over the fair-play threshold: the ride's power-limit warning.
      {"ride-power-limit", [](Gallery& g) {
         RideScriptOptions opt;
         opt.rider = {RiderStep{0, 1500, 90, 150}};
         // The warning once its tip shows (the icon blinks alone over the power figure before).
         bool taken = false;
         opt.eachSecond = [&g, &taken](int) {
           LimitCheckerUI* limit = LimitCheckerUI::instance;
           if (!taken && limit && limit->limitCheck->activeInHierarchy()) {
             taken = true;
             g.Take("ride-power-limit-warning", "Free ride over the fair-play threshold: its warning", 0);
           }
         };
         if (!Script(g, "signin; connect; freeride; start; ride 0.4; finish", opt)) return false;
         if (!taken) g.Fail("ride-power-limit-warning", "the warning never showed");
         return true;
       }},
      {"ride-road-tip", RoadTipRide},
      {"ride-series-start", SeriesStart},
      {"ride-real-route", [](Gallery& g) { return Ride(g, "ride-real-route", "Real-route race", "signin; connect; realrace; ride 2; finish", {5, 30, 60, 110}); }},
      {"chinese", Chinese, true},
      {"chinese-pages", ChinesePages, true},
      {"chinese-spectator", [](Gallery& g) { return Spectator(g, "chinese-"); }, true},
  };
  return groups;
}

void SetServices(LocalServices* s) { services = s; }

}  // namespace quorin::app::gallery
