// What the finish page knows of the course evaluation: the evaluation pattern the server gives
// for the ride's course (whether the page shows the entry, whether it invites the rider, the
// dimensions to rate) and the hub message the evaluation page publishes once a rating is sent.
//
//   hub.Publish(SubmitEvaluationResult{{this}, true});   // the finish page's entry reads it
//
// Plain data; main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/MessageHub.h"
#include "shell/RideTypes.h"

namespace quorin {

struct EvaluationInfo {
  int is_show = 0;   // 1: the finish page shows the evaluation entry
  int is_popup = 0;  // 1: the invitation card opens by itself
  int64_t ecid = 0;
  nlohmann::json dimensions = nlohmann::json::array();  // the dimensions to rate, in order

  // The pattern of a server reply's data; false for a reply of another shape.
  static bool FromJson(const nlohmann::json& data, EvaluationInfo& out);
};

// Published after an evaluation was submitted (or refused).
struct SubmitEvaluationResult : HubMessage {
  bool success = false;
};

}  // namespace quorin
