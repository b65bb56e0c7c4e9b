#include "ride/hud/scene/BikeEffectBreathing.h"

#include "engine/MainLoop.h"
#include "engine/ui/Ease.h"
#include "ride/hud/scene/MBikeStyle.h"

namespace quorin {

using engine::ui::Ease;
using engine::ui::Tween;

void BikeEffectBreathing::Start() {
  AnimCreate();
  AnimPlay();
}

void BikeEffectBreathing::AnimCreate() {
  if (s) s->Kill();
  s = engine::ui::Sequence::Create();
  auto get = [this] { return glow; };
  auto set = [this](float v) { glow = v; };
  s->Append(Tween::To(get, set, 3.0f, 3)->SetEase(Ease::OutSine));
  s->AppendInterval(2);
  s->Append(Tween::To(get, set, 0.1f, 3)->SetEase(Ease::OutSine));
  s->AppendInterval(2);
  s->SetLoops(-1, engine::ui::LoopType::Restart);
  s->SetLink(gameObject());
  // Placed by Glow from the loop's clock: no frame needs to step it, or even look at it.
  s->Pause();
  s->PlaceByHand();
  startedAt_ = engine::MainLoop::Get().Time();
}

float BikeEffectBreathing::Glow() {
  if (s && s->IsActive()) s->Goto(engine::MainLoop::Get().Time() - startedAt_);
  return glow;
}

void BikeEffectBreathing::AnimPlay() {
  if (!s) AnimCreate();
}

void BikeEffectBreathing::Update() {
  const bool frame = ShouldFrameOn(), wheel = ShouldWheelOn();
  if (frame) Process(frameRenders);
  if (wheel) Process(WheelRenders);
  // With both switches off the frames have nothing for it to do; the glow's sequence goes on.
  if (!frame && !wheel) Rest();
}

void BikeEffectBreathing::Process(const std::vector<std::string>& keys) {
  if (!resource) return;
  const float g = Glow();
  const engine::Color e{g, g, g, 1};
  for (const std::string& key : keys) {
    auto it = resource->renders.find(key);
    if (it == resource->renders.end() || !it->second) continue;
    const std::string& material = *it->second;
    auto m = mats.find(material);
    if (m == mats.end()) m = mats.emplace(material, GlowMaterial{material + " (glow)", startEmission}).first;
    m->second.emission = e;
  }
}

void BikeEffectBreathing::OnDestroy() {
  if (s) s->Kill();
  s.reset();
  mats.clear();
}

}  // namespace quorin
