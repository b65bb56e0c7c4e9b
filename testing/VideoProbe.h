// What ffprobe reads of a video file: the streams' codecs, size, frame rate and duration, and
// the times of the video's key frames. Tests use it to check the recorder's files.
//
//   testing::VideoProbe p = testing::VideoProbe::Read(path);
//   EXPECT_EQ(p.videoCodec, "h264");
//   EXPECT_EQ(p.keyFrameTimes[1], 2.0);
//
// Any thread.
#pragma once

#include <string>
#include <vector>

namespace quorin::testing {

struct VideoProbe {
  bool ok = false;                     // ffprobe ran and read a video stream
  std::string error;                   // why not
  std::string videoCodec, audioCodec;  // "" when the stream is missing
  int width = 0, height = 0;
  double frameRate = 0;      // the video stream's frame rate
  double videoDuration = 0;  // seconds
  double audioDuration = 0;
  int videoFrames = 0;
  int audioChannels = 0, audioSampleRate = 0;
  std::vector<double> keyFrameTimes;  // presentation times of key frames, seconds

  static VideoProbe Read(const std::string& path);
};

}  // namespace quorin::testing
