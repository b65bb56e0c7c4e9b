/*
 * Turns an outfit's JSON effect list into child objects with deployers and runs them from the main
 * loop. `Build` gives a part its renderer first, then its deployer and settings, then calls
 * `Setup`, which looks the renderer up; the controller comes last because its `Init` collects the
 * finished parts. Play and stop calls fan out from the controller to the deployers. The gradual
 * and timing deployers keep a switch deadline that `Update` checks while they cycle, whereas the
 * breath deployer just writes one float.
 */
#include "rewards/equip/EquipEffects.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/MainLoop.h"

namespace quorin {

using engine::GameObject;

namespace {
double Now() { return engine::Time::time(); }

// Fast at the start and slow at the end: 0 gives 0, 0.5 gives about 0.707 and 1 gives 1.
float OutSine(float t) { return std::sin(t * 3.14159265f / 2); }


// An absent state reads as all zeros, which `RunState` takes as "set to 0 at once".
EquipGradualChangeDeployer::GradualChangeInfo ReadInfo(const nlohmann::json& j) {
  EquipGradualChangeDeployer::GradualChangeInfo i;
  if (!j.is_object()) return i;
  i.endValue = j.value("endValue", 0.0f);
  i.duration = j.value("duration", 0.0f);
  i.delay = j.value("delay", 0.0f);
  return i;
}
}  // namespace

// --- gradual change --------------------------------------------------------------------------

void EquipGradualChangeDeployer::Setup() {
  renderer_ = gameObject()->GetComponent<EffectRenderer>();
  if (!renderer_) return;
  // Touches just the floats the material already has; a property it lacks is not created here.
  for (const auto& c : EquipGradualChanges)
    if (renderer_->floats.count(c.propertyName)) renderer_->floats[c.propertyName] = c.stopState.endValue;
}

// Picks one of three ways per property. A delay above 0 wins over the duration: delay 2 with
// duration 5 sets the value after 2 seconds without a tween. With neither, the value is set at
// once; otherwise it is tweened.
void EquipGradualChangeDeployer::RunState(bool play) {
  // A new state drops the moves and delayed sets still pending from the one before.
  moves_.clear();
  if (!renderer_) return;
  for (const auto& c : EquipGradualChanges) {
    auto it = renderer_->floats.find(c.propertyName);
    if (it == renderer_->floats.end()) {
      engine::Log::Warning("Property name not found: ", c.propertyName);
      continue;
    }
    const GradualChangeInfo& info = play ? c.playState : c.stopState;
    Move m;
    m.prop = c.propertyName;
    // Starts from the present value, not from the other state's end value, so a tween broken off
    // at 0.4 goes on from 0.4 without a jump.
    m.from = it->second;
    m.to = info.endValue;
    m.start = Now();
    if (info.delay > 0) {
      m.jump = true;
      m.duration = info.delay;
    } else if (info.duration <= 0) {
      it->second = info.endValue;
      continue;
    } else {
      m.duration = info.duration;
    }
    moves_.push_back(m);
  }
}

void EquipGradualChangeDeployer::PlayEffect() {
  cycling_ = false;
  RunState(true);
}

// Leaves `inPlayPhase_` false so that the first switch of the cycle leads to the play state, one
// stop delay from now.
void EquipGradualChangeDeployer::StopEffect() {
  cycling_ = true;
  inPlayPhase_ = false;
  RunState(false);
  nextSwitch_ = Now() + stopStateDelay;
}

void EquipGradualChangeDeployer::Update() {
  const double now = Now();
  // The next deadline counts from this frame, so a long frame causes one switch and not a burst.
  // With delays of 4 and 6 seconds the switches fall at about 4, 10 and 14 seconds after the stop.
  if (cycling_ && now >= nextSwitch_) {
    inPlayPhase_ = !inPlayPhase_;
    RunState(inPlayPhase_);
    nextSwitch_ = now + (inPlayPhase_ ? playStateDelay : stopStateDelay);
  }
  if (!renderer_) return;
  // Advances only when the move stays; after an erase the next move has slid into the same
  // position. `m` refers into the vector and must not be used past the erase.
  for (size_t i = 0; i < moves_.size();) {
    Move& m = moves_[i];
    float& value = renderer_->floats[m.prop];
    double t = m.duration > 0 ? (now - m.start) / m.duration : 1;
    if (t >= 1) {
      value = m.to;
      moves_.erase(moves_.begin() + static_cast<long>(i));
      continue;
    }
    // A delayed set leaves the value alone until its time is up. A tween from 0 to 1 over 5
    // seconds stands at about 0.707 after 2.5 seconds, and the end branch writes the exact target.
    if (!m.jump) value = m.from + (m.to - m.from) * OutSine(static_cast<float>(t));
    ++i;
  }
}

// --- timing ----------------------------------------------------------------------------------

void EquipTimingDeployer::Setup() {
  renderer_ = gameObject()->GetComponent<EffectRenderer>();
  // `effectObjects` has to be filled before this call. A part may have a renderer, objects or
  // both; having neither is logged.
  if (!renderer_ && effectObjects.empty()) engine::Log::Error("EquipTimingDeployer assets is null");
}

void EquipTimingDeployer::Switch(bool value) {
  on = value;
  if (renderer_) renderer_->enabled = value;
  for (GameObject* go : effectObjects)
    if (go) go->SetActive(value);
}

void EquipTimingDeployer::PlayEffect() {
  cycling_ = false;
  Switch(true);
}

void EquipTimingDeployer::StopEffect() {
  cycling_ = true;
  Switch(false);
  nextSwitch_ = Now() + stopStateDelay;
}

void EquipTimingDeployer::Update() {
  if (!cycling_) return;
  const double now = Now();
  if (now < nextSwitch_) return;
  Switch(!on);
  // `on` already holds the new state here: a part just switched on waits the play delay, one just
  // switched off the stop delay.
  nextSwitch_ = now + (on ? playStateDelay : stopStateDelay);
}

// --- breath ----------------------------------------------------------------------------------

void EquipBreathDeployer::Setup() { renderer_ = gameObject()->GetComponent<EffectRenderer>(); }

void EquipBreathDeployer::PlayEffect() {
  // Writes the float even if the material did not list it, unlike the gradual deployer, which
  // skips unknown properties.
  if (renderer_) renderer_->floats[shaderProperty] = breathSpeed;
}

void EquipBreathDeployer::StopEffect() {
  if (renderer_) renderer_->floats[shaderProperty] = 0;
}

// --- controller ------------------------------------------------------------------------------

EquipEffectController* EquipEffectController::Build(GameObject* outfit, const nlohmann::json& effects) {
  if (!outfit || !effects.is_array() || effects.empty()) return nullptr;
  int n = 0;
  for (const auto& e : effects) {
    if (!e.is_object()) continue;
    // The counter moves on for named parts too, since the fallback is evaluated either way: a
    // nameless part after "Glow" is called "Effect1".
    auto part = GameObject::Create(e.value("name", "Effect" + std::to_string(n++)), outfit);
    // An empty material object still makes a renderer, which a timing part needs if it is to be
    // switched without any floats.
    if (auto m = e.find("material"); m != e.end() && m->is_object()) {
      auto* r = part->AddComponent<EffectRenderer>();
      for (auto& [k, v] : m->items())
        if (v.is_number()) r->floats[k] = v.get<float>();
    }
    const std::string kind = e.value("kind", "");
    if (kind == "gradual") {
      auto* d = part->AddComponent<EquipGradualChangeDeployer>();
      d->stopStateDelay = e.value("stopStateDelay", 10.0f);
      d->playStateDelay = e.value("playStateDelay", 10.0f);
      if (auto c = e.find("changes"); c != e.end() && c->is_array())
        for (const auto& ch : *c) {
          if (!ch.is_object()) continue;
          d->EquipGradualChanges.push_back({ch.value("propertyName", ""), ReadInfo(ch.value("stopState", nlohmann::json())),
                                            ReadInfo(ch.value("playState", nlohmann::json()))});
        }
      d->Setup();
    } else if (kind == "timing") {
      auto* d = part->AddComponent<EquipTimingDeployer>();
      d->stopStateDelay = e.value("stopStateDelay", 10.0f);
      d->playStateDelay = e.value("playStateDelay", 10.0f);
      if (auto o = e.find("effectObjects"); o != e.end() && o->is_array())
        for (const auto& name : *o)
          if (name.is_string()) d->effectObjects.push_back(GameObject::Create(name.get<std::string>(), part.get()).get());
      // The lists hold plain pointers, so the objects live through their parent, the part.
      d->Setup();
    } else if (kind == "breath") {
      auto* d = part->AddComponent<EquipBreathDeployer>();
      d->shaderProperty = e.value("shaderProperty", std::string("_Breath"));
      d->breathSpeed = e.value("breathSpeed", 1.0f);
      d->Setup();
    }
  }
  auto* fx = outfit->AddComponent<EquipEffectController>();
  fx->Init();
  return fx;
}

void EquipEffectController::Init() {
  equipEffects.clear();
  equipEffects = gameObject()->GetComponentsInChildren<EquipEffectDeployer>(true);
  isPlaying = false;
  // Calls `InitEffect` on the parts directly, because the controller's own `StopEffect` returns
  // early while `isPlaying` is false.
  for (auto* p : equipEffects) p->InitEffect();
}

void EquipEffectController::PlayEffect() {
  if (isPlaying) return;
  isPlaying = true;
  for (auto* p : equipEffects) p->PlayEffect();
}

// The guard keeps a repeated stop from starting the idle cycles over and pushing their deadlines
// back.
void EquipEffectController::StopEffect() {
  if (!isPlaying) return;
  isPlaying = false;
  for (auto* p : equipEffects) p->StopEffect();
}

}  // namespace quorin
