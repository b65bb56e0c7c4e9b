#include "net/realtime/NetworkInfo.h"

#include <mutex>

namespace quorin::quorinnet {
namespace {
std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
NetworkInfo::Values& Fields() {
  static NetworkInfo::Values v;
  return v;
}
}  // namespace

NetworkInfo::Values NetworkInfo::Get() {
  std::lock_guard lock(Mutex());
  return Fields();
}

void NetworkInfo::Update(const std::function<void(Values&)>& fn) {
  std::lock_guard lock(Mutex());
  fn(Fields());
}

void NetworkInfo::SetServerTime(int64_t serverTime) {
  std::lock_guard lock(Mutex());
  Fields().server_time = serverTime;
}

void NetworkInfo::SetDelay(float delay) {
  std::lock_guard lock(Mutex());
  Fields().delay = delay;
}

float NetworkInfo::Delay() {
  std::lock_guard lock(Mutex());
  return Fields().delay;
}

void NetworkInfo::Reset() {
  std::lock_guard lock(Mutex());
  Fields() = Values{};
}

}  // namespace quorin::quorinnet
