/*
 * Keeps one process-wide factory behind a mutex and makes engines from it.
 */
#include "engine/voice/VoiceEngine.h"

#include <mutex>

namespace quorin::engine {
namespace {
std::mutex factoryMutex;
VoiceService::Factory& Current() {
  static VoiceService::Factory f;
  return f;
}
}  // namespace

void VoiceService::Install(Factory factory) {
  std::lock_guard lock(factoryMutex);
  Current() = std::move(factory);
}

bool VoiceService::Installed() {
  std::lock_guard lock(factoryMutex);
  return static_cast<bool>(Current());
}

std::unique_ptr<VoiceEngine> VoiceService::GetEngine() {
  // The factory is copied and run outside the lock, so it may itself call Install or Installed
  // without deadlock.
  Factory f;
  {
    std::lock_guard lock(factoryMutex);
    f = Current();
  }
  return f ? f() : nullptr;
}

}  // namespace quorin::engine
