/*
 * Holds the environment in use and the default implementation that serves until the app installs
 * its own. Get and Set share one mutex, and Get hands out a shared pointer, so a caller can finish
 * with its environment while another thread replaces it. The default ids are made once per process
 * and stay fixed, while device facts are read from the system on each call.
 */
#include "net/http/HttpEnvironment.h"

#include "engine/SystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "engine/Log.h"
#include "engine/Scene.h"

namespace quorin {

namespace {

std::mutex mutex;
// The default is created on first use, inside the lock that Get and Set hold.
std::shared_ptr<HttpEnvironment>& Current() {
  static std::shared_ptr<HttpEnvironment> env = std::make_shared<HttpEnvironment>();
  return env;
}

// The three ids are made together on the first call; `which` must be 0, 1 or 2, as the index is
// not checked.
const std::string& ProcessGuid(int which) {
  static const std::string ids[3] = {HttpEnvironment::NewGuid(), HttpEnvironment::NewGuid(),
                                     HttpEnvironment::NewGuid()};
  return ids[which];
}

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) == 0) {
      auto colon = line.find(':');
      if (colon != std::string::npos) return line.substr(line.find_first_not_of(' ', colon + 1));
    }
  }
  return "unknown";
}

}  // namespace

std::string HttpEnvironment::NewGuid() {
  static std::mutex guidMutex;
  static std::mt19937_64 rng{std::random_device{}()};
  uint64_t hi, lo;
  {
    // The generator is shared and not thread-safe, so both halves are drawn under the lock;
    // formatting needs no lock.
    std::lock_guard lock(guidMutex);
    hi = rng();
    lo = rng();
  }
  // The mask clears one hex digit and the OR sets it: a low group of abcd becomes 4bcd.
  hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
  // Only the top two bits are fixed, so this group starts with 8, 9, a or b: ffff becomes bfff.
  lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant 1
  // 32 hex digits, 4 hyphens and the closing zero make 37.
  char out[37];
  std::snprintf(out, sizeof out, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return out;
}

std::string HttpEnvironment::DeviceId() { return ProcessGuid(0); }
std::string HttpEnvironment::SessionId() { return ProcessGuid(1); }
std::string HttpEnvironment::ShowId() { return ProcessGuid(2); }

DeviceFacts HttpEnvironment::Device() {
  DeviceFacts facts;
  struct utsname u {};
  if (uname(&u) == 0) facts.os = std::string(u.sysname) + " " + u.release + " " + u.machine;
  facts.deviceModel = engine::SystemInfo::DeviceModel();
  facts.graphicsDeviceName = "none";
  facts.graphicsDeviceVersion = "none";
  facts.processorType = CpuModel();
  facts.processorCount = static_cast<int>(std::thread::hardware_concurrency());
  long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 on failure, and the size then stays 0. The cast widens before multiplying:
  // 4194304 pages of 4096 bytes give 16384 MB.
  if (pages > 0 && pageSize > 0) facts.systemMemoryMB = static_cast<int64_t>(pages) * pageSize / (1024 * 1024);
  return facts;
}

void HttpEnvironment::KickOffByHttp() {
  engine::Log::Warning("[HTTP] the server ended the session (599); no app shell to return to the login scene");
}

void HttpEnvironment::ShowWarning(const std::string& text) { engine::Log::Warning("[HTTP] toast: ", text); }

std::string HttpEnvironment::CurrentSceneName() { return engine::SceneManager::ActiveScene().name(); }

std::shared_ptr<HttpEnvironment> HttpEnvironment::Get() {
  std::lock_guard lock(mutex);
  return Current();
}

void HttpEnvironment::Set(std::shared_ptr<HttpEnvironment> environment) {
  std::lock_guard lock(mutex);
  // Passing nullptr builds a fresh default, so the stored pointer is never null and callers of Get
  // need no check.
  Current() = environment ? std::move(environment) : std::make_shared<HttpEnvironment>();
}

}  // namespace quorin
