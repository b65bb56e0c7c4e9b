// The simulated installer plug-in: installs the plug-in class
// "quorin.halvik.com.autoupdate.Entry" whose method "StartInstall" takes the path of a
// downloaded app package and returns at once; the simulation records each hand-over (path and
// the file's size at that moment) instead of starting a system installer.
//
//   engine::sim::SimInstaller::Install();
//   ... the app hands over its package ...
//   auto& calls = engine::sim::SimInstaller::HandOvers();   // {path, bytes}
//   engine::sim::SimInstaller::FailNext();                  // the next call throws (open failure)
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorin::engine::sim {

class SimInstaller {
 public:
  static constexpr const char* kClassName = "quorin.halvik.com.autoupdate.Entry";
  struct HandOver {
    std::string path;
    int64_t bytes = -1;  // -1 when the file did not exist
  };
  // Registers the plug-in class and forgets earlier hand-overs.
  static void Install();
  static void Uninstall();
  // The hand-overs so far, in order.
  static const std::vector<HandOver>& HandOvers();
  // Makes the next StartInstall call fail (the plug-in cannot open the file).
  static void FailNext();
};

}  // namespace quorin::engine::sim
