// RoomManager: everything the app knows about the online room the rider is in (number, owner,
// seat, member tables, settings, the ride detail of the room's event, the room state), the
// parsers that fill it from the room answers, the join flow (check, decision, join, error
// dialogs), the staggered ride entry, the heartbeat while a participant rides, and leaving.
// The room's shared state (number, state, owner, settings, detail) is the session's one
// `api::OnlineRoom` record (RoomApi::roomManager); this class adds the rest.
//
//   auto* rooms = RoomManager::Instance();
//   rooms->ClickRoomHall(1234);            // check, decide, join: the room page or the ride
//   if (rooms->IsHouseowner() && rooms->IsReady()) StartTheRace();
//
// The root owns one (`GameController.roomManager`, slot 46). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Task.h"
#include "net/api/RoomApi.h"
#include "net/api/records/RoomRecords.h"
#include "shell/ManagerSlots.h"
#include "shell/MessageHub.h"
#include "services/SystemCopyBuffer.h"  // RoomJoinType

namespace quorin {

using api::RoomRoomState;


enum class RoomType : int { Single = 11, Group = 12, PK = 14 };
enum class RoomMemberType : int {
  Houseowner = 1, Participant = 2, WatchingPeople = 3, Machine = 4, WaitBlank = 5, Disable = 6
};
enum class RoomShowType : int { HomePage = 0, InputPassword = 1, CreateRoom = 2, ModifySetting = 3 };

// The room page resumes its status poll.
struct RoomStartRoomStatus : HubMessage {};
// Draws the room page (after a join or for the keypad).
struct ShowRoomRoomMsg : HubMessage {};
// The room hall stops its polling (a room page took over).
struct RoomHallStatusClose : HubMessage {};

// One member of the room.
struct RoomPlayerInfo {
  uint32_t uid = 0;
  std::string memberName;
  std::string aid;  // avatar id
  bool isReady = false;
  RoomMemberType memberType = RoomMemberType::Participant;
  int32_t order = 0;  // index in the list it came from
};

// A route choice.
struct BasicMatchInfo {
  int32_t id = 0;
  std::string name;
  int32_t distance = 0;
  float elevation = 0;
  int32_t duration = 0;
  bool isSteeringFeel = false;
};

// A workout choice.
struct BasicWorkoutsInfo {
  int32_t id = 0;
  std::string name;
  float IF = 0, TSS = 0;
  int32_t duration = 0;
};

// The working copy of the settings on the settings pages.
struct BasicRoomSettingBefore {
  RoomType type = RoomType::Single;
  int32_t id = 0, open = 0, watch = 0;
  BasicMatchInfo basicMatchInfo;
  BasicWorkoutsInfo basicWorkoutsInfo;
  void Reset() { id = 0; }
};

struct RoomSettingType {
  int id = 0, status = 0;  // status 1: available
  std::string name;
};
struct RoomSettingOpen {
  int id = 0;
  std::string name;
};
using RoomSettingWatch = RoomSettingOpen;

// The settings catalogue ("data" of GET /api/v2/match/room/config).
struct RoomSettingParse {
  std::vector<RoomSettingType> type;
  std::vector<BasicMatchInfo> lines;
  std::vector<BasicWorkoutsInfo> workouts, otm_workouts;
  std::vector<RoomSettingOpen> open;
  std::vector<RoomSettingWatch> watch;
};

// The room check answer. Its `password` only decides the message; it is never kept or sent.
struct BasicRoomCheckState {
  int32_t no = 0;
  std::string name;
  int32_t open = 0, watch = 0;
  std::optional<std::string> password;
  bool full = false, isGaming = false;
  int32_t eid = 0, owner = 0, type = 0;
};

// One row of the room hall.
struct BasicHallItemData {
  int32_t no = 0, open = 0, watch = 0;
  RoomType type = RoomType::Single;
  int32_t distance = 0;
  std::string title, name;
  int32_t ownerid = 0;
  std::string ownername;
  int32_t limit = 0, num = 0, status = 0;
};

// A rowing rank row.
struct UnlimitSceneRankInfo {
  int32_t rank = 0, uid = 0;
  std::string name, aid;
  float score = 0;
  int32_t strokeCount = 0;
};

class RoomManager : public RootManager {
 public:
  // What the room needs of parts built after it or outside the app's core; empty ones are
  // skipped.
  struct Hooks {
    // Shows / hides a page of the page table (default: the UI manager).
    std::function<void(int page)> showPage, destroyPage;
    std::function<bool(int page)> pageActive;
    // Selects the loaded workout `wid` as the ride's workout (group workout rooms).
    std::function<void(int wid)> selectWorkout;
    // The sponsor image of the loading scene is ready (campaigns); `done` runs after it.
    std::function<void(std::function<void()> done)> handleLoadingImage;
    // Loads the loading scene (default: scene 3).
    std::function<void()> loadRideScene;
  };
  static inline Hooks hooks;
  // The rooms' local clock in ms (default: the local UTC clock); tests step it.
  static inline std::function<int64_t()> clockMs;
  static int64_t NowMs();
  // Key-value keys of the room.
  static constexpr const char* kRoomId = "RoomId";
  static constexpr const char* kRoomEid = "RoomEid";
  static constexpr const char* kRoomTimeStamp = "RoomTimeStamp";
  // Seconds between two heartbeats of a riding participant.
  static constexpr double kHeartBeatSeconds = 30;
  // A step of the ride entry that has not answered by then counts as failed.
  static constexpr double kEntryGuardSeconds = 20;
  // The voice node a detail without one uses (a setting).
  static constexpr const char* kVoiceNodeSetting = "room_voice_node";

