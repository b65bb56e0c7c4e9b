// The listening animation of the voice input: a frame animation on its own image, an optional
// pulsing background and, when a countdown bar is present, a 5 s countdown whose ticks report
// the whole seconds left and whose end runs the finish callback once.
//
//   anim->Reset();
//   anim->SetCallback([] { SayOver(); }, [](int left) { ShowSeconds(left); });
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Image.h"

namespace quorin {

class voiceAnim : public engine::Component {
 public:
  static constexpr float kCountdown = 5;
  std::vector<std::string> sprite_frames;
  float duration = 0.1f;
  bool is_loop = true;
  bool play_onload = false;
  float played_time = 0;
  bool is_playing = false;
  engine::ui::Image* img = nullptr;
  engine::ui::Image* loadingBar = nullptr;
  engine::GameObject* bottomImg = nullptr;
  engine::GameObject* centerImg = nullptr;
  float timer = 0;
  bool callbackState = false;
  std::function<void()> callback;
  std::function<void(int)> timeCallback;

  void Start() override;
  void Update() override;
  void SetCallback(std::function<void()> func, std::function<void(int)> tCallback);
  void Reset();
  void play_loop();
  void play_once();
  void stop_anim();
  // Scales of the pulsing background `t` seconds into its cycle (bottom, centre).
  static std::pair<float, float> PulseScales(double t);

 private:
  bool pulsing_ = false;
  double pulseTime_ = 0;
};

}  // namespace quorin
