// The user's own folders as the desktop names them (XDG user dirs): the Pictures and Videos
// folders of $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config/user-dirs.dirs), where a line
// reads XDG_PICTURES_DIR="$HOME/Pictures"; a folder the file does not name is the usual one
// under the home folder.
//
//   std::string pictures = engine::XdgUserDirs::Pictures();   // "/home/ann/Bilder"
//
// Any thread (reads the file at each call).
#pragma once

#include <string>

namespace quorin::engine {

class XdgUserDirs {
 public:
  // The folder named `key` ("XDG_PICTURES_DIR") in the user-dirs file, with $HOME expanded, or
  // $HOME/`fallback` when the file does not name it (or names a relative path).
  static std::string Folder(const std::string& key, const std::string& fallback);
  static std::string Pictures() { return Folder("XDG_PICTURES_DIR", "Pictures"); }
  static std::string Videos() { return Folder("XDG_VIDEOS_DIR", "Videos"); }
  // A file or folder name that stays inside the folder it is put in (no "/", "..", NUL).
  static bool PlainName(const std::string& name);
  // `folder`/`file`, or where that is taken `folder`/"stem (n).ext" with the first free n: a
  // file the person already has is never overwritten.
  static std::string FreePath(const std::string& folder, const std::string& file);
};

}  // namespace quorin::engine
