#include "net/realtime/NetworkInfo.h"

#include <atomic>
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
// Counts the writes of the fields; moved on under the lock by every write, after the fields
// were written. A thread that read the fields under the lock at one count holds what they
// still are while the count stands.
std::atomic<uint64_t> writes{1};
void Wrote() { writes.store(writes.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
}  // namespace

NetworkInfo::Values NetworkInfo::Get() {
  // The main thread reads the clock several times a frame and the fields change a few times a
  // ridden second: the copy this thread last read under the lock stands while no write came.
  thread_local uint64_t seen = 0;
  thread_local Values kept;
  if (writes.load(std::memory_order_acquire) == seen) return kept;
  std::lock_guard lock(Mutex());
  kept = Fields();
  seen = writes.load(std::memory_order_relaxed);
  return kept;
}

void NetworkInfo::Update(const std::function<void(Values&)>& fn) {
  std::lock_guard lock(Mutex());
  fn(Fields());
  Wrote();
}

void NetworkInfo::SetServerTime(int64_t serverTime) {
  std::lock_guard lock(Mutex());
  Fields().server_time = serverTime;
  Wrote();
}

void NetworkInfo::SetDelay(float delay) {
  std::lock_guard lock(Mutex());
  Fields().delay = delay;
  Wrote();
}

float NetworkInfo::Delay() {
  std::lock_guard lock(Mutex());
  return Fields().delay;
}

void NetworkInfo::Reset() {
  std::lock_guard lock(Mutex());
  Fields() = Values{};
  Wrote();
}

}  // namespace quorin::quorinnet
