/*
 * Rewrites paths and resource names into a common form, and creates, empties or prunes files and
 * folders. No state is kept between calls. File system steps report through an error_code or the
 * stream's state, so a failure becomes a return value.
 */
#include "foundation/FileUtil.h"

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "foundation/TextUtil.h"

namespace fs = std::filesystem;

namespace quorin {
namespace {

// Sub-folders are gathered first and pruned after the walk, so nothing is deleted under a running
// iterator. A symbolic link counts as content and is not followed.
bool RemoveEmpty(const fs::path& dir) {
  std::error_code ec;
  bool empty = true;
  std::vector<fs::path> subdirs;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) subdirs.push_back(it->path());
    else empty = false;
  }
  if (ec) return false;
  // A sub-folder that stays does not stop its siblings from being pruned. With a/b empty and a/c
  // holding a file, b goes, c and a stay, and the result is false.
  for (const auto& sub : subdirs)
    if (!RemoveEmpty(sub)) empty = false;
  if (!empty) return false;
  return fs::remove(dir, ec) && !ec;
}

}  // namespace

bool FileUtil::CheckAndCreatFile(std::string_view filePath) {
  fs::path path(GetRegularPath(filePath));
  std::error_code ec;
  if (fs::exists(path, ec)) return true;
  if (!path.has_parent_path()) {
    engine::Log::Error("[FILE] no folder in path: ", filePath);
    return false;
  }
  // An error here is not tested, because opening the file below then fails and reports it.
  fs::create_directories(path.parent_path(), ec);
  // Append mode keeps the content of a file that appeared since the exists test.
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) {
    engine::Log::Error("[FILE] cannot create ", path.string());
    return false;
  }
  return true;
}

bool FileUtil::CleanFile(std::string_view path) {
  std::ofstream out{std::string(path), std::ios::binary | std::ios::trunc};
  if (!out) {
    engine::Log::Error("[FILE] cannot empty ", path);
    return false;
  }
  return true;
}

std::string FileUtil::GetRegularPath(std::string_view path) {
  std::string s(path);
  for (auto& c : s)
    if (c == '\\') c = '/';
  return s;
}

std::string FileUtil::GetRemotePath(std::string_view path) {
  std::string s = GetRegularPath(path);
  if (s.find("://") != std::string::npos) return s;
  s = "file:///" + s;
  if (s.rfind("file:////", 0) == 0) s.erase(7, 1);
  return s;
}

std::optional<std::string> FileUtil::GetResourceNameWithSuffix(std::string_view resourceName) {
  if (resourceName.empty()) {
    engine::Log::Error("[FILE] Resource name is invalid.");
    return std::nullopt;
  }
  return TextUtil::Format("{0}.dat", resourceName);
}

std::optional<std::string> FileUtil::GetResourceNameWithCrc32AndSuffix(std::string_view resourceName, int hashCode) {
  if (resourceName.empty()) {
    engine::Log::Error("[FILE] Resource name is invalid.");
    return std::nullopt;
  }
  return TextUtil::Format("{0}.{1:x8}.dat", resourceName, hashCode);
}

bool FileUtil::RemoveEmptyDirectory(std::string_view directoryName) {
  if (directoryName.empty()) {
    engine::Log::Error("[FILE] Directory name is invalid.");
    return false;
  }
  std::error_code ec;
  fs::path dir(GetRegularPath(directoryName));
  if (!fs::is_directory(dir, ec)) return false;
  return RemoveEmpty(dir);
}

}  // namespace quorin
