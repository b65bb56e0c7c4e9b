#include "app/AppLiveClass.h"

#include <memory>
#include <optional>

#include "app/AppMusic.h"
#include "app/AppRide.h"
#include "engine/Log.h"
#include "events/launcher/EventJumpMan.h"
#include "events/live/LiveClassPages.h"
#include "events/pages/MatchDetailUI.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "events/store/EventManager.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/panels/HudPanels.h"
#include "ride/hud/panels/NearByUI.h"
#include "rooms/RoomManager.h"
#include "shell/GameController.h"
#include "workouts/launch/JoinEventManager.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/MusicDownloadManager.h"
#include "workouts/music/MusicTrainingUI.h"
#include "workouts/video/VideoPlayerCtrlUI.h"

namespace quorin::app {
namespace {

bool LiveMode(MatchType m) { return m == MatchType::TeamWorkout || m == MatchType::MusicTeam; }
// A room group workout shows the live classes' pre-start panel for the room's class.
bool RoomClassMode(MatchType m) { return m == MatchType::DateRidingWorkout; }

// The class of the joined room as the pre-start panel shows it (none outside a group workout
// room).
std::optional<TeamWorkoutPre::ClassInfo> RoomClass() {
  RoomManager* rooms = RoomManager::Instance();
  if (!rooms || !rooms->IsTeamWorkout()) return std::nullopt;
  const api::RoomDetailInfo& d = rooms->detailInfo;
  TeamWorkoutPre::ClassInfo c;
  c.name = d.name;
  c.type = d.regimentInfo ? d.regimentInfo->type : "";
  c.difficulty = d.regimentInfo ? d.regimentInfo->difficulty : 0;
  c.time = d.time;
  c.start_at = d.start_at;
  c.enroll_num = d.enroll_num;
  return c;
}

// Puts the class's ride parts in place once the display and its panels exist: the voice panels
// in the nearby list, the power chart under the group workout's bottom area, the class clock of
// a live music class, and the pre-start panel once the session control is set up.
class LiveClassRideLink : public engine::Component {
 public:
  RideComposition* ride = nullptr;
  TeamWorkoutPre* pre = nullptr;
  bool panelsBuilt = false, preShown = false, clockSet = false;

  void Update() override {
    if (!ride || !ride->driver) return;
    const MatchType mode = ride->driver->matchType;
    GameUIControl* ui = GameUIControl::instance;
    if (RoomClassMode(mode)) {
      RoomPreStart(ui);
      return;
    }
    if (!LiveMode(mode)) return;
    if (!clockSet && mode == MatchType::MusicTeam) {
      // The class clock of a live music class is the time since the class start.
      if (auto start = MusicTeamUI::StartMs()) {
        ride->driver->context.activityStartAt = *start / 1000;
        clockSet = true;
      }
    }
    if (!panelsBuilt && ui && ui->isInit && HudPanels::instance && HudPanels::instance->built &&
        HudPanels::instance->nearBy) {
      panelsBuilt = true;
      NearByUI* nearby = HudPanels::instance->nearBy;
      if (nearby->detailTopGO) TeamWorkoutNearby::Build(nearby->detailTopGO, true);
      if (nearby->rankOtherMiniGo) TeamWorkoutNearby::Build(nearby->rankOtherMiniGo, false);
      if (mode == MatchType::TeamWorkout && ui->teamWorkoutUI)
        if (auto* page = ui->teamWorkoutUI->GetComponent<TeamWorkoutUI>()) page->SetChartGoParent(ui->powerChart);
      pre = TeamWorkoutPre::Build(ui->uiLayerParent ? ui->uiLayerParent : ui->gameObject());
      pre->gameObject()->SetActive(false);
    }
    if (!preShown && pre) {
      ActivityCtrlMan* ctl = ActivityCtrlMan::Instance();
      auto start = MusicTeamUI::StartMs();
      if (ctl && ctl->eventInitFinish && start) {
        preShown = true;
        // Shown only while the class is still to start; it hides itself at the start.
        if (*start > EventManager::ServerNow()) pre->gameObject()->SetActive(true);
      }
    }
  }

