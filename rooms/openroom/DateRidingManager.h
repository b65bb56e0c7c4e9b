// DateRidingManager: the open room the rider is in (four-digit number kept as text, stamp,
// owner, seated and watching members, the route, the ride contents offered to the owner, the
// event of the room's game), its predicates, the parsers the pages need beyond the room
// endpoints', the hand-over to the ride and the room's dissolution. The shared part (number,
// stamp, state, owner, players, route, member names) is the session's one
// `api::DateRidingRoom` record (RoomApi::dateRidingMan); the member tables here follow it.
//
//   auto* m = DateRidingManager::Instance();
//   if (m->IsHouseowner() && m->IsReady()) StartTheGame();
//   m->EnterGame();   // detail, entry, real-time entry, then the loading scene
//
// The root owns one (`GameController.dateRidingMan`, slot 44). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/api/RoomApi.h"
#include "net/api/records/RoomRecords.h"
#include "shell/ManagerSlots.h"
#include "shell/MessageHub.h"

namespace quorin {

using api::DateRidingRoomState;

enum class DateRidingMemberType : int { Houseowner = 1, Participant = 2, WatchingPeople = 3 };

// The keypad let the rider in: the page shows the room view.
struct ShowDateRidingRoomMsg : HubMessage {};
// The hand-over to the ride failed: the room view polls again.
struct DateRidingStartRoomStatus : HubMessage {};

struct DateRidingMemberInfo {
  uint32_t uid = 0;
  std::string memberName;
  std::string aid;  // avatar id
  bool isReady = false;
  int32_t memberType = 0;
};

struct DateRidingMatchInfo {
  int32_t id = 0;
  int32_t type = 0;
  std::string matchName;
  float distance = 0;  // m
  float climb = 0;     // m
  float duration = 0;  // s
  bool isSteeringFeel = false;
};

// The event behind the room's game (the room detail record shared with the online rooms).
using DateRidingDetailInfo = api::RoomDetailInfo;

class DateRidingManager : public RootManager {
 public:
  // What the hand-over needs of parts built after the rooms; empty ones use the defaults.
  struct Hooks {
    // The sponsor data of the ride is asked for (campaigns).
    std::function<void()> adSpaceRequest;
    // The sponsor loading image is ready; `done` runs after it (default: at once).
    std::function<void(std::function<void()> done)> handleLoadingImage;
    // Loads the loading scene (default: scene 3).
    std::function<void()> loadRideScene;
    // Hides / shows a page (default: the UI manager).
    std::function<void(int page)> hidePage, showPage;
    // The rider's messages (default: the full-screen toast).
    std::function<void(const std::string&)> toast;
  };
  static inline Hooks hooks;
  // The setting naming the voice node of a fresh detail record.
  static constexpr const char* kVoiceNodeSetting = "open_room_voice_node";
  static std::string DefaultVoiceNode();

  DateRidingManager();
  ~DateRidingManager() override;
  // The root's manager, else the one made last (nullptr when none exists).
  static DateRidingManager* Instance();

  // --- the shared room record (one copy, RoomApi::dateRidingMan) ----------------------------
  api::DateRidingRoom& core;
  bool& isKeepDateRiding;
  std::string& roomID;
  int64_t& createRoomIDTime;
  DateRidingRoomState& roomState;
  int64_t& curUpdateStatusTime;
  uint32_t houseownerID() const { return static_cast<uint32_t>(core.owner); }

  // --- the manager's own fields --------------------------------------------------------------
  DateRidingDetailInfo detailInfo;
  bool micOpen = true, speakerOpen = true;
  int32_t maxPageNum = 1, pageIndex = 1, size = 18;

  // Members by user id: seated (owner and riders) and watching; names and avatars met so far.
  const std::map<uint32_t, DateRidingMemberInfo>& participantInfoDic() const;
  const std::map<uint32_t, DateRidingMemberInfo>& watchingInfoDic() const;
  const std::map<uint32_t, DateRidingMemberInfo>& memberInfos() const;
  // The room's current ride content and the contents loaded for the owner's choice.
  DateRidingMatchInfo routeInfo() const;
  std::vector<DateRidingMatchInfo> matchInfos() const;

  // --- predicates -----------------------------------------------------------------------------
  int32_t Eid() const { return static_cast<int32_t>(core.Eid); }
  void Eid(int32_t eid);
  bool IsHouseowner() const;
  bool IsSelfParticipant() const;
  bool IsParticipant(uint32_t uid) const { return participantInfoDic().count(uid) != 0; }
  bool IsWatchingPeople() const;
  // Every seated member is ready (true for none).
  bool IsReady() const;
  // The room number followed by the stamp's digits ("0420" and 0 give "04200").
  std::string VoiceRoomId() const;
  bool DateRidingStart() const;
  bool SceneLoadedAWhile() const;

  // --- parsers ---------------------------------------------------------------------------------
  // The detail of the room's event into `detailInfo`; "" or why it was refused (nothing changed).
  std::string ParseDetail(const nlohmann::json& data);
  // After a page of ride contents (`add` false: the first): page count and next page.
  void ParseMatchListPaging(bool add);

  // Runs `succ` once the member's name is known (asks the server when it is not).
  void GetUserInfo(uint32_t uid, std::function<void()> succ);

  // --- flow ------------------------------------------------------------------------------------
  // The hand-over to the ride: detail, entry, real-time entry, loading scene. Every failure
  // hides the overlay, shows a message and puts the room back to waiting (polling again).
  void EnterGame();
  // Closes the room page and shows the quick-play page.
  void DissolveRoom();
  // Forgets the room (the paging fields stay).
  void CleanData();

 private:
  void Sync() const;
  void EnterFailed(uint64_t attempt, const std::string& message);
  void Toast(const std::string& text) const;

  static inline DateRidingManager* last_ = nullptr;
  mutable std::vector<api::RoomPlayer> syncedPlayers_;
  mutable size_t syncedMembers_ = 0;
  mutable bool synced_ = false;
  mutable std::map<uint32_t, DateRidingMemberInfo> participants_, watchers_, members_;
  uint64_t enterAttempt_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorin
