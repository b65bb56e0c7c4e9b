// The spectator state of the whole app: the spectator-mode flag, the watched rider, the live
// rider list of the 3 s poll with the rows and search entries derived from it, the team badges,
// the riding groups of the real-time channel (301) with each rider's group, the latest position
// of each rider (264), the riders chosen for comparison and the watched rider's user record.
// Every change is announced on the root's hub with an `ObserverUIMsg`.
//
//   ObserverManager* ob = ObserverManager::Instance();
//   ob->InObserverMode(true);
//   std::string err = ob->StoreObserverNearByDataFromHTTP(reply["data"]);   // "" when stored
//   int group = ob->GetUserGroupId(2001);
//
// Main thread only, but `targetObserverUid` may be cleared from any thread (a single store).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "events/store/EventInfo.h"
#include "net/proto/Clique.pb.h"
#include "net/proto/Positions.pb.h"
#include "shell/UserInfo.h"
#include "spectator/ObserverMessages.h"

namespace quorin {

enum class ObserverMainUIType : int { NONE = 0, MAIN_2D = 1, MAIN_3D = 2 };

// One rider of the live-data reply.
struct ObserverNearByDataFromHTTP {
  uint32_t id = 0;
  int32_t power = 0, totalDistance = 0, heartRate = 0, cadence = 0, rank = 0, speed = 0, realDistance = 0;
  std::string username;
  std::string cardNumber;  // the bike number, filled after the parse
  float weight = 0;
  std::string team_name;
  std::string avatar;
  int32_t groupId = -1;
};

// A search entry: name and bike number.
struct ObserverNearByData {
  std::string Username;
  std::string bikeNo;
  uint32_t uid = 0;
};

// One row of the nearby list.
struct OBNearByItemData {
  int mId = 0;
  uint32_t uid = 0;
  std::string nickname;
  bool mIsExpand = false;
  std::string avatar;  // "P5" and the avatar number with at least four digits
  uint32_t totalDistance = 0;
  std::string bikeNo;
  float wkg = 0;
  std::string teamFlag;
  int rank = 0;
  int realDistance = 0;
};

struct ObserverTeamData {
  std::string badge;
  std::string team_name;
};

struct GroupData {
  int32_t leaderId = 0, groupId = 0, speed = 0, diffDistance = 0, diffTime = 0, frontDistance = 0,
          endDistance = 0;
  std::vector<int32_t> memberIds;
};

// One group snapshot (message 301). Before the first message there is no group list.
struct ObserverGroupData {
  int64_t serverTimeUsec = 0;
  std::optional<std::vector<GroupData>> groups;
  std::vector<int32_t> transUsers;
  // The snapshot of a real-time group message.
  static ObserverGroupData FromMessage(const proto::CliqueMessage& m);
  int GroupCount() const { return groups ? static_cast<int>(groups->size()) : 0; }
};

class ObserverManager : public engine::Component {
 public:
  // The single instance (made on first use, on an object that survives scene loads).
  static ObserverManager* Instance();
  // The instance when one exists (no creation).
  static ObserverManager* Existing();

  ObserverMainUIType mainUIType = ObserverMainUIType::MAIN_3D;
  bool mainNeedUpdate = true;
  int32_t curSelectGroupId = -1;
  std::atomic<int32_t> targetObserverUid{-1};
  int64_t lastRecv257Time = 0;
  int32_t curCompareGroupId = -1;
  std::vector<int32_t> compareUsers;
  std::vector<OBNearByItemData> displayedNearByList;
  std::vector<OBNearByItemData> nearByItemDataList;
  std::vector<ObserverNearByData> nearByDataList4Search;
  std::vector<ObserverNearByDataFromHTTP> observerNearByDataFromHTTPs;
  std::map<std::string, ObserverTeamData> observerTeamData;
  std::optional<ObserverNearByDataFromHTTP> firstRidingState;
  int32_t firstRank = 999999;
  std::optional<sync_messages::UserInfo> focusUser;
  static std::map<uint32_t, proto::MsgUserPositionMessage> msgPositionsCache;

  void Update() override { Listen(); }
  void OnDestroy() override;
  // Takes the real-time groups (301) and newer position lists (264) from the root's hub (once
  // per root; the instance calls it every frame).
  void Listen();

  bool InObserverMode() const { return inObserverMode; }
  void InObserverMode(bool on);
  bool MainNeedUpdate() const { return mainNeedUpdate; }
  const ObserverGroupData& observerGroupData() const { return _observerData; }

  // Rebuilds every rider list from the `data` member of a live-data reply and publishes
  // NEAR_BY_UPDATE. The reply is read whole first: a reply that cannot be read changes nothing
  // (no message) and its reason is returned; "" when stored.
  std::string StoreObserverNearByDataFromHTTP(const nlohmann::json& data);
  // Keeps a group snapshot when it is newer than the held one; the rider-to-group map and every
  // bike's group follow the message in any case; publishes GROUP_UPDATE.
  void StoreObserverGroupData(const ObserverGroupData& data);
  // The latest position record of every rider of the message.
  void StoreMsgPosition(const proto::MsgUserPositionsMessage* msgPos);

  void AddCompareUser(int32_t userId, int32_t groupId);
  void RemoveCompareUser(int32_t userId);
  void ClearCompareUser();

  const GroupData* GetGroupData(int32_t groupId) const;
  const GroupData* GetGroupById(int32_t groupId) const { return GetGroupData(groupId); }
  const std::vector<int32_t>* GetGroupMemberIds(int32_t groupId) const;
  // The group of a rider in the held snapshot (-1 when none); a rider listed in two groups
  // answers the later one, as every other look-up does.
  int32_t GetUserGroupId(int32_t userId) const;
  int32_t GetGroupIDByBikeID(int32_t bikeID) const;
  void UpdateBikeGroupMappings(const std::vector<GroupData>& groups);
  void SetAllplayerGroupId();

  const ObserverNearByDataFromHTTP* GetRidingState(uint32_t uid) const;
  const OBNearByItemData* GetTargetItemData(int32_t uid) const;
  const OBNearByItemData* GetDisplayNearByItemDataByUid(int32_t uid) const;
  const ObserverTeamData* GetObserverTeamData(const std::string& teamName) const;
  // The user record of the rider as the root knows it (none when unknown).
  void FocusUser(uint32_t uid);
  std::vector<RaceClimbInfo> GetRaceClimbInfos() const;
  std::optional<RaceClimbInfo> GetRaceClimbInfo(int distance) const;
  const std::vector<ObserverNearByDataFromHTTP>& GetPositions() const { return observerNearByDataFromHTTPs; }
  const std::optional<ObserverNearByDataFromHTTP>& GetFirstRidingStateByRank() const { return firstRidingState; }

  // The "P5" avatar key of an avatar number (at least four digits).
  static std::string AvatarKey(int64_t avatar);
  // The key of an avatar number written as text (0 when the text is not a whole number).
  static std::string AvatarKeyOfText(const std::string& avatar);
  // Publishes on the root's hub (nothing without a root).
  void Publish(ObserverUIMessageType type);

 private:
  static ObserverManager* instance;
  static std::weak_ptr<engine::GameObject> instanceObject_;  // gone with the object
  bool inObserverMode = false;
  ObserverGroupData _observerData;
  std::map<int32_t, int32_t> _bikeIdToGroupId;
  const void* listeningTo_ = nullptr;
  SubscriptionToken groupsToken_, positionsToken_;
  void BuildDerivedLists(const std::vector<std::pair<OBNearByItemData, ObserverNearByData>>& rows);
};

}  // namespace quorin
