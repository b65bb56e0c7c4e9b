// A burst of particles (a splash, a spray) as state over virtual time: played, it runs for its
// duration and stops; the world draws it while it plays.
//
//   auto* splash = go->AddComponent<engine::ParticleSystem>();
//   splash->Play();            // isPlaying() until `duration` seconds of game time have passed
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
  int played = 0;  // bursts started so far

  void Play() {
    ++played;
    startedAt_ = MainLoop::Get().Time();
    playing_ = true;
  }
  void Stop() { playing_ = false; }
  bool isPlaying() const { return playing_ && MainLoop::Get().Time() - startedAt_ < duration; }

 private:
  double startedAt_ = 0;
  bool playing_ = false;
};

}  // namespace quorin::engine
