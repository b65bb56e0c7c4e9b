// Where the app keeps its files: the persistent data folder (per-user files, the key-value
// store, the settings record) and the temporary cache folder.
//
//   auto file = std::filesystem::path(engine::Paths::PersistentDataPath()) / "settings.stf";
//
// The data folder is the setting "data_dir" (environment QUORIN_DATA_DIR), by default
// $XDG_DATA_HOME/quorin or ~/.local/share/quorin. The cache folder is "cache_dir"
// (QUORIN_CACHE_DIR), by default $XDG_CACHE_HOME/quorin or ~/.cache/quorin. Both are created
// when first asked for. The data folder is the user's alone: the first time a run asks for it,
// it and everything already in it lose every group and other permission, and from then on the
// process creates its files 0600 and its folders 0700. Any thread may call.
#pragma once

#include <string>

namespace quorin::engine {

class Paths {
 public:
  // The persistent data folder (absolute, created 0700 on demand, tightened on first use in a
  // run); "" only when it cannot be created.
  static std::string PersistentDataPath();
  // The data folder as the setting and environment give it, before it is made absolute and
  // created: the same text means the same PersistentDataPath() as long as it is absolute.
  // Reads no file.
  static std::string PersistentDataSource();
  // The temporary cache folder (absolute, created on demand); the system may clear it.
  static std::string TemporaryCachePath();
  // Points the data folder somewhere else for this run (tests, --data_dir). "" restores the
  // environment or default.
  static void SetPersistentDataPath(const std::string& folder);
  static void SetTemporaryCachePath(const std::string& folder);
  // The folder `name` inside the data folder (e.g. a user id: <data>/1234), created on demand;
  // "" for a name that is not a single plain folder name ("..", "a/b").
  static std::string DataSubfolder(const std::string& name);
};

}  // namespace quorin::engine