 private:
  // The room's pre-start panel once the display is up, shown while the room's class is still
  // to start (it hides itself at the start).
  void RoomPreStart(GameUIControl* ui) {
    if (!pre && ui && ui->isInit) {
      pre = TeamWorkoutPre::Build(ui->uiLayerParent ? ui->uiLayerParent : ui->gameObject());
      pre->gameObject()->SetActive(false);
    }
    if (preShown || !pre) return;
    auto cls = RoomClass();
    if (!cls || cls->start_at <= 0) return;
    preShown = true;
    if (cls->start_at * 1000 > EventManager::ServerNow()) pre->gameObject()->SetActive(true);
  }
};

void OnRideBuilt(RideComposition& ride) {
  if (!ride.driver || !(LiveMode(ride.driver->matchType) || RoomClassMode(ride.driver->matchType))) return;
  ride.gameObject()->AddComponent<LiveClassRideLink>()->ride = &ride;
  if (ride.driver->matchType != MatchType::MusicTeam) return;
  // The music class page plays the class; its start waits for the live class's start.
  if (engine::GameObject* go = ride.gameObject()->Find("MusicTrainingUI"))
    if (auto* page = go->GetComponent<MusicTrainingUI>()) {
      page->heldStartMs = [] { return MusicTeamUI::StartMs(); };
      page->serverNowMs = [] { return EventManager::ServerNow(); };
    }
}

void HideDownloadPage() {
  if (auto* m = MusicDownloadManager::Instance(); m && m->setPageStatus) m->setPageStatus(false);
}

}  // namespace

void PrepareLiveMusicClass(const EventInfo& e, std::function<void()> ready) {
  JoinEventManager* launcher = JoinEventManager::Instance();
  TrainingMan* tm = TrainingMan::Instance();
  if (!launcher || !tm || !e.regimentInfo) {
    engine::Log::Warning("[Class] a live music class without its class");
    return;
  }
  tm->AdoptRaceData();  // the class the event answer brought
  MusicWorkoutPtr w;
  if (auto it = tm->musicWorkoutDict.find(e.regimentInfo->mwid); it != tm->musicWorkoutDict.end()) w = it->second;
  if (!w) {
    w = std::make_shared<MusicWorkout>();
    w->id = e.regimentInfo->mwid;
  }
  EnsureMusicDownloadPage();
  launcher->JoinMusicWorkout(
      w, {},
      [ready] {
        HideDownloadPage();
        if (ready) ready();
      },
      MatchType::MusicTeam);
}

void InstallAppLiveClass() {
  GameUIControl::templates["GameUI/TeamWorkoutUI"] = [](engine::GameObject* go) { TeamWorkoutUI::Build(go); };
  GameUIControl::templates["GameUI/MusicTeamUI"] = [](engine::GameObject* go) { MusicTeamUI::Build(go); };
  GameUIControl::teamWorkoutFinish = [] {
    if (TeamWorkoutUI::instance) TeamWorkoutUI::instance->GameFinish();
  };
  // A room group workout's pre-start panel: the room's class and its participants.
  TeamWorkoutPre::roomClass = [] { return RoomClass(); };
  TeamWorkoutPre::roomParticipants = [] {
    RoomManager* rooms = RoomManager::Instance();
    return rooms ? static_cast<int>(rooms->participantInfoDic.size()) : 0;
  };
  TeamWorkoutNearby::musicPlayer = [] {
    return GameUIControl::instance ? GameUIControl::instance->musicPlayerUI : nullptr;
  };
  VideoPlayerCtrlUI::nearbyPanel = [] {
    return HudPanels::instance && HudPanels::instance->nearBy ? HudPanels::instance->nearBy->gameObject() : nullptr;
  };
  MatchDetailUI::hooks.prepareClassMusic = [](const EventInfo& e, std::function<void()> ready) {
    PrepareLiveMusicClass(e, std::move(ready));
  };
  // A link to a live music class: its music first, then the launcher's entry.
  EventJumpMan::hooks.enterMusicTeam = [](const EventInfo& e) {
    PrepareLiveMusicClass(e, [] {
      EventManager* em = EventManager::Instance();
      JoinEventManager* launcher = JoinEventManager::Instance();
      if (!em || !em->selectedInfo || !launcher) return;
      launcher->EnterEvent(*em->selectedInfo, {}, [] { engine::Log::Warning("[Class] the class entry failed"); }, false);
    });
  };
  static int joinGeneration = 0;
  const int generation = ++joinGeneration;
  auto prior = RideComposition::onBuilt;
  RideComposition::onBuilt = [prior, generation](RideComposition& ride) {
    if (prior) prior(ride);
    if (generation == joinGeneration) OnRideBuilt(ride);
  };
}

}  // namespace quorin::app
