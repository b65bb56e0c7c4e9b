// File and path helpers: create or empty files, normalise paths ("\" to "/"), local addresses
// ("file:///"), resource file names, and removal of empty folder trees. `FolderPath` names the
// folders under the persistent data folder.
//
//   FileUtil::CheckAndCreatFile(dataDir + "/42/poster.jpg");
//   FileUtil::GetResourceNameWithCrc32AndSuffix("map", 255);   // "map.000000ff.dat"
//
// Main thread only. Failures are returned (false / nullopt) and logged, never thrown.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorin {

class FileUtil {
 public:
  // Creates the file empty (and its folder when missing) unless it exists; backslashes count
  // as slashes. False, with an error log line, for a path without a folder or when creating fails.
  static bool CheckAndCreatFile(std::string_view filePath);
  // Opens or creates the file and cuts it to length 0; false when that fails.
  static bool CleanFile(std::string_view path);
  // The path with "\" turned into "/".
  static std::string GetRegularPath(std::string_view path);
  // The regular path, with "file:///" in front when it holds no "://".
  static std::string GetRemotePath(std::string_view path);
  // "<name>.dat"; nullopt with "Resource name is invalid." for an empty name.
  static std::optional<std::string> GetResourceNameWithSuffix(std::string_view resourceName);
  // "<name>.<code as 8 lower-case hex digits>.dat"; nullopt for an empty name.
  static std::optional<std::string> GetResourceNameWithCrc32AndSuffix(std::string_view resourceName, int hashCode);
  // Removes empty sub-folders depth first, then the folder itself when it is empty; true when
  // the folder itself was removed. An empty name logs "Directory name is invalid."; false then
  // and on any other failure.
  static bool RemoveEmptyDirectory(std::string_view directoryName);
};

struct FolderPath {
  // Folder (under the persistent data folder) of downloaded class music.
  static constexpr const char* musicPath = "LocalMusic";
};

}  // namespace quorin
