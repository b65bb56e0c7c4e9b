#include "engine/media/SoundMixer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/GameObject.h"
#include "engine/MainLoop.h"

namespace quorin::engine {

MixerInput::~MixerInput() { SoundMixer::Get().Detach(this); }

namespace {

// RenderPcmSpan at a speed other than 1: each output frame interpolated between the two frames
// of the sound around its position.
bool RenderPcmSpanResampled(const PcmBuffer& pcm, double endSeconds, int64_t loopFrames, bool wrapped, float scale,
                            float* out, int frames, double speed) {
  const int64_t length = pcm.frames();
  const float* s = pcm.samples.data();
  // The position of output frame 0 (output frame `frames` would sit at the end).
  const double start = endSeconds * kMixRate - static_cast<double>(frames) * speed;
  bool any = false;
  for (int i = 0; i < frames; ++i) {
    double at = start + static_cast<double>(i) * speed;
    if (loopFrames > 0 && (at >= 0 || wrapped)) {
      at = std::fmod(at, static_cast<double>(loopFrames));
      if (at < 0) at += static_cast<double>(loopFrames);
    }
    if (at < 0) continue;
    const auto k = static_cast<int64_t>(at);
    if (k >= length) {
      if (loopFrames > 0) continue;  // a loop longer than its sound: silence up to the wrap
      break;
    }
    int64_t next = k + 1;
    if (loopFrames > 0 && next >= loopFrames) next = 0;
    const float f = static_cast<float>(at - static_cast<double>(k));
    for (int c = 0; c < kMixChannels; ++c) {
      const float a = s[2 * k + c];
      const float b = next < length ? s[2 * next + c] : 0.0f;
      out[2 * i + c] += (a + (b - a) * f) * scale;
    }
    any = true;
  }
  return any;
}

}  // namespace

bool RenderPcmSpan(const PcmBuffer& pcm, double endSeconds, double loopSeconds, bool wrapped, float scale, float* out,
                   int frames, double speed) {
  const int64_t length = pcm.frames();
  if (length <= 0 || frames <= 0 || scale == 0.0f || !(speed > 0)) return false;
  const int64_t loopFrames = loopSeconds > 0 ? std::max<int64_t>(1, std::llround(loopSeconds * kMixRate)) : 0;
  if (speed != 1.0) return RenderPcmSpanResampled(pcm, endSeconds, loopFrames, wrapped, scale, out, frames, speed);
  int64_t at = std::llround(endSeconds * kMixRate) - frames;
  if (loopFrames > 0 && (at >= 0 || wrapped)) {
    at %= loopFrames;
    if (at < 0) at += loopFrames;
  }
  const float* s = pcm.samples.data();
  bool any = false;
  for (int i = 0; i < frames;) {
    if (at < 0) {  // before the start: silence up to it
      const int64_t skip = std::min<int64_t>(-at, frames - i);
      i += static_cast<int>(skip);
      at += skip;
      continue;
    }
    // One run up to the sound's end, the loop's end or the span's end.
    const int64_t runEnd = loopFrames > 0 ? loopFrames : length;
    const int64_t run = std::min<int64_t>(runEnd - at, frames - i);
    if (run <= 0) break;  // past the end of a sound that does not loop
    const int64_t audible = std::max<int64_t>(0, std::min(run, length - at));
    const float* from = s + 2 * at;
    float* to = out + 2 * i;
    for (int64_t k = 0; k < 2 * audible; ++k) to[k] += from[k] * scale;
    any |= audible > 0;
    i += static_cast<int>(run);
    at += run;
    if (loopFrames > 0 && at >= loopFrames) at = 0;
  }
  return any;
}

SoundMixer& SoundMixer::Get() {
  // Never destroyed: sources held by other statics detach from it during the program's exit.
  alignas(SoundMixer) static unsigned char storage[sizeof(SoundMixer)];
  static SoundMixer* mixer = ::new (storage) SoundMixer();
  return *mixer;
}

void SoundMixer::SetMixer(std::shared_ptr<AudioMixer> mixer) { mixer_ = std::move(mixer); }

AudioMixerGroup* SoundMixer::NamedGroup(const std::string& name) {
  if (!mixer_) return nullptr;
  auto found = mixer_->FindMatchingGroups(name);
  if (!found.empty()) return found.front().get();
  return mixer_->AddGroup(name).get();
}

void SoundMixer::Attach(MixerInput* input) {
  if (input && std::find(inputs_.begin(), inputs_.end(), input) == inputs_.end()) inputs_.push_back(input);
}

void SoundMixer::Detach(MixerInput* input) {
  std::erase(inputs_, input);
  lastGain_.erase(input);
}

int SoundMixer::AddSink(Sink sink) {
  const int id = ++nextSink_;
  sinks_[id] = std::move(sink);
  return id;
}

void SoundMixer::RemoveSink(int id) { sinks_.erase(id); }

float SoundMixer::GroupGain(const MixerInput* input) const {
  const AudioMixerGroup* g = input->MixGroup();
  if (!g && mixer_) g = mixer_->master().get();
  return g ? g->LinearVolume() : 1.0f;
}

void SoundMixer::Mix(float* out, int frames) {
  std::fill(out, out + static_cast<size_t>(frames) * kMixChannels, 0.0f);
  if (frames <= 0) return;
  scratch_.resize(static_cast<size_t>(frames) * kMixChannels);
  // A copy: an input may go away while another renders (a finished clip's callback).
  const std::vector<MixerInput*> inputs = inputs_;
  for (MixerInput* in : inputs) {
    if (std::find(inputs_.begin(), inputs_.end(), in) == inputs_.end()) continue;
    const float now = std::max(0.0f, in->MixGain()) * GroupGain(in);
    auto [it, fresh] = lastGain_.try_emplace(in, now);
    const float from = it->second;
    it->second = now;
    if (now == 0.0f && from == 0.0f) {
      // Silent: the input still follows its clock, nothing is added.
      continue;
    }
    if (now == from) {  // a steady gain: straight into the mix
      in->MixRender(out, frames, now);
      continue;
    }
    std::fill(scratch_.begin(), scratch_.end(), 0.0f);
    if (!in->MixRender(scratch_.data(), frames, 1.0f)) continue;
    const float step = (now - from) / static_cast<float>(frames);
    for (int i = 0; i < frames; ++i) {
      const float g = from + step * static_cast<float>(i + 1);
      out[2 * i] += scratch_[2 * i] * g;
      out[2 * i + 1] += scratch_[2 * i + 1] * g;
    }
  }
  for (size_t i = 0; i < static_cast<size_t>(frames) * kMixChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void SoundMixer::RenderTo(double unscaledSeconds) {
  const int64_t target = std::llround(unscaledSeconds * kMixRate);
  if (target < rendered_) rendered_ = target;  // the loop's clock was set back
  if (target <= rendered_) return;
  const int frames = static_cast<int>(std::min<int64_t>(target - rendered_, kMixRate * 10));
  rendered_ = target;
  if (sinks_.empty()) return;
  mix_.resize(static_cast<size_t>(frames) * kMixChannels);
  Mix(mix_.data(), frames);
  const auto sinks = sinks_;
  for (auto& [id, sink] : sinks) sink(mix_.data(), frames);
}

void SoundMixer::Restart() {
  rendered_ = std::llround(MainLoop::Get().UnscaledTime() * kMixRate);
  lastGain_.clear();
}

namespace {

// Renders the frame's span after every update, and moves the mixer's fades.
class SoundMixerDriver : public Component {
 public:
  void LateUpdate() override {
    SoundMixer& mix = SoundMixer::Get();
    if (mix.mixer()) mix.mixer()->AdvanceFades(MainLoop::Get().UnscaledDeltaTime());
    mix.RenderTo(MainLoop::Get().UnscaledTime());
  }
};

}  // namespace

void SoundMixer::StartDriver() {
  static std::weak_ptr<GameObject> driver;
  if (auto alive = driver.lock(); alive && !alive->destroyed()) return;
  auto go = GameObject::Create("SoundMixer");
  go->DontDestroyOnLoad();
  go->AddComponent<SoundMixerDriver>();
  driver = go;
  Restart();
}

}  // namespace quorin::engine
