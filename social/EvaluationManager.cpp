/*
 * Loads a rating form from the server, holds the rider's choices, and checks and submits them. A
 * request fills dimensions, the choices change it, and SubmitBody writes it back as JSON.
 * commentDic holds, by dimension index, a separate copy of the chosen evaluation's comments, so a
 * tick has to be set in both places. CheckSubmitState tells whether the form is complete, but
 * SubmitEvaluationInfo does not call it, so the caller has to ask first.
 */
#include "social/EvaluationManager.h"

#include <cstdio>

#include "engine/Log.h"
#include "net/http/RequestUrl.h"
#include "net/http/ServerConfig.h"
#include "net/http/TaskableHTTP.h"
#include "shell/GameController.h"
#include "foundation/JsonNumbers.h"

namespace quorin {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace {

// Missing members, values that are not numbers and numbers too large for int give 0, so one bad
// field does not stop the reading of a form.
int Int(const json& o, const char* k) {
  if (!o.is_object() || !o.contains(k) || !o[k].is_number() || !JsonFits<int>(o[k])) return 0;
  return o[k].get<int>();
}
std::string Str(const json& o, const char* k) {
  if (!o.is_object() || !o.contains(k) || !o[k].is_string()) return "";
  return o[k].get<std::string>();
}
// Returns a reference into o, which must outlive its use. The empty list is static so that the
// fallback reference stays valid too.
const json& List(const json& o, const char* k) {
  static const json empty = json::array();
  if (!o.is_object() || !o.contains(k) || !o[k].is_array()) return empty;
  return o[k];
}

// Empty while there is no GameController; the request is still sent.
std::string Token() { return GameController::manager ? GameController::manager->serverToken : ""; }

// A null text is written as null: a C++ text is never null, so an empty one stays "".
ojson CommentJson(const Comment& c) { return ojson{{"cid", c.cid}, {"comment", c.comment}, {"selected", c.selected}}; }

}  // namespace

std::vector<Dimension> DimensionsFromJson(const json& list) {
  std::vector<Dimension> out;
  if (!list.is_array()) return out;
  // A malformed entry still adds a dimension with default values, so indexes stay equal to the
  // server's positions. commentDic relies on those indexes.
  for (const auto& d : list) {
    Dimension dim;
    dim.dimension = Str(d, "dimension");
    dim.type = Int(d, "type");
    dim.question = Str(d, "question");
    for (const auto& e : List(d, "evaluations")) {
      EvaluationEntity ent;
      ent.key = Str(e, "key");
      ent.name = Str(e, "name");
      ent.selected = Int(e, "selected");
      for (const auto& c : List(e, "comments")) ent.comments.push_back({Int(c, "cid"), Str(c, "comment"), Int(c, "selected")});
      dim.evaluations.push_back(std::move(ent));
    }
    out.push_back(std::move(dim));
  }
  return out;
}

// Uses ordered_json so the members are written in the order given here; plain json would sort them
// by name.
ojson DimensionsToJson(const std::vector<Dimension>& dims) {
  ojson list = ojson::array();
  for (const auto& d : dims) {
    ojson answers = ojson::array();
    for (const auto& e : d.evaluations) {
      ojson comments = ojson::array();
      for (const auto& c : e.comments) comments.push_back(CommentJson(c));
      answers.push_back(ojson{{"key", e.key}, {"name", e.name}, {"comments", comments}, {"selected", e.selected}});
    }
    list.push_back(ojson{{"dimension", d.dimension}, {"type", d.type}, {"question", d.question}, {"evaluations", answers}});
  }
  return list;
}

// Works byte by byte and keeps only letters, digits and - _ . ~ as they are: "a/b c" becomes
// "a%2Fb%20c". The unsigned type keeps bytes above 127 to two hex digits, so a UTF-8 é becomes
// %C3%A9.
std::string EscapeUriPart(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two digits and the closing zero.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

EvaluationManager* EvaluationManager::Instance() {
  auto* gc = GameController::manager;
  return gc ? gc->Get<EvaluationManager>() : nullptr;
}

void EvaluationManager::Install() {
  ManagerSlots::Install(kSlot, "evaluationManager", [] { return std::make_unique<EvaluationManager>(); });
}

// Resets the form between uses. from goes back to 1, unlike the other numbers.
void EvaluationManager::ClearData() {
  key.clear();
  st.clear();
  remark.clear();
  type = ecid = cid = pid = 0;
  from = 1;
  dimensions.clear();
  commentDic.clear();
}

void EvaluationManager::SetSt() { st = rideFileUrl ? rideFileUrl() : ""; }

engine::Task<std::optional<EvaluationInfo>> EvaluationManager::RequestEvaluationPattern(int t, int c, std::string k) {
  // Cleared before the wait, so a failed request leaves an empty form and not the previous one.
  // ecid changes only on success.
  dimensions.clear();
  commentDic.clear();
  // The record key is escaped: it comes from stored records and must not add query members.
  std::string url = ServerConfig::HttpReqUrl() +
                    RequestUrl::Format(RequestUrl::evaluationPattern, t, c, EscapeUriPart(k));
  TaskableAccessResult r = co_await TaskableHTTP::Get(url, Token());
  if (r.httpError() || r.httpCode != 200 || r.parseError()) {
    engine::Log::Warning("request Evaluation Pattern error ", r.exception.value_or(r.error));
    co_return std::nullopt;
  }
  // The transport can succeed while the server refuses, so its own code is checked separately;
  // both cases give nullopt.
  if (r.serverCode != 200 || r.serverData.is_null()) co_return std::nullopt;
  engine::Log::Info("EvaluationPatternData------>", r.serverData.dump());
  EvaluationInfo info;
  const json& d = r.serverData;
  info.is_show = Int(d, "is_show");
  info.is_popup = Int(d, "is_popup");
  info.ecid = Int(d, "ecid");
  // The caller gets the list as raw JSON, while the parsed form stays in the manager.
  info.dimensions = List(d, "dimensions");
  dimensions = DimensionsFromJson(info.dimensions);
  ecid = static_cast<int>(info.ecid);
  co_return info;
}

engine::Task<std::optional<EvaluatedInfo>> EvaluationManager::RequestEvaluationResult(std::string recordId) {
  // Only the comment copies are dropped up front; dimensions and remark stay until a finished
  // evaluation arrives.
  commentDic.clear();
  std::string url = ServerConfig::HttpReqUrl() + RequestUrl::Format(RequestUrl::evaluationResult, EscapeUriPart(recordId));
  TaskableAccessResult r = co_await TaskableHTTP::Get(url, Token());
  if (r.httpError() || r.httpCode != 200 || r.parseError()) {
    engine::Log::Warning("request Evaluation Result error ", r.exception.value_or(r.error));
    co_return std::nullopt;
  }
  if (r.serverCode != 200 || r.serverData.is_null()) co_return std::nullopt;
  engine::Log::Info("EvaluationResultData------>", r.serverData.dump());
  EvaluatedInfo info;
  info.is_done = Int(r.serverData, "is_done");
  info.remark = Str(r.serverData, "remark");
  info.dimensions = DimensionsFromJson(List(r.serverData, "dimensions"));
  // An unfinished evaluation is returned to the caller but leaves the manager's form as it was.
  if (info.is_done == 1) {
    dimensions = info.dimensions;
    remark = info.remark;
    // Rebuilds the copies from the first selected evaluation of each dimension: if dimension 0 has
    // its third one selected, commentDic[0] gets that one's comments. A dimension with no
    // selection gets no entry.
    for (size_t i = 0; i < dimensions.size(); ++i)
      for (const auto& e : dimensions[i].evaluations)
        if (e.selected == 1) {
          commentDic[static_cast<int>(i)] = e.comments;
          break;
        }
  }
  co_return info;
}

// Ticks are taken from dimensions, not commentDic, and the remark from the argument, not the
// member.
std::string EvaluationManager::SubmitBody(const std::string& remarkText) const {
  ojson body = {{"key", key}, {"type", type}, {"ecid", ecid}, {"cid", cid}, {"pid", pid},
                {"from", from}, {"st", st}, {"remark", remarkText}, {"dimensions", DimensionsToJson(dimensions)}};
  return body.dump();
}

engine::Task<bool> EvaluationManager::SubmitEvaluationInfo(std::string remarkText) {
  std::string text = SubmitBody(remarkText);
  engine::Log::Info("Submit Evaluation Info--->", text);
  TaskableAccessResult r =
      co_await TaskableHTTP::Post(ServerConfig::HttpReqUrl() + std::string(RequestUrl::evaluationInfoSubmit), Token(), text);
  // An error counts as a failed call only with a negative server code; otherwise that code
  // decides, and just 200 is a success.
  if (r.hasError() && r.serverCode < 0) {
    engine::Log::Warning("Submit Evaluation Info error ", r.exception.value_or(""));
    co_return false;
  }
  engine::Log::Info("Submit Evaluation Info Code--->", r.serverCode);
  co_return r.serverCode == 200;
}

void EvaluationManager::UpdateCommentDic(int dimensionIndex, int entityPos) {
  if (dimensionIndex < 0 || dimensionIndex >= static_cast<int>(dimensions.size())) return;
  auto& dim = dimensions[static_cast<size_t>(dimensionIndex)];
  // Ticks are cleared before the copy below is made, so the newly picked evaluation starts with
  // none. This happens even for an entityPos such as -1, which then leaves commentDic as it was.
  // The evaluation's own selected flag is not set here.
  for (auto& e : dim.evaluations)
    for (auto& c : e.comments) c.selected = 0;
  if (entityPos < 0 || entityPos >= static_cast<int>(dim.evaluations.size())) return;
  commentDic[dimensionIndex] = dim.evaluations[static_cast<size_t>(entityPos)].comments;
}

// Replaces the copy alone; dimensions, and so the submitted body, do not change.
void EvaluationManager::CommentDicValueChange(int index, std::vector<Comment> comments) {
  commentDic[index] = std::move(comments);
}

// Writes the tick to the selected evaluation, which is what gets submitted, and to the copy in
// commentDic. An evaluation must already be selected, or only the copy changes.
void EvaluationManager::SetCommentSelected(int dimensionIndex, int commentId, int selected) {
  if (dimensionIndex >= 0 && dimensionIndex < static_cast<int>(dimensions.size()))
    for (auto& e : dimensions[static_cast<size_t>(dimensionIndex)].evaluations)
      if (e.selected == 1)
        for (auto& c : e.comments)
          if (c.cid == commentId) c.selected = selected;
  if (auto it = commentDic.find(dimensionIndex); it != commentDic.end())
    for (auto& c : it->second)
      if (c.cid == commentId) c.selected = selected;
}

// Gives 0 when complete, 1 when a dimension has no choice and 2 when a reason is missing. The
// first problem in order wins: a missing reason in dimension 0 gives 2 even if dimension 1 is
// unanswered. No dimensions at all gives 0.
int EvaluationManager::CheckSubmitState(const std::string& remarkInput) const {
  // One remark serves as the reason for all dimensions; whitespace alone does not count.
  const bool remarked = remarkInput.find_first_not_of(" \t\r\n\v\f") != std::string::npos;
  for (size_t i = 0; i < dimensions.size(); ++i) {
    EvaluationCheck row{static_cast<int>(i), dimensions[i].type, -1, {}};
    for (size_t p = 0; p < dimensions[i].evaluations.size(); ++p)
      if (dimensions[i].evaluations[p].selected == 1) {
        row.pos = static_cast<int>(p);
        row.comments = dimensions[i].evaluations[p].comments;
        break;
      }
    if (row.pos == -1) return 1;
    // A reason is needed for the first two positions of type 1 and the second of type 2: type 1 at
    // position 2 passes, while type 2 at position 1 needs a remark or a ticked comment.
    const bool needsReason = (row.type == 1 && row.pos <= 1) || (row.type == 2 && row.pos == 1);
    if (!needsReason) continue;
    bool ticked = false;
    for (const auto& c : row.comments) ticked = ticked || c.selected == 1;
    if (!remarked && !ticked) return 2;
  }
  return 0;
}

}  // namespace quorin
