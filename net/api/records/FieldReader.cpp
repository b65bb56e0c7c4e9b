/*
 * Looks up the members of one JSON object, with the typed reads passing through Find, which gives
 * nothing more once an error is held. A typed read then checks the kind before converting, because
 * nlohmann's get throws on a mismatch. Failures go to Fail, which keeps the earliest text, so a
 * caller can read a run of members and test ok() once at the end. The reader holds a reference to
 * the object, and container reads hand out references into it, so the JSON must outlive both.
 */
#include "net/api/records/FieldReader.h"

#include <limits>

namespace quorin::api {

namespace {
// A function-local static gives the container readers something to refer to that stays valid after
// they return.
const nlohmann::json& Null() {
  static const nlohmann::json kNull;
  return kNull;
}
}  // namespace

bool IsInteger(const nlohmann::json& v) { return v.is_number_integer() || v.is_number_unsigned(); }

bool ReadInteger(const nlohmann::json& v, int64_t& out) {
  // Unsigned comes first because nlohmann also reports unsigned values as integers, and converting
  // one above the int64 maximum would change its value. So 9223372036854775807 is read, while
  // 9223372036854775808 returns false and leaves `out` as it was.
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    out = static_cast<int64_t>(u);
    return true;
  }
  if (v.is_number_integer()) {
    out = v.get<int64_t>();
    return true;
  }
  return false;
}

FieldReader::FieldReader(const nlohmann::json& object, std::string where)
    : object_(object), where_(std::move(where)) {
  if (!object_.is_object()) error_ = where_ + ": not an object";
}

void FieldReader::Fail(const std::string& what) {
  if (error_.empty()) error_ = where_ + ": " + what;
}

// Ignores the held error, unlike the reads, so it still answers for a reader that has failed.
bool FieldReader::Has(const char* key) const {
  if (!object_.is_object()) return false;
  auto it = object_.find(key);
  return it != object_.end() && !it->is_null();
}

const nlohmann::json* FieldReader::Find(const char* key, bool required) {
  // After an error even an optional member is reported as absent, so its reader gives the
  // fallback.
  if (!ok()) return nullptr;
  auto it = object_.find(key);
  if (it == object_.end() || it->is_null()) {
    if (required) Fail(std::string(key) + ": missing");
    return nullptr;
  }
  return &*it;
}

int64_t FieldReader::Int(const char* key) {
  const auto* v = Find(key, true);
  int64_t out = 0;
  if (v && !ReadInteger(*v, out)) Fail(std::string(key) + ": not an integer");
  return ok() ? out : 0;
}

int64_t FieldReader::OptInt(const char* key, int64_t fallback) {
  const auto* v = Find(key, false);
  if (!v) return fallback;
  int64_t out = 0;
  if (!ReadInteger(*v, out)) {
    Fail(std::string(key) + ": not an integer");
    return fallback;
  }
  return out;
}

double FieldReader::Number(const char* key) {
  const auto* v = Find(key, true);
  if (v && !v->is_number()) Fail(std::string(key) + ": not a number");
  // `v` stays set after a kind error, so ok() is what keeps get from throwing here. Integers pass
  // is_number, so 5 is read as 5.0.
  return ok() && v ? v->get<double>() : 0;
}

double FieldReader::OptNumber(const char* key, double fallback) {
  const auto* v = Find(key, false);
  if (!v) return fallback;
  if (!v->is_number()) {
    Fail(std::string(key) + ": not a number");
    return fallback;
  }
  return v->get<double>();
}

std::string FieldReader::Text(const char* key) {
  const auto* v = Find(key, true);
  if (v && !v->is_string()) Fail(std::string(key) + ": not a text");
  return ok() && v ? v->get<std::string>() : std::string();
}

std::string FieldReader::OptText(const char* key, const std::string& fallback) {
  const auto* v = Find(key, false);
  if (!v) return fallback;
  if (!v->is_string()) {
    Fail(std::string(key) + ": not a text");
    return fallback;
  }
  return v->get<std::string>();
}

bool FieldReader::Bool(const char* key) {
  const auto* v = Find(key, true);
  if (v && !v->is_boolean()) Fail(std::string(key) + ": not a boolean");
  return ok() && v ? v->get<bool>() : false;
}

bool FieldReader::OptBool(const char* key, bool fallback) {
  const auto* v = Find(key, false);
  if (!v) return fallback;
  if (!v->is_boolean()) {
    Fail(std::string(key) + ": not a boolean");
    return fallback;
  }
  return v->get<bool>();
}

namespace {
// Text is taken as it stands, even when empty, and 42 becomes "42"; a float such as 42.0 is
// refused.
bool IdText(const nlohmann::json& v, std::string& out) {
  int64_t n = 0;
  if (v.is_string()) {
    out = v.get<std::string>();
    return true;
  }
  if (ReadInteger(v, n)) {
    out = std::to_string(n);
    return true;
  }
  return false;
}
}  // namespace

std::string FieldReader::Id(const char* key) {
  const auto* v = Find(key, true);
  std::string out;
  if (v && !IdText(*v, out)) Fail(std::string(key) + ": not an id");
  return ok() ? out : std::string();
}

std::string FieldReader::OptId(const char* key, const std::string& fallback) {
  const auto* v = Find(key, false);
  if (!v) return fallback;
  std::string out;
  if (!IdText(*v, out)) {
    Fail(std::string(key) + ": not an id");
    return fallback;
  }
  return out;
}

const nlohmann::json& FieldReader::Object(const char* key) {
  const auto* v = Find(key, true);
  if (v && !v->is_object()) Fail(std::string(key) + ": not an object");
  return ok() && v ? *v : Null();
}

const nlohmann::json& FieldReader::Array(const char* key) {
  const auto* v = Find(key, true);
  if (v && !v->is_array()) Fail(std::string(key) + ": not an array");
  return ok() && v ? *v : Null();
}

const nlohmann::json& FieldReader::OptObject(const char* key) {
  const auto* v = Find(key, false);
  if (v && !v->is_object()) Fail(std::string(key) + ": not an object");
  return ok() && v ? *v : Null();
}

// A missing member gives the shared null, whose size() is 0, so a caller's index loop makes no
// turns.
const nlohmann::json& FieldReader::OptArray(const char* key) {
  const auto* v = Find(key, false);
  if (v && !v->is_array()) Fail(std::string(key) + ": not an array");
  return ok() && v ? *v : Null();
}

}  // namespace quorin::api
