// Reads the members of one JSON object of an API reply by name and kind, without throwing: the
// first missing member or member of the wrong kind is kept as the reader's error, and every read
// after it returns the default.
//
//   FieldReader r(item, "event");
//   rec.id = r.Int("id");
//   rec.title = r.OptText("title");
//   if (!r.ok()) return r.error();
//
// Any thread (plain values).
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace quorin::api {

class FieldReader {
 public:
  // `where` names the object in error texts ("event", "data.level[2]").
  FieldReader(const nlohmann::json& object, std::string where);

  // True while nothing went wrong (the value read is an object and every required member read).
  bool ok() const { return error_.empty(); }
  // The first error ("event: id: missing", "event: title: not a text"), or "".
  const std::string& error() const { return error_; }
  // Records an error of the caller's own (first error wins).
  void Fail(const std::string& what);

  // Required members: missing, null or of the wrong kind is an error.
  int64_t Int(const char* key);
  double Number(const char* key);
  std::string Text(const char* key);
  bool Bool(const char* key);
  // A text or an integer written as text (ids that servers send either way).
  std::string Id(const char* key);
  // The member, which must be an object / an array.
  const nlohmann::json& Object(const char* key);
  const nlohmann::json& Array(const char* key);

  // Optional members: missing or null gives `fallback`; present with the wrong kind is an error.
  int64_t OptInt(const char* key, int64_t fallback = 0);
  double OptNumber(const char* key, double fallback = 0);
  std::string OptText(const char* key, const std::string& fallback = "");
  bool OptBool(const char* key, bool fallback = false);
  std::string OptId(const char* key, const std::string& fallback = "");
  // Optional containers: missing or null gives an empty value (null json).
  const nlohmann::json& OptObject(const char* key);
  const nlohmann::json& OptArray(const char* key);

  // True when the member is present and not null.
  bool Has(const char* key) const;

 private:
  const nlohmann::json* Find(const char* key, bool required);
  const nlohmann::json& object_;
  std::string where_;
  std::string error_;
};

// Whether a JSON value is an integer (signed or unsigned, not a float).
bool IsInteger(const nlohmann::json& v);
// Reads `v` as an integer into `out`; false for anything else.
bool ReadInteger(const nlohmann::json& v, int64_t& out);

}  // namespace quorin::api
