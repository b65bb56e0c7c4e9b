// RowerRoomManager: everything the app knows of the rider's rower room (root slot 45,
// "rowerRoomManager"): the room's number and owner, members and watchers, the race detail, the
// settings as answered and as edited, the hall list, the member-name cache, the race ranks, the
// room's life-cycle state and the page's view; its parsers of room answers, its queries, its
// reset and the keys it keeps in the key-value store ("RowerRoomId", "RowerRoomEid",
// "RowerRoomTimeStamp").
//
//   RowerRoomManager* rooms = RowerRoomManager::Instance();
//   if (auto err = rooms->ParseRoomState(statusData); !err.empty()) Log::Error(err);
//   if (rooms->IsHouseowner()) ShowStartButton();
//
// Main thread only.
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
#include "rowing/rooms/RowerRoomRecords.h"
#include "shell/ManagerSlots.h"

namespace quorin {

class RowerRoomManager : public RootManager {
 public:
  // What the room needs of parts above it; empty ones are skipped.
  struct Hooks {
    // The sponsor spaces of the race (asked when a race is entered).
    std::function<void()> requestAdSpace;
    // The sponsor's loading picture is ready; `done` runs after it.
    std::function<void(std::function<void()> done)> handleLoadingImage;
    // Loads the loading scene (default: scene 3).
    std::function<void()> loadRideScene;
  };
  static inline Hooks hooks;
  static constexpr double kHeartBeatSeconds = 30;
  // An entry step that has not answered by then counts as failed.
  static constexpr double kEntryGuardSeconds = 20;
  static constexpr int kSlot = 45;
  static constexpr const char* kRoomIdKey = "RowerRoomId";
  static constexpr const char* kEidKey = "RowerRoomEid";
  static constexpr const char* kTimeStampKey = "RowerRoomTimeStamp";

  static RowerRoomManager* Instance();
  static void InstallSlot();

  int roomID = 0;
  uint32_t houseownerID = 0;
  int64_t createRoomIDTime = 0;
  bool isKeepRowerRoom = false;
  bool isEnterRoomFromHomePage = false;
  int clickRoomId = 0;
  std::string roomHallEntryName;
  std::vector<RowerRoomPlayerInfo> watchingInfoList;
  std::vector<HallItemData> hallItemList;
  std::map<uint32_t, RowerRoomPlayerInfo> participantInfoDic;
  std::map<uint32_t, RowerRoomPlayerInfo> watchingInfoDic;
  std::map<uint32_t, RowerRoomPlayerInfo> memberInfos;
  RowerRoomRaceDetail detailInfo;
  RoomSettingInfo roomSettingInfo;
  RoomSettingBefore settingBefore;
  std::optional<RowerRoomSettingParse> rowerRoomSettingParse;
  RowerRoomRoomState roomState = RowerRoomRoomState::None;
  RoomShowType roomShowType = RoomShowType::HomePage;
  int64_t serverStatusTime = 0;
  int64_t localStatusTime = 0;  // whole seconds
  bool micOpen = true, speakerOpen = true;
  std::vector<UnlimitSceneRankInfo> UnlimitRankList;
  std::optional<UnlimitSceneRankInfo> myRank;

  // The signed-in rider's id (the root's user; tests may set it).
  static inline std::function<uint32_t()> selfId;
  // Local time in whole seconds (NetManager.GetTime / 1000; tests may set it).
  static inline std::function<int64_t()> localSeconds;
  // The server clock in ms (NetworkController.GetServerTime; tests may set it).
  static inline std::function<int64_t()> serverMs;

  // The signed-in rider's id (selfId when set, else the root's user).
  static uint32_t SelfUid();
  // Local time in whole seconds (localSeconds when set, else the clock).
  static int64_t NowS();

  int Eid() const { return detailInfo.eid; }
  void Eid(int eid) { detailInfo.eid = eid; }
  bool IsHouseowner() const;
  bool IsSelfParticipant() const;
  bool IsParticipant(uint32_t uid) const { return participantInfoDic.count(uid) > 0; }
  bool IsWatchingPeople() const;
  // The voice room: the room number directly followed by createRoomIDTime ("570").
  std::string VoiceRoomId() const;
  // The race has started on the server clock.
  bool RowerRoomStart() const;
  // Every seated member is ready (true without any).
  bool IsReady() const;
  // Stores `time` (whole seconds) under "RowerRoomTimeStamp" as decimal text: exact at any date.
  static void UpdatePrefsTimeStamp(int64_t time);
  // The stored stamp: the decimal text, or the single-precision value an older version wrote.
  static int64_t PrefsTimeStamp();
  // Less than 600 s since the stored stamp, counted in whole 64-bit seconds.
  bool CanRejoinRoom() const;

  // The parsers of room answers: "" or why the answer could not be read. An answer is read
  // whole before it replaces anything, so one that cannot be read leaves the room as it was.
  std::string ParseRoomInfo(const nlohmann::json& j);
  std::string ParseRoomState(const nlohmann::json& j);
  std::string ParseMatchDetail(const nlohmann::json& j);
  std::string ParseMemberInfo(const nlohmann::json& array);

