/*
 * Sends each log line to a capture buffer, stderr and registered listeners, as the current flags
 * allow. One mutex guards the flags, the buffer and the listener list. Each change of a flag or of
 * the list also republishes a summary in one atomic, from which LogWanted answers without the
 * lock.
 */
#include "engine/Log.h"
#include "engine/LogWanted.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace quorin::engine {
namespace {
// Built on first call, so a line logged during another file's static initialization still finds a
// ready mutex.
std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
bool capturing = false;
bool echo = true;
bool debugEcho = false;
struct ListenerEntry {
  int id;
  // Shared, so replacing the list copies pointers and a listener keeps its own state from one list
  // to the next.
  std::shared_ptr<Log::Listener> fn;
};
// Replaced whole on every change, so that a line only copies one pointer to reach them.
std::shared_ptr<const std::vector<ListenerEntry>>& Listeners() {
  static std::shared_ptr<const std::vector<ListenerEntry>> l = std::make_shared<std::vector<ListenerEntry>>();
  return l;
}
int nextListener = 1;
// What LogWanted answers from, published under the mutex by every change of the flags above or
// of the listeners, so that the question takes no lock (it is asked on hot paths).
enum WantedBits : unsigned { kCapturing = 1, kEcho = 2, kDebugEcho = 4, kListening = 8 };
std::atomic<unsigned> wanted{kEcho};
// Call with the mutex held: it reads the plain flags and the list.
void PublishWantedLocked() {
  wanted.store((capturing ? kCapturing : 0u) | (echo ? kEcho : 0u) | (debugEcho ? kDebugEcho : 0u) |
                   (Listeners()->empty() ? 0u : kListening),
               std::memory_order_release);
}
std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}
}  // namespace

void Log::Write(LogLevel level, const std::string& line) {
  std::shared_ptr<const std::vector<ListenerEntry>> listeners;
  {
    std::lock_guard lock(Mutex());
    if (capturing) Lines().push_back(line);
    if (echo && (level != LogLevel::Debug || debugEcho)) {
      const char* prefix = level == LogLevel::Error     ? "E "
                           : level == LogLevel::Warning ? "W "
                           : level == LogLevel::Debug   ? "D "
                                                        : "I ";
      std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
    }
    // Taking the pointer keeps this list and its callables alive after the lock is released, even
    // if a listener is removed meanwhile; that one may still get this line.
    if (!Listeners()->empty()) listeners = Listeners();
  }
  // Runs unlocked because the mutex is not recursive: a listener that adds or removes listeners
  // would otherwise deadlock.
  if (listeners)
    for (const auto& l : *listeners) (*l.fn)(level, line);
}

bool LogWanted(LogLevel level) {
  const unsigned w = wanted.load(std::memory_order_acquire);
  // With only echo on (2), Debug gives false and Info true; SetDebugEcho(true) makes it 6, and
  // Debug passes too.
  return (w & kCapturing) || ((w & kEcho) && (level != LogLevel::Debug || (w & kDebugEcho))) || (w & kListening);
}

int Log::AddListener(Listener listener) {
  std::lock_guard lock(Mutex());
  int id = nextListener++;
  auto next = std::make_shared<std::vector<ListenerEntry>>(*Listeners());
  next->push_back({id, std::make_shared<Listener>(std::move(listener))});
  Listeners() = std::move(next);
  PublishWantedLocked();
  return id;
}

void Log::RemoveListener(int id) {
  std::lock_guard lock(Mutex());
  auto next = std::make_shared<std::vector<ListenerEntry>>(*Listeners());
  // An unknown id removes nothing.
  next->erase(std::remove_if(next->begin(), next->end(), [id](const ListenerEntry& e) { return e.id == id; }),
              next->end());
  Listeners() = std::move(next);
  PublishWantedLocked();
}

void Log::StartCapture() {
  std::lock_guard lock(Mutex());
  capturing = true;
  PublishWantedLocked();
  // Lines of an earlier capture go here, not in StopCapture, so they stay readable after capturing
  // ends.
  Lines().clear();
}

void Log::StopCapture() {
  std::lock_guard lock(Mutex());
  capturing = false;
  PublishWantedLocked();
}

std::vector<std::string> Log::Captured() {
  std::lock_guard lock(Mutex());
  return Lines();
}

bool Log::CapturedContains(const std::string& needle) {
  std::lock_guard lock(Mutex());
  for (const auto& l : Lines())
    if (l.find(needle) != std::string::npos) return true;
  return false;
}

void Log::SetDebugEcho(bool e) {
  std::lock_guard lock(Mutex());
  debugEcho = e;
  PublishWantedLocked();
}

void Log::SetEcho(bool e) {
  std::lock_guard lock(Mutex());
  echo = e;
  PublishWantedLocked();
}

}  // namespace quorin::engine
