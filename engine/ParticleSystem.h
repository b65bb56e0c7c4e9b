// A burst of particles (a splash, a spray) as state over virtual time: played, it runs for its
// duration and stops, or on until stopped when it loops; the world draws it while it plays, its
// particles `startSize` big, stretched along their way by its renderer's scales.
//
//   auto* splash = go->AddComponent<engine::ParticleSystem>();
//   splash->Play();            // isPlaying() until `duration` seconds of game time have passed
//   go->AddComponent<engine::ParticleSystemRenderer>()->lengthScale = 3;
//
// Main thread only.
#pragma once

#include "engine/GameObject.h"
#include "engine/MainLoop.h"

namespace quorin::engine {

class ParticleSystem : public Component {
 public:
  float duration = 0.6f;  // seconds one burst lasts
  float startSize = 1;
  bool loop = false;  // plays on, burst after burst, until stopped
  int played = 0;  // bursts started so far

  void Play() {
    ++played;
    startedAt_ = MainLoop::Get().Time();
    playing_ = true;
  }
  void Stop() { playing_ = false; }
  bool isPlaying() const { return playing_ && (loop || MainLoop::Get().Time() - startedAt_ < duration); }
  // How far the current burst has run, 0..1 (0 when not playing).
  float BurstPhase() const {
    if (!isPlaying() || duration <= 0) return 0;
    const double t = (MainLoop::Get().Time() - startedAt_) / duration;
    return static_cast<float>(t - static_cast<double>(static_cast<long long>(t)));
  }

 private:
  double startedAt_ = 0;
  bool playing_ = false;
};

// How a particle system's particles are drawn: stretched along their way by `lengthScale`
// times their size and by `velocityScale` times their speed.
class ParticleSystemRenderer : public Component {
 public:
  float lengthScale = 2;
  float velocityScale = 0;
};

}  // namespace quorin::engine
