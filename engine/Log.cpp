#include "engine/Log.h"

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
std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}
}  // namespace

void Log::Write(LogLevel level, const std::string& line) {
  std::lock_guard lock(Mutex());
  if (capturing) Lines().push_back(line);
  if (echo && (level != LogLevel::Debug || debugEcho)) {
    const char* prefix = level == LogLevel::Error     ? "E "
                         : level == LogLevel::Warning ? "W "
                         : level == LogLevel::Debug   ? "D "
                                                      : "I ";
    std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
  }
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
