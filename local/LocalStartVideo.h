// The race start video of the local asset service: a short H.264 video made with FFmpeg's
// libraries (one colour a second, so a test tells from one pixel of its middle, its lower part
// or its top edge which second is on the screen; across its upper part a dark band holds the finish flag and
// the app's name), served as the app's asset "movie_032" in a bundle of its own.
//
//   RouteLocalStartVideo(assets);   // the catalogue lists the video from the next build on
//
// Call on the main thread before the services start answering.
#pragma once

#include <cstdint>

#include "engine/image/Image.h"
#include "local/servers/AssetServer.h"

namespace quorin::app {

struct LocalStartVideoFixture {
  static constexpr const char* kBundle = "start_video";
  static constexpr const char* kLabel = "startvideo";
  static constexpr int kFps = 10, kWidth = 320, kHeight = 180;
  // The colour of each second of the video (eight seconds).
  static constexpr engine::Color32 kColours[] = {{230, 40, 40, 255},  {40, 200, 60, 255},  {40, 80, 230, 255},
                                                 {240, 220, 40, 255}, {220, 60, 220, 255}, {40, 220, 220, 255},
                                                 {250, 150, 30, 255}, {250, 250, 250, 255}};
};

// Makes the video into the asset service's folder (a copy of the one made by an earlier start
// when the cache folder still holds it) and adds its bundle; false (logged) when the video
// could not be encoded.
bool RouteLocalStartVideo(testing::AssetServer& assets);

}  // namespace quorin::app
