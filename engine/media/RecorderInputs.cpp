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
  // The screen as the renderer draws it, seen through `camera` for this one frame.
  int saved = 0;
  if (camera) {
    saved = camera->depth;
    camera->depth = INT_MAX;
  }
  Image img = ScreenCapture::RenderImage(width, height);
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
  if (source && source->gameObject()) {
    in->source_ = source->gameObject()->Handle();
    if (mute) source->mute = true;
  }
  in->pump_ = MakePump([p = in.get()] { p->Tick(); });
  return in;
}

AudioInput::~AudioInput() { DropPump(pump_); }

void AudioInput::Tick() {
  const auto& o = recorder_->options();
  if (clock_->paused() || o.sampleRate <= 0 || o.channelCount <= 0) return;
  int64_t due = std::llround(clock_->Timestamp() * o.sampleRate) - recorder_->sampleCount();
  if (due <= 0) return;
  AudioSource* src = nullptr;
  if (auto go = source_.lock()) src = go->GetComponent<AudioSource>();
  std::vector<float> pcm(static_cast<size_t>(due) * o.channelCount, 0.0f);
  if (src && src->isPlaying() && src->clip && src->clip->pcm) {
    // The source's own samples up to its position, at the recorder's rate and the source's volume
    // (the rider may not hear them: the recording does).
    const PcmBuffer& clip = *src->clip->pcm;
    const double loop = src->loop ? src->clip->length : 0;
    const float gain = src->volume();
    for (int64_t i = 0; i < due; ++i) {
      double t = src->time() - static_cast<double>(due - i) / o.sampleRate;
      if (loop > 0) {
        t = std::fmod(t, loop);
        if (t < 0) t += loop;
      }
      const double at = t * kMixRate;
      const auto k = static_cast<int64_t>(std::floor(at));
      if (k < 0 || k + 1 >= clip.frames()) continue;
      const auto f = static_cast<float>(at - static_cast<double>(k));
      for (int c = 0; c < o.channelCount; ++c) {
        const int side = std::min(c, kMixChannels - 1);
        const float a = clip.samples[static_cast<size_t>(2 * k + side)];
        const float b = clip.samples[static_cast<size_t>(2 * k + 2 + side)];
        pcm[static_cast<size_t>(i) * o.channelCount + c] = (a + (b - a) * f) * gain;
      }
    }
  }
  recorder_->CommitSamples(std::move(pcm));
}

}  // namespace quorin::engine
