/*
 * Moves playback on once a frame and hands the resulting positions to the sound mixer. Update
 * calls Advance, which counts down a delayed start, shortens one-shots and moves time_; MixRender
 * then renders from what Advance left. Whatever ended in a frame is kept until the next Advance,
 * so its last stretch can still be rendered. The listener's volume and pause are shared by all
 * sources.
 */
#include "engine/media/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/MainLoop.h"

namespace quorin::engine {
namespace {
float listenerVolume = 1.0f;
bool listenerPaused = false;
bool idleRest = true;
}  // namespace

float AudioListener::volume() { return listenerVolume; }
void AudioListener::SetVolume(float v) { listenerVolume = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
bool AudioListener::pause() { return listenerPaused; }
void AudioListener::SetPause(bool paused) { listenerPaused = paused; }
void AudioListener::Reset() {
  listenerVolume = 1.0f;
  listenerPaused = false;
}

AudioSource::AudioSource() { SoundMixer::Get().Attach(this); }

// Ignores state_, unlike EffectiveVolume, since one-shots and a clip that just ended sound while
// the source is not playing. The group's gain is left out too; MixGroup hands over the group
// itself.
float AudioSource::MixGain() const {
  if (mute || listenerPaused) return 0.0f;
  return volume_ * listenerVolume;
}

bool AudioSource::MixRender(float* out, int frames, float scale) {
  // The span covers as much of the clip as the position moved: the pitch sets the speed the
  // samples play at, and with it their frequency.
  const double speed = std::max(0.0f, pitch);
  bool any = false;
  if (state_ == State::Playing && clip && clip->pcm)
    any |= RenderPcmSpan(*clip->pcm, time_, loop ? clip->length : 0, loops_ > 0, scale, out, frames, speed);
  else if (endedClip_ && endedClip_->pcm)
    any |= RenderPcmSpan(*endedClip_->pcm, endedAt_, 0, false, scale, out, frames, speed);
  // A one-shot's position is its length less what is left: 0.05 s left of 0.2 s means 0.15 s.
  for (const auto* list : {&oneShots_, &endedOneShots_})
    for (const OneShot& s : *list)
      if (s.clip->pcm)
        any |= RenderPcmSpan(*s.clip->pcm, s.clip->length - s.left, 0, false, s.volumeScale * scale, out, frames, speed);
  return any;
}

void AudioSource::SetVolume(float v) { volume_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

void AudioSource::Play() {
  Wake();  // resting while idle: this frame's update (if still to come) and the next run again
  delayLeft_ = -1;
  if (!clip || clip->length <= 0) {
    Log::Warning("[Audio] Play on '", gameObject() ? gameObject()->name() : "?", "' without a clip");
    return;
  }
  if (state_ == State::Playing) time_ = 0;
  // Covers a position placed at the very end by SetTime, or a shorter clip assigned since.
  if (time_ >= clip->length) time_ = 0;
  loops_ = 0;
  state_ = State::Playing;
}

void AudioSource::PlayDelayed(double delay) {
  if (!(delay > 0)) {
    Play();
    return;
  }
  Wake();
  delayLeft_ = delay;
}

void AudioSource::Pause() {
  delayLeft_ = -1;
  if (state_ == State::Playing) state_ = State::Paused;
}

void AudioSource::UnPause() {
  if (state_ != State::Paused) return;
  Wake();
  state_ = State::Playing;
}

void AudioSource::Stop() {
  delayLeft_ = -1;
  state_ = State::Stopped;
  time_ = 0;
  loops_ = 0;
  oneShots_.clear();
  endedClip_ = nullptr;
  endedOneShots_.clear();
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (!oneShot || oneShot->length <= 0) {
    Log::Warning("[Audio] PlayOneShot without a clip");
    return;
  }
  Wake();
  // Read first, because the clip pointer is moved from in the next line.
  double length = oneShot->length;
  oneShots_.push_back({std::move(oneShot), volumeScale, length});
}

void AudioSource::SetTime(double seconds) {
  double len = clip ? clip->length : 0;
  time_ = std::isnan(seconds) ? 0 : std::clamp(seconds, 0.0, len);
}

float AudioSource::EffectiveVolume() const {
  if (mute || state_ != State::Playing || listenerPaused) return 0.0f;
  float gain = volume_ * listenerVolume;
  if (outputAudioMixerGroup) gain *= outputAudioMixerGroup->LinearVolume();
  return gain;
}

void AudioSource::Start() {
  started_ = true;
  if (playOnAwake && state_ == State::Stopped && !isScheduled()) Play();
}

void AudioSource::OnEnable() {
  // Enabling before Start has run does nothing, which leaves the first play to Start.
  if (started_ && playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::SetIdleRest(bool on) { idleRest = on; }

// Something that ended this frame keeps the source awake for one more update, whose Advance clears
// it; resting at once would leave it to be rendered again.
bool AudioSource::Idle() const {
  return state_ != State::Playing && delayLeft_ < 0 && oneShots_.empty() && !endedClip_ && endedOneShots_.empty();
}

void AudioSource::Update() {
  if (listenerPaused) return;
  Advance(MainLoop::Get().UnscaledDeltaTime());
  // Only Play, PlayDelayed, UnPause and PlayOneShot start what a frame advances; each wakes it.
  if (idleRest && Idle()) Rest();
}

void AudioSource::Advance(double dt) {
  // Cleared ahead of the dt check, so a frame of zero length does not repeat the ending.
  endedClip_ = nullptr;
  endedOneShots_.clear();
  if (dt <= 0) return;
  if (delayLeft_ >= 0) {
    delayLeft_ -= dt;
    if (delayLeft_ > 0) return;
    // The part of the frame past the delay goes to the clip: with 0.01 s left and a 0.03 s frame,
    // it starts 0.02 s in.
    double over = -delayLeft_;
    delayLeft_ = -1;
    Play();
    dt = over;
  }
  for (auto& s : oneShots_) s.left -= dt * std::max(0.0f, pitch);
  for (auto& s : oneShots_)
    if (s.left <= 0) endedOneShots_.push_back(s);
  std::erase_if(oneShots_, [](const OneShot& s) { return s.left <= 0; });

  if (state_ != State::Playing) return;
  if (!clip || clip->length <= 0) {
    Stop();
    return;
  }
  time_ += dt * std::max(0.0f, pitch);
  if (time_ < clip->length) return;
  if (loop) {
    // One long frame can wrap more than once: at 2.5 s in a 1 s clip, two wraps are counted and
    // 0.5 s remains.
    int wraps = static_cast<int>(time_ / clip->length);
    loops_ += wraps;
    time_ -= wraps * clip->length;
    return;
  }
  endedClip_ = clip;
  endedAt_ = time_;
  state_ = State::Stopped;
  time_ = 0;
  if (onEnded) {
    // Runs a copy, so the callback may replace onEnded while running; the state is already
    // settled, so it may also call Play.
    auto cb = onEnded;
    cb(*this);
  }
}

}  // namespace quorin::engine
