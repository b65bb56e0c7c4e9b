// Small H.264 test videos made with the app's own MP4 recorder: one plain colour per second, so a
// test can tell from a single pixel which second of the video is on screen.
//
//   std::string path = testing::ColourVideo::Make(dir, "coach.mp4", {{255, 0, 0}, {0, 255, 0}});
//   // 2 s at 30 fps: red for [0, 1), green for [1, 2)
//
// Any thread (the encoding blocks the caller).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/image/Image.h"

namespace quorin::testing {

class ColourVideo {
 public:
  // Writes `fileName` into `folder`: each colour for one second at `fps`, `width` x `height`,
  // with a quiet 440 Hz tone when `sound` (one AAC track), else without sound. Returns the path,
  // or "" when encoding failed.
  // `picture`, when given, draws each second's frame from its colour and index instead of the
  // plain colour (what it leaves of the colour is the caller's to say).
  static std::string Make(const std::string& folder, const std::string& fileName,
                          const std::vector<engine::Color32>& colours, int fps = 30, int width = 320,
                          int height = 180, bool sound = false,
                          std::function<engine::Image(engine::Color32 colour, int second)> picture = nullptr);
  // Whether two colours are alike within `tolerance` a channel (video compression shifts them).
  static bool Near(engine::Color32 a, engine::Color32 b, int tolerance = 40);
};

}  // namespace quorin::testing
