// The records of the training camps: one camp of the list, the weeks of a camp's schedule with
// their courses and calendar days, the rider's own student record and rank summary, the rank
// rows, and the hub messages that drive the camp page. Field names are the API's keys.
//
//   auto camp = std::make_shared<CampEntranceInfo>();
//   camp->status = static_cast<int32_t>(CampEntranceInfoStatus::onGoing);
//   std::string shown = CampDate(camp->start_at, "yyyy.MM.dd");
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/MessageHub.h"

namespace quorin {

// States of a camp in the list (note the order: ongoing before not yet open).
enum class CampEntranceInfoStatus : int32_t { onGoing = 1, willOpen = 2, eventEnd = 3 };
// States of a week and of a course.
enum class CampScheduleInfoStatus : int32_t { willOpen = 1, onGoing = 2, eventEnd = 3 };
enum class CampWorkoutInfoStatus : int32_t { willOpen = 1, onGoing = 2, eventEnd = 3 };

struct CampEntranceInfo {
  std::string name, cover;
  int32_t tc_id = 0;
  int64_t start_at = 0, end_at = 0;
  int32_t student_num = 0;
  int32_t status = 0;
};
using CampEntrancePtr = std::shared_ptr<CampEntranceInfo>;

struct CampWorkoutInfo {
  std::string title;
  int32_t cid = 0, wid = 0, index = 0, duration = 0;
  float cal = 0;
  int32_t status = 0;
  int32_t tc_id = 0;  // the camp whose detail listed the course
  // The course as a JSON object keyed by its field names (the resume manifest's form).
  nlohmann::json ToJson() const;
  // The course back from ToJson's form; nullopt when a field is missing or of another type.
  static std::optional<CampWorkoutInfo> FromJson(const nlohmann::json& j);
  bool operator==(const CampWorkoutInfo&) const = default;
};

struct CampDayInfo {
  int64_t date = 0;
  int32_t week = 0;  // 0 = Sunday .. 6 = Saturday
  bool ride = false, today = false;
};

struct CampScheduleInfo {
  std::string title;
  int64_t start_at = 0, end_at = 0;
  int32_t status = 0;
  bool this_week = false;
  std::vector<CampWorkoutInfo> workoutList;
  std::vector<CampDayInfo> dayList;
};

struct CampAnimState {
  bool start_video_play = false, end_video_play = false, is_finished = false;
};

struct CampUserInfo {
  uint32_t uid = 0;
  std::string nikname, avatar;
  std::string stu_sn;
  int64_t joined_at = 0, graduated_at = 0;
  std::string coachName, coachAvatar, coachIntro, coachDescription;
  CampAnimState animState;
};
using CampUserPtr = std::shared_ptr<CampUserInfo>;

struct CampRankInfo {
  int32_t rank = 0;
  int32_t uid = 0;
  std::string name;
  int32_t score = 0;
  float cal = 0;
  double duration = 0;
  int32_t finish = 0, total = 0;
};
using CampRankPtr = std::shared_ptr<CampRankInfo>;

// The shown date of a camp time (Unix seconds) in the phone's zone, with the zone rules in
// force on that date, written with a DateTime format ("yyyy.MM.dd").
std::string CampDate(int64_t unixSeconds, std::string_view format);
// The day of the month of a camp time in the phone's zone.
int CampDayOfMonth(int64_t unixSeconds);

// --- the camp page's views and messages ---
enum class CampPageType : int32_t { EntranceUI = 0, DetailInfoUI = 1, RankUI = 2 };
enum class CampAnimationType : int32_t { StartCamp = 0, Graduation = 1, Finish = 2 };

// Shows a view of the camp page with a title and binds its tabs.
struct ShowCampPage : HubMessage {
  CampPageType type = CampPageType::EntranceUI;
  std::string titleName;
  ShowCampPage() = default;
  ShowCampPage(CampPageType t, std::string title) : type(t), titleName(std::move(title)) {}
};
// Fills the detail and rank views with a camp's records.
struct CampSetContent : HubMessage {
  CampUserPtr selfCampUserInfo;
  CampRankPtr selfCampRankInfo;
  CampEntrancePtr selectedEntranceInfo;
};
// Plays a camp animation (the opening letter or a certificate).
struct ShowCampAnimation : HubMessage {
  CampAnimationType type = CampAnimationType::StartCamp;
  CampUserPtr selfCampUserInfo;
  CampRankPtr selfCampRankInfo;
  CampEntrancePtr selectedEntranceInfo;
  ShowCampAnimation() = default;
  ShowCampAnimation(CampAnimationType t, CampUserPtr u, CampRankPtr r, CampEntrancePtr e)
      : type(t), selfCampUserInfo(std::move(u)), selfCampRankInfo(std::move(r)), selectedEntranceInfo(std::move(e)) {}
};

}  // namespace quorin
