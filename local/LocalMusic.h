// The local API server's music class routes: one class of three steps with a track each and a
// coach tip, its MP3 files (a tone of its own pitch per file encoded by libavcodec, of known
// length, so that a listener can tell the tracks and the tip apart) served beside it, for
// the rider's token only (the files themselves need none).
//
//   RouteLocalMusic(http, [&](const std::string& t) { return t == riderToken; });
//
// The server answers on its own thread.
#pragma once

#include <functional>
#include <string>

#include "local/servers/LocalHttpServer.h"

namespace quorin::app {

struct LocalMusicFixture {
  static constexpr int kClassId = 66;
  static constexpr int kWorkoutId = 601;
  static constexpr int kMapId = 601;  // the fixture world
  static constexpr int kStepSeconds[] = {20, 20, 20};
  static constexpr const char* kTracks[] = {"track1.mp3", "track2.mp3", "track3.mp3"};
  static constexpr const char* kTip = "tip1.mp3";
  static constexpr double kTrackHz[] = {330, 440, 550};
  static constexpr double kTipSeconds = 3;
  static constexpr double kTipHz = 880;
  // The peak of every tone (of full scale).
  static constexpr double kToneLevel = 8000.0 / 32768.0;
  static constexpr const char* kFilePrefix = "/music/files/";
  // The goal classes of a 30 min music free ride (dead and live flywheel): 30 steps of a
  // minute, a track every ten steps.
  static constexpr int kGoalDeadId = 18, kGoalLiveId = 42;
  static constexpr int kGoalStepSeconds = 60, kGoalSteps = 30;
  static constexpr const char* kGoalTracks[] = {"goal1.mp3", "goal2.mp3", "goal3.mp3"};
  // A tone of `hz` of about `seconds` encoded as MPEG-1 layer III (128 kbit/s, 44.1 kHz mono);
  // the same bytes for the same length and pitch.
  static std::string Mp3(double seconds, double hz = 440);
};

// Serves the class detail, the class and its files, and the goal classes of the music free
// ride (18 and 42); other ids answer "not found". The files are made on first demand; the
// returned call starts making them on a worker beforehand (any thread, any number of times).
std::function<void()> RouteLocalMusic(testing::LocalHttpServer& http,
                                      std::function<bool(const std::string& token)> tokenValid);

}  // namespace quorin::app