  // Resets the room for a new start (keys included).
  void CleanData();
  // Forgets the kept room when the rider is forced out.
  void Popup();
  // Writes the two room keys back after a crash.
  void Recover(int roomId, int eid);

  // The crash record's form of the detail and the participants.
  nlohmann::json StoredDetail() const { return StoredRowerRoomDetail(detailInfo); }
  nlohmann::json StoredParticipants() const;
  std::string RestoreParticipants(const nlohmann::json& j);

  // --- the ways in, the decision and the join -------------------------------------------------
  // The room check; none when it failed or was refused (the refusal has shown its dialog).
  engine::Task<std::optional<RoomCheckState>> CheckRoomInfo(RoomJoinType joinType, int roomId);
  // The decision's tip (a language key) and whether the rider may join. `typedPassword` is what
  // the rider typed or the invitation carried: whether one was given is all that counts here,
  // the server checks it.
  static std::pair<std::string, bool> Decide(RoomJoinType joinType, const std::string& typedPassword,
                                             const RoomCheckState& state);
  void CheckRoomResultHandle(RoomJoinType joinType, int roomId, std::string roomPassword, const RoomCheckState& state);
  void ClickRoomHall(int roomId);
  void ClickRoomInputPassword(int roomId, std::string password);
  // An invitation recognised on the clipboard (`data` of the code lookup).
  void CheckCode(RoomJoinType joinType, const std::string& code, std::string password, const nlohmann::json& data);
  void JoinRoomFromHomepage();
  // A room link: the check and the decision as a hall row would run them.
  void HandleRoomLink(int roomId);
  void RequestJoinRoom(RoomJoinType joinType, int roomId, std::string roomPassword, const RoomCheckState& state);
  void JoinRoomErrorCode(RoomJoinType joinType, int64_t code, const std::string& errorMessage);
  void JoinRoomEvent(int cmd);

  // --- the race -------------------------------------------------------------------------------
  void RequestEnterGame();
  // Enters the race once: a call while an entry runs sends nothing; each entry ends in Gaming or
  // in WaitingStart with RowerRoomStartRoomStatus published.
  void RequestEnterGame(int roomId, int eid);
  bool Entering() const { return entryAttempt_ != 0; }
  void StartHeartBeatCor();
  void StopHeartBeatCor();
  bool HeartBeatRunning() const;
  void RequestHeartBeat();
  // Closes the room page and shows the hall (the room data stay).
  void DissolveRoom();

  // --- the room page's requests ----------------------------------------------------------------
  // The status; `applied` runs after a newer answer was read into the room.
  void RequestRoomStatus(std::function<void()> applied);
  // The owner's start: `succ` with the new race id, else `fail` (after the code's toast).
  void RequestStartGame(std::function<void(int eid)> succ, std::function<void()> fail);
  // Leaving: true when the server let the rider go.
  engine::Task<bool> RequestLeaveRoom();
  // Create (in CreateRoom mode) or change the settings with `settingBefore`; the answer code
  // (200 when the room answer was read), -1 for a failed request.
  engine::Task<int64_t> RequestCreateRoom();
  engine::Task<int64_t> RequestModifyRoomSetting();
  // Runs `succ` once `memberInfos` knows `uid` (asks the server when it does not).
  void GetUserInfo(uint32_t uid, std::function<void()> succ);

  // --- bots, lists, ranks ----------------------------------------------------------------------
  engine::Task<bool> RequestAddRebot(int level);
  void RequestRemoveRebot(int uid);
  engine::Task<bool> RequestSettingData();
  engine::Task<bool> RequestHallData();
  void FetchRank(int eid, std::function<void()> callback);
  // Reads a rank answer ({ranks, my}); rows before an unreadable one stay.
  std::string Parse(const nlohmann::json& j);

  // Hands the race to the session's room record, which the race result's upload reads.
  void MirrorRaceForUpload() const;

  // The configured map's name (type 0) or its room-page picture (other types); "" when none.
  std::string MapInfo(int type) const;
  // The configured distance's name ("2000m"); "" when none.
  std::string Distance() const;

 private:
  int64_t Now() const;
  engine::Task<void> CheckThenDecide(RoomJoinType joinType, int roomId, std::string password);
  engine::Task<void> ClickRoomHallTask(int roomId);
  engine::Task<void> JoinTask(RoomJoinType joinType, int roomId, std::string roomPassword, RoomCheckState state);
  engine::Task<void> EnterTask(int roomId, int eid, uint64_t attempt);
  engine::Task<void> HeartBeatRoutine();
  void EntryFailed(uint64_t attempt);
  bool PageShown(int page) const;
  void EmptyClipboardOfInvitation();

  std::string inviteInUse_;  // the invitation code the rider is following

  uint64_t entryAttempt_ = 0;  // the running entry (0: none)
  uint64_t entrySerial_ = 0;
  engine::RoutineHandle heartBeat_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorin
