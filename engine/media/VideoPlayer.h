// The video player: a component that opens an address from the VideoLibrary and plays it as a
// state machine over virtual time (prepare, play, pause, seek, loop, end), with the player
// events, direct per-track audio volume and a target texture that gets a new revision per frame.
//
//   auto* vp = go->AddComponent<engine::VideoPlayer>();
//   vp->prepareCompleted = [](engine::VideoPlayer& p) { p.Play(); };
//   vp->loopPointReached = [](engine::VideoPlayer&) { Hide(); };
//   vp->SetUrl(address);
//   vp->Prepare();
//
// An address that is not registered but names a file or an http address is opened with the
// decoder, and so is a registered entry with a `source`: each new frame is then decoded into the
// target texture. Events run on the main thread during the player's Update, never inside the call that caused
// them. Playback follows unscaled time times `playbackSpeed`. A media file's sound track is
// decoded when it opens and heard through the sound mixer's "Video" group at the first track's
// volume; over http the sound is read on a worker while the pictures play, and is heard from
// the position the player has reached once it is in. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/image/Texture2D.h"
#include "engine/media/SoundMixer.h"
#include "engine/media/VideoDecoder.h"
#include "engine/media/VideoLibrary.h"

namespace quorin::engine {

class VideoPlayer : public Component, public MixerInput {
 public:
  VideoPlayer();
  ~VideoPlayer() override;
  using Event = std::function<void(VideoPlayer&)>;

  bool isLooping = false;
  // Prepares and plays when the component first starts and each time it is enabled again.
  bool playOnAwake = false;
  bool sendFrameReadyEvents = false;
  float playbackSpeed = 1.0f;
  std::shared_ptr<Texture2D> targetTexture;

  Event prepareCompleted;
  Event started;           // playback began (after Play, once prepared)
  Event loopPointReached;  // the end was reached (each wrap when looping)
  Event seekCompleted;
  Event clockResyncOccurred;  // kept for callers; the virtual clock never drifts, so never fired
  std::function<void(VideoPlayer&, int64_t frame)> frameReady;
  std::function<void(VideoPlayer&, const std::string& message)> errorReceived;

  const std::string& url() const { return url_; }
  // A new address stops the player and drops the prepared media.
  void SetUrl(const std::string& url);

  // Opens the address; prepareCompleted (or errorReceived) follows after the media's prepare time.
  void Prepare();
  // Plays; prepares first when needed. After the end it starts over.
  void Play();
  void Pause();
  // Stops, returns to 0 and releases the media (isPrepared becomes false).
  void Stop();

  bool isPrepared() const { return prepared_; }
  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  bool isSeeking() const { return seekLeft_ >= 0; }
  // Position in seconds.
  double time() const { return time_; }
  // Seeks (clamped to the length once prepared); seekCompleted follows after the seek time.
  void SetTime(double seconds);
  int64_t frame() const;
  void SetFrame(int64_t frame);
  // Length, frame count, rate and size of the prepared media (0 before).
  double length() const { return media_ ? media_->length : 0; }
  uint64_t frameCount() const;
  double frameRate() const { return media_ ? media_->frameRate : 0; }
  int width() const { return media_ ? media_->width : 0; }
  int height() const { return media_ ? media_->height : 0; }

  // Whether a picture was decoded into the target texture since the media was opened.
  bool hasPicture() const { return hasPicture_; }
  // The decoder of the open media (nullptr for timing-only media).
  const VideoDecoder* decoder() const { return decoder_.get(); }

  // Audio tracks of the media, and how many of them the player controls (direct output).
  int audioTrackCount() const { return media_ ? media_->audioTrackCount : 0; }
  int controlledAudioTrackCount() const { return static_cast<int>(trackVolume_.size()); }
  void SetControlledAudioTrackCount(int count);  // 0..64
  // Volume 0..1 of a controlled track; false for a track that is not controlled.
  bool SetDirectAudioVolume(int track, float volume);
  float GetDirectAudioVolume(int track) const;
  void SetDirectAudioMute(int track, bool mute);
  bool GetDirectAudioMute(int track) const;
  // What a listener hears of the track: 0 unless playing, else its volume (0 when muted).
  float EffectiveAudioVolume(int track) const;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  AudioMixerGroup* MixGroup() const override;
  // The first track's heard volume.
  float MixGain() const override { return EffectiveAudioVolume(0); }
  bool MixRender(float* out, int frames, float scale) override;
  // Whether the open media's sound was decoded (over http: once the worker has read it).
  bool hasSound() const { return sound_ != nullptr; }

 private:
  enum class State { Idle, Preparing, Prepared, Playing, Paused };
  void Advance(double dt);
  void Fail(const std::string& message);
  // Shows the frame at the position; false when decoding it failed (the player then failed).
  bool NewFrame();
  // Runs an event; returns false when the player was stopped, re-addressed or destroyed by it.
  bool Fire(const Event& e);

  std::string url_;
  State state_ = State::Idle;
  bool prepared_ = false;
  bool playAfterPrepare_ = false;
  bool startedPending_ = false;
  double prepareLeft_ = 0;
  double seekLeft_ = -1;
  double time_ = 0;
  int64_t lastFrame_ = -1;
  std::optional<VideoMedia> media_;
  std::unique_ptr<VideoDecoder> decoder_;
  std::shared_ptr<const PcmBuffer> sound_;
  // The sound track of an http address, read on a worker.
  struct SoundLoad;
  std::shared_ptr<SoundLoad> soundLoad_;
  void StartSoundLoad(const std::string& url);
  void TakeLoadedSound();
  void DropSoundLoad();
  bool hasPicture_ = false;
  // Scripted faults happen once per address: a retry after a stall or an error plays on.
  bool stallDone_ = false;
  bool inStall_ = false;
  double stallLeft_ = 0;
  std::string pendingError_;
  bool errorDone_ = false;
  uint64_t generation_ = 0;  // grows with every Stop / SetUrl
  bool started_ = false;
  std::vector<float> trackVolume_{1.0f};
  std::vector<bool> trackMute_{false};
};

}  // namespace quorin::engine
