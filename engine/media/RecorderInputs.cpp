#include "engine/media/RecorderInputs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <numbers>

#include "engine/MainLoop.h"
#include "engine/media/AudioSource.h"
#include "engine/media/Mp4Recorder.h"
#include "engine/media/ScreenCapture.h"
#include "engine/media/SoundMixer.h"
#include "engine/render/Camera.h"

namespace quorin::engine {
namespace {

// Runs a tick at the end of every loop frame while its object lives.
class InputPump : public Component {
 public:
  std::function<void()> tick;
  void LateUpdate() override {
    if (tick) tick();
  }
};

std::shared_ptr<GameObject> MakePump(std::function<void()> tick) {
  auto go = GameObject::Create("RecorderInput");
  go->AddComponent<InputPump>()->tick = std::move(tick);
  return go;
}

void DropPump(std::shared_ptr<GameObject>& pump) {
  if (!pump) return;
  if (auto* p = pump->GetComponent<InputPump>()) p->tick = nullptr;
  GameObject::Destroy(pump.get());
  pump.reset();
}

CameraInput::FrameSource& Source() {
  static CameraInput::FrameSource s;
  return s;
}
}  // namespace

RealtimeClock::RealtimeClock() : start_(MainLoop::Get().UnscaledTime()) {}

double RealtimeClock::Timestamp() const {
  double now = paused_ ? pausedAt_ : MainLoop::Get().UnscaledTime();
  return now - start_ - pausedTotal_;
}

void RealtimeClock::SetPaused(bool paused) {
  if (paused == paused_) return;
  double now = MainLoop::Get().UnscaledTime();
  if (paused)
    pausedAt_ = now;
  else
    pausedTotal_ += now - pausedAt_;
  paused_ = paused;
}

void CameraInput::SetFrameSource(FrameSource source) { Source() = std::move(source); }

Image CameraInput::Draw(int width, int height, render::Camera* camera) {
  if (auto& s = Source()) return s(width, height, camera);
  // The camera's picture as the renderer draws it, seen through `camera` for this one frame:
  // the world and the canvases drawn into camera pictures.
  int saved = 0;
  if (camera) {
    saved = camera->depth;
    camera->depth = INT_MAX;
  }
  Image img = ScreenCapture::RenderImage(width, height, true);
  if (camera) camera->depth = saved;
  return img;
}

std::unique_ptr<CameraInput> CameraInput::Attach(Mp4Recorder& recorder, RealtimeClock& clock,
                                                 std::vector<render::Camera*> cameras) {
  std::unique_ptr<CameraInput> in(new CameraInput());
  in->recorder_ = &recorder;
  in->clock_ = &clock;
  for (render::Camera* c : cameras)
    if (c && c->gameObject()) in->cameras_.push_back(c->gameObject()->Handle());
  in->pump_ = MakePump([p = in.get()] { p->Tick(); });
  return in;
}

CameraInput::~CameraInput() { DropPump(pump_); }

void CameraInput::Tick() {
  if (clock_->paused()) return;
  const auto& o = recorder_->options();
  // Frame n covers [n / rate, (n + 1) / rate): it is taken once the clock has entered it.
  double now = clock_->Timestamp() - 1e-9;
  if (recorder_->NextFrameTime() >= now) return;
  // The last listed camera that still exists is the one the view is seen through.
  render::Camera* cam = nullptr;
  for (auto it = cameras_.rbegin(); it != cameras_.rend() && !cam; ++it)
    if (auto go = it->lock()) cam = go->GetComponent<render::Camera>();
  Image frame = Draw(o.width, o.height, cam);
  while (recorder_->NextFrameTime() < now) recorder_->CommitFrame(frame);
}

std::unique_ptr<AudioInput> AudioInput::Attach(Mp4Recorder& recorder, RealtimeClock& clock,
                                               AudioSource* source, bool mute) {
  std::unique_ptr<AudioInput> in(new AudioInput());
  in->recorder_ = &recorder;
  in->clock_ = &clock;
  if (source && source->gameObject() && mute) {
    in->source_ = source->gameObject()->Handle();
    source->mute = true;
  }
  SoundMixer& mixer = SoundMixer::Get();
  // What was heard before now belongs to the outputs only.
  mixer.RenderTo(MainLoop::Get().UnscaledTime());
  in->sink_ = mixer.AddSink([p = in.get()](const float* s, int frames) { p->Mixed(s, frames); });
  in->pump_ = MakePump([p = in.get()] { p->Tick(); });
  return in;
}

AudioInput::~AudioInput() {
  SoundMixer::Get().RemoveSink(sink_);
  DropPump(pump_);
}

void AudioInput::Mixed(const float* samples, int frames) {
  if (clock_->paused() || frames <= 0) return;
  const size_t at = pending_.size();
  pending_.insert(pending_.end(), samples, samples + static_cast<size_t>(frames) * kMixChannels);
  AudioSource* src = nullptr;
  if (auto go = source_.lock()) src = go->GetComponent<AudioSource>();
  if (src && src->isPlaying() && src->clip && src->clip->pcm) {
    // The muted source's own samples over the same span, as the mixer would have played them.
    const double loop = src->loop ? src->clip->length : 0;
    RenderPcmSpan(*src->clip->pcm, src->time(), loop, loop > 0, src->volume(), pending_.data() + at, frames,
                  std::max(0.0f, src->pitch));
    for (size_t i = at; i < pending_.size(); ++i) pending_[i] = std::clamp(pending_[i], -1.0f, 1.0f);
  }
}

void AudioInput::Tick() {
  const auto& o = recorder_->options();
  if (clock_->paused() || o.sampleRate <= 0 || o.channelCount <= 0) return;
  // The span of this frame is mixed now rather than at the frame's end: the video's sound
  // stays up with its clock when the shot ends in this frame.
  SoundMixer::Get().RenderTo(MainLoop::Get().UnscaledTime());
  const int64_t have = static_cast<int64_t>(pending_.size() / kMixChannels);
  const double step = static_cast<double>(kMixRate) / o.sampleRate;
  std::vector<float> pcm;
  // Linear interpolation between the mixed frames around each sample of the recorder's rate.
  while (readAt_ + 1 < static_cast<double>(have) || (step == 1.0 && readAt_ < static_cast<double>(have))) {
    const auto k = static_cast<size_t>(readAt_);
    const auto f = static_cast<float>(readAt_ - static_cast<double>(k));
    const size_t next = std::min(k + 1, static_cast<size_t>(have) - 1);
    float frame[kMixChannels];
    for (int c = 0; c < kMixChannels; ++c) {
      const float a = pending_[kMixChannels * k + static_cast<size_t>(c)];
      const float b = pending_[kMixChannels * next + static_cast<size_t>(c)];
      frame[c] = a + (b - a) * f;
    }
    for (int c = 0; c < o.channelCount; ++c)
      pcm.push_back(o.channelCount == 1 ? 0.5f * (frame[0] + frame[1]) : frame[std::min(c, kMixChannels - 1)]);
    readAt_ += step;
  }
  const auto used = std::min(static_cast<size_t>(readAt_), static_cast<size_t>(have));
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used * kMixChannels));
  readAt_ -= static_cast<double>(used);
  if (!pcm.empty()) recorder_->CommitSamples(std::move(pcm));
}

}  // namespace quorin::engine
