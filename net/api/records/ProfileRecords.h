// Plain records of the rider's riding profile and history as the API replies carry them: the
// riding (or rowing) profile with its outside-platform links and the automatic-upload switch,
// pages of the ride history, the free-ride route list, a page of routes made from activity
// files, and the ride survey's texts and switch. Each parser fills its output only when the
// whole value could be read and returns "" or why it could not.
//
//   api::UserProfile p;
//   if (auto err = api::ParseUserProfile(data, p); err.empty()) Show(p.strava.status);
//
// Any thread (plain values).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorin::api {

// One account link to an outside platform ("strava", "merach", "decathlon").
struct PlatformLink {
  int64_t status = 0;  // 0 when not linked
  std::string externalId, externalName, externalAddr;
};

// The riding (or rowing) profile (ActivityRecordManager.selfUserProfile of the design).
struct UserProfile {
  int64_t uid = 0;
  double time = 0;       // total riding time
  double elevation = 0;  // total climb (when given)
  int64_t strokes = 0;   // rowing strokes (when given)
  int64_t regTime = 0;   // registration time; 0 when unreadable
  double cal = 0;
  double distance = 0;
  std::string userName;
  bool autoUpload = false;
  PlatformLink strava, merach, decathlon;
};

// One ride of the history.
struct UploadInfo {
  std::string key;  // record key of the ride
  std::string name;
  double distance = 0, elevation = 0, calorie = 0, time = 0;
  std::string startTime;
  double TSS = 0, totalScore = 0;
  int64_t cadenceHits = 0;
  double useElectric = 0, unusedElectirc = 0;
  double IF = 0;
  int64_t uploadStatus = 0;  // 2: passed on to Strava
  int64_t type = 0;
  nlohmann::json raw;  // the whole entry, for members the history rows read themselves
};

// One page of the history.
struct UploadInfoPage {
  int64_t pageNum = 0;  // number of pages
  std::vector<UploadInfo> records;
};

// One free-ride route.
struct FreeRideItem {
  std::string lid;
  std::string name;
  int64_t sid = 0, type = 0;
  double distance = 0, elevation = 0;
  int64_t difficulty = 0;
  bool hasSteeringFeel = false;  // the route carries the two steering members
  bool isSteeringFeel = false;
  double steeringFeel = 0;
};

// A route made from one of the rider's activity files.
struct FitRouteItem {
  std::string id;
  int64_t type = 0;
  double time = 0, cal = 0, totalDistance = 0, elevation = 0;
  std::string startRidingTime;
  std::string fileKey, fileUrl, hashFile, name, from;
};

// The map and lines every activity-file route is ridden on.
struct FitRouteCommon {
  int64_t mapId = 0;
  int64_t sid = 0;
  struct Line {
    int64_t id = 0;
    bool dir = false;
  };
  std::vector<Line> lines;
};

// One page of activity-file routes.
struct FitRoutePage {
  int64_t pageSize = 0, p = 0, pageCount = 0;
  std::vector<FitRouteItem> list;
  FitRouteCommon commonConfig;
};

// The ride survey's offer (CSRCode of the design).
struct SurveyInfo {
  std::vector<std::string> serverSurveyContent;  // escapes already turned into characters
  bool showCSR = false;
};

// The rider's survey answer; only some fields are sent.
struct ResearchDetail {
  uint32_t uid = 0;
  int ridingType = 0;
  int ridingMode = 0;
  std::string deviceJson;  // JSON list of the connected devices, as text
  int pleaseType = 0;      // satisfaction choice
  std::string surveyContent;
  std::string userContent;
  std::string recordId;  // record key of the ride
  bool finish = false;
  std::string filePath;
};

// Reads the riding / rowing profile; a missing "merach" or "decathlon" link is status 0.
std::string ParseUserProfile(const nlohmann::json& data, UserProfile& out);
// Reads one history page ("page_num", "records").
std::string ParseUploadInfoPage(const nlohmann::json& data, UploadInfoPage& out);
// Reads the free-ride route list (a JSON array).
std::string ParseFreeRideItemList(const nlohmann::json& data, std::vector<FreeRideItem>& out);
// Reads one page of activity-file routes with their common map and lines.
std::string ParseFitRoutePage(const nlohmann::json& data, FitRoutePage& out);
// Reads the survey offer ("info" texts, "isShow" 1 to offer it); texts pass through
// Util::Unicode2String.
std::string ParseSurveyInfo(const nlohmann::json& data, SurveyInfo& out);
// The body of a survey answer.
nlohmann::ordered_json SurveyAnswerBody(const ResearchDetail& info);

}  // namespace quorin::api
