// Audio sources: components that play a clip as a state machine over virtual time (play, pause,
// stop, loop, volume, mute, routed through a mixer group), and the listener's global volume.
//
//   auto* music = go->AddComponent<engine::AudioSource>();
//   music->clip = engine::AudioClip::Create("bg", 90);
//   music->loop = true;
//   music->outputAudioMixerGroup = mixer->FindMatchingGroups("BG")[0];
//   music->Play();
//   loop.RunFor(100);          // music->time() is now 10 (one loop done)
//
// Playback follows unscaled time times `pitch`, so pausing the game does not stop the sound.
// Each source is an input of the sound mixer: what it plays (its clip's samples at its position,
// and its one-shots) is heard through its mixer group, resampled by the pitch: at 2 the clip
// plays an octave higher in half the time. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/SoundMixer.h"

namespace quorin::engine {

// The one listener: a global volume and pause over every source. Main thread.
class AudioListener {
 public:
  static float volume();
  static void SetVolume(float v);  // clamped to 0..1
  static bool pause();
  // Pausing holds every source's playback where it is.
  static void SetPause(bool paused);
  static void Reset();  // volume 1, not paused
};

class AudioSource : public Component, public MixerInput {
 public:
  AudioSource();
  std::shared_ptr<AudioClip> clip;
  std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;
  bool loop = false;
  bool mute = false;
  // Plays when the component first starts and each time it is enabled again.
  bool playOnAwake = false;
  float pitch = 1.0f;  // playback speed; 0 holds the position
  // Called when a clip that does not loop plays to its end.
  std::function<void(AudioSource&)> onEnded;

  float volume() const { return volume_; }
  void SetVolume(float v);  // clamped to 0..1

  // Starts the clip. From stop or pause it plays from `time()`; while playing it restarts at 0.
  // Without a clip (or with an empty one) nothing plays and a warning is logged.
  void Play();
  // Starts after `delay` seconds (replaces an earlier delayed start).
  void PlayDelayed(double delay);
  // Holds the position; Play or UnPause continues from it.
  void Pause();
  void UnPause();
  // Ends playback and returns to the start.
  void Stop();
  // Plays `oneShot` once beside the main clip, at volume() * volumeScale; Stop ends it too.
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);

  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  bool isScheduled() const { return delayLeft_ >= 0; }
  // Playback position in seconds (0..clip length).
  double time() const { return time_; }
  // Moves the position (clamped to the clip); works in any state.
  void SetTime(double seconds);
  // How many times the clip wrapped around since Play.
  int loopCount() const { return loops_; }
  // One-shots still sounding.
  int oneShotsPlaying() const { return static_cast<int>(oneShots_.size()); }

  // The gain the listener hears: 0 when muted or not playing, else volume x mixer group gain x
  // listener volume.
  float EffectiveVolume() const;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  // Advances playback by the frame's unscaled time. A source with nothing under way (stopped or
  // paused, nothing scheduled, no one-shot, nothing ended this frame) then rests until a call
  // starts something again: its frames would find nothing to do.
  void Update() override;
  // Whether idle sources rest (on by default; off: every frame's update runs, for tests).
  static void SetIdleRest(bool on);

  AudioMixerGroup* MixGroup() const override { return outputAudioMixerGroup.get(); }
  // volume x listener volume; 0 when muted or the listener is paused.
  float MixGain() const override;
  bool MixRender(float* out, int frames, float scale) override;

 private:
  enum class State { Stopped, Playing, Paused };
  void Advance(double dt);
  // Nothing under way that a frame would advance or clear.
  bool Idle() const;
  State state_ = State::Stopped;
  float volume_ = 1.0f;
  double time_ = 0;
  double delayLeft_ = -1;
  int loops_ = 0;
  bool started_ = false;
  struct OneShot {
    std::shared_ptr<AudioClip> clip;
    float volumeScale;
    double left;
  };
  std::vector<OneShot> oneShots_;
  // What ended during this frame's update, still to be heard up to its end.
  std::shared_ptr<AudioClip> endedClip_;
  double endedAt_ = 0;
  std::vector<OneShot> endedOneShots_;
};

}  // namespace quorin::engine
