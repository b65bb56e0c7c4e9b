// The local API's coach videos: a class with a structured workout of three steps with one coach
// video each,
// the video play addresses ("/api/v1/video/play", for the rider's token only) and the MP4 files
// themselves (encoded when the first is asked for: one colour per video, with sound), served
// from the asset server's folder. A video id the server does not know answers code 404.
//
//   RouteLocalClassVideo(assets, [&](const std::string& t) { return t == riderToken; });
//
// The server answers on its own thread.
#pragma once

#include <functional>
#include <string>

#include "engine/image/Image.h"
#include "local/servers/AssetServer.h"

namespace quorin::app {

struct LocalClassVideoFixture {
  static constexpr int kClassId = 92;     // the coached class, of one workout
  static constexpr int kWorkoutId = 541;
  static constexpr int kStepSeconds = 20;
  static constexpr int kSteps = 3;
  static constexpr int kVideoSeconds = 6;
  static constexpr const char* kVideoIds[kSteps] = {"coach-warm", "coach-push", "coach-ease"};
  // The colour of each step's video (all its frames).
  static constexpr engine::Color32 kColours[kSteps] = {{220, 40, 40, 255}, {40, 200, 60, 255}, {40, 60, 220, 255}};
  static constexpr const char* kVideoPrefix = "/classvideo/";
};

// Adds the routes (the videos are made on their first request); false when their folder
// cannot be made.
bool RouteLocalClassVideo(testing::AssetServer& assets, std::function<bool(const std::string& token)> tokenValid);

}  // namespace quorin::app
