/*
 * Puts a talker's frames back in sequence order and plays them at a steady pace, concealing gaps.
 * Push files frames by sequence number and Next takes one per call, decoding or concealing it.
 * MemberVoice puts a lock, a gain and a sample queue around this, so that pushing and pulling may
 * happen on different threads. VoiceStreams passes new streams to one listener.
 */
#include "engine/voice/VoiceJitter.h"

#include <algorithm>

namespace quorin::engine {

VoiceJitterBuffer::VoiceJitterBuffer(int target, int capacity)
    : target_(std::max(1, target)), capacity_(std::max(target_, capacity)) {}

// The late, decoded and concealed counts survive, as does the decoder's state.
void VoiceJitterBuffer::Clear() {
  frames_.clear();
  playing_ = false;
  concealRun_ = 0;
}

VoiceJitterBuffer::Pushed VoiceJitterBuffer::Push(const VoiceFrame& frame) {
  const uint32_t seq = frame.sequence;
  Pushed result = Pushed::Queued;
  if (playing_) {
    if (Before(seq, next_)) {
      ++late_;
      return Pushed::Late;
    }
    // Unsigned subtraction holds across the wrap: with next_ at 4294967295, sequence 1 is 2 ahead.
    if (static_cast<uint32_t>(seq - next_) >= static_cast<uint32_t>(capacity_)) {
      // Far beyond what the buffer spans: the talker started over (a new microphone session).
      Clear();
      result = Pushed::Restarted;
    }
  }
  if (frames_.count(seq)) return Pushed::Duplicate;
  frames_[seq] = frame.payload;
  while (frames_.size() > static_cast<size_t>(capacity_)) {
    // The oldest in sequence order (wrap-aware) goes.
    auto oldest = frames_.begin();
    for (auto it = frames_.begin(); it != frames_.end(); ++it)
      if (Before(it->first, oldest->first)) oldest = it;
    frames_.erase(oldest);
  }
  return result;
}

bool VoiceJitterBuffer::Next(float* out) {
  if (!playing_) {
    // Playback starts only once target_ frames are waiting, which gives late ones time to arrive.
    if (frames_.size() < static_cast<size_t>(target_)) {
      std::fill(out, out + kVoiceFrameSamples, 0.0f);
      return false;
    }
    auto first = frames_.begin();
    for (auto it = frames_.begin(); it != frames_.end(); ++it)
      if (Before(it->first, first->first)) first = it;
    next_ = first->first;
    playing_ = true;
    concealRun_ = 0;
  }
  auto it = frames_.find(next_);
  if (it != frames_.end()) {
    decoder_.Decode(it->second.data(), it->second.size(), out);
    frames_.erase(it);
    ++next_;
    ++decoded_;
    concealRun_ = 0;
    return true;
  }
  // Both conditions are needed: while later frames wait, the gap is concealed up to them. With
  // next_ at 5 and only 8 held, 5 to 7 are concealed and 8 is decoded.
  if (frames_.empty() && concealRun_ >= kMaxConcealed) {
    // The talker stopped (or the link stalled): wait for a new start.
    playing_ = false;
    std::fill(out, out + kVoiceFrameSamples, 0.0f);
    return false;
  }
  decoder_.Conceal(out);
  ++next_;
  ++concealed_;
  ++concealRun_;
  return true;
}

void MemberVoice::Push(const VoiceFrame& frame) {
  std::lock_guard lock(m_);
  if (enabled_) jitter_.Push(frame);
}

size_t MemberVoice::Pull(float* out, size_t samples) {
  std::lock_guard lock(m_);
  if (!enabled_) {
    std::fill(out, out + samples, 0.0f);
    return samples;
  }
  float frame[kVoiceFrameSamples];
  // Frames are decoded whole and the remainder stays queued: a pull of 1024 takes two frames (1920
  // samples) and leaves 896. The level is that of the newest frame, before the gain.
  while (pcm_.size() < samples) {
    jitter_.Next(frame);
    level_ = VoiceLevel(frame, kVoiceFrameSamples);
    pcm_.insert(pcm_.end(), frame, frame + kVoiceFrameSamples);
  }
  for (size_t i = 0; i < samples; ++i) out[i] = pcm_[i] * gain_;
  pcm_.erase(pcm_.begin(), pcm_.begin() + static_cast<std::ptrdiff_t>(samples));
  return samples;
}

void MemberVoice::SetEnabled(bool on) {
  std::lock_guard lock(m_);
  enabled_ = on;
  // Dropping everything makes a member who is enabled again start with fresh buffering, not old
  // speech.
  if (!on) {
    jitter_.Clear();
    pcm_.clear();
    level_ = 0;
  }
}

void MemberVoice::SetGain(float gain) {
  std::lock_guard lock(m_);
  gain_ = std::clamp(gain, 0.0f, 1.0f);
}

int MemberVoice::Decoded() const {
  std::lock_guard lock(m_);
  return jitter_.Decoded();
}
int MemberVoice::Concealed() const {
  std::lock_guard lock(m_);
  return jitter_.Concealed();
}
int MemberVoice::Late() const {
  std::lock_guard lock(m_);
  return jitter_.Late();
}

namespace {
std::mutex listenerMutex;
VoiceStreams::Listener listener;
}  // namespace

void VoiceStreams::SetListener(Listener l) {
  std::lock_guard lock(listenerMutex);
  listener = std::move(l);
}

void VoiceStreams::Notify(const std::string& member, std::shared_ptr<VoiceStream> stream) {
  // Called on a copy outside the lock, so the listener may call SetListener itself.
  Listener l;
  {
    std::lock_guard lock(listenerMutex);
    l = listener;
  }
  if (l) l(member, std::move(stream));
}

}  // namespace quorin::engine
