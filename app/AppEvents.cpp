#include "app/AppEvents.h"

#include "app/AppRaceday.h"
#include "app/AppRide.h"
#include "devices/pages/CheckDeviceBeforeEnter.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "events/pages/MatchDetailUI.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "events/raceday/MatchRankMan.h"
#include "events/raceday/MatchRankResult.h"
#include "events/raceday/SelfMatchResultView.h"
#include "events/store/EventManager.h"
#include "events/store/EventUtil.h"
#include "home/previews/IndexMapCtrl.h"
#include "net/api/EventApi.h"
#include "net/api/ResultApi.h"
#include "net/session/NetworkController.h"
#include "rooms/RoomManager.h"
#include "series/SeriesManager.h"
#include "records/QuorinSTManager.h"
#include "ride/driver/BikeManager.h"
#include "ride/bike/MBike.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/LimitUI.h"
#include "ride/hud/scene/RideChecks.h"
#include "devices/bridge/BLEBridge.h"
#include "devices/control/LimitChecker.h"
#include "net/session/SessionExit.h"
#include "ride/hud/RideQuit.h"
#include "ride/hud/panels/MatchRankRows.h"
#include "shell/GameController.h"
#include "shell/ManagerSlots.h"
#include "shell/Resources.h"
#include "workouts/launch/JoinEventManager.h"

