#include "results/finish/FinishEvaluation.h"

#include <cctype>
#include <memory>

#include "engine/Log.h"
#include "net/api/ApiCall.h"

namespace quorin {

bool EvaluationInfo::FromJson(const nlohmann::json& data, EvaluationInfo& out) {
  if (!data.is_object()) return false;
  EvaluationInfo e;
  auto integer = [&data](const char* key, auto& field) {
    if (data.contains(key) && data[key].is_number_integer()) field = data[key].get<std::decay_t<decltype(field)>>();
  };
  integer("is_show", e.is_show);
  integer("is_popup", e.is_popup);
  integer("ecid", e.ecid);
  if (data.contains("dimensions") && data["dimensions"].is_array()) e.dimensions = data["dimensions"];
  out = std::move(e);
  return true;
}

namespace {
// `text` as a query value: unreserved characters as they are, the others percent-encoded.
std::string QueryValue(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}
}  // namespace

void RequestEvaluationPattern(MatchType type, int cid, const std::string& key,
                              std::function<void(std::optional<EvaluationInfo>)> done) {
  std::string path = "/api/v2/match/evaluations?type=" + std::to_string(static_cast<int>(type)) +
                     "&cid=" + std::to_string(cid) + "&key=" + QueryValue(key);
  // Either the reader or the failure answers, once.
  auto answer = std::make_shared<std::function<void(std::optional<EvaluationInfo>)>>(std::move(done));
  api::ApiCall::Get(
      path,
      [answer](const nlohmann::json& data) -> std::string {
        EvaluationInfo info;
        bool ok = EvaluationInfo::FromJson(data, info);
        if (*answer) (*answer)(ok ? std::optional(info) : std::nullopt);
        *answer = nullptr;
        return "";
      },
      [answer](int64_t code) {
        engine::Log::Warning("[Result] evaluation pattern not read, code ", code);
        if (*answer) (*answer)(std::nullopt);
        *answer = nullptr;
      });
}

}  // namespace quorin
