#include "app/AppRooms.h"

#include "app/AppRide.h"
#include "engine/Scene.h"
#include "net/session/NetworkController.h"
#include "records/QuorinSTManager.h"
#include "shell/SceneFlow.h"

#include "engine/Log.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "events/raceday/MatchRankMan.h"
#include "events/raceday/MatchRankResult.h"
#include "events/raceday/MatchCameraMgr.h"
#include "ride/realroute/CompRouteDataMan.h"
#include "rowing/rooms/RowerRoomManager.h"
#include "engine/text/Texts.h"
#include "foundation/WarningAlert.h"
#include "net/api/EventApi.h"
#include "net/session/SessionExit.h"
#include "ride/hud/RideQuit.h"
#include "home/HomepageUI.h"
#include "net/api/RoomApi.h"
#include "rooms/RoomManager.h"
#include "rooms/RoomHallUI.h"
#include "rooms/RoomRidePanels.h"
#include "rooms/RoomRoomUI.h"
#include "ride/driver/BikeManager.h"
#include "ride/bike/MBike.h"
#include "ride/hud/GameUIControl.h"
#include "shell/Resources.h"
#include "shell/GameController.h"
#include "shell/ManagerSlots.h"
#include "shell/UIManager.h"
#include "services/QuickJumpManager.h"
#include "services/SystemCopyBuffer.h"
#include "workouts/model/TrainingMan.h"

