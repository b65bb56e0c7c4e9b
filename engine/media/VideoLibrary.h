// What the headless video player can open: media registered by address (tests, local servers),
// with their length, frame rate and scripted faults (a stall, a playback error).
//
//   engine::VideoMedia m;
//   m.length = 600;
//   m.stallAt = 42.3;   // the stream stops delivering at 42.3 s
//   engine::VideoLibrary::Register("https://cdn.test/class.mp4", m);
//
// Any thread.
#pragma once

#include <limits>
#include <optional>
#include <string>

namespace quorin::engine {

struct VideoMedia {
  double length = 0;        // seconds
  double frameRate = 30;
  int width = 1280;
  int height = 720;
  int audioTrackCount = 1;
  double prepareSeconds = 0.2;  // virtual time until the player is prepared
  double seekSeconds = 0.05;    // virtual time a seek takes
  // A stall: playback stops advancing at `stallAt` for `stallSeconds` while still "playing".
  double stallAt = -1;
  double stallSeconds = std::numeric_limits<double>::infinity();
  // A playback error at `errorAt` seconds of play (0: when preparing), with this message.
  double errorAt = -1;
  std::string errorMessage = "playback error";
  // A file or http address whose picture the player decodes (empty: no picture, timing only).
  std::string source;
};

class VideoLibrary {
 public:
  // Makes `url` openable with these properties (replaces an earlier entry).
  static void Register(const std::string& url, VideoMedia media);
  static void Unregister(const std::string& url);
  static void Clear();
  // The media at `url`, or nothing when the address cannot be opened.
  static std::optional<VideoMedia> Find(const std::string& url);
};

}  // namespace quorin::engine
