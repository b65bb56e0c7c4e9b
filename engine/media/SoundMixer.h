// The sound the listener hears: every playing input (audio sources, the native media players,
// voice streams) mixed at 48 kHz stereo through the gains of its mixer group, the span of each
// frame's virtual time at a time, and handed to the outputs (the desktop's audio device, a WAV
// file). The virtual-time state machines stay the truth of what plays where: an input renders the
// span that ends at its position now.
//
//   struct Tone : engine::MixerInput { ... };        // a pull source
//   Tone tone;
//   engine::SoundMixer& mix = engine::SoundMixer::Get();
//   mix.SetMixer(appMixer);                          // groups and their volumes
//   mix.Attach(&tone);
//   int sink = mix.AddSink([&](const float* s, int frames) { wav.Write(s, frames); });
//   mix.StartDriver();                               // renders at the end of every frame
//
// Main thread (the outputs get their samples on it too).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/AudioDecode.h"
#include "engine/media/AudioMixer.h"

namespace quorin::engine {

// One sound the mixer pulls from. Attach it to the mixer while it exists; the mixer asks for its
// samples once per frame after every update.
class MixerInput {
 public:
  virtual ~MixerInput();
  // The group whose volume applies; nullptr: the mixer's master group.
  virtual AudioMixerGroup* MixGroup() const { return nullptr; }
  // The input's own linear gain now (its volume; 0 when muted or held).
  virtual float MixGain() const = 0;
  // Adds `frames` stereo frames (interleaved, at kMixRate) of the span of virtual time that
  // ends now, times `scale`, to what `out` holds; false when it has nothing for the span.
  virtual bool MixRender(float* out, int frames, float scale) = 0;
};

// Writes into `out` the `frames` stereo frames of `pcm` that end at `endSeconds` of its timeline
// (silence before 0 and after its end); `loopSeconds` > 0 wraps the timeline at that length, and
// frames before 0 come from the previous round when `wrapped`. `scale` multiplies the samples and
// the result is added to what `out` holds. `speed` is how many of the sound's frames one output
// frame spans (a source's pitch): other than 1 the sound is resampled, higher and shorter above 1,
// lower below; 0 holds it silent. False when no frame fell inside the sound.
bool RenderPcmSpan(const PcmBuffer& pcm, double endSeconds, double loopSeconds, bool wrapped, float scale, float* out,
                   int frames, double speed = 1.0);

class SoundMixer {
 public:
  using Sink = std::function<void(const float* samples, int frames)>;

  static SoundMixer& Get();

  // The mixer whose groups the inputs play through (their volumes, mute and fades).
  void SetMixer(std::shared_ptr<AudioMixer> mixer);
  const std::shared_ptr<AudioMixer>& mixer() const { return mixer_; }
  // The group named `name` ("Music", "Video", "Voice") of the mixer, made under its master when
  // it has none; nullptr without a mixer.
  AudioMixerGroup* NamedGroup(const std::string& name);

  void Attach(MixerInput* input);
  void Detach(MixerInput* input);
  size_t InputCount() const { return inputs_.size(); }

  // An output; returns its id for RemoveSink. Samples are interleaved stereo at kMixRate.
  int AddSink(Sink sink);
  void RemoveSink(int id);
  bool HasSinks() const { return !sinks_.empty(); }

  // Mixes `frames` stereo frames into `out` (overwritten): each input's samples times its own
  // gain and its group's, each gain moving smoothly from its value at the last mix to its value
  // now across the span. Samples are clamped to -1..1.
  void Mix(float* out, int frames);
  // Mixes the frames from the last render up to `unscaledSeconds` of virtual time and hands them
  // to every output. Without outputs nothing is mixed (the position still moves).
  void RenderTo(double unscaledSeconds);
  // Frames handed to the outputs so far.
  int64_t FramesRendered() const { return rendered_; }

  // Makes the engine object that renders at the end of every frame and moves the mixer's fades
  // (again after a loop reset).
  void StartDriver();
  // Back to frame 0 with no gain history (the loop's clock was reset).
  void Restart();

 private:
  SoundMixer() = default;
  float GroupGain(const MixerInput* input) const;
  std::shared_ptr<AudioMixer> mixer_;
  std::vector<MixerInput*> inputs_;
  std::map<const MixerInput*, float> lastGain_;
  std::map<int, Sink> sinks_;
  int nextSink_ = 0;
  int64_t rendered_ = 0;
  std::vector<float> scratch_, mix_;
};

}  // namespace quorin::engine
