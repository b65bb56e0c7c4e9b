// TrainingCampManager: the store of the training camps (root slot 40). It reads the camp list
// and the detail of one camp (schedule, own student record, ranks), keeps what the camp pages
// show, and remembers the camp and the course the rider chose last, so that the ride record and
// the return after the ride can name them. The detail request is its own; the list request is
// the entrance view's, which hands the reply here.
//
//   auto* camps = TrainingCampManager::Instance();
//   camps->GetDetailData(12, [] { Open(); }, [] { Close(); });   // 422/423/424: a dialog first
//   const CampEntrancePtr camp = camps->GetCampEntranceInfo(12);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "events/camps/CampRecords.h"
#include "foundation/UtilCallbacks.h"
#include "shell/ManagerSlots.h"

namespace quorin {

class TrainingCampManager : public RootManager {
 public:
  static constexpr int kSlot = 40;
  // The root's store; nullptr before the root has built it.
  static TrainingCampManager* Instance();

  // Refilled in place by the parsers (pages may hold a reference to them).
  std::vector<CampEntrancePtr> CampEntranceInfoList;
  std::vector<CampScheduleInfo> CampScheduleList;
  std::vector<CampRankInfo> CampRankList;
  CampUserPtr selfCampUserInfo;
  CampEntrancePtr selectedEntranceInfo;
  CampRankPtr selfCampRankInfo;
  std::optional<CampWorkoutInfo> selectedCampWorkout;

  // Reads the list reply into CampEntranceInfoList; "" or why it cannot be read (the list is
  // then left as it was).
  std::string ParseEntranceData(const nlohmann::json& data);
  // Reads the detail reply of camp `tc_id`: the own student record and the schedule, then the
  // ranks. All or nothing: "" when read, else why not (every field is left as it was).
  std::string ParseDetail(const nlohmann::json& data, int32_t tc_id);
  // Requests the detail of camp `tc_id` behind the busy overlay; `success` after it was read.
  // Codes 422, 423 and 424 show a one-button dialog whose confirmation runs `fail`; other
  // failures are only logged. Either callback may be empty.
  void GetDetailData(int32_t tc_id, Util::NoneParamFunction success, Util::NoneParamFunction fail);
  // The first listed camp with this id, or nullptr.
  CampEntrancePtr GetCampEntranceInfo(int32_t id) const;

  // The language key of the dialog a detail failure code shows ("" for codes without one).
  static std::string FailureKey(int64_t code);
};

}  // namespace quorin
