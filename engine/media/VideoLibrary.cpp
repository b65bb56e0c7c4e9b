/*
 * Keeps a process-wide map from address to media description, with one mutex taken by each
 * operation.
 */
#include "engine/media/VideoLibrary.h"

#include <map>
#include <mutex>

namespace quorin::engine {
namespace {
// Built on first use, so registering during static initialisation works too.
std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, VideoMedia>& Entries() {
  static std::map<std::string, VideoMedia> entries;
  return entries;
}
}  // namespace

void VideoLibrary::Register(const std::string& url, VideoMedia media) {
  std::lock_guard lock(Mutex());
  Entries()[url] = std::move(media);
}

void VideoLibrary::Unregister(const std::string& url) {
  std::lock_guard lock(Mutex());
  Entries().erase(url);
}

void VideoLibrary::Clear() {
  std::lock_guard lock(Mutex());
  Entries().clear();
}

// Returns a copy, so the caller's media stays valid after the entry is replaced or erased.
std::optional<VideoMedia> VideoLibrary::Find(const std::string& url) {
  std::lock_guard lock(Mutex());
  auto it = Entries().find(url);
  if (it == Entries().end()) return std::nullopt;
  return it->second;
}

}  // namespace quorin::engine
