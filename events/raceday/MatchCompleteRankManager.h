// MatchCompleteRankManager: the podium of an organised race. It keeps the riders the server has
// declared finished (the event's finisher list, then the finish messages of places 1 to 3) and
// the provisional places the server has not given yet, refilled once a second from the riders
// farthest along; it fetches the finishers' ride curves into its curve store, one after another.
// Every change is handed to the in-ride podium rows (`MatchFinishers`).
//
//   auto* podium = MatchCompleteRankManager::Instance();
//   podium->ParseData(reply["data"]);
//   podium->UpdateRankDataByNearPosition(&leaders);   // once a second
//
// The root owns one (`GameController.matchCompleteManager`). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Task.h"
#include "events/raceday/FitDataManager.h"
#include "net/proto/Positions.pb.h"
#include "net/realtime/SessionMessages.h"
#include "ride/hud/panels/MatchRankRows.h"
#include "shell/ManagerSlots.h"
#include "shell/RideTypes.h"

namespace quorin {

class MatchCompleteRankManager : public RootManager {
 public:
  static constexpr int kSlot = 23;
  // How long a finisher's avatar is awaited from the profile reply.
  static constexpr double kProfileWaitSeconds = 5.0;

  // Neighbours; absent ones use the root and the session.
  struct Hooks {
    std::function<MatchType()> mode;
    std::function<float()> raceDistance;  // the selected event's race distance (0: none)
    std::function<bool(uint32_t uid, std::string& nickname, std::string& avatar)> knownUser;
    std::function<void(uint32_t uid)> requestProfile;
    // Fetches one curve; the reply's data, or none when it failed.
    std::function<engine::Task<std::optional<nlohmann::json>>(uint32_t uid, std::string key)>
        fetchCurve;
  };
  static inline Hooks hooks;

  FitDataManager fitDataManager;
  std::map<uint32_t, MatchCompleteData> dataServerRankDic;
  std::map<uint32_t, MatchCompleteData> dataNearRankDic;
  int profileWaits = 0;  // avatar waits started (kept for the logs and tests)

  static MatchCompleteRankManager* Instance();

  // Stores every finisher of the list; stops at the first bad element ("" or the error).
  std::string ParseData(const nlohmann::json& list);
  void ReceiveMatchAchievement(const sync_messages::MatchResultInfo& info);
  void UpdateRankDataByNearPosition(const std::vector<proto::MsgUserPositionMessage>* leaders);
  std::vector<MatchCompleteData> GetServerCompleteDatas() const;
  std::vector<MatchCompleteData> GetNearByCompleteDatas() const;
  bool IsDataEmpty() const { return dataServerRankDic.empty(); }
  bool IsHaveServerDataById(uint32_t uid) const { return dataServerRankDic.count(uid) != 0; }
  bool IsHaveNearDataById(uint32_t uid) const { return dataNearRankDic.count(uid) != 0; }
  bool IsHaveAllDataById(uint32_t uid) const {
    return IsHaveServerDataById(uid) || IsHaveNearDataById(uid);
  }
  const MatchCompleteData* GetServerDataById(uint32_t uid) const;
  const MatchCompleteData* GetNearDataById(uint32_t uid) const;
  const MatchCompleteData* GetAllDataById(uint32_t uid) const;
  bool IsHaveServerDataByRank(int rank) const { return GetServerDataByRank(rank) != nullptr; }
  bool IsHaveNearDataByRank(int rank) const { return GetNearDataByRank(rank) != nullptr; }
  const MatchCompleteData* GetServerDataByRank(int rank) const;
  const MatchCompleteData* GetNearDataByRank(int rank) const;
  int CalculateMissingRank() const;
  void UpdateDataToServerList(const MatchCompleteData& d);
  void AddDataToServerList(const MatchCompleteData& d);
  void AddDataToNearList(const MatchCompleteData& d);
  void RemoveServerDataToList(const MatchCompleteData* d);
  void RemoveNearDataToList(const MatchCompleteData* d);
  void ClearServerRankList();
  void ClearNearRankList();
  void ResetData();
  // The curve fetch pass: each server finisher's curve, one after another; false when a reply
  // could not be read (the curves before it stay).
  engine::Task<bool> GetFitData();
  bool IsValidMatchType() const;
  static bool IsValidRank(int rank) { return rank >= 1 && rank <= 3; }
  static void Sort(std::vector<MatchCompleteData>& list);
  MatchCompleteData CreateMatchCompleteData(const sync_messages::MatchResultInfo& info);
  std::string GetHeader(uint32_t uid);
  void RequestUserProfile(uint32_t uid);

  // Hands the podium to the in-ride rows.
  void Publish() const;

 private:
  bool KnownUser(uint32_t uid, std::string& nickname, std::string& avatar) const;
  engine::Task<void> AwaitAvatar(uint32_t uid);
};

}  // namespace quorin
