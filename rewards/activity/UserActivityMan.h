// The campaign activity store: the home banners, the activity list, the selected activity's
// detail and task groups, the rider's reward records (paged by 20), the award broadcasts of
// other riders, and the navigation flags the activity pages share. Every request goes under
// "/api/v2/match/activity" (plus the broadcast request) and answers false or null on any
// failure, an unreadable reply included, leaving the message to the page.
//
//   UserActivityMan::Install();                              // slot 48, before the root is made
//   auto* uam = UserActivityMan::Instance();
//   if (co_await uam->RequestActivityList()) Draw(uam->activityItemList);
//   auto award = co_await uam->RequestLottery(uam->currentActivityId, 0);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Task.h"
#include "rewards/tasks/TaskFinish.h"
#include "shell/ManagerSlots.h"
#include "shell/MessageHub.h"

namespace quorin {

struct BannerItem {
  int32_t actid = 0;
  std::string banner;
  int32_t status = 0;  // 1: opens the task centre while not ended
  bool ended = false;
};

struct ActivityItem {
  int32_t actid = 0;
  std::string name;
  bool has_hint = false;
};

struct ActivityDetail {
  int32_t actid = 0;
  std::string name, subject, subtitle;
  int64_t start_at = 0, end_at = 0;
  std::string rules;
  int32_t status = 0;  // -1: not enrolled
  int32_t stage = 1;   // 1 running, 2 ended (recomputed from the server clock)
};

struct ActivityInfoPrize {
  std::string name, img;
};

struct ActivityInfoGroupItem {
  std::string name, img, from;
};

struct ActivityInfo {
  ActivityDetail info;
  std::optional<ActivityInfoPrize> grand_prize;
  std::optional<std::vector<ActivityInfoGroupItem>> awards;
};

struct GroupAward {
  std::string text, name, img;
};

struct GroupPreCondition {
  int32_t tgid = 0;
  std::string name;
};

struct TaskAward {
  std::string name, img;
};

struct TaskInfo {
  int32_t tid = 0;
  std::string name;
  int32_t total = 0, num = 0, status = 0, start_type = 0, entry_type = 0, sport_mode = 0;
  std::optional<TaskAward> award;
  int32_t index = 0;
  JumpType jump;
};

struct GroupInfo {
  int32_t tgid = 0;
  std::string name;
  int64_t start_at = 0, end_at = 0;
  int32_t total = 0, num = 0, status = 0;
  std::vector<TaskInfo> tasks;
  std::optional<GroupAward> award;
  std::optional<GroupPreCondition> pre_cond;
};

struct Progress {
  int32_t total = 0, num = 0, status = 0;
  std::optional<GroupAward> prize;
};

struct TaskCenterInfo {
  std::vector<GroupInfo> groups;
  std::optional<Progress> progress;
};

struct AwardEquipment {
  std::string male_eid, female_eid;
  bool has_expire = false;
  int32_t expire_days = 0;
};

struct Award {
  std::string name, img, type;  // type "equipment", "manual" or another kind
  std::optional<AwardEquipment> equipment;
};

struct ReceiveAward {
  Award award;
};

struct LotteryAward {
  int32_t win = 0;  // 1: won
  Award award;
};

struct RewardRecordItem {
  std::string type, name, img, get_at, code_img;
  int32_t status = 0;  // 1: shipped
  std::string contact;
};

struct UserActivityBroadcast {
  uint32_t uid = 0;
  std::string user_name;
  int32_t actid = 0, tgid = 0, tid = 0, aid = 0;
  std::string name;
  int64_t time = 0;
};

// The readers of the replies: each answers nullopt when a present key has the wrong type.
std::optional<std::vector<BannerItem>> ReadBanners(const nlohmann::json& data);
std::optional<std::vector<ActivityItem>> ReadActivityItems(const nlohmann::json& data);
std::optional<ActivityInfo> ReadActivityInfo(const nlohmann::json& data);
std::optional<TaskCenterInfo> ReadTaskCenterInfo(const nlohmann::json& data);
std::optional<ReceiveAward> ReadReceiveAward(const nlohmann::json& data);
std::optional<LotteryAward> ReadLotteryAward(const nlohmann::json& data);
std::optional<std::vector<RewardRecordItem>> ReadRewardRecordPage(const nlohmann::json& data);
std::optional<std::vector<UserActivityBroadcast>> ReadBroadcasts(const nlohmann::json& data);

// Hub messages of the activity pages.
struct UserActivityStatus : HubMessage {};
struct UserActivityRewardStatus : HubMessage {};
struct UserActivityReward : HubMessage {
  int32_t taskId = 0, index = 0;
};
struct UserActivityRewardPop : HubMessage {
  int32_t pos = 0;
  float positionX = 0, positionY = 0;
  std::string rewardUrl, rewardName;
};
struct UserTaskCenterStatus : HubMessage {};

class UserActivityMan : public RootManager {
 public:
  static constexpr int kSlot = 48;
  static constexpr int kRecordPageSize = 20;

