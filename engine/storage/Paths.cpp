#include "engine/storage/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

#include <sys/stat.h>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/detail/Settings.h"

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

// The folder a variable or the home gives, and what it was made from. Asked on every key-value
// read while no data folder is set (some each frame), so each caller keeps the last answer and
// the folder is made again only when a variable it comes from reads otherwise.
struct UserFolderMemo {
  bool valid = false, xdgSet = false, homeSet = false;
  std::string xdg, home, folder;
};

std::string UserFolder(const char* xdgVar, const char* homeFallback, UserFolderMemo& memo) {
  const char* xdg = std::getenv(xdgVar);
  const char* home = std::getenv("HOME");
  auto same = [](bool set, const std::string& kept, const char* now) { return now ? set && kept == now : !set; };
  if (memo.valid && same(memo.xdgSet, memo.xdg, xdg) && same(memo.homeSet, memo.home, home)) return memo.folder;
  std::string folder;
  if (xdg && *xdg && fs::path(xdg).is_absolute()) folder = (fs::path(xdg) / "quorin").string();
  else if (home && *home) folder = (fs::path(home) / homeFallback / "quorin").string();
  else return (fs::temp_directory_path() / "quorin").string();  // TMPDIR is not kept: made each time
  memo = UserFolderMemo{true, xdg != nullptr, home != nullptr, xdg ? xdg : "", home ? home : "", folder};
  return folder;
}

// Strips every group and other permission bit from `root` and everything below it; links are
// left alone (never followed). Errors are logged and the walk goes on.
void MakePrivate(const fs::path& root) {
  // A data folder pointed at the whole home or file system is a mistake; walking it would
  // change the permissions of everything the user owns.
  const char* home = std::getenv("HOME");
  std::string homeFolder = home ? fs::path(home).lexically_normal().string() : "";
  while (homeFolder.size() > 1 && homeFolder.back() == '/') homeFolder.pop_back();
  if (root == root.root_path() || (!homeFolder.empty() && homeFolder == root.string())) {
    Log::Warning("[Storage] data folder ", root.string(), " is not tightened: it is not a folder of its own");
    return;
  }
  constexpr auto open = fs::perms::group_all | fs::perms::others_all;
  auto tighten = [&](const fs::path& p, const fs::file_status& st) {
    if (fs::is_symlink(st) || (st.permissions() & open) == fs::perms::none) return;
    std::error_code ec;
    fs::permissions(p, open, fs::perm_options::remove | fs::perm_options::nofollow, ec);
    if (ec) Log::Warning("[Storage] cannot tighten ", p.string(), ": ", ec.message());
  };
  std::error_code ec;
  tighten(root, fs::symlink_status(root, ec));
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    tighten(it->path(), it->symlink_status(sec));
  }
  if (ec) Log::Warning("[Storage] cannot walk ", root.string(), ": ", ec.message());
}

// Every file and folder the process creates from now on is for its user alone (0600 / 0700):
// the data folder holds the session token, the remembered account and the rides.
void KeepNewFilesPrivate() {
  static std::once_flag once;
  std::call_once(once, [] {
    mode_t old = ::umask(077);
    if ((old | 077) != 077) ::umask(old | 077);
  });
}

// Makes `folder` absolute and creates it once per process. With `privateTree` the folder and
// whatever it already holds are tightened to the user alone the first time.
std::string Ensure(const std::string& folder, bool privateTree = false) {
  static std::mutex mutex;
  static std::set<std::string>* made = new std::set<std::string>;
  std::error_code ec;
  fs::path p = fs::absolute(folder, ec);
  if (ec) p = folder;
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  std::lock_guard lock(mutex);
  if (made->count(s) && fs::is_directory(s, ec)) return s;
  if (privateTree) KeepNewFilesPrivate();
  fs::create_directories(s, ec);
  if (!fs::is_directory(s, ec)) {
    Log::Error("[Storage] cannot create folder ", s);
    return "";
  }
  if (privateTree) MakePrivate(s);
  made->insert(s);
  return s;
}

}  // namespace

std::string Paths::PersistentDataSource() {
  std::string dir = DataDir().Get();
  thread_local UserFolderMemo memo;
  return dir.empty() ? UserFolder("XDG_DATA_HOME", ".local/share", memo) : dir;
}

bool detail::PersistentDataSourceIsSet() { return HasSetOverride(DataDir().Key()); }

std::string Paths::PersistentDataPath() { return Ensure(PersistentDataSource(), true); }

std::string Paths::TemporaryCachePath() {
  std::string dir = CacheDir().Get();
  thread_local UserFolderMemo memo;
  return Ensure(dir.empty() ? UserFolder("XDG_CACHE_HOME", ".cache", memo) : dir);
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
  return Ensure((fs::path(base) / name).string(), true);
}

}  // namespace quorin::engine
