/*
 * Finds a user folder by scanning the user-dirs file for its key, and settles on file names that
 * are still free on disk. The methods keep no state between calls, so a changed environment or
 * file shows at the next lookup.
 */
#include "engine/desktop/XdgUserDirs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quorin::engine {

namespace {
std::string Home() {
  const char* home = std::getenv("HOME");
  return home && *home ? home : "/";
}
}  // namespace

std::string XdgUserDirs::Folder(const std::string& key, const std::string& fallback) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path file = config && *config ? std::filesystem::path(config) : std::filesystem::path(Home()) / ".config";
  file /= "user-dirs.dirs";
  std::ifstream in(file);
  const std::string home = Home();
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key + "=", 0) != 0) continue;
    std::string value = line.substr(key.size() + 1);
    // The value is a shell string in double quotes, "$HOME/..." or an absolute path.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
      // A backslash is dropped and the character after it taken as it is, so \" becomes a plain
      // quote; a backslash at the very end stays.
      if (value[i] == '\\' && i + 1 < value.size()) out += value[++i];
      else out += value[i];
    }
    // With a home of /home/ann, "$HOME/Bilder" loses its first five characters and becomes
    // /home/ann/Bilder.
    if (out.rfind("$HOME", 0) == 0) out = home + out.substr(5);
    // A refused value does not end the search: a later line with the same key may still answer,
    // else the fallback does.
    if (out.empty() || out.front() != '/' || out == home || out == home + "/") continue;  // "$HOME/" means none
    return out;
  }
  return (std::filesystem::path(home) / fallback).string();
}

bool XdgUserDirs::PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string XdgUserDirs::FreePath(const std::string& folder, const std::string& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target = fs::path(folder) / file;
  // Each try starts again from `file`, so numbers do not pile up: with a.png and "a (1).png"
  // taken, the result is "a (2).png".
  for (int n = 1; fs::exists(target, ec); ++n)
    target = fs::path(folder) / (fs::path(file).stem().string() + " (" + std::to_string(n) + ")" + fs::path(file).extension().string());
  return target.string();
}

}  // namespace quorin::engine
