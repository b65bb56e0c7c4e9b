/*
 * Keeps an optional model override behind one mutex; while none is set, each query reads the
 * environment afresh.
 */
#include "engine/SystemInfo.h"

#include <cstdlib>
#include <mutex>

namespace quorin::engine {

namespace {
std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
std::optional<std::string>& Model() {
  static std::optional<std::string> model;
  return model;
}
}  // namespace

std::string SystemInfo::DeviceModel() {
  {
    std::lock_guard lock(Mutex());
    // An override of "" still counts as set: it is returned and the environment is not read.
    if (Model()) return *Model();
  }
  const char* env = std::getenv("QUORIN_DEVICE_MODEL");
  return env ? env : "";
}

void SystemInfo::SetDeviceModel(std::optional<std::string> model) {
  std::lock_guard lock(Mutex());
  Model() = std::move(model);
}

}  // namespace quorin::engine
