// Receiving one talker's voice: a jitter buffer that puts frames back in sequence order, drops
// those that come after their turn and conceals lost ones with Opus packet-loss concealment,
// and the decoded voice as a pull stream of 48 kHz mono float PCM.
//
//   VoiceJitterBuffer jitter;               // playback starts with two frames (40 ms) in hand
//   jitter.Push(frame);                      // as frames arrive
//   jitter.Next(pcm960);                     // every 20 ms of playback
//
//   auto voice = std::make_shared<MemberVoice>("1002");
//   voice->Push(frame);                      // main thread
//   voice->Pull(out, 480);                   // the audio thread
//
// VoiceJitterBuffer: one thread at a time. MemberVoice: Push and Pull from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "engine/voice/OpusVoice.h"
#include "engine/voice/VoiceFrame.h"
#include "engine/voice/VoiceStream.h"

namespace quorin::engine {

class VoiceJitterBuffer {
 public:
  enum class Pushed { Queued, Late, Duplicate, Restarted };
  // `target`: frames held before playback starts; `capacity`: frames held at most (the oldest
  // go first) and how far ahead a frame may be before it counts as a new start of the talker.
  explicit VoiceJitterBuffer(int target = 2, int capacity = 50);

  Pushed Push(const VoiceFrame& frame);
  // The next 20 ms: the frame in turn decoded, a concealed frame where it is missing, or
  // silence while buffering. True when it carries voice (decoded or concealed).
  bool Next(float* out);

  size_t Buffered() const { return frames_.size(); }
  bool Playing() const { return playing_; }
  int Decoded() const { return decoded_; }
  int Concealed() const { return concealed_; }
  int Late() const { return late_; }
  void Clear();

 private:
  static bool Before(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }
  static constexpr int kMaxConcealed = 3;  // an empty buffer is concealed this long, then rebuffered

  int target_, capacity_;
  std::map<uint32_t, std::vector<uint8_t>> frames_;  // by sequence
  bool playing_ = false;
  uint32_t next_ = 0;
  int concealRun_ = 0;
  int decoded_ = 0, concealed_ = 0, late_ = 0;
  VoiceDecoder decoder_;
};

// One remote member's decoded voice.
class MemberVoice : public VoiceStream {
 public:
  explicit MemberVoice(std::string member) : member_(std::move(member)) {}
  const std::string& Member() const { return member_; }

  void Push(const VoiceFrame& frame);
  size_t Pull(float* out, size_t samples) override;
  // Playback off: Pull gives silence and what is buffered is dropped.
  void SetEnabled(bool on);
  // The speaker volume, 0..1, applied to what Pull gives.
  void SetGain(float gain);
  // The level of the last 20 ms played, 0..100.
  int Level() const { return level_; }
  // Counters of the jitter buffer (tests).
  int Decoded() const;
  int Concealed() const;
  int Late() const;

 private:
  std::string member_;
  mutable std::mutex m_;
  VoiceJitterBuffer jitter_;
  std::deque<float> pcm_;
  bool enabled_ = true;
  float gain_ = 1.0f;
  std::atomic<int> level_{0};
};

}  // namespace quorin::engine
