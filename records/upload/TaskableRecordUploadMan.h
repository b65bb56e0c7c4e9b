// The upload of a ride's stream file and summary as one awaitable step: storage token, file
// upload (raced against a time limit) and summary. It keeps no queue entry and deletes nothing:
// the caller owns the ride's files.
//
//   bool ok = co_await TaskableRecordUploadMan::SaveRidingInfoToServer(record, text);
//
// Main-thread routines only; the file upload runs on a thread of its own.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Task.h"
#include "records/upload/RidingRecord.h"

namespace quorin {

class TaskableRecordUploadMan {
 public:
  // Seconds the file upload may take before the step gives up.
  static inline double putLimitSeconds = 60;
  // Called with the reply "data" of an accepted summary ("totalGold", "key", "medals").
  static inline std::function<void(const nlohmann::json&)> onSummaryAccepted;
  // True when the token, the file upload and the summary all succeeded.
  static engine::Task<bool> SaveRidingInfoToServer(RidingRecord ridingRecord, std::string ridingRecordString);
  // Waits for file uploads that lost their race (shutdown, tests).
  static void JoinPending();
};

}  // namespace quorin
