// What feeds an MP4 recorder: a pausable clock over unscaled virtual time, a camera input that
// draws the listed cameras' view at the recorder's size (as screen capture draws the screen)
// whenever the clock passes the next frame's time, and an audio input that records what an
// audio source plays (muted for the rider when asked). Shots are made by disposing the inputs,
// pausing the clock and attaching new inputs: the video has no gaps between them. The audio
// input records the mix the listener hears while it is attached (the same samples a WAV output
// of the run gets), plus the source it was given when it muted that source for the listener.
//
//   engine::RealtimeClock clock;
//   auto cam = engine::CameraInput::Attach(*rec, clock, {mainCamera});
//   auto mic = engine::AudioInput::Attach(*rec, clock, music, /*mute=*/true);
//   ...                                  // frames are taken at the end of each loop frame
//   cam.reset(); mic.reset(); clock.SetPaused(true);
//
// The owner keeps the recorder and clock alive while inputs are attached. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/image/Image.h"

namespace quorin::engine {

class AudioSource;
class Mp4Recorder;
namespace render {
class Camera;
}

class RealtimeClock {
 public:
  // Starts at 0 now.
  RealtimeClock();
  // Seconds of unscaled virtual time since creation, paused spans left out.
  double Timestamp() const;
  bool paused() const { return paused_; }
  void SetPaused(bool paused);

 private:
  double start_ = 0;
  double pausedAt_ = 0;
  double pausedTotal_ = 0;
  bool paused_ = false;
};

class CameraInput {
 public:
  // Draws a frame of the given size through `camera` (the one the view is seen through).
  using FrameSource = std::function<Image(int width, int height, render::Camera* camera)>;
  // How frames are drawn; default: the screen-capture renderer's camera picture (the world and
  // the canvases drawn into camera pictures, not the pages), with the camera made the main one
  // for that frame. Tests and the benchmark may set their own (nullptr: the default).
  static void SetFrameSource(FrameSource source);

  static std::unique_ptr<CameraInput> Attach(Mp4Recorder& recorder, RealtimeClock& clock,
                                             std::vector<render::Camera*> cameras);
  ~CameraInput();
  // Takes the frames due now (called at the end of every loop frame).
  void Tick();
  // Draws one frame the way the input takes it.
  static Image Draw(int width, int height, render::Camera* camera);

 private:
  CameraInput() = default;
  Mp4Recorder* recorder_ = nullptr;
  RealtimeClock* clock_ = nullptr;
  std::vector<std::weak_ptr<GameObject>> cameras_;
  std::shared_ptr<GameObject> pump_;
};

class AudioInput {
 public:
  // Records the sound mixer's output from now on; with `mute` the rider no longer hears
  // `source`, and the recording adds what it plays (at its volume) to the mix.
  static std::unique_ptr<AudioInput> Attach(Mp4Recorder& recorder, RealtimeClock& clock,
                                            AudioSource* source, bool mute);
  ~AudioInput();
  // Commits what was mixed up to now (at the recorder's rate and channels).
  void Tick();

 private:
  AudioInput() = default;
  void Mixed(const float* samples, int frames);
  Mp4Recorder* recorder_ = nullptr;
  RealtimeClock* clock_ = nullptr;
  std::weak_ptr<GameObject> source_;  // muted for the rider: recorded on top of the mix
  std::shared_ptr<GameObject> pump_;
  int sink_ = 0;
  std::vector<float> pending_;  // mixed stereo frames at the mixer's rate, not yet committed
  double readAt_ = 0;           // position in pending_ of the next sample to commit, in frames
};

}  // namespace quorin::engine
