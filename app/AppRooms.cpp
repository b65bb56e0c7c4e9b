#include "app/AppRooms.h"

#include "engine/Log.h"
#include "events/raceday/ActivityCtrlMan.h"
#include "home/HomepageUI.h"
#include "net/api/RoomApi.h"
#include "rooms/RoomManager.h"
#include "rooms/RoomHallUI.h"
#include "rooms/RoomRoomUI.h"
#include "shell/Resources.h"
#include "shell/GameController.h"
#include "shell/ManagerSlots.h"
#include "shell/UIManager.h"
#include "shell/services/QuickJumpManager.h"
#include "shell/services/SystemCopyBuffer.h"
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

void InstallRoomPages() {
  // The room page (page 44) and the hall (page 45) from their templates, named in the page table.
  Resources::RegisterTemplate("Pages/RoomUI", [](engine::GameObject* parent) {
    return RoomRoomUI::Build(parent)->gameObject()->shared_from_this();
  });
  Resources::RegisterTemplate("Pages/RoomHallUI", [](engine::GameObject* parent) {
    return RoomHallUI::Build(parent)->gameObject()->shared_from_this();
  });
  nlohmann::json table = nlohmann::json::object();
  if (auto text = Resources::LoadText("Pages/url")) {
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_object()) table = j;
  }
  table["RoomUI"] = "RoomUI";
  table["RoomHallUI"] = "RoomHallUI";
  Resources::SetText("Pages/url", table.dump());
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
  // A group workout room rides the room's loaded workout.
  RoomManager::hooks.selectWorkout = [](int wid) {
    TrainingMan* tm = TrainingMan::Instance();
    if (!tm) return;
    tm->AdoptRaceData();
    auto it = tm->workoutDict.find(wid);
    if (it != tm->workoutDict.end()) tm->selectedNormalWorkout = it->second;
    else engine::Log::Warning("[Room] the room workout's steps are not loaded");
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
