// The records of the content replies as the home page, the quick-play start page, the
// broadcast ticker, the activity banners, the help centre, the workout questionnaire, the class
// videos and the explore map read them. Parse functions return "" or an error text, never
// throw, and leave their output unchanged on error, so a bad reply loses nothing already held.
// The owning managers adopt these records.
//
//   api::OrderActivityAndNotice notices;
//   if (auto err = api::ParseOrderActivityAndNotice(data, notices); !err.empty()) Log(err);
//   bool firstCourse = notices.HasFirstCourse();
//
// Any thread (plain values).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorin::api {

// --- home page -----------------------------------------------------------------------------------

// The rider's home status.
struct HomepageMsgInfo {
  int64_t challengeStar = 0;
  std::string curChallengeTitle;
  int64_t curChallengeCid = 0;
  int64_t curChallengeProcess = 0;  // percent
  bool needReceiveReward = false;
  bool needCompleteProfile = false;
  bool isNewbieChallengeNotFinish = false;  // the new-rider challenge, untouched
  bool isHaveNewAvatar = false;
  bool isHaveNewMedal = false;
};
// Reads the home reply; every key is required. `newUserChallengeId` is the new-rider
// challenge's id (-1 when unknown).
std::string ParseHomepageMsgInfo(const nlohmann::json& data, int64_t newUserChallengeId, HomepageMsgInfo& out);
// "show_training_camp" of the home reply when it is a boolean.
std::optional<bool> ReadShowTrainingCamp(const nlohmann::json& data);

// One entry of the soon-start strip.
struct OrderActivityItem {
  int64_t type = 0;  // 0 an enrolled race or event, 1 a group practice
  std::string name;
  std::string id;    // event id
  int64_t time = 0;  // seconds until the start; below 1: started
};
// One entry of the notice feed.
struct NoticeItem {
  std::string noticeId;  // "_id"
  std::string desc, publisherPic, publisherName, publisherDesc;
  int64_t type = 0;  // 11 marks a first course
  std::string id, url;
  std::vector<std::string> pic, smallPic;
  int64_t status = 0;  // 0: the target has ended
  int64_t cid = 0, mode = 0;
};
struct OrderActivityAndNotice {
  std::vector<OrderActivityItem> orderActivity;
  std::vector<NoticeItem> notice;
  // A notice of type 11 is present.
  bool HasFirstCourse() const;
};
// Reads the notice reply; missing lists are empty.
std::string ParseOrderActivityAndNotice(const nlohmann::json& data, OrderActivityAndNotice& out);

// Recommendations for the rider's machine; the blocks belong to the event and workout records
// and are kept as sent (kinds checked).
struct HomepageIndexData {
  nlohmann::json match, regiment, seriesMatch;  // objects with "local" and "global" lists, or null
  nlohmann::json classArr = nlohmann::json::array();
};
std::string ParseHomepageIndexData(const nlohmann::json& data, HomepageIndexData& out);

// --- quick-play start page -----------------------------------------------------------------------

struct QuickPlayInfo {
  std::string name, desc, img, label;
  int64_t style = 0, type = 0;
  std::string detailTitle;
  // type 6 (challenge)
  int64_t star = 0, cid = 0, process = 0;
  bool needReceiveReward = false;
  // "social"
  bool hasSocial = false;
  int64_t olTotalNum = 0, olFriendNum = 0;
};
struct QuickPlayGroup {
  std::string name, desc;
  std::vector<QuickPlayInfo> list;
};
struct QuickPlayPage {
  std::vector<QuickPlayGroup> mainGroup;
  std::vector<QuickPlayInfo> subPageInfoList;
  // The music race of a type-5 card (MusicMatchManager.mwid / allowedTimeList), when one came.
  std::optional<int64_t> musicMatchMwid;
  std::vector<int64_t> allowedTimeList;  // ascending
};
std::string ParseQuickPlayPage(const nlohmann::json& data, QuickPlayPage& out);

// --- broadcasts, activities ----------------------------------------------------------------------

struct BroadcastData {
  int64_t time = 0;  // seconds since 1970
  std::string id;    // event, series or route id (number or text)
  int64_t cid = 0;
  int64_t type = 0;  // 1 class, 2 event, 4 series, 5 route, 8 energy
  int64_t uid = 0;
  int64_t rank = 0;
  std::string name, userName;
  int64_t status = 0;  // 2: no longer available
  double achievement = 0;
  int64_t achievementType = 0;
  double useElectric = 0;
};
// Reads the array of announcements (oldest first).
std::string ParseBroadcastList(const nlohmann::json& data, std::vector<BroadcastData>& out);

