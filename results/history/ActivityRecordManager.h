// The data holder of the activity history: the rider's riding profile (the profile the session
// reads, held in ProfileApi::profileData), the history pages loaded so far (riding or rowing)
// with their paging counters, the rides still waiting in the offline upload queue, and every
// record detail fetched in this run. Also the per-user keys of the Merach first-record offer
// and the offline-queue indicator.
//
//   auto* arm = ActivityRecordManager::Instance();
//   if (auto err = arm->ParseUploadInfoList(data, false); err.empty()) Fill(arm->uploadItemList);
//   if (arm->pageIndex <= arm->maxPageNum) RequestPage(arm->pageIndex);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "net/api/records/ProfileRecords.h"
#include "shell/ManagerSlots.h"
#include "shell/MessageHub.h"
#include "shell/RideTypes.h"

namespace quorin {

// The riding profile and its outside-platform links are the session's records.
using UserProfile = api::UserProfile;
using StravaInfo = api::PlatformLink;
using MerachInfo = api::PlatformLink;
using DecathlonInfo = api::PlatformLink;

// The TrainingPeaks slot of the profile; no reply fills it.
struct TrainingPeaks {
  int status = 0;
  std::string external_id, external_name, external_addr;
};

// One row of the riding history or of the offline queue.
struct UploadItemInfo {
  std::string key;  // empty for a queued ride
  std::string name;
  float distance = 0, elevation = 0, calorie = 0, time = 0;
  int64_t startTime = 0;  // ms since 1970 UTC
  double TSS = 0;
  float IF = 0;
  int type = 0;  // record type code; -100 for a queued ride
  int uploadStatus = 0;
  int total_score = 0;
  int cadence_hits = 0;
  int clientType = 0;  // MatchType of a queued ride
  float unusedElectirc = 0;
  float useElectric = 0;
};

// One row of the rowing history.
struct UploadItemInfoRower {
  std::string key, name;
  float distance = 0;
  int totalStroke = 0;
  float avgStroke = 0, calorie = 0;
  int type = 0;
  float time = 0;
  int64_t startTime = 0;
  float avgPower = 0, maxPower = 0, maxSpeed = 0;
  std::vector<int> scores;
  bool uploadStatus = false;
  int eid = 0;
  std::optional<int> evaluation;  // is_show of the evaluation, when present
};

struct RecordLegInfo {
  int eid = 0;
  std::string name;
  int rank = 0, score = 0, reach_status = 0;
};

struct RoadStatusEx {
  int id = 0;
  bool dir = false;
  float minDistance = 0, maxDistance = 0;
};

// One rider of a music race's result.
struct MusicMatchResultRow {
  int rank = 0, uid = 0;
  std::string userName;
  int sex = 0, group = 0;  // group 0 blue team, otherwise red
  std::string avatar;
  int score = 0, combo = 0, cal = 0;
};

struct ExtraPk {
  int result = 0;
  std::vector<MusicMatchResultRow> info;
};

// One stored record's detail.
struct RecordDetailInfo {
  float Ap = 0;
  int BestRank = 0, BestScore = 0, CadenceHits = 0;
  float Calorie = 0;
  int CompletionDegree = 0;
  float Distance = 0, Elevation = 0, If = 0;
  std::string Key, Name;
  float Np = 0;
  int Rank = 0;
  float Score = 0;
  std::vector<int> Scores;
  int64_t StartTime = 0;
  float Time = 0;
  int TotalScore = 0;
  float Tss = 0;
  int Type = 0;
  int UploadStatus = 0;
  float WKG = 0;
  float ExplorePercent = 0;
  int EventCount = 0;
  std::vector<RecordLegInfo> Events;
  std::vector<RoadStatusEx> RidingRoutes;
  std::optional<ExtraPk> extraPk;
  float avgPower5sec = 0, avgPower1min = 0, avgPower5min = 0, avgPower20min = 0;
  std::optional<int> evaluation;  // is_show of the evaluation, when present
  float unusedElectirc = 0, useElectric = 0;
  float unusedElectirc4Rec = 0, useElectric4Rec = 0;
  int isCountry = 0;
};

// The detail of `key` was fetched and stored; the history page shows it.
struct ShowRecordDetail : HubMessage {
  std::string key;
};

class ActivityRecordManager : public RootManager {
 public:
  static constexpr int kSlot = 32;
  static constexpr int kQueuedType = -100;

  // Neighbours outside this library; defaults in parentheses.
  struct Hooks {
    std::function<bool()> merachDeviceConnected;  // a Merach trainer is connected (false)
  };
  static Hooks hooks;

  // The root's manager, or a process-wide one when the root has none (tests of the pages).
  static ActivityRecordManager* Instance();
  // Installs the manager's factory in its root slot.
  static void InstallSlot();

  int maxPageNum = 1;
  int pageIndex = 1;
  std::vector<UploadItemInfo> uploadItemList;
  std::vector<UploadItemInfo> unUploadItemList;
  std::vector<UploadItemInfoRower> uploadItemListRower;
  std::map<std::string, RecordDetailInfo> recordDetails;
  TrainingPeaks trainingpeaks;

  // The riding profile held by the session (none until the first profile reply).
  std::optional<UserProfile>& selfUserProfile() const;

  // A riding history page (`data` of the reply): "" or why it could not be read. Entries read
  // before a bad one stay; the counters move only after a whole page.
  std::string ParseUploadInfoList(const nlohmann::json& data, bool add);
  std::string ParseUploadInfoListRower(const nlohmann::json& data, bool add);
  // Reads one record detail and stores it under `key`; nothing stored on failure.
  std::string AddRecordDetail(const std::string& key, const nlohmann::json& data);
  // A new profile; it replaces the held one only once it was read completely.
  std::string ParseUserProfile(const nlohmann::json& data);
  // Rebuilds unUploadItemList from the queue files' JSON values; on failure the list is left as
  // it was.
  std::string ParseUnUploadInfoList(const std::vector<nlohmann::json>& files);
  // Reads every queue file of the offline queue folder. A file that vanished since the folder
  // was listed (the resend worker sent it) is left out; one that cannot be read or parsed fails.
  std::string ReadQueueFiles(std::vector<nlohmann::json>& out) const;
  void FreshUploadItemState(const std::string& key, int state);

  // The offline queue holds files and their count differs from the one last seen.
  bool HaveNewUnUploadFile() const;
  void SaveFileNum() const;
  static int QueueFileCount();

  void SaveMerachFirstRecord(const std::string& key);
  bool IsBindMerachAccount() const;
  bool HasMerachFirstRecord() const;
  std::string GetMerachFirstRecord() const;
  bool ShowMerachAccountAlert() const;
  void SetMerachAlertNotShow() const;
  void clearMerachFirstRecord() const;

  // A record type code is of mode `m` (either column of the mode's codes).
  static bool IsOfMode(int code, MatchType m);
  // Local time of day "MMddHHmm".
  static std::string StartTime(int64_t ms);
  // The queued ride's name by its ride mode (the naming table of the offline queue).
  static std::optional<std::string> QueuedName(int matchType, const nlohmann::json& summary);
  // <data>/<user id>/<key>.fit for a record key the server sent; "" when the key could leave
  // the rider's folder (separators, "..", control characters) or nobody is signed in.
  static std::string RecordFilePath(const std::string& key);

 private:
  void AfterPage();
};

}  // namespace quorin
