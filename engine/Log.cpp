#include "engine/Log.h"
#include "engine/LogWanted.h"

#include <algorithm>
#include <cstdio>

namespace quorin::engine {
namespace {
std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
bool capturing = false;
bool echo = true;
bool debugEcho = false;
struct ListenerEntry {
  int id;
  std::shared_ptr<Log::Listener> fn;
};
// Replaced whole on every change, so that a line only copies one pointer to reach them.
std::shared_ptr<const std::vector<ListenerEntry>>& Listeners() {
  static std::shared_ptr<const std::vector<ListenerEntry>> l = std::make_shared<std::vector<ListenerEntry>>();
  return l;
}
int nextListener = 1;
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
    if (!Listeners()->empty()) listeners = Listeners();
  }
  if (listeners)
    for (const auto& l : *listeners) (*l.fn)(level, line);
}

bool LogWanted(LogLevel level) {
  std::lock_guard lock(Mutex());
  return capturing || (echo && (level != LogLevel::Debug || debugEcho)) || !Listeners()->empty();
}

int Log::AddListener(Listener listener) {
  std::lock_guard lock(Mutex());
  int id = nextListener++;
  auto next = std::make_shared<std::vector<ListenerEntry>>(*Listeners());
  next->push_back({id, std::make_shared<Listener>(std::move(listener))});
  Listeners() = std::move(next);
  return id;
}

void Log::RemoveListener(int id) {
  std::lock_guard lock(Mutex());
  auto next = std::make_shared<std::vector<ListenerEntry>>(*Listeners());
  next->erase(std::remove_if(next->begin(), next->end(), [id](const ListenerEntry& e) { return e.id == id; }),
              next->end());
  Listeners() = std::move(next);
}

void Log::StartCapture() {
  std::lock_guard lock(Mutex());
  capturing = true;
  Lines().clear();
}

void Log::StopCapture() {
  std::lock_guard lock(Mutex());
  capturing = false;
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
}

void Log::SetEcho(bool e) {
  std::lock_guard lock(Mutex());
  echo = e;
}

}  // namespace quorin::engine
