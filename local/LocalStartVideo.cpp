#include "local/LocalStartVideo.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/assets/ContentHash.h"
#include "engine/storage/Paths.h"
#include "engine/assets/AssetBuilder.h"
#include "engine/render/ArtCanvas.h"
#include "events/raceday/EventPreUI.h"
#include "local/servers/ColourVideo.h"

namespace quorin::app {

namespace {

// Where the made video is kept between starts: named after its size, rate and colours.
std::filesystem::path CachedVideoPath() {
  using F = LocalStartVideoFixture;
  const std::string cache = engine::Paths::TemporaryCachePath();
  if (cache.empty()) return {};
  std::string key = "flag-band-2," + std::to_string(F::kWidth) + "x" + std::to_string(F::kHeight) + "@" + std::to_string(F::kFps);
  for (const auto& c : F::kColours)
    key += "," + std::to_string(c.r) + "." + std::to_string(c.g) + "." + std::to_string(c.b);
  const std::string hash = engine::ContentHash::Of(engine::HashKind::Md5, key);
  return std::filesystem::path(cache) / "local-services" / ("start-video-" + hash + ".mp4");
}

// One second's picture: its colour, and a dark band across its upper part with the finish flag
// and the app's name; the middle, the lower part and the top edge keep the colour.
engine::Image StartPicture(engine::Color32 colour) {
  using F = LocalStartVideoFixture;
  const float w = F::kWidth, h = F::kHeight;
  engine::render::ArtCanvas art(F::kWidth, F::kHeight);
  art.FillRoundedRect({0, 0, w, h}, 0, {colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1});
  art.FillRoundedRect({0, h * 0.16f, w, h * 0.24f}, 0, {0.06f, 0.07f, 0.1f, 0.85f});
  art.Icon("flag-checkered", {w * 0.24f, h * 0.18f, h * 0.2f, h * 0.2f}, {1, 1, 1, 1});
  art.Text("QUORIN", {w * 0.24f + h * 0.24f, h * 0.18f, w * 0.4f, h * 0.2f}, h * 0.15f, {1, 1, 1, 1});
  return art.ToImage();
}

}  // namespace

bool RouteLocalStartVideo(testing::AssetServer& assets) {
  namespace fs = std::filesystem;
  using F = LocalStartVideoFixture;
  const fs::path folder = fs::path(assets.Folder()) / "startvideo";
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The video is made once and kept in the cache folder (under a name that changes with what
  // it shows): later starts copy it instead of encoding it again.
  const std::string name = "movie_032.mp4";
  const fs::path kept = CachedVideoPath();
  std::string made;
  if (!kept.empty() && fs::is_regular_file(kept, ec) && fs::file_size(kept, ec) > 0 && !ec &&
      fs::copy_file(kept, folder / name, fs::copy_options::overwrite_existing, ec) && !ec)
    made = (folder / name).string();
  if (made.empty()) {
    const std::vector<engine::Color32> colours(std::begin(F::kColours), std::end(F::kColours));
    made = testing::ColourVideo::Make(folder.string(), name, colours, F::kFps, F::kWidth, F::kHeight, false,
                                      [](engine::Color32 colour, int) { return StartPicture(colour); });
    if (made.empty()) {
      engine::Log::Error("[LocalStartVideo] the start video could not be made");
      return false;
    }
    if (!kept.empty()) {
      // Written beside and renamed, so that a start that stops half-way leaves no short file.
      const fs::path part = kept.string() + ".part" + std::to_string(::getpid());
      fs::create_directories(kept.parent_path(), ec);
      if (fs::copy_file(made, part, fs::copy_options::overwrite_existing, ec) && !ec) fs::rename(part, kept, ec);
      if (ec) fs::remove(part, ec);
    }
  }
  assets.AddExtraBundles([made](engine::AssetBuilder& b) {
    b.Bundle(F::kBundle, {F::kLabel});
    b.AddFile(EventPreUI::VideoClipPath, made);
  });
  return true;
}

}  // namespace quorin::app
