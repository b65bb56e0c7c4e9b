// The engine log: tagged lines ("[ENET] connected") to stderr, with a capture that tests read.
//
//   engine::Log::Info("[ENET] connected to ", host);
//   auto lines = engine::Log::Captured();   // in tests, after Log::StartCapture()
#pragma once

#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace quorin::engine {

enum class LogLevel { Debug, Info, Warning, Error };

// Any thread may log.
class Log {
 public:
  // Chatty lines (per-frame steps): kept by a capture, printed only with SetDebugEcho(true).
  template <typename... Args>
  static void Debug(const Args&... args) { Write(LogLevel::Debug, Join(args...)); }
  template <typename... Args>
  static void Info(const Args&... args) { Write(LogLevel::Info, Join(args...)); }
  template <typename... Args>
  static void Warning(const Args&... args) { Write(LogLevel::Warning, Join(args...)); }
  template <typename... Args>
  static void Error(const Args&... args) { Write(LogLevel::Error, Join(args...)); }

  // Writes one line at the given level.
  static void Write(LogLevel level, const std::string& line);

  // Keeps every following line in memory (tests); clears what was kept before.
  static void StartCapture();
  static void StopCapture();
  // The lines kept since StartCapture.
  static std::vector<std::string> Captured();
  // True when a kept line contains `needle`.
  static bool CapturedContains(const std::string& needle);
  // Silences stderr output (the app's --quiet, benchmarks); capture still works.
  static void SetEcho(bool echo);
  // Prints debug lines too (off by default).
  static void SetDebugEcho(bool echo);

 private:
  template <typename... Args>
  static std::string Join(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    return out.str();
  }
};

}  // namespace quorin::engine
