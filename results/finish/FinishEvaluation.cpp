/*
 * Reads the evaluation pattern into a local value first, so the caller's object is replaced whole,
 * or left as it was when the data is not an object.
 */
#include "results/finish/FinishEvaluation.h"

#include <type_traits>

namespace quorin {

bool EvaluationInfo::FromJson(const nlohmann::json& data, EvaluationInfo& out) {
  if (!data.is_object()) return false;
  EvaluationInfo e;
  auto integer = [&data](const char* key, auto& field) {
    // A missing key or a value that is no JSON integer, such as "1" or 1.0, keeps the field's
    // default.
    if (data.contains(key) && data[key].is_number_integer()) field = data[key].get<std::decay_t<decltype(field)>>();
  };
  integer("is_show", e.is_show);
  integer("is_popup", e.is_popup);
  integer("ecid", e.ecid);
  if (data.contains("dimensions") && data["dimensions"].is_array()) e.dimensions = data["dimensions"];
  out = std::move(e);
  return true;
}

}  // namespace quorin