  // What the store reads of the app (defaults: the session's server clock).
  struct Hooks {
    std::function<int64_t()> serverTimeMs;
    std::function<std::string()> token;  // default: the root's server token
  };
  static inline Hooks hooks;

  int bannerSelectIndex = 0;
  int currentActivityId = 0;
  int currentGroupId = 0;
  int currentGroupIndex = 0;
  ActivityInfo activityInfo;
  RewardRecordItem rewardRecordInfo;
  GroupInfo groupInfo;
  TaskCenterInfo taskCenterInfo;
  std::vector<BannerItem> bannerItemList;
  std::vector<ActivityItem> activityItemList;
  std::vector<RewardRecordItem> rewardRecordItemList;
  bool toTaskCenterFromBanner = false;
  int toUserActivityType = 0;  // 1: opened from the quick-play start page
  bool toEquipFromTaskCenter = false;
  std::deque<UserActivityBroadcast> broadcastList;
  int repetTime = 1;

  static void Install();
  static UserActivityMan* Instance();

  engine::Task<bool> RequestActivityBannerData();
  engine::Task<bool> RequestActivityList();
  // The detail (stage recomputed from server time), or nullopt.
  engine::Task<std::optional<ActivityInfo>> RequestActivityInfo(int activityId);
  // True only for envelope code 200; then the held detail counts the rider as enrolled.
  engine::Task<bool> RequestJoinActivity(int activityId);
  engine::Task<bool> RequestTaskCenterInfo(int activityId);
  engine::Task<std::optional<ReceiveAward>> RequestReceiveReward(int activityId, int groupId, int taskId, int index);
  // Group 0 draws the prize over all groups.
  engine::Task<std::optional<LotteryAward>> RequestLottery(int activityId, int groupId);
  // The next page of the rider's records (a partly filled last page is fetched again); the whole
  // list, or nullopt on failure.
  engine::Task<std::optional<std::vector<RewardRecordItem>>> RequestReceiveRewardList(int activityId);
  // Exactly one of the callbacks runs per request.
  void RequestBroadcastData(std::function<void()> success, std::function<void()> fail, int actid);

  // Replaces the broadcast queue with `data`'s array; false (queue kept) when unreadable.
  bool ParseBroadcastMsg(const nlohmann::json& data, const std::function<void()>& success);
  int MsgCount() const { return static_cast<int>(broadcastList.size()); }
  std::optional<UserActivityBroadcast> GetAMsgFromQueue();
  // Resets the navigation state (lists, detail and broadcasts stay).
  void ClearData();

  // The server time in whole seconds.
  static int64_t ServerSeconds();
  // The page asked for when `held` records are held.
  static int RecordPageOf(size_t held) { return static_cast<int>(held / kRecordPageSize) + 1; }
};

}  // namespace quorin
