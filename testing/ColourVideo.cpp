/*
 * Records a clip of plain colours with Mp4Recorder, waits for the recorder to finish by running
 * the main loop's posted work, and renames the result; a colour comparison with a tolerance stands
 * beside it.
 */
#include "testing/ColourVideo.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/MainLoop.h"
#include "engine/media/Mp4Recorder.h"

namespace quorin::testing {

std::string ColourVideo::Make(const std::string& folder, const std::string& fileName,
                              const std::vector<engine::Color32>& colours, int fps, int width, int height) {
  engine::Mp4Recorder::Options o;
  o.width = width;
  o.height = height;
  o.frameRate = static_cast<float>(fps);
  o.sampleRate = 0;
  o.channelCount = 0;
  o.videoBitRate = 800'000;
  o.keyframeInterval = 1;
  std::string error;
  auto rec = engine::Mp4Recorder::Create(o, folder, &error);
  if (!rec) return "";
  // Each colour fills fps frames, so three colours at 10 fps commit 30 frames.
  for (const auto& c : colours)
    for (int f = 0; f < fps; ++f) rec->CommitFrame(engine::Image(width, height, engine::Color32{c.r, c.g, c.b, 255}));
  std::string written;
  bool done = false;
  rec->FinishWriting([&](const std::string& p) {
    written = p;
    done = true;
  });
  // The finish is posted from the recorder's worker: poll the posted closures with a deadline.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The closure that sets done runs inside RunPosted on this thread, so sleeping alone would never
  // end the wait.
  while (!done && std::chrono::steady_clock::now() < deadline) {
    engine::MainLoop::Get().RunPosted();
    if (!done) std::this_thread::yield();
  }
  if (written.empty()) return "";
  std::filesystem::path to = std::filesystem::path(folder) / fileName;
  std::error_code ec;
  std::filesystem::rename(written, to, ec);
  return ec ? "" : to.string();
}

// Alpha is ignored and the bound is inclusive: red 200 and 205 are near at tolerance 5.
bool ColourVideo::Near(engine::Color32 a, engine::Color32 b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

}  // namespace quorin::testing
