/*
 * Answers gallery and camera calls from one static Script that tests fill beforehand and inspect
 * afterwards. A pick records its arguments, uses up the scripted path and sends it to the object
 * and method named by the caller; saveVideo really copies a file and remembers where. Script
 * functions and plug-in calls share the state under its mutex.
 */
#include "engine/plugins/gallery/SimGallery.h"

#include <filesystem>
#include <memory>
#include <mutex>

#include "engine/Log.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/storage/Paths.h"

namespace quorin::engine {

namespace {

struct Script {
  std::mutex mu;
  bool granted = true;
  std::string nextPick;
  int opened = 0;
  std::vector<std::string> last;
  std::vector<std::string> saved;
};

Script& S() {
  static Script s;
  return s;
}

// A missing argument or one of another type reads as "", so callers need not check the count.
// Integers become decimal text: 1024 gives "1024".
std::string Text(const PluginArgs& args, size_t i) {
  if (i >= args.size()) return "";
  if (auto* s = std::get_if<std::string>(&args[i])) return *s;
  if (auto* n = std::get_if<int64_t>(&args[i])) return std::to_string(*n);
  return "";
}

class GalleryPlugin : public NativePlugin {
 public:
  std::string Invoke(const std::string& name, const PluginArgs& args) override {
    auto& s = S();
    if (name == "hasPermission" || name == "requestPermission") {
      std::lock_guard lock(s.mu);
      return s.granted ? "true" : "false";
    }
    if (name == "pickImage" || name == "takePhoto") {
      // pickImage(object, method, mimeType) / takePhoto(object, method, maxSize)
      std::string answer;
      {
        std::lock_guard lock(s.mu);
        ++s.opened;
        s.last = {name};
        for (size_t i = 0; i < args.size(); ++i) s.last.push_back(Text(args, i));
        // Taking the path also clears it, so a second pick without a new SetNextPick answers as
        // cancelled.
        answer = std::exchange(s.nextPick, std::string());
      }
      // Sent after the lock is released: a receiver running inside this call may use SetNextPick,
      // which takes the same non-recursive mutex.
      SendMessageToObject(Text(args, 0), Text(args, 1), answer);
      return "";
    }
    if (name == "saveVideo") {
      // saveVideo(file, album, name): copies the file into the album; answers the saved path.
      std::string src = Text(args, 0), album = Text(args, 1), file = Text(args, 2);
      std::error_code ec;
      // Names that hold "/" or equal ".." are refused with "", since they could lead out of the
      // album's folder.
      if (src.empty() || !std::filesystem::is_regular_file(src, ec) || album.empty() || file.empty() ||
          album.find('/') != std::string::npos || file.find('/') != std::string::npos || album == ".." ||
          file == "..")
        return "";
      auto dir = std::filesystem::path(Paths::PersistentDataPath()) / "gallery" / album;
      // A failure here is not checked separately; the copy below then fails and answers "".
      std::filesystem::create_directories(dir, ec);
      auto dest = dir / file;
      if (!std::filesystem::copy_file(src, dest, std::filesystem::copy_options::overwrite_existing, ec)) return "";
      // Locked only after the copy, so a long one does not hold up script calls. Saving to the
      // same album and name twice overwrites the file but lists its path twice.
      std::lock_guard lock(s.mu);
      s.saved.push_back(dest.string());
      return dest.string();
    }
    Log::Warning("[Gallery] unknown method " + name);
    return "";
  }
};

}  // namespace

void SimGallery::Install() {
  {
    std::lock_guard lock(S().mu);
    S().granted = true;
    S().nextPick.clear();
    S().opened = 0;
    S().last.clear();
    S().saved.clear();
  }
  PluginRegistry::Register(kClassName, [](const PluginArgs&) { return std::make_unique<GalleryPlugin>(); });
}

void SimGallery::Uninstall() { PluginRegistry::Unregister(kClassName); }

void SimGallery::SetPermission(bool granted) {
  std::lock_guard lock(S().mu);
  S().granted = granted;
}

void SimGallery::SetNextPick(const std::string& path) {
  std::lock_guard lock(S().mu);
  S().nextPick = path;
}

int SimGallery::PicksOpened() {
  std::lock_guard lock(S().mu);
  return S().opened;
}

std::vector<std::string> SimGallery::LastPick() {
  std::lock_guard lock(S().mu);
  return S().last;
}

}  // namespace quorin::engine

namespace quorin::engine {
std::vector<std::string> SimGallery::SavedVideos() {
  std::lock_guard lock(S().mu);
  return S().saved;
}
}  // namespace quorin::engine
