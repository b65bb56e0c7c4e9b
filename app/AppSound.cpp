/*
 * Sends the engine mixer's sound to a WAV file, the desktop's audio device or both, and feeds
 * members' voice streams into the mix. Start first stops any earlier run, then adds one sink for
 * each output that opened, listens for voice streams and starts the mixer's driver last. The sinks
 * and the listener capture this object, so Stop, which the destructor also runs, unhooks them
 * before it closes the outputs.
 */
#include "app/AppSound.h"

#include <CLI/CLI.hpp>

#include "engine/Log.h"
#include "engine/media/SoundMixer.h"
#include "engine/voice/VoiceStream.h"

#include <vector>

namespace quorin::app {

// A member's voice (48 kHz mono, the speaker's volume applied) as an input of the mixer: the
// same samples on both sides.
struct AppSound::VoiceInput : engine::MixerInput {
  explicit VoiceInput(std::shared_ptr<engine::VoiceStream> s) : stream(std::move(s)) {
    engine::SoundMixer::Get().Attach(this);
  }
  ~VoiceInput() override { engine::SoundMixer::Get().Detach(this); }
  engine::AudioMixerGroup* MixGroup() const override { return engine::SoundMixer::Get().NamedGroup("Voice"); }
  float MixGain() const override { return 1; }
  // Adds to `out` rather than overwriting it, since other inputs share the buffer. Frame i fills
  // the interleaved samples 2i and 2i+1, so `out` must hold twice `frames` floats. Returns true
  // once a sample is non-zero after scaling.
  bool MixRender(float* out, int frames, float scale) override {
    mono.resize(static_cast<size_t>(frames));
    stream->Pull(mono.data(), mono.size());
    bool heard = false;
    for (int i = 0; i < frames; ++i) {
      const float v = mono[static_cast<size_t>(i)] * scale;
      heard |= v != 0;
      out[2 * i] += v;
      out[2 * i + 1] += v;
    }
    return heard;
  }
  std::shared_ptr<engine::VoiceStream> stream;
  std::vector<float> mono;
};

AppSound::AppSound() = default;
AppSound::~AppSound() { Stop(); }

const char* AppSound::Usage() {
  return "  --audio-out FILE     write the run's sound (music, coach tips, effects) to FILE as a WAV\n"
         "                       (16-bit PCM, 48 kHz stereo, in the ride's own time)\n";
}

void AppSound::AddOptions(CLI::App& cli, SoundOptions& o) {
  // A missing file is told by CheckOptions, in the option's own words.
  cli.add_option("--audio-out", o.audioOut)->expected(0, 1);
}

bool AppSound::CheckOptions(const CLI::App& cli, const SoundOptions& o, std::string* error) {
  if (cli.count("--audio-out") > 0 && o.audioOut.empty()) {
    *error = "--audio-out needs a file";
    return false;
  }
  return true;
}

bool AppSound::Start(const SoundOptions& options, bool window, std::string* error) {
  Stop();
  engine::SoundMixer& mixer = engine::SoundMixer::Get();
  if (!options.audioOut.empty()) {
    if (!wav_.Open(options.audioOut, error)) return false;
    wavSink_ = mixer.AddSink([this](const float* s, int frames) { wav_.Write(s, frames); });
  }
  if (window) {
    std::string why;
    if (device_.Open(&why))
      deviceSink_ = mixer.AddSink([this](const float* s, int frames) { device_.Push(s, frames); });
    else
      engine::Log::Warning("[Audio] ", why, "; the app plays silent");
  }
  engine::VoiceStreams::SetListener([this](const std::string& member, std::shared_ptr<engine::VoiceStream> stream) {
    // The old input is destroyed, and so detached, before its successor attaches; a null stream
    // just ends the member's voice.
    voices_.erase(member);
    if (stream) voices_[member] = std::make_unique<VoiceInput>(std::move(stream));
  });
  mixer.StartDriver();
  return true;
}

void AppSound::Stop() {
  // The listener goes first so that no new voice joins while the map is emptied. A sink id of 0
  // means that output was not opened.
  engine::VoiceStreams::SetListener(nullptr);
  voices_.clear();
  engine::SoundMixer& mixer = engine::SoundMixer::Get();
  if (wavSink_) mixer.RemoveSink(wavSink_);
  if (deviceSink_) mixer.RemoveSink(deviceSink_);
  wavSink_ = deviceSink_ = 0;
  wav_.Close();
  device_.Close();
}

}  // namespace quorin::app
