/*
 * Builds JSON text by appending to one string, so members come out in call order and a repeated
 * key is written twice. Writers go through WriteName, which checks the state, adds the comma and
 * writes the quoted name; the value must follow at once. hasMembers_ is the stack of open objects,
 * and once it is empty nothing more can be written. Fail() clears valid_ for good, so a chain can
 * run to its end and be checked once at Build().
 */
#include "net/http/JsonStringBuilder.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace quorin {

namespace {

// The JSON text of a string, or nothing when it is not UTF-8.
std::optional<std::string> Quote(std::string_view s) {
  // dump() throws on bytes that are not UTF-8; the catch lets callers fail the builder instead of
  // passing an exception on.
  try {
    return nlohmann::json(std::string(s)).dump();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

JsonStringBuilder::JsonStringBuilder(engine::LogLevel errorLevel) : errorLevel_(errorLevel) {
  text_ = "{";
  hasMembers_.push_back(false);
}

void JsonStringBuilder::Fail(const std::string& why) {
  engine::Log::Write(errorLevel_, "JSON body: " + why);
  valid_ = false;
}

bool JsonStringBuilder::WriteName(std::string_view key) {
  if (!valid_) return false;
  if (hasMembers_.empty()) {
    Fail("member \"" + std::string(key) + "\" written after the object was closed");
    return false;
  }
  auto name = Quote(key);
  if (!name) {
    Fail("member name is not UTF-8");
    return false;
  }
  // The flag belongs to the innermost object, so a parent still knows it has members after a
  // nested object closes.
  if (hasMembers_.back()) text_ += ',';
  hasMembers_.back() = true;
  text_ += *name;
  text_ += ':';
  return true;
}

JsonStringBuilder& JsonStringBuilder::SetValue(std::string_view key, bool value) {
  if (WriteName(key)) text_ += value ? "true" : "false";
  return *this;
}

JsonStringBuilder& JsonStringBuilder::SetValue(std::string_view key, int value) {
  // Without the cast the call would pick this same overload again and never end.
  return SetValue(key, static_cast<int64_t>(value));
}

JsonStringBuilder& JsonStringBuilder::SetValue(std::string_view key, int64_t value) {
  if (WriteName(key)) text_ += std::to_string(value);
  return *this;
}

JsonStringBuilder& JsonStringBuilder::SetValue(std::string_view key, uint64_t value) {
  if (WriteName(key)) text_ += std::to_string(value);
  return *this;
}

JsonStringBuilder& JsonStringBuilder::SetValue(std::string_view key, double value) {
  if (!valid_) return *this;
  // dump() would write NaN or infinity as null, so they are stopped here.
  if (!std::isfinite(value)) {
    Fail("member \"" + std::string(key) + "\" is not a finite number");
    return *this;
  }
  if (WriteName(key)) text_ += nlohmann::json(value).dump();
  return *this;
}

JsonStringBuilder& JsonStringBuilder::SetValue(std::string_view key, std::string_view value) {
  if (!valid_) return *this;
  auto quoted = Quote(value);
  if (!quoted) {
    Fail("member \"" + std::string(key) + "\" is not UTF-8 text");
    return *this;
  }
  if (WriteName(key)) text_ += *quoted;
  return *this;
}

JsonStringBuilder& JsonStringBuilder::StartObject(std::string_view key) {
  if (WriteName(key)) {
    text_ += '{';
    hasMembers_.push_back(false);
  }
  return *this;
}

JsonStringBuilder& JsonStringBuilder::EndObject(std::string_view) {
  if (!valid_) return *this;
  if (hasMembers_.empty()) {
    Fail("object end without an open object");
    return *this;
  }
  text_ += '}';
  hasMembers_.pop_back();
  return *this;
}

std::optional<std::string> JsonStringBuilder::Build() {
  if (!valid_) return std::nullopt;
  if (hasMembers_.empty()) {
    engine::Log::Write(errorLevel_, "JSON body: the object was already closed");
    return std::nullopt;
  }
  // Nested objects left open are closed too. The stack ends empty, so a second Build() gives
  // nothing.
  while (!hasMembers_.empty()) {
    text_ += '}';
    hasMembers_.pop_back();
  }
  return text_;
}

}  // namespace quorin
