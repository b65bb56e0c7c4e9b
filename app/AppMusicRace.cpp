// The app's joins of the music races: the race manager on the root, the race index page
// (page 20, also from the home page's race notice), the race link (jump type 5), the real-time
// pairing and race start fed to the manager, the matchmaking window and the in-ride page on a
// race ride (scores and streaks in the rider's states, the race clock, the end of the race),
// and the result panels of the finish page and of the record page.
#include "app/AppMusicRace.h"

#include "app/AppMusic.h"
#include "app/AppRide.h"
#include "devices/bridge/BLEBridge.h"
#include "devices/pages/CheckDeviceBeforeEnter.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "home/RecentDevelopmentsUI.h"
#include "net/api/ContentApi.h"
#include "net/session/NetworkController.h"
#include "net/session/SessionExit.h"
#include "net/session/SessionRide.h"
#include "results/finish/GameResultUI.h"
#include "results/history/GameResultUIForRec.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/RideQuit.h"
#include "ride/hud/panels/NearByUI.h"
#include "ride/hud/scene/NameTag.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/Resources.h"
#include "shell/UIManager.h"
#include "workouts/library/SportsAbilityUI.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/ScoreManager.h"
#include "workouts/musicrace/MusicMatchIndexUI.h"
#include "workouts/musicrace/MusicMatchLinks.h"
#include "workouts/musicrace/MusicMatchManager.h"
#include "workouts/musicrace/MusicMatchNearByItem.h"
#include "workouts/musicrace/MusicMatchResultUI.h"
#include "workouts/musicrace/MusicMatchUI.h"
#include "workouts/musicrace/MusicMatchWindow.h"