enum class ActiveType : int { Image = 0, Text = 1 };
struct ActivityJump {
  int64_t type = 0;
  std::string id;
  int64_t mode = 0, catId = 0;
};
struct ActiveInfo {
  std::string aid, title, type;
  int64_t linkId = 0, linkType = 0;
  ActiveType activeType = ActiveType::Image;
  std::string detailImageUrl, simpleImageUrl, link, content;
  int64_t startTime = 0, endTime = 0;
  std::optional<ActivityJump> jump;
};
// At most this many activities of one reply are read.
inline constexpr size_t kMaxActivityCount = 8;
// Reads up to kMaxActivityCount activities of the array into `out` by aid (replacing equal aids;
// other entries stay).
std::string ParseActivityList(const nlohmann::json& data, std::map<std::string, ActiveInfo>& out);

// --- help centre ---------------------------------------------------------------------------------

struct HelpUIDataItem {
  int64_t uid = 0;
  std::string content;
  int64_t timestamp = 0;  // seconds since 1970
  int64_t replyer = 0;    // 0: the rider's own message
  std::string from;       // only on the answer to a sent message
};
std::string ParseHelpItem(const nlohmann::json& item, HelpUIDataItem& out);
// Reads an array of messages and appends them to `out`; returns "" or an error (nothing appended).
std::string AppendHelpItems(const nlohmann::json& data, std::vector<HelpUIDataItem>& out);

// --- workouts, videos ----------------------------------------------------------------------------

struct RecommendedClass {
  std::string classname;
  int64_t difficulty = 0;
  int64_t classid = 0;
  std::string type;
};
// The classes recommended after the workout questionnaire.
struct RecommendWorkoutCat {
  int64_t msgType = 0;
  std::vector<RecommendedClass> workouts;
};
std::string ParseRecommendWorkoutCat(const nlohmann::json& data, RecommendWorkoutCat& out);

// One playable rendition of a class video.
struct VideoInfo {
  int64_t Size = 0;
  std::string Definition;  // "SD", "LD", ...
  double Duration = 0;
  std::string Format, PlayURL;
  int64_t Width = 0, Height = 0;
};
struct VideoDetailData {
  int64_t Code = 0;
  std::string Error;
  std::optional<VideoInfo> Recommend;
  std::vector<VideoInfo> List;
};
std::string ParseVideoDetail(const nlohmann::json& data, VideoDetailData& out);

// --- explore map ---------------------------------------------------------------------------------

struct ExploreMapInfo {
  int64_t id = 0;
  std::string name, desc;
  int64_t stageReachNum = 0;
  double explorePercent = 0, mapDistance = 0, ridingDistance = 0, exploreDistance = 0;
};
struct ExploreFreeRideStartingPoint {
  int64_t sid = 0;
  std::string name, desc;
  int64_t lid = 0;
  bool dir = false;
  int64_t type = 0;
  double distance = 0;
};
struct ExploreRoad {
  int64_t id = 0;
  bool dir = false;
};
struct ExploreRoute {
  double distance = 0;
  bool sel = false;
  std::vector<ExploreRoad> lines;
};
struct ExploreFreeRideEventStage {
  int64_t eid = 0;
  std::string name;
  int64_t startDistance = 0, endDistance = 0, target = 0, reachStatus = 0, tipStatus = 0, status = 0;
  std::vector<ExploreRoute> routes;
};
struct ExploreTrack {
  int64_t lid = 0;
  double forwardDistance = 0, backwardDistance = 0;
  bool clear = false;
  double totalDistance = 0;
};
struct ExploreFreeRideMapDetail {
  ExploreMapInfo map;
  std::vector<ExploreFreeRideStartingPoint> startingPoints;
  std::vector<ExploreFreeRideEventStage> eventStages;
  std::vector<ExploreTrack> tracks;
  std::optional<std::string> steeringFeel;  // unset when missing or not a text
};
std::string ParseExploreMapDetail(const nlohmann::json& data, ExploreFreeRideMapDetail& out);

}  // namespace quorin::api