namespace quorin::app {
namespace {

// The room race's figures for the race control.
std::optional<RaceRecord> RoomRaceRecord() {
  RoomManager* rooms = RoomManager::Instance();
  if (!rooms) return std::nullopt;
  const api::RoomDetailInfo& d = rooms->detailInfo;
  RaceRecord rec;
  rec.eid = d.eid;
  rec.start_at = d.start_at;
  rec.reConnect = d.reConnect;
  rec.directions = d.directions;
  if (d.matchInfo) {
    rec.distance = d.matchInfo->distance;
    rec.overDistance = d.matchInfo->overDistance;
    rec.leastTime = d.matchInfo->leastTime;
  }
  if (d.regimentInfo) rec.virtualCoachID = d.regimentInfo->virtualCoachID;
  return rec;
}

// The room race's five-minute warning and its close: a ride over 500 m fetches the room's
// ranks and ends at once; a shorter one is not kept (record closed, file deleted, ride left).
void InstallRoomRaceClose() {
  ActivityCtrlMan::hooks.toast = [](const std::string& text) {
    auto* gc = GameController::manager;
    if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text);
  };
  // The room's event names the rank list of a room race; the rider's own rows are read when
  // the rider races in the room (a watcher's are not).
  if (!EventApi::eventHooks.roomEventId)
    EventApi::eventHooks.roomEventId = [] {
      RoomManager* rooms = RoomManager::Instance();
      return rooms ? rooms->detailInfo.eid : int64_t{0};
    };
  if (!EventApi::eventHooks.isSelfParticipant)
    EventApi::eventHooks.isSelfParticipant = [] {
      RoomManager* rooms = RoomManager::Instance();
      return rooms && rooms->IsSelfParticipant();
    };
  ActivityCtrlMan::hooks.fetchRoomRanks = [](Util::NoneParamFunction done) {
    EventApi ranks;
    ranks.FetchEventRank(
        [done] {
          if (MatchRankMan* store = MatchRankMan::Instance()) store->AdoptRaceRanks();
          if (MatchRankResult* panel = MatchRankResult::instance) panel->SetContent();
          if (done) done();
        },
        [done](int64_t code) {
          engine::Log::Warning("[Room] the closing ranks could not be read: ", code);
          if (done) done();
        });
  };
  ActivityCtrlMan::hooks.forceQuit = [] {
    Util::ForceQuitGame([] {
      auto* bm = BikeManager::manager;
      if (bm && bm->primaryBike) bm->primaryBike->LockSpeed();
    });
  };
  ActivityCtrlMan::hooks.discardRideAndExit = [] {
    auto* ride = RideComposition::current;
    if (ride && ride->driver) ride->driver->FinishFitWritting();
    if (ride) QuorinSTManager::ClearSTFile(ride->record.man.FullName());
    Util::ExitGame();
  };
}

// The ride keeps the room's lists: a rider whose state says it only watches leaves the
// participants; an unlisted rider of a group workout room joins them.
void JoinRoomLists(BikeManager& driver) {
  driver.hooks.removeRoomParticipant = [&driver](uint32_t id) {
    if (driver.matchType == MatchType::RowerRoomMatch) {
      if (RowerRoomManager* rowers = RowerRoomManager::Instance()) rowers->participantInfoDic.erase(id);
      return;
    }
    if (RoomManager* rooms = RoomManager::Instance()) rooms->participantInfoDic.erase(id);
  };
  driver.hooks.addRoomParticipant = [](uint32_t id, const sync_messages::UserInfo& info) {
    RoomManager* rooms = RoomManager::Instance();
    if (!rooms || rooms->IsParticipant(id)) return;
    RoomPlayerInfo p;
    p.uid = id;
    p.memberName = info.nickname;
    p.aid = info.avatar;
    p.isReady = true;
    p.memberType = RoomMemberType::Participant;
    p.order = 20;
    rooms->participantInfoDic[id] = p;
  };
}

void InstallRoomPages() {
  // The room page (page 44) and the hall (page 45) from their templates, named in the page table.
  Resources::RegisterTemplate("Pages/RoomUI", [](engine::GameObject* parent) {
    return RoomRoomUI::Build(parent)->gameObject()->shared_from_this();
  });
  Resources::RegisterTemplate("Pages/RoomHallUI", [](engine::GameObject* parent) {
    return RoomHallUI::Build(parent)->gameObject()->shared_from_this();
  });
  Resources::AddPageNames({{"RoomUI", "RoomUI"}, {"RoomHallUI", "RoomHallUI"}});
}

bool RoomMode(MatchType m) { return m == MatchType::DateRidingMatch || m == MatchType::DateRidingWorkout; }

// Goes back into a saved room ride: the room records written back, the ride entered again.
bool ResumeRoomRide(const RideManifest& m) {
  RoomManager* rooms = RoomManager::Instance();
  auto* net = NetworkController::manager;
  auto* gc = GameController::manager;
  if (!RoomMode(m.matchType) || !rooms || !net || !gc) return false;
  if (auto err = rooms->Restore(m.dateRidingDetailInfo, m.basicRoomSettingInfo, m.participantInfoDic, m.isKeepRoom,
                                m.roomID, m.createRoomIDTime, m.houseownerID);
      !err.empty()) {
    engine::Log::Warning("[Room] the saved room ride cannot be read: ", err);
    return false;
  }
  const auto& d = rooms->detailInfo;
  if (d.lines.empty() || d.directions.empty()) return false;
  rooms->detailInfo.reConnect = true;
  gc->CurMatchType(m.matchType);
  SceneFlow::rideMaps.roomMapId = d.map_id;
  const MatchType mode = m.matchType;
  // A room on a real route first loads its route file again; without it the rider stays home.
  rooms->LoadRoute(
      [mode] {
        RoomManager* r = RoomManager::Instance();
        auto* session = NetworkController::manager;
        if (!r || !session) return;
        const auto& detail = r->detailInfo;
        session->SendEnterRoom(
            mode, detail.map_id, detail.lines.front(), detail.directions.front(), detail.rid,
            static_cast<int>(detail.eid), 1,
            [] {
              RoomManager* back = RoomManager::Instance();
              auto* root = GameController::manager;
              if (!back || !root) return;
              root->predefinedLines.assign(back->detailInfo.lines.begin(), back->detailInfo.lines.end());
              back->roomState = RoomRoomState::Gaming;
              engine::SceneManager::LoadSceneAsync(SceneFlow::kRideLoadingScene);
              if (back->IsSelfParticipant()) back->StartHeartBeatCor();
            },
            [] { engine::Log::Warning("[Room] the saved room ride could not be entered again"); });
      },
      [] {
        engine::Log::Warning("[Room] the saved room ride's route could not be loaded");
        // The rider stays home: the room store lets the saved ride go.
        if (RoomManager* r = RoomManager::Instance()) r->CleanData();
        if (auto* root = GameController::manager; root && root->fullScreenWarningAlert)
          root->fullScreenWarningAlert->Show(Tr("The route could not be loaded. Please try again."));
      },
      // Only while the room still holds the resumed ride (a room left meanwhile forgets it).
      [eid = d.eid] {
        RoomManager* r = RoomManager::Instance();
        return r && r->detailInfo.eid == eid;
      });
  return true;
}

}  // namespace