namespace quorin::app {
namespace {

// The race's configuration from the boot record and the quick-play page's race entry.
void AdoptConfig() {
  auto* m = MusicMatchManager::Instance();
  auto* net = NetworkController::manager;
  if (!m) return;
  if (net) m->SetConfig(net->bootConfig.musicStartDistance, net->bootConfig.musicMatchTime);
  const auto& page = ContentApi::contentData.quickPlayPage;
  if (page.musicMatchMwid) m->SetQuickPlay(*page.musicMatchMwid, page.allowedTimeList);
}

// The page table entry and the template of the race index page.
void AddIndexPage() {
  Resources::AddPageNames({{"MusicMatchIndexUI", "MusicMatchIndexUI"}});
  Resources::RegisterTemplate("Pages/MusicMatchIndexUI", [](engine::GameObject* parent) {
    auto* page = MusicMatchIndexUI::Create(parent);
    engine::ui::RectTransform::Of(page->gameObject())->SetStretch();
    page->gameObject()->SetActive(true);
    return page->gameObject()->Handle().lock();
  });
}

// The pairing and the race start of the real-time session, handed to the manager.
void ListenToSession() {
  static std::optional<SubscriptionToken> pairing, start;
  static MessageHub* heard = nullptr;
  auto* gc = GameController::manager;
  if (!gc) return;
  if (heard == &gc->tinyMsgHub && pairing) return;
  heard = &gc->tinyMsgHub;
  pairing = gc->tinyMsgHub.Subscribe<MusicMatchInfoMsg>([](const MusicMatchInfoMsg& msg) {
    if (auto* m = MusicMatchManager::Instance()) m->OnRecMusicMatchInfo(msg.data);
  });
  start = gc->tinyMsgHub.Subscribe<MusicMatchGameInfoMsg>([](const MusicMatchGameInfoMsg& msg) {
    if (auto* m = MusicMatchManager::Instance()) m->OnRecMusicMatchGameInfo(msg.data);
  });
}

// Keeps the driver's race clock on the manager's start time.
struct RaceClock : engine::Component {
  BikeManager* driver = nullptr;
  void Update() override {
    auto* m = MusicMatchManager::Instance();
    if (!driver || !m || !m->IsFinishMatch()) return;
    driver->context.musicMatchStartTime = m->musicMatchInfo.startTime;
    driver->context.musicMatchStarted = m->IsMusicMatchStart();
    driver->sessionStartAt = m->musicMatchInfo.startTime;
  }
};

void OnRideBuilt(RideComposition& ride) {
  auto* gc = GameController::manager;
  auto* m = MusicMatchManager::Instance();
  if (!gc || !m || !ride.driver || gc->CurMatchType() != MatchType::MusicMatch) return;
  ListenToSession();
  RideComposition* r = &ride;
  BikeManager* driver = ride.driver;
  ride.driver->modeStartDistance = static_cast<float>(m->startDistance);
  auto* clock = ride.gameObject()->AddComponent<RaceClock>();
  clock->driver = driver;
  // The race counts its riders in with its own card and count.
  ride.modeCountsIn = true;
  engine::GameObject* parent = ride.display && ride.display->musicMatchUI ? ride.display->musicMatchUI : ride.gameObject();
  auto* page = MusicMatchUI::Create(parent, driver, ride.countDown);
  page->sceneReady = [r] {
    auto* root = GameController::manager;
    return root && root->sceneLoaded && r->driver && r->driver->finishInit;
  };
  page->onStarted = [r] { r->rideStarted = true; };
  page->quitRide = [] { Util::StartToQuitGame(); };
  driver->hooks.scoreTick = [page] { page->ScoreTick(); };
  // The race score in the rider's states: the running score, the final one after the end.
  driver->musicScore = [] {
    auto* mm = MusicMatchManager::Instance();
    ScoreManager* s = ScoreManager::Current();
    if (mm && mm->IsMusicMatchEnd() && mm->totalScore > 0) return mm->totalScore;
    return s ? s->GetCurrentCadenceScore() : 0;
  };
  driver->stableCountSource = [] { return ScoreManager::Current() ? ScoreManager::Current()->GetStableCount() : 0; };
  auto goals = std::move(ride.uploads.finishGoals);
  ride.uploads.finishGoals = [goals](RecordUploadMan::FinishInputs& in) {
    if (goals) goals(in);
    auto* mm = MusicMatchManager::Instance();
    TrainingMan* t = TrainingMan::Instance();
    if (t && t->selectedMusicWorkout) in.musicWorkoutDuration = static_cast<float>(t->selectedMusicWorkout->duration);
    if (mm) {
      in.musicMatchFinished = mm->IsFinishMatch();
      in.eventStartS = mm->musicMatchInfo.startTime;
    }
  };
  if (ride.display) ride.display->closeMusic = [page] { page->StopMusic(); };
  // The matchmaking window over the ride.
  engine::GameObject* ui = ride.display && ride.display->uiLayerParent ? ride.display->uiLayerParent : ride.gameObject();
  auto* window = MusicMatchWindow::Create(ui, &gc->tinyMsgHub);
  window->exitGame = [] { Util::ExitGame(); };
  window->setOwnNameTag = [driver](uint32_t) {
    if (!driver->primaryBike) return;
    if (auto* tag = driver->primaryBike->gameObject()->GetComponentInChildren<NameTag>(true))
      tag->SetBg(driver->primaryBike->bikeID, true);
  };
  window->StartRequest();
}

// The race panel of the finish page: fetched by the race id, with its retry button.
void ShowResultSection(MatchType t, engine::GameObject* panel) {
  if (t != MatchType::MusicMatch) return;
  MusicMatchResultUI::Attach(panel)->Fetch();
}

}  // namespace

bool MusicRaceSet() {
  auto* m = MusicMatchManager::Instance();
  return m && m->IsFinishMatch();
}

void InstallMusicRace() {
  MusicMatchManager::Install();
  MusicMatchLinks::Install();
  AddIndexPage();
  NearByUI::updateMusicMatchUI = MusicMatchNearByItem::UpdateMusicMatchUI;
  NameTag::isBlueTeam = [](uint32_t id) {
    auto* m = MusicMatchManager::Instance();
    return m && m->IsBlueTeam(id);
  };
  auto& hooks = MusicMatchIndexUI::hooks;
  hooks.checkDevices = [](std::function<void()> pass) {
    if (auto* check = CheckDeviceBeforeEnter::Ensure())
      check->CheckTipConnectTargetDevice(MatchType::MusicMatch, std::move(pass));
    else if (pass)
      pass();
  };
  hooks.showSportsAbilityWarn = [] {
    if (auto* d = SportsAbilityUI::Ensure()) d->Show(SportsAbilityUI::SportsTestWarn, {});
  };
  hooks.backHome = [] {
    if (UIManager::instance)
      UIManager::instance->HidePage(UIPageType::MusicMatchIndexUI, [] {
        if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(HomepageUIMessage{});
      });
  };
  hooks.beforeJoin = [] {
    AdoptConfig();
    EnsureMusicDownloadPage();
    ListenToSession();
  };
  // The home page's race notice names the race's class.
  RecentDevelopmentsItem::hooks.setMusicMatchMwid = [](int64_t mwid) {
    AdoptConfig();
    if (auto* m = MusicMatchManager::Instance()) m->mwid = static_cast<int>(mwid);
  };
  static int generation = 0;
  const int mine = ++generation;
  auto priorBuilt = RideComposition::onBuilt;
  RideComposition::onBuilt = [priorBuilt, mine](RideComposition& ride) {
    if (priorBuilt) priorBuilt(ride);
    if (mine == generation) OnRideBuilt(ride);
  };
  auto priorPanel = GameResultUI::hooks.showModePanel;
  GameResultUI::hooks.showModePanel = [priorPanel, mine](MatchType t, engine::GameObject* panel) {
    if (priorPanel) priorPanel(t, panel);
    if (mine == generation) ShowResultSection(t, panel);
  };
  GameResultUIForRec::hooks.musicMatchBody = [](engine::GameObject* host, const RecordDetailInfo& info) {
    return MusicMatchResultForRec::Attach(host)->SetContent(info);
  };
  Util::QuitHooks().musicMatchEnded = [] {
    auto* m = MusicMatchManager::Instance();
    return m && m->IsMusicMatchEnd();
  };
}

}  // namespace quorin::app
