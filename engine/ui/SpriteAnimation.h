// An animated sprite source: a list of sprite names played at a fixed rate over loop time; on an
// object with a sprite renderer it plays on that renderer (its sprite is the current frame, each
// frame), as an animator drives one.
//
//   auto* gif = go->AddComponent<ui::SpriteAnimation>();
//   gif->frames = {"Gif/bg_0", "Gif/bg_1", "Gif/bg_2"}; gif->framesPerSecond = 12;
//   image->sprite = gif->CurrentSprite();
//
// Main thread only.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/MainLoop.h"
#include "engine/render/WorldMaterial.h"

namespace quorin::engine::ui {

class SpriteAnimation : public Component {
 public:
  std::vector<std::string> frames;
  float framesPerSecond = 12;
  bool loop = true;

  void OnEnable() override { startTime_ = engine::Time::time(); }
  void Update() override {
    if (auto* r = gameObject()->GetComponent<SpriteRenderer>()) r->sprite = CurrentSprite();
  }
  // The frame shown now (empty when there are no frames).
  std::string CurrentSprite() const {
    if (frames.empty()) return {};
    double t = engine::Time::time() - startTime_;
    auto i = static_cast<long>(std::floor(t * framesPerSecond));
    long n = static_cast<long>(frames.size());
    if (i < 0) i = 0;
    i = loop ? i % n : (i >= n ? n - 1 : i);
    return frames[static_cast<size_t>(i)];
  }

 private:
  double startTime_ = 0;
};

}  // namespace quorin::engine::ui
