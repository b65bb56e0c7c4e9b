#include "foundation/UtilHooks.h"

#include <chrono>
#include <mutex>

namespace quorin::Util {
namespace {

TextSource& Texts() {
  static TextSource source;
  return source;
}

std::mutex nowMutex;
std::function<int64_t()>& NowSource() {
  static std::function<int64_t()> source;
  return source;
}

ActivitySource& Activity() {
  static ActivitySource source;
  return source;
}

RequestIdentity& Identity() {
  static RequestIdentity identity;
  return identity;
}

}  // namespace

void SetRequestIdentity(RequestIdentity identity) { Identity() = std::move(identity); }

const RequestIdentity& CurrentRequestIdentity() { return Identity(); }

void SetTextSource(TextSource source) { Texts() = std::move(source); }

bool TextsReady() { return Texts().ready && Texts().ready(); }

std::string LookupText(const std::string& key) {
  if (!Texts().getText) return key;
  return Texts().getText(key);
}

std::string GetI18NText(const std::string& normalText, const std::string& showText) {
  if (!TextsReady()) return normalText;
  if (showText == normalText) return LookupText(normalText);
  return showText;
}

void SetNowSource(std::function<int64_t()> utcMilliseconds) {
  std::lock_guard lock(nowMutex);
  NowSource() = std::move(utcMilliseconds);
}

int64_t NowUtcMilliseconds() {
  {
    std::lock_guard lock(nowMutex);
    if (NowSource()) return NowSource()();
  }
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void SetActivitySource(ActivitySource source) { Activity() = std::move(source); }

const ActivitySource& CurrentActivitySource() { return Activity(); }

}  // namespace quorin::Util
