#include "local/LocalStartVideo.h"

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/assets/AssetBuilder.h"
#include "events/raceday/EventPreUI.h"
#include "testing/ColourVideo.h"

namespace quorin::app {

bool RouteLocalStartVideo(testing::AssetServer& assets) {
  namespace fs = std::filesystem;
  using F = LocalStartVideoFixture;
  const fs::path folder = fs::path(assets.Folder()) / "startvideo";
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::vector<engine::Color32> colours(std::begin(F::kColours), std::end(F::kColours));
  const std::string made =
      testing::ColourVideo::Make(folder.string(), "movie_032.mp4", colours, F::kFps, F::kWidth, F::kHeight);
  if (made.empty()) {
    engine::Log::Error("[LocalStartVideo] the start video could not be made");
    return false;
  }
  assets.AddExtraBundles([made](engine::AssetBuilder& b) {
    b.Bundle(F::kBundle, {F::kLabel});
    b.AddFile(EventPreUI::VideoClipPath, made);
  });
  return true;
}

}  // namespace quorin::app
