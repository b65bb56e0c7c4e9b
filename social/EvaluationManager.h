// The one evaluation being worked on (the working evaluation) and its three requests: the
// pattern of a ride (dimensions, each a question with its answers and their reason comments),
// the stored result of a record, and the submit of the filled-in pattern. Owned by the root as
// `evaluationManager`; the finish page, the stored-ride button and the evaluation pages all
// work on the same one.
//
//   auto* em = EvaluationManager::Instance();
//   em->ClearData();  em->key = recordKey;
//   auto pattern = co_await em->RequestEvaluationPattern(0, 0, recordKey);
//   bool sent = co_await em->SubmitEvaluationInfo("great route");
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Task.h"
#include "results/finish/FinishEvaluation.h"
#include "shell/ManagerSlots.h"

namespace quorin {

// One reason comment of an answer.
struct Comment {
  int cid = 0;
  std::string comment;
  int selected = 0;
};

// One answer of a dimension.
struct EvaluationEntity {
  std::string key, name;
  std::vector<Comment> comments;
  int selected = 0;
};

// One question: 1 score (stars), 2 satisfied or not, 3 a graded scale.
struct Dimension {
  std::string dimension;
  int type = 0;
  std::string question;
  std::vector<EvaluationEntity> evaluations;
};

// The stored evaluation of a record.
struct EvaluatedInfo {
  int is_done = 0;
  std::string remark;
  std::vector<Dimension> dimensions;
};

// One row of the submit test.
struct EvaluationCheck {
  int index = 0, type = 0, pos = -1;
  std::vector<Comment> comments;
};

// Reads dimensions as the object mapper does (missing keys keep their defaults, a missing or
// null list is empty).
std::vector<Dimension> DimensionsFromJson(const nlohmann::json& list);
// Writes them with every field, in field order.
nlohmann::ordered_json DimensionsToJson(const std::vector<Dimension>& dims);
// A text with everything but unreserved characters percent-encoded (for query and path).
std::string EscapeUriPart(const std::string& text);

class EvaluationManager : public RootManager {
 public:
  static constexpr int kSlot = 49;
  // The root's instance, or nullptr.
  static EvaluationManager* Instance();
  // Installs the manager's slot.
  static void Install();

  std::string key;
  int type = 0;
  int ecid = 0, cid = 0, pid = 0;
  int from = 1;  // 1 the finish page's button, 2 its invitation card, 3 a stored ride
  std::string st, remark;
  std::vector<Dimension> dimensions;
  std::map<int, std::vector<Comment>> commentDic;
  // The stored record's file address of the last ride (default: none).
  static inline std::function<std::string()> rideFileUrl;

  void ClearData();
  void SetSt();
  engine::Task<std::optional<EvaluationInfo>> RequestEvaluationPattern(int type, int cid, std::string key);
  engine::Task<std::optional<EvaluatedInfo>> RequestEvaluationResult(std::string recordId);
  engine::Task<bool> SubmitEvaluationInfo(std::string remark);
  // The submit body of the working evaluation with `remark`, as JSON text.
  std::string SubmitBody(const std::string& remarkText) const;
  void UpdateCommentDic(int dimensionIndex, int entityPos);
  void CommentDicValueChange(int index, std::vector<Comment> comments);
  // Ticks (1) or unticks (0) reason `commentId` of the chosen answer of `dimensionIndex`, in the
  // pattern (what is sent) and in the reasons shown.
  void SetCommentSelected(int dimensionIndex, int commentId, int selected);
  // The submit test: 0 ready, 1 a dimension has no answer, 2 a low answer lacks a reason.
  int CheckSubmitState(const std::string& remarkInput) const;
};

}  // namespace quorin
