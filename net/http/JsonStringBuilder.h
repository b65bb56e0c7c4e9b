// A JSON object written member by member, in order, for request and log bodies. A write that
// cannot stand (a member after the top-level object was closed, a number that JSON cannot hold,
// a text that is not UTF-8) logs the problem and makes the builder invalid; every later call
// then does nothing and Build() gives nothing.
//
//   JsonStringBuilder b;
//   b.SetValue("uid", 7).StartObject("ride").SetValue("km", 12.5).EndObject();
//   std::optional<std::string> body = b.Build();   // {"uid":7,"ride":{"km":12.5}}
//
// One thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.h"

namespace quorin {

class JsonStringBuilder {
 public:
  // Opens the top-level object. Errors are logged at `errorLevel`.
  explicit JsonStringBuilder(engine::LogLevel errorLevel = engine::LogLevel::Error);
  // A new builder (the same as the constructor).
  static JsonStringBuilder New() { return JsonStringBuilder(); }

  // Writes the member `key` with a value; returns the builder.
  JsonStringBuilder& SetValue(std::string_view key, bool value);
  JsonStringBuilder& SetValue(std::string_view key, int value);
  JsonStringBuilder& SetValue(std::string_view key, int64_t value);
  JsonStringBuilder& SetValue(std::string_view key, uint64_t value);
  JsonStringBuilder& SetValue(std::string_view key, uint32_t value) { return SetValue(key, static_cast<uint64_t>(value)); }
  JsonStringBuilder& SetValue(std::string_view key, double value);
  JsonStringBuilder& SetValue(std::string_view key, std::string_view value);
  JsonStringBuilder& SetValue(std::string_view key, const char* value) { return SetValue(key, std::string_view(value)); }
  JsonStringBuilder& SetValue(std::string_view key, const std::string& value) {
    return SetValue(key, std::string_view(value));
  }
  // Opens a nested object under `key`.
  JsonStringBuilder& StartObject(std::string_view key);
  // Closes the innermost open object (closing the top-level one leaves no room for members).
  JsonStringBuilder& EndObject(std::string_view key = {});
  // Closes every open object and returns the text; nothing when invalid or already closed.
  std::optional<std::string> Build();
  // No write has failed.
  bool Valid() const { return valid_; }

 private:
  bool WriteName(std::string_view key);
  void Fail(const std::string& why);

  std::string text_;
  std::vector<bool> hasMembers_;  // one entry per open object
  bool valid_ = true;
  engine::LogLevel errorLevel_;
};

}  // namespace quorin
