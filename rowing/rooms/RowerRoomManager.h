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
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "rowing/rooms/RowerRoomRecords.h"
#include "shell/ManagerSlots.h"

namespace quorin {

class RowerRoomManager : public RootManager {
 public:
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
  RowerRoomShowType roomShowType = RowerRoomShowType::HomePage;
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

 private:
  int64_t Now() const;
};

}  // namespace quorin