  RoomManager();
  ~RoomManager() override;
  // The root's manager, else the one made last (nullptr when none exists).
  static RoomManager* Instance();

  // --- the shared room record (one copy, RoomApi::roomManager) ------------------------------
  api::OnlineRoom& core;
  int32_t& roomID;
  int64_t& houseownerID;
  RoomRoomState& roomState;
  int64_t& serverStatusTime;
  api::RoomDetailInfo& detailInfo;
  api::BasicRoomSettingInfo& basicRoomSettingInfo;

  // --- the room store's own fields ----------------------------------------------------------
  int32_t seat = 0;
  int64_t createRoomIDTime = 0;
  bool isKeepRoom = false;
  bool isEnterRoomFromHomePage = false;
  int32_t clickRoomId = 0;
  std::string roomHallEntryName;
  std::vector<RoomPlayerInfo> watchingInfoList;
  std::vector<BasicHallItemData> hallItemList;
  std::map<uint32_t, RoomPlayerInfo> participantInfoDic, watchingInfoDic, memberInfos;
  BasicRoomSettingBefore settingBefore;
  std::optional<RoomSettingParse> roomSettingParse;
  RoomShowType roomShowType = RoomShowType::HomePage;
  int64_t localStatusTime = 0;
  bool micOpen = false, speakerOpen = true;
  bool isShowNewerSub = false, isShowGuideUI = false;
  bool isTeamWorkoutOver = false;
  std::vector<UnlimitSceneRankInfo> UnlimitRankList;
  std::optional<UnlimitSceneRankInfo> myRank;
  std::vector<BasicMatchInfo> matchInfos;

  // --- predicates -----------------------------------------------------------------------------
  int32_t Eid() const { return static_cast<int32_t>(detailInfo.eid); }
  void Eid(int32_t eid);
  bool IsHouseowner() const;
  bool IsSelfParticipant() const;
  bool IsParticipant(uint32_t uid) const { return participantInfoDic.count(uid) != 0; }
  bool IsWatchingPeople() const;
  // Room number followed by the creation stamp ("1234" and 0 give "12340").
  std::string VoiceRoomId() const;
  bool RoomStart() const;
  bool IsMatch() const { return detailInfo.type == "room_match"; }
  bool IsTeamWorkout() const { return detailInfo.type == "room_regiment"; }
  bool IsCoach() const;
  bool IsCoachById(uint32_t id) const;
  bool IsVirtualCoach() const;
  bool IsNarrater() const { return false; }
  // Every participant is ready (true for none).
  bool IsReady() const;
  bool IsHall() const;
  // The voice room the rider joined last ("" when none); leaving uses it, not the cleared room.
  const std::string& JoinedVoiceRoom() const { return joinedVoiceRoom_; }

  // --- parsers ("data" of the answers); "" or why the answer was refused (nothing changed) ---
  std::string ParseRoomInfo(const nlohmann::json& data);
  std::string ParseRoomState(const nlohmann::json& data);
  std::string ParseMemberInfo(const nlohmann::json& list);
  std::string ParseDetail(const nlohmann::json& data);
  std::string ParseMatchList(const nlohmann::json& list);
  // The rowing rank answer ("ranks", "my").
  std::string Parse(const nlohmann::json& data);

  // Runs `succ` once the member's name is cached (asks the server when it is not).
  void GetUserInfo(uint32_t uid, std::function<void()> succ);
  // Forgets the room (seat, hall list and a few page flags survive); stops the heartbeat.
  void CleanData();
  // Closes the room page and shows the hall, without a request; stops the heartbeat.
  void DissolveRoom();
  engine::Task<bool> RequestHallData();
  engine::Task<bool> RequestSettingData();
  engine::Task<bool> RequestLineList();

  // --- join flow ------------------------------------------------------------------------------
  void ClickRoomHall(int32_t roomId);
  void ClickRoomInputPassword(int32_t roomId, std::string password);
  void JoinRoomFromHomepage();
  // An invitation read from the clipboard: `data` is the code lookup's answer.
  void CheckCode(RoomJoinType joinType, const std::string& code, std::string password, const nlohmann::json& data);
  engine::Task<std::optional<BasicRoomCheckState>> CheckRoomInfo(RoomJoinType joinType, int32_t roomId);
  void CheckRoomResultHandle(RoomJoinType joinType, int32_t roomId, std::optional<std::string> roomPassword,
                             const BasicRoomCheckState& state);
  void RequestJoinRoom(RoomJoinType joinType, int32_t roomId, std::optional<std::string> roomPassword,
                       const BasicRoomCheckState& state);
  void JoinRoomErrorCode(RoomJoinType joinType, bool checkCode, int64_t code, const std::string& errorMessage);
  void JoinRoomEvent(int cmd, int32_t roomid, int type);
  // The decision message (a language key for race rooms, a fixed text otherwise) and whether
  // the rider may join.
  static std::pair<std::string, bool> Decide(RoomJoinType joinType, const std::optional<std::string>& roomPassword,
                                             const BasicRoomCheckState& state);
  // The room link (quick-jump type 7).
  void HandleRoomLink(int32_t num);

  // --- ride entry, heartbeat, leave -----------------------------------------------------------
  void RequestEnterGame();
  void DelayEnterGame(int32_t roomId, int32_t eid);
  // Seconds a seat waits before entering (seat / 3 + 0.2).
  static double EnterDelay(int32_t seat) { return seat / 3 + 0.2; }
  void StartHeartBeatCor();
  void StopHeartBeatCor();
  bool HeartBeatRunning() const;
  void RequestHeartBeat();
  void RequestLeaveRoom();
  void Popup();
  void UpdatePrefsTimeStamp(int64_t seconds);
  bool CanRejoinRoom() const;
  void Recover(int32_t roomId, int32_t eid);
  void FetchRank(int32_t eid, std::function<void()> callback);

  // --- crash restore ---------------------------------------------------------------------------
  // The records the resume manifest keeps, by field name; the room's password only encrypted
  // with the credential cipher.
  nlohmann::json DetailJson() const;
  nlohmann::json SettingsJson() const;
  nlohmann::json ParticipantsJson() const;
  // Writes the saved room back; "" or why the records cannot be read (nothing changed).
  std::string Restore(const nlohmann::json& detail, const nlohmann::json& settings, const nlohmann::json& participants,
                      bool keepRoom, int64_t room, int64_t createTime, int64_t owner);
  // A room on a real-world route (`detailInfo.isFitLine`): fetches its route file (cached by
  // hash) and loads it into the route profile, then `loaded`; a fetch or a file that cannot be
  // read logs "Get Route Error" and runs `failed`. Without a real route `loaded` runs at once.
  // A file that arrives once `wanted` says no is not read, and neither callback runs.
  void LoadRoute(std::function<void()> loaded, std::function<void()> failed, std::function<bool()> wanted = {});

  // --- voice ----------------------------------------------------------------------------------
  // Joins the room's voice room as speaker; the id is remembered for the leave.
  bool JoinVoice();
  // Leaves the voice room joined last.
  void QuitVoice();

 private:
  engine::Task<void> ClickRoomHallTask(int32_t roomId);
  engine::Task<void> CheckThenDecide(RoomJoinType joinType, int32_t roomId, std::optional<std::string> password);
  engine::Task<void> JoinTask(RoomJoinType joinType, int32_t roomId, std::optional<std::string> roomPassword,
                              BasicRoomCheckState state);
  engine::Task<void> HeartBeatRoutine();
  engine::Task<void> LeaveTask();
  void EnterChain(int32_t roomId, int32_t eid, uint64_t attempt);
  void FetchDetail(uint64_t attempt, std::function<void()> succ);
  // The room entry request, then the real-time entry.
  void EnterRoom(int32_t roomId, int32_t eid, uint64_t attempt);
  void SendEnterRoom(int32_t eid, uint64_t attempt, bool lastTry);
  void EnterSucceeded(int32_t eid, uint64_t attempt);
  void EntryFailed(uint64_t attempt, const std::string& message);
  // Starts the guard of the entry step that begins now (it fails the chain after
  // kEntryGuardSeconds unless a later step began or the chain ended).
  void GuardStep(uint64_t attempt);
  void ShowPage(int page);
  bool PageActive(int page) const;

  static inline RoomManager* last_ = nullptr;
  engine::RoutineHandle heartBeat_;
  std::string joinedVoiceRoom_;
  uint64_t entryAttempt_ = 0;  // the running entry chain (0: none)
  uint64_t entryStep_ = 0;     // the entry step whose guard runs
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorin
