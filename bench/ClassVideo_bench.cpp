// Decoding the class video into the in-ride player's 720 x 405 picture at 30 frames a second, on
// one core: one iteration is one frame (decode and scale).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/Log.h"
#include "engine/image/Image.h"
#include "engine/media/VideoDecoder.h"
#include "local/servers/ColourVideo.h"

namespace {

using namespace quorin::engine;

void BM_ClassVideoFrame(benchmark::State& state) {
  Log::SetEcho(false);
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("quorin_bench_video_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string path = quorin::testing::ColourVideo::Make(
      dir.string(), "class.mp4", {{200, 40, 40, 255}, {40, 200, 40, 255}, {40, 40, 200, 255}}, 30, 960, 540);
  auto dec = path.empty() ? nullptr : VideoDecoder::Open(path);
  if (!dec) {
    state.SkipWithError("the class video could not be made");
    fs::remove_all(dir);
    return;
  }
  Image picture(720, 405);
  double t = 0;
  const double length = dec->media().length;
  for (auto _ : state) {
    t += 1.0 / 30;
    if (t >= length) t = 0;  // back to the start: a seek to the first key frame
    benchmark::DoNotOptimize(dec->FrameAt(t, picture));
  }
  dec.reset();
  fs::remove_all(dir);
}
BENCHMARK(BM_ClassVideoFrame)->Unit(benchmark::kMillisecond);

}  // namespace
