// An animated sprite source: a list of sprite names played at a fixed rate over loop time.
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

namespace quorin::engine::ui {

class SpriteAnimation : public Component {
 public:
  std::vector<std::string> frames;
  float framesPerSecond = 12;
  bool loop = true;

  void OnEnable() override { startTime_ = engine::Time::time(); }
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
