/*
 * Encodes a still picture for each colour, repeated for one second of frames, with the engine's
 * recorder, then moves the finished file to the name asked for. An empty string reports a failure
 * to create, finish or rename it.
 */
#include "local/servers/ColourVideo.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/media/Mp4Recorder.h"

namespace quorin::testing {

std::string ColourVideo::Make(const std::string& folder, const std::string& fileName,
                              const std::vector<engine::Color32>& colours, int fps, int width, int height, bool sound,
                              std::function<engine::Image(engine::Color32 colour, int second)> picture) {
  engine::Mp4Recorder::Options o;
  o.width = width;
  o.height = height;
  o.frameRate = static_cast<float>(fps);
  o.sampleRate = sound ? 44100 : 0;
  o.channelCount = sound ? 1 : 0;
  o.videoBitRate = 800'000;
  o.keyframeInterval = 1;
  std::string error;
  auto rec = engine::Mp4Recorder::Create(o, folder, &error);
  if (!rec) return "";
  int second = 0;
  for (const auto& c : colours) {
    const engine::Color32 plain{c.r, c.g, c.b, 255};
    // Drawn once for each second; the loop below hands the recorder a fresh copy for every frame.
    const engine::Image frame = picture ? picture(plain, second) : engine::Image(width, height, plain);
    ++second;
    for (int f = 0; f < fps; ++f) rec->CommitFrame(engine::Image(frame));
    if (sound) {
      // 44100 samples are one second at the rate set in the options, so the tone lasts as long as
      // the colour's `fps` frames.
      std::vector<float> second(44100);
      for (size_t i = 0; i < second.size(); ++i) second[i] = 0.2f * static_cast<float>(std::sin(2 * M_PI * 440 * i / 44100.0));
      rec->CommitSamples(std::move(second));
    }
  }
  std::string written = rec->FinishWritingAndWait();
  if (written.empty()) return "";
  std::filesystem::path to = std::filesystem::path(folder) / fileName;
  std::error_code ec;
  std::filesystem::rename(written, to, ec);
  return ec ? "" : to.string();
}

// Alpha is not compared, and the limit itself still counts as near: with 40, red 215 matches 255
// but 214 does not.
bool ColourVideo::Near(engine::Color32 a, engine::Color32 b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

}  // namespace quorin::testing