void InstallRooms() {
  InstallRoomPages();
  ManagerSlots::Install(46, "roomManager", [] { return std::make_unique<RoomManager>(); });
  // The home page brings a rider back into a kept room after a race, or leaves the room.
  HomepageUI::hooks.isKeepRoom = [] {
    RoomManager* rooms = RoomManager::Instance();
    return rooms && rooms->isKeepRoom;
  };
  HomepageUI::hooks.inRoom = [] {
    RoomManager* rooms = RoomManager::Instance();
    return rooms && rooms->roomState != RoomRoomState::None;
  };
  HomepageUI::hooks.joinRoomFromHomepage = [] {
    if (RoomManager* rooms = RoomManager::Instance()) rooms->JoinRoomFromHomepage();
  };
  HomepageUI::hooks.requestLeaveRoom = [] {
    if (RoomManager* rooms = RoomManager::Instance()) rooms->RequestLeaveRoom();
  };
  // Invitations on the clipboard and room links.
  SystemCopyBuffer::hooks.roomCheckCode = [](RoomJoinType type, const std::string& code, const std::string& password,
                                            const nlohmann::json& data) {
    if (RoomManager* rooms = RoomManager::Instance()) rooms->CheckCode(type, code, password, data);
  };
  if (!HandleDateRidingJumpMan::handle)
    HandleDateRidingJumpMan::handle = [](int num) {
      if (RoomManager* rooms = RoomManager::Instance()) rooms->HandleRoomLink(num);
    };
  // The race control of a room race or a room group workout.
  ActivityCtrlMan::hooks.roomRecord = RoomRaceRecord;
  ActivityCtrlMan::hooks.isSelfParticipant = [] {
    RoomManager* rooms = RoomManager::Instance();
    return !rooms || rooms->IsSelfParticipant();
  };
  ActivityCtrlMan::hooks.roomIsVirtualCoach = [] {
    RoomManager* rooms = RoomManager::Instance();
    return rooms && rooms->IsVirtualCoach();
  };
  InstallRoomRaceClose();
  // A room race's watcher is not brought home to the finish.
  MatchCameraMgr::hooks.selfParticipant = [] {
    RoomManager* rooms = RoomManager::Instance();
    return !rooms || rooms->IsSelfParticipant();
  };
  // A room's real route rides its profile.
  CompRouteDataMan::fitLineFlags().room = [] {
    RoomManager* rooms = RoomManager::Instance();
    return rooms && rooms->detailInfo.isFitLine;
  };
  // A group workout room rides the room's loaded workout.
  RoomManager::hooks.selectWorkout = [](int wid) {
    TrainingMan* tm = TrainingMan::Instance();
    if (!tm) return;
    tm->AdoptRaceData();
    auto it = tm->workoutDict.find(wid);
    if (it != tm->workoutDict.end()) tm->selectedNormalWorkout = it->second;
    else engine::Log::Warning("[Room] the room workout's steps are not loaded");
  };
  // The resume manifest keeps the room's records; a resume writes them back, a decline forgets
  // the room.
  static bool manifestJoined = false, resumeJoined = false;
  JoinManifestState(manifestJoined, [](RideManifest& m) {
    RoomManager* rooms = RoomManager::Instance();
    if (rooms && RoomMode(m.matchType)) {
      m.dateRidingDetailInfo = rooms->DetailJson();
      m.basicRoomSettingInfo = rooms->SettingsJson();
      m.participantInfoDic = rooms->ParticipantsJson();
      m.isKeepRoom = rooms->isKeepRoom;
      m.roomID = rooms->roomID;
      m.createRoomIDTime = rooms->createRoomIDTime;
      m.houseownerID = rooms->houseownerID;
    }
  });
  if (!resumeJoined || !resumeModeRide) {
    resumeJoined = true;
    auto prior = resumeModeRide;
    resumeModeRide = [prior](const RideManifest& m) {
      if (RoomMode(m.matchType)) return ResumeRoomRide(m);
      return prior && prior(m);
    };
  }
  declineRoomRide = [](int32_t) {
    if (RoomManager* rooms = RoomManager::Instance()) rooms->CleanData();
  };
  // The in-ride panels of room rides: the workout panel from the display's template, the voice
  // panel with the ride, the finish of a room workout.
  GameUIControl::templates["GameUI/DateRidingWorkoutUI"] = [](engine::GameObject* go) { DateRidingWorkoutUI::Build(go); };
  static bool rideJoined = false;
  if (!rideJoined || !RideComposition::onBuilt) {
    rideJoined = true;
    auto prior = RideComposition::onBuilt;
    RideComposition::onBuilt = [prior](RideComposition& ride) {
      if (prior) prior(ride);
      if (ride.driver && RoomMode(ride.driver->matchType))
        DateRidingVoiceUI::Build(ride.gameObject(), ride.driver->matchType);
      if (ride.driver) JoinRoomLists(*ride.driver);
    };
  }
  GameUIControl::roomWorkoutFinish = [] {
    GameUIControl* ui = GameUIControl::instance;
    if (!ui || !ui->dateridingWorkoutUI) return;
    if (auto* panel = ui->dateridingWorkoutUI->GetComponent<DateRidingWorkoutUI>()) panel->GameFinish();
  };
  // A dissolved room closes its page and opens the hall.
  if (!RoomApi::switchPage)
    RoomApi::switchPage = [](int hide, int show) {
      if (!UIManager::instance) return;
      UIManager::instance->DestoryPage(static_cast<UIPageType>(hide));
      UIManager::instance->ShowPage(static_cast<UIPageType>(show));
    };
}

}  // namespace quorin::app
