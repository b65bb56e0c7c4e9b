#include "engine/storage/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

#include "engine/AppConfig.h"
#include "engine/Log.h"

namespace quorin::engine {
namespace {

namespace fs = std::filesystem;

// Function statics, so that callers during static start-up find them registered.
const AppConfig::Setting& DataDir() {
  static const AppConfig::Setting s{"data_dir", "", 0, "persistent data folder (default under the user's data folder)"};
  return s;
}
const AppConfig::Setting& CacheDir() {
  static const AppConfig::Setting s{"cache_dir", "", 0, "temporary cache folder (default under the user's cache folder)"};
  return s;
}

std::string UserFolder(const char* xdgVar, const char* homeFallback) {
  const char* xdg = std::getenv(xdgVar);
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return (fs::path(xdg) / "quorin").string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (fs::path(home) / homeFallback / "quorin").string();
  return (fs::temp_directory_path() / "quorin").string();
}

// Makes `folder` absolute and creates it once per process.
std::string Ensure(const std::string& folder) {
  static std::mutex mutex;
  static std::set<std::string>* made = new std::set<std::string>;
  std::error_code ec;
  fs::path p = fs::absolute(folder, ec);
  if (ec) p = folder;
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  std::lock_guard lock(mutex);
  if (made->count(s) && fs::is_directory(s, ec)) return s;
  fs::create_directories(s, ec);
  if (!fs::is_directory(s, ec)) {
    Log::Error("[Storage] cannot create folder ", s);
    return "";
  }
  made->insert(s);
  return s;
}

}  // namespace

std::string Paths::PersistentDataPath() {
  std::string dir = DataDir().Get();
  return Ensure(dir.empty() ? UserFolder("XDG_DATA_HOME", ".local/share") : dir);
}

std::string Paths::TemporaryCachePath() {
  std::string dir = CacheDir().Get();
  return Ensure(dir.empty() ? UserFolder("XDG_CACHE_HOME", ".cache") : dir);
}

void Paths::SetPersistentDataPath(const std::string& folder) {
  if (folder.empty())
    AppConfig::Unset(DataDir().Key());
  else
    AppConfig::Set(DataDir().Key(), folder);
}

void Paths::SetTemporaryCachePath(const std::string& folder) {
  if (folder.empty())
    AppConfig::Unset(CacheDir().Key());
  else
    AppConfig::Set(CacheDir().Key(), folder);
}

std::string Paths::DataSubfolder(const std::string& name) {
  // The name is one folder level (often a user id from the server): never a way out.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
      name.find('\0') != std::string::npos) {
    Log::Error("[Storage] refused data subfolder name '", name, "'");
    return "";
  }
  std::string base = PersistentDataPath();
  if (base.empty()) return "";
  return Ensure((fs::path(base) / name).string());
}

}  // namespace quorin::engine
