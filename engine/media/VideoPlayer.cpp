/*
 * Plays a video as a state machine driven by Update once a frame: Idle, Preparing, Prepared,
 * Playing and Paused. Prepare resolves the address into a media description and, where there is a
 * picture, a decoder. Update then counts down preparation and seeks, and Advance moves time_ and
 * applies scripted stalls, errors, looping and the end. NewFrame and MixRender both follow time_,
 * which keeps picture and sound together. Handlers may stop or destroy the player, so the code
 * that calls them checks whether it may go on.
 */
#include "engine/media/VideoPlayer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/SettleChecks.h"
#include "engine/media/AudioSource.h"

namespace quorin::engine {

// Handover between the loading thread and the player. The mutex guards done, pcm and error; cancel
// is atomic because it is set while the worker runs.
struct VideoPlayer::SoundLoad {
  std::atomic<bool> cancel{false};
  std::mutex m;
  bool done = false;
  std::shared_ptr<const PcmBuffer> pcm;
  std::string error;
  std::thread worker;
};

VideoPlayer::~VideoPlayer() { DropSoundLoad(); }

void VideoPlayer::StartSoundLoad(const std::string& url) {
  DropSoundLoad();
  auto load = std::make_shared<SoundLoad>();
  // Counted as outside work until the sound is there, so that frames that wait for such work
  // take it at the same frame at any pace.
  load->worker = std::thread([load = load.get(), url, work = SettleChecks::Work()]() mutable {
    std::string error;
    auto pcm = DecodeAudioUrl(url, &error, 10, &load->cancel);
    {
      std::lock_guard<std::mutex> hold(load->m);
      load->pcm = std::move(pcm);
      load->error = std::move(error);
      load->done = true;
    }
    work.Done();
  });
  soundLoad_ = std::move(load);
}

// Polled by Update and never waits for the download: until the worker is done, playback goes on
// without sound.
void VideoPlayer::TakeLoadedSound() {
  if (!soundLoad_) return;
  {
    std::lock_guard<std::mutex> hold(soundLoad_->m);
    if (!soundLoad_->done) return;
    sound_ = soundLoad_->pcm;
    if (!sound_) Log::Warning("[Video] ", url_, ": no sound (", soundLoad_->error, ")");
  }
  // Joined after the lock is released, because the reset destroys the mutex. With done set, the
  // worker has almost nothing left to do, so the join is short.
  soundLoad_->worker.join();
  soundLoad_.reset();
}

// Blocks until the worker has ended, since destroying a thread that is still joinable terminates
// the program.
void VideoPlayer::DropSoundLoad() {
  if (!soundLoad_) return;
  soundLoad_->cancel = true;  // the read gives up at its next step
  if (soundLoad_->worker.joinable()) soundLoad_->worker.join();
  soundLoad_.reset();
}

void VideoPlayer::SetUrl(const std::string& url) {
  // Setting the same address again neither stops playback nor rearms the scripted faults. Stop
  // leaves those flags alone too, so a replay of the same address gets past a fault it has already
  // met.
  if (url == url_) return;
  Stop();
  url_ = url;
  stallDone_ = false;
  errorDone_ = false;
}

VideoPlayer::VideoPlayer() { SoundMixer::Get().Attach(this); }

AudioMixerGroup* VideoPlayer::MixGroup() const { return SoundMixer::Get().NamedGroup("Video"); }

bool VideoPlayer::MixRender(float* out, int frames, float scale) {
  if (!sound_ || state_ != State::Playing || isSeeking()) return false;
  return RenderPcmSpan(*sound_, time_, isLooping ? length() : 0, false, scale, out, frames,
                       std::max(0.0f, playbackSpeed));
}

void VideoPlayer::Prepare() {
  if (state_ != State::Idle) return;
  state_ = State::Preparing;
  pendingError_.clear();
  media_.reset();
  decoder_.reset();
  sound_.reset();
  DropSoundLoad();
  hasPicture_ = false;
  auto found = url_.empty() ? std::nullopt : VideoLibrary::Find(url_);
  // A registered entry without a source is timing only and skips this block. One with a source
  // decodes that source, and an unregistered address is tried as a source itself.
  if (!found || !found->source.empty()) {
    std::string source = found ? found->source : url_;
    std::string error;
    if (!url_.empty() && VideoDecoder::Decodable(source)) decoder_ = VideoDecoder::Open(source, &error);
    if (!decoder_) {
      if (!error.empty()) Log::Warning("[Video] ", error);
      // Kept for Update to report, so no error handler runs inside the caller's Prepare or Play.
      pendingError_ = url_.empty() ? "no address to play" : "cannot open " + url_;
      prepareLeft_ = 0;  // reported at the next update
      return;
    }
    if (decoder_->media().audioTrackCount > 0) {
      // Sound from the network loads on a worker; a local file is decoded right here, before
      // Prepare returns.
      if (source.rfind("http", 0) == 0)
        StartSoundLoad(source);
      else
        sound_ = DecodeAudioFile(source);
    }
    if (!found) {
      found = decoder_->media();
    } else {  // the scripted faults of the entry over the stream's own properties
      VideoMedia m = decoder_->media();
      m.prepareSeconds = found->prepareSeconds;
      m.seekSeconds = found->seekSeconds;
      m.stallAt = found->stallAt;
      m.stallSeconds = found->stallSeconds;
      m.errorAt = found->errorAt;
      m.errorMessage = found->errorMessage;
      found = m;
    }
  }
  media_ = *found;
  prepareLeft_ = std::max(0.0, media_->prepareSeconds);
  if (!errorDone_ && media_->errorAt == 0) {
    errorDone_ = true;
    pendingError_ = media_->errorMessage;
  }
}

void VideoPlayer::Play() {
  switch (state_) {
    case State::Idle:
      playAfterPrepare_ = true;
      Prepare();
      break;
    case State::Preparing:
      playAfterPrepare_ = true;
      break;
    case State::Prepared:
      // Advance leaves time_ at the length when playback ends, so playing again starts from the
      // beginning.
      if (time_ >= length()) time_ = 0;
      state_ = State::Playing;
      startedPending_ = true;
      break;
    case State::Paused:
      state_ = State::Playing;
      break;
    case State::Playing:
      break;
  }
}

void VideoPlayer::Pause() {
  if (state_ == State::Playing) state_ = State::Paused;
  if (state_ == State::Preparing) playAfterPrepare_ = false;
}

void VideoPlayer::Stop() {
  // Tells a Fire in progress that its handler stopped the player.
  ++generation_;
  state_ = State::Idle;
  prepared_ = false;
  playAfterPrepare_ = false;
  startedPending_ = false;
  media_.reset();
  decoder_.reset();
  sound_.reset();
  DropSoundLoad();
  hasPicture_ = false;
  pendingError_.clear();
  time_ = 0;
  seekLeft_ = -1;
  inStall_ = false;
  lastFrame_ = -1;
}

void VideoPlayer::SetTime(double seconds) {
  if (std::isnan(seconds) || seconds < 0) seconds = 0;
  // Before preparation the length is unknown, so the time is only stored and Update clamps it once
  // prepared.
  if (prepared_) seconds = std::min(seconds, length());
  time_ = seconds;
  inStall_ = false;
  // time_ moves at once, but the picture follows when the seek ends. A seek time of 0 still counts
  // as a seek until the next Update.
  if (prepared_) seekLeft_ = std::max(0.0, media_->seekSeconds);
}

int64_t VideoPlayer::frame() const {
  if (!media_ || media_->frameRate <= 0) return 0;
  // The small addition absorbs rounding: SetFrame(7) at 30 frames a second stores 7/30 s, and a
  // product of 6.9999999999 must still give frame 7.
  return static_cast<int64_t>(std::floor(time_ * media_->frameRate + 1e-9));
}

void VideoPlayer::SetFrame(int64_t f) {
  if (media_ && media_->frameRate > 0) SetTime(static_cast<double>(f) / media_->frameRate);
}

uint64_t VideoPlayer::frameCount() const {
  if (!media_ || media_->frameRate <= 0 || media_->length <= 0) return 0;
  return static_cast<uint64_t>(std::floor(media_->length * media_->frameRate + 1e-9));
}

void VideoPlayer::SetControlledAudioTrackCount(int count) {
  count = std::clamp(count, 0, 64);
  // Both lists are resized together, as one track index is used for both. Added tracks start at
  // full volume and unmuted; removed ones lose their settings.
  trackVolume_.resize(static_cast<size_t>(count), 1.0f);
  trackMute_.resize(static_cast<size_t>(count), false);
}

bool VideoPlayer::SetDirectAudioVolume(int track, float volume) {
  if (track < 0 || track >= controlledAudioTrackCount()) return false;
  trackVolume_[static_cast<size_t>(track)] = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  return true;
}

float VideoPlayer::GetDirectAudioVolume(int track) const {
  if (track < 0 || track >= controlledAudioTrackCount()) return 0.0f;
  return trackVolume_[static_cast<size_t>(track)];
}

void VideoPlayer::SetDirectAudioMute(int track, bool mute) {
  if (track >= 0 && track < controlledAudioTrackCount()) trackMute_[static_cast<size_t>(track)] = mute;
}

bool VideoPlayer::GetDirectAudioMute(int track) const {
  return track >= 0 && track < controlledAudioTrackCount() && trackMute_[static_cast<size_t>(track)];
}

float VideoPlayer::EffectiveAudioVolume(int track) const {
  if (state_ != State::Playing || isSeeking() || track >= audioTrackCount() || GetDirectAudioMute(track) ||
      AudioListener::pause())
    return 0.0f;
  return GetDirectAudioVolume(track) * AudioListener::volume();
}

void VideoPlayer::Start() {
  started_ = true;
  if (playOnAwake && state_ == State::Idle) Play();
}

void VideoPlayer::OnEnable() {
  // Does nothing before Start, which makes the first automatic play. Later enables start over from
  // zero, because OnDisable stops the player.
  if (started_ && playOnAwake) Play();
}

void VideoPlayer::OnDisable() { Stop(); }

// Returns whether the caller may continue: false once the handler has stopped the player or
// destroyed its object. An empty event counts as success.
bool VideoPlayer::Fire(const Event& e) {
  if (!e) return true;
  uint64_t gen = generation_;
  auto handler = e;  // the handler may replace the event while it runs
  handler(*this);
  return gen == generation_ && !gameObject()->destroyed();
}

void VideoPlayer::Fail(const std::string& message) {
  Log::Warning("[Video] ", url_, ": ", message);
  double at = time_;
  // Stopping first lets the handler call Play at once. Stop zeroes time_, hence the save and
  // restore; Prepare leaves it alone, so such a Play resumes where the failure was.
  Stop();
  time_ = at;  // where it failed, for the caller to resume from
  if (errorReceived) {
    auto handler = errorReceived;
    handler(*this, message);
  }
}

bool VideoPlayer::NewFrame() {
  int64_t f = frame();
  // At 60 updates a second, a video of 30 frames is decoded on every second update only.
  if (f == lastFrame_) return true;
  lastFrame_ = f;
  if (targetTexture) {
    if (decoder_) {
      if (!decoder_->FrameAt(time_, targetTexture->image())) {
        // This text must match the one FrameAt sets. That case leaves the target without a new
        // picture but does not fail the player.
        if (!decoder_->error().empty() && decoder_->error() != "no frame decoded") {
          Fail(decoder_->error());
          return false;
        }
      } else {
        hasPicture_ = true;
      }
    }
    targetTexture->Apply();
  }
  if (sendFrameReadyEvents && frameReady) {
    auto handler = frameReady;
    handler(*this, f);
  }
  return true;
}

void VideoPlayer::Update() {
  auto keep = gameObject()->shared_from_this();  // an event may destroy the object
  double dt = MainLoop::Get().UnscaledDeltaTime();
  TakeLoadedSound();
  if (state_ == State::Preparing) {
    prepareLeft_ -= dt;
    if (prepareLeft_ > 0) return;
    if (!pendingError_.empty()) {
      // Copied because Fail calls Stop, which clears pendingError_ before the message reaches the
      // handler.
      Fail(std::string(pendingError_));
      return;
    }
    prepared_ = true;
    state_ = State::Prepared;
    time_ = std::min(time_, length());
    // Makes the next NewFrame draw even if the frame number is unchanged.
    lastFrame_ = -1;
    if (!Fire(prepareCompleted)) return;
    if (playAfterPrepare_ && state_ == State::Prepared) {
      playAfterPrepare_ = false;
      Play();
    }
    return;  // playback starts with the next frame
  }
  // time_ stands still during a seek. With 0.05 s to go and updates of 0.02 s, the third update
  // ends it, and playback carries on in that same update.
  if (seekLeft_ >= 0) {
    seekLeft_ -= dt;
    if (seekLeft_ >= 0) return;
    seekLeft_ = -1;
    if (!NewFrame()) return;
    if (!Fire(seekCompleted)) return;
  }
  if (state_ != State::Playing) return;
  if (startedPending_) {
    startedPending_ = false;
    if (!Fire(started)) return;
    if (!NewFrame()) return;
    // NewFrame also returns true when its frameReady handler has paused or stopped the player.
    if (state_ != State::Playing) return;
  }
  Advance(dt * std::max(0.0f, playbackSpeed));
}

void VideoPlayer::Advance(double dt) {
  if (!media_ || dt <= 0) return;
  const VideoMedia m = *media_;  // a copy: an event below may stop the player
  if (inStall_) {
    // An infinite stall stays infinite after the subtraction, so only a seek or a stop ends it.
    stallLeft_ -= dt;
    if (stallLeft_ > 0) return;
    inStall_ = false;
    return;
  }
  double next = time_ + dt;
  // The stall triggers when the step crosses it: from 42.29 with a step of 0.02, a stall at 42.3
  // is met and time_ is set to exactly 42.3. Starting beyond it skips it. It is tested before the
  // error, so it wins when one step crosses both.
  if (!stallDone_ && m.stallAt >= 0 && time_ <= m.stallAt && next >= m.stallAt && m.stallAt < m.length) {
    stallDone_ = true;
    time_ = m.stallAt;
    inStall_ = true;
    stallLeft_ = m.stallSeconds;
    NewFrame();
    return;
  }
  if (!errorDone_ && m.errorAt > 0 && next >= m.errorAt && m.errorAt < m.length) {
    errorDone_ = true;
    time_ = m.errorAt;
    Fail(m.errorMessage);
    return;
  }
  if (next < m.length) {
    time_ = next;
    NewFrame();
    return;
  }
  if (isLooping && m.length > 0) {
    // The overshoot carries into the next round: 2.9 plus 0.2 in a 3 s video continues at 0.1.
    time_ = std::fmod(next, m.length);
    if (NewFrame()) Fire(loopPointReached);
    return;
  }
  time_ = m.length;
  // Set before the events, so that a handler calling Play restarts the video from zero.
  state_ = State::Prepared;
  if (NewFrame()) Fire(loopPointReached);
}

}  // namespace quorin::engine