namespace quorin::app {
namespace {

// The in-ride display's power-limit notice.
void ShowLimitNotice() {
  GameUIControl* ui = GameUIControl::instance;
  if (ui && ui->limitUI) ui->limitUI->Show();
}

bool ControlledMode(MatchType m) {
  switch (m) {
    case MatchType::Match:
    case MatchType::DateRidingMatch:
    case MatchType::TeamWorkout:
    case MatchType::DateRidingWorkout:
    case MatchType::MusicTeam:
    case MatchType::Competition:  // the series race's start lock
    case MatchType::RowerRoomMatch:  // the rowing race control
    case MatchType::MusicWorkout:    // the music class's leader search
    case MatchType::MusicMatch:      // the music race's start
      return true;
    default:
      return false;
  }
}

// Starts the mode's control once the driver finished its set-up (own bike in place).
class RaceControlLink : public engine::Component {
 public:
  RideComposition* ride = nullptr;
  bool started = false, panelBuilt = false;
  const BikeManager* controlled = nullptr;  // the driver the control was started on (compared only)
  // The ride scene goes: the control lets go of its driver (the next ride's display and camera
  // checks ask it before their own start).
  void OnDestroy() override {
    if (ActivityCtrlMan* ctl = ActivityCtrlMan::Instance(); ctl && controlled) ctl->End(*controlled);
  }
  void Update() override {
    BuildRankPanel();
    if (started || !ride || !ride->driver || !ride->driver->finishInit ||
        !ride->driver->primaryBike)
      return;
    started = true;
    ActivityCtrlMan* ctl = ActivityCtrlMan::Instance();
    if (!ctl) return;
    if (EventManager* em = EventManager::Instance()) em->AdoptRaceData();
    ctl->Init(*ride->driver, ride->driver->matchType);
    controlled = ride->driver;
    // The podium rows and the own row of the in-ride display end at the race distance.
    const MatchType m = ride->driver->matchType;
    if (m == MatchType::Match || m == MatchType::DateRidingMatch)
      if (auto rec = ctl->Record(); rec && rec->distance > 0)
        MatchFinishers::Get().courseLength = rec->distance;
  }
  // The rank panel sits on the race display of the mode once the in-ride display made it.
  void BuildRankPanel() {
    if (panelBuilt || !ride || !ride->driver) return;
    const MatchType m = ride->driver->matchType;
    if (m != MatchType::Match && m != MatchType::DateRidingMatch) return;
    GameUIControl* ui = GameUIControl::instance;
    if (!ui || !ui->isInit) return;
    engine::GameObject* display = m == MatchType::Match ? ui->eventMatchUI : ui->dateRidingUI;
    if (!display) return;
    panelBuilt = true;
    MatchRankResult::Build(display);
  }
};

void OnRideBuilt(RideComposition& ride) {
  if (!ride.driver || !ControlledMode(ride.driver->matchType)) return;
  // The event's route and start for the driver's set-up (before its own bike is placed).
  EventManager* em = EventManager::Instance();
  BikeManager* bm = ride.driver;
  const bool eventRide = bm->matchType == MatchType::Match || bm->matchType == MatchType::TeamWorkout ||
                         bm->matchType == MatchType::MusicTeam;
  if (em && em->selectedInfo && eventRide) {
    const EventInfo& e = *em->selectedInfo;
    if (!e.directions.empty()) bm->routeDirs = e.directions;
    bm->sessionStartAt = e.start_at;
    bm->eventEid = static_cast<uint32_t>(e.eid);
    // A race the app left goes on: its record continues from the bike's first moment.
    bm->reConnect = e.reConnect;
    if (e.matchInfo) bm->modeStartDistance = e.matchInfo->startDistance;
  }
  ride.gameObject()->AddComponent<RaceControlLink>()->ride = &ride;
  ActivityCtrlMan::hooks.storeManifest = [] {
    auto* r = RideComposition::current;
    if (r && r->driver && r->driver->hooks.storeManifest) r->driver->hooks.storeManifest();
  };
}

}  // namespace

std::optional<RaceCourse> RaceCourseOfMode() {
  auto* gc = GameController::manager;
  if (!gc) return std::nullopt;
  RaceCourse c;
  switch (gc->CurMatchType()) {
    case MatchType::Match: {
      EventManager* em = EventManager::Instance();
      if (!em || !em->selectedInfo) return std::nullopt;
      const EventInfo& e = *em->selectedInfo;
      c.lines = e.lines;
      c.directions = e.directions;
      if (e.matchInfo) {
        c.startDistance = e.matchInfo->startDistance;
        c.distance = e.matchInfo->distance;
      }
      c.start_at = e.start_at;
      return c;
    }
    case MatchType::DateRidingMatch: {
      RoomManager* rooms = RoomManager::Instance();
      if (!rooms) return std::nullopt;
      const api::RoomDetailInfo& d = rooms->detailInfo;
      c.lines.assign(d.lines.begin(), d.lines.end());
      c.directions = d.directions;
      if (d.matchInfo) {
        c.startDistance = d.matchInfo->startDistance;
        c.distance = d.matchInfo->distance;
      }
      c.start_at = d.start_at;
      return c;
    }
    case MatchType::Competition: {
      SeriesManager* series = SeriesManager::Instance();
      if (!series || !series->selectedSeriesEventInfo) return std::nullopt;
      const api::SeriesEventInfo& leg = *series->selectedSeriesEventInfo;
      for (int64_t road : leg.lines) c.lines.push_back(static_cast<int>(road));
      c.directions = leg.directions;
      c.startDistance = static_cast<float>(leg.startDistance);
      c.distance = leg.distance;
      c.start_at = leg.start_at;
      return c;
    }
    default:
      return std::nullopt;
  }
}

bool ResumeEventRide(const RideManifest& m) {
  if (m.matchType != MatchType::Match) return false;
  EventManager* em = EventManager::Instance();
  auto* net = NetworkController::manager;
  auto* launcher = JoinEventManager::Instance();
  if (!em || !net || !launcher) return false;
  if (auto err = em->RestoreSelected(m.eventInfo); !err.empty()) {
    engine::Log::Warning("[Event] the saved race cannot be read: ", err);
    return false;
  }
  const int eid = static_cast<int>(em->selectedInfo->eid);
  auto enter = [eid] {
    if (auto* l = JoinEventManager::Instance())
      l->EnterMatch(eid, {}, [] {
        engine::Log::Warning("[Event] the saved race could not be entered again");
      });
  };
  // The detail is read again (route file, closing time); without it the saved record is used.
  net->GetEventInfo(
      eid,
      [enter] {
        if (EventManager* store = EventManager::Instance(); store && store->selectedInfo) {
          store->selectedInfo->reConnect = true;
        }
        enter();
      },
      [enter] {
        engine::Log::Warning(
            "[Event] the race detail could not be read again; entering with the saved record");
        enter();
      });
  return true;
}

static void InstallEventPages() {
  // The event page (page 11) from its template, named in the page table.
  Resources::RegisterTemplate("Pages/MatchDetailUI", [](engine::GameObject* parent) {
    return MatchDetailUI::Build(parent)->gameObject()->shared_from_this();
  });
  Resources::AddPageNames({{"MatchDetailUI", "MatchDetailUI"}});
  // Entering from the page checks the mode's devices and reads route files into the route data.
  MatchDetailUI::hooks.checkDevices = [](MatchType mode, std::function<void()> ready) {
    CheckDeviceBeforeEnter::Ensure()->CheckTipConnectTargetDevice(mode, std::move(ready));
  };
  // A race's rule on speed-only devices concerns a rider whose power source is a speed or
  // cadence sensor, or who has none yet.
  MatchDetailUI::hooks.speedOnlyDevices = [] {
    const int code = BLEBridge::manager ? BLEBridge::manager->GetDeviceType() : 0;
    return code == 0 || code == 3 || code == 4;
  };
  // The race's route on its page: the route preview's minimap in the page's map view, the
  // elevation strip under the page's strip.
  MatchDetailUI::hooks.showRoute = [](const EventInfo& e, engine::GameObject* mapView, engine::GameObject* strip) {
    if (mapView && !mapView->GetComponent<MiniMapView>()) mapView->AddComponent<MiniMapView>();
    if (IndexMapCtrl* ctrl = IndexMapCtrl::instance) ctrl->ShowMap(e.map_id, strip, e.lines, e.directions);
  };
  MatchDetailUI::hooks.parseFitData = [](const std::vector<uint8_t>& bytes) {
    return EventApi::eventHooks.parseRouteData ? EventApi::eventHooks.parseRouteData(bytes)
                                               : std::string();
  };
}

void InstallEventPageParts();

void InstallEvents() {
  InstallEventPages();
  InstallEventPageParts();
  InstallRaceDay();
  ManagerSlots::Install(17, "eventManager", [] { return std::make_unique<EventManager>(); });
  ManagerSlots::Install(18, "matchRankMan", [] { return std::make_unique<MatchRankMan>(); });
  ManagerSlots::Install(25, "activityCtrlMan", [] { return std::make_unique<ActivityCtrlMan>(); });
  EventApi::eventHooks.getEventFitData = EventUtil::GetEventFitData;
  // Quitting a race fills the rank store and the rank list from the fetched ranking.
  if (!Util::QuitHooks().showRankResult)
    Util::QuitHooks().showRankResult = [] {
      if (MatchRankMan* ranks = MatchRankMan::Instance()) ranks->AdoptRaceRanks();
      if (MatchRankResult* panel = MatchRankResult::instance) panel->SetContent();
    };
  // The race control's device check is the in-ride display's, for the default power device.
  ActivityCtrlMan::hooks.checkBlankDevice = [] {
    GameUIControl* ui = GameUIControl::instance;
    RideChecks* checks = ui ? ui->gameObject()->GetComponent<RideChecks>() : nullptr;
    if (!checks || !BLEBridge::manager) return;
    checks->StartCoroutine(checks->CheckBlankDevice(BLEBridge::manager->defaultPowerDevice));
  };
  // A ride the power limiter capped gets the limit notice at the close instead of the ranks.
  ActivityCtrlMan::hooks.isCheat = [] {
    auto* ride = RideComposition::current;
    return ride && ride->driver && ride->driver->limitChecker && ride->driver->limitChecker->IsCheat();
  };
  ActivityCtrlMan::hooks.showLimitNotice = ShowLimitNotice;
  if (!ResultApi::resultHooks.showLimitNotice) ResultApi::resultHooks.showLimitNotice = ShowLimitNotice;
  if (!ResultApi::resultHooks.leaveRide) ResultApi::resultHooks.leaveRide = [] { Util::ExitGame(); };
  // At the closing time the race control opens the rank panel.
  if (!ActivityCtrlMan::hooks.openResultDetail)
    ActivityCtrlMan::hooks.openResultDetail = [] {
      if (MatchRankResult* panel = MatchRankResult::instance) panel->OpenResultDetail();
    };
  static bool rideJoined = false, resultJoined = false, ranksJoined = false, manifestJoined = false;
  // The resume manifest keeps the whole selected event of an event ride.
  JoinManifestState(manifestJoined, [](RideManifest& m) {
    EventManager* em = EventManager::Instance();
    if (em && em->selectedInfo &&
        (m.matchType == MatchType::Match || m.matchType == MatchType::TeamWorkout ||
         m.matchType == MatchType::MusicTeam))
      m.eventInfo = em->selectedInfo->ToJson();
  });
  // The ranks that came with the result go to the race's rank store.
  if (!ranksJoined || !ResultApi::resultHooks.showRanks) {
    ranksJoined = true;
    auto prior = ResultApi::resultHooks.showRanks;
    ResultApi::resultHooks.showRanks = [prior](int showType) {
      if (MatchRankMan* ranks = MatchRankMan::Instance()) ranks->AdoptRaceRanks();
      // A re-entered race shows the rank panel; a fresh finish the own result strip, which
      // then leads to the podium (or the rank panel on a minimalist display).
      if (MatchRankResult* panel = MatchRankResult::instance; panel && showType == 0) {
        panel->ShowRankObj();
        panel->SetContent();
      }
      if (SelfMatchResultView* own = SelfMatchResultView::instance; own && showType == 1)
        own->ShowMyTopRank();
      if (prior) prior(showType);
    };
  }
  if (!rideJoined || !RideComposition::onBuilt) {
    rideJoined = true;
    auto prior = RideComposition::onBuilt;
    RideComposition::onBuilt = [prior](RideComposition& ride) {
      if (prior) prior(ride);
      OnRideBuilt(ride);
    };
  }
  if (!resultJoined || !ResultApi::resultHooks.fillRaceInputs) {
    resultJoined = true;
    auto prior = ResultApi::resultHooks.fillRaceInputs;
    ResultApi::resultHooks.fillRaceInputs = [prior](api::RaceResultInputs& in) {
      if (prior) prior(in);
      ActivityCtrlMan* ctl = ActivityCtrlMan::Instance();
      EventManager* em = EventManager::Instance();
      if (in.mode == MatchType::Match && em && em->selectedInfo) {
        const EventInfo& e = *em->selectedInfo;
        in.eid = e.eid;
        in.startAtS = e.start_at;
        in.allowSpeedDev = e.allowSpeedDevice;
        in.allowSpinningDevice = e.allowSpinningDevice;
        if (e.matchInfo) in.raceDistance = e.matchInfo->distance;
      }
      if (ctl && (in.mode == MatchType::Match || in.mode == MatchType::DateRidingMatch)) {
        if (auto rec = ctl->Record()) in.overDistance = rec->overDistance;
        // The finish's debug block: the own bike at the last physics step and the riders
        // whose states arrived.
        if (BikeManager* bm = BikeManager::manager; bm && bm->primaryBike) {
          api::MatchDebugInputs d;
          MBike* own = bm->primaryBike;
          d.finishTime = bm->bikeServerTimeStamp;
          d.realFinishTime = ctl->GetScoreTime();
          d.invokeSpeed = own->Speed();
          d.accumulateDistance = own->AccumulateDistance();
          d.acceleration = own->Acceleration();
          for (const auto& [id, peer] : bm->GetPeers()) {
            if (!peer || !peer->recentRidingInfo) continue;
            api::MatchResultDebugOther o;
            o.id = id;
            o.accumulateDistance = static_cast<float>(peer->recentRidingInfo->totaldistance());
            o.acceleration = peer->Acceleration();
            o.speed = peer->Speed();
            o.curDistance = peer->CurrentDistance();
            o.dir = peer->Direction();
            o.timestamp = proto::GetServerTime(*peer->recentRidingInfo);
            d.peers.push_back(o);
          }
          in.debug = std::move(d);
        }
      }
    };
  }
}

}  // namespace quorin::app
