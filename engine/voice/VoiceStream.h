// The voice of one remote member of a voice room as a plain pull stream: 48 kHz mono float PCM,
// silence where nobody talks. Whatever plays voice (the mixer's voice group) attaches a listener
// and learns of each stream as a member starts to be heard and when it goes away.
//
//   VoiceStreams::SetListener([](const std::string& member, std::shared_ptr<VoiceStream> s) {
//     if (s) mixer.AddVoice(member, s); else mixer.RemoveVoice(member);
//   });
//   stream->Pull(buffer, 480);   // on the audio thread, 10 ms
//
// Pull: any thread. The listener runs on the main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace quorin::engine {

class VoiceStream {
 public:
  static constexpr int kRate = 48000;
  virtual ~VoiceStream() = default;
  // Writes `samples` samples and returns how many were written (always `samples`).
  virtual size_t Pull(float* out, size_t samples) = 0;
};

class VoiceStreams {
 public:
  // Called with a member's stream when it appears and with nullptr when it goes.
  using Listener = std::function<void(const std::string& member, std::shared_ptr<VoiceStream> stream)>;
  static void SetListener(Listener listener);
  static void Notify(const std::string& member, std::shared_ptr<VoiceStream> stream);
};

}  // namespace quorin::engine
