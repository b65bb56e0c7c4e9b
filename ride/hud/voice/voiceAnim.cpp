/*
 * Advances three independent animations from one frame delta: the countdown bar, the frame
 * sequence and the background pulse. Start finds the image and decides what runs on load, the play
 * methods set the state that Update reads, and Update moves on whatever is active. The countdown
 * keeps its own timer and flag, so Reset rearms it without disturbing the sprites.
 */
#include "ride/hud/voice/voiceAnim.h"

#include <cmath>

#include "engine/MainLoop.h"

namespace quorin {

void voiceAnim::Start() {
  if (!img) img = gameObject()->GetComponent<engine::ui::Image>();
  if (play_onload) {
    if (sprite_frames.size() >= 2) play_loop();
    pulsing_ = bottomImg || centerImg;
    pulseTime_ = 0;
  }
}

std::pair<float, float> voiceAnim::PulseScales(double t) {
  // One cycle lasts 1.8 s: 0.8 s of growth, then 1 s back to rest. At t = 0.4, u is 0.5 and k is
  // 0.125, giving scales 1.075 and 1.0375; the peak at 0.8 s is 1.6 and 1.3.
  double phase = std::fmod(t, 1.8);
  double k;
  if (phase < 0.8) {
    double u = phase / 0.8;
    k = u * u * u;  // cubic ease-in, growing
  } else {
    double u = (phase - 0.8) / 1.0;
    double v = 1 - u;
    k = v * v * v;  // back to rest with a cubic ease-out
  }
  return {static_cast<float>(1 + 0.6 * k), static_cast<float>(1 + 0.3 * k)};
}

void voiceAnim::Update() {
  float dt = static_cast<float>(engine::MainLoop::Get().DeltaTime());
  if (loadingBar) {
    if (timer < kCountdown) {
      timer += dt;
      loadingBar->SetFillAmount(timer / kCountdown);
      // The timer is truncated to whole seconds, so 1.3 s elapsed reports 4 left.
      if (auto tick = timeCallback) tick(static_cast<int>(kCountdown) - static_cast<int>(timer));
    }
    if (timer >= kCountdown && !callbackState) {
      // Set before the callback runs, because a Reset inside it clears this flag to start a new
      // countdown; setting it afterwards would undo that.
      callbackState = true;
      // The callback may reset this animation (dropping its callbacks): run a copy.
      if (auto done = callback) done();
    }
  }
  if (is_playing && !sprite_frames.empty()) {
    played_time += dt;
    size_t n = sprite_frames.size();
    auto index = static_cast<size_t>(played_time / duration);
    if (is_loop) {
      // Whole cycles are subtracted and the remainder kept, so a long frame does not shift the
      // rhythm: with 3 frames of 0.1 s, 0.35 becomes 0.05 and shows frame 0.
      while (index >= n) {
        played_time -= duration * static_cast<float>(n);
        index = static_cast<size_t>(played_time / duration);
      }
    }
    if (!is_loop && index >= n) {
      // A finished one-shot leaves the image on the last frame it showed.
      is_playing = false;
      played_time = 0;
    } else if (img) {
      img->sprite = sprite_frames[index];
    }
  }
  if (pulsing_) {
    pulseTime_ += dt;
    auto [b, c] = PulseScales(pulseTime_);
    if (bottomImg) bottomImg->transform().SetLocalScale({b, b, 1});
    if (centerImg) centerImg->transform().SetLocalScale({c, c, 1});
  }
}

void voiceAnim::SetCallback(std::function<void()> func, std::function<void(int)> tCallback) {
  callback = std::move(func);
  timeCallback = std::move(tCallback);
}

void voiceAnim::Reset() {
  timer = 0;
  callbackState = false;
  callback = nullptr;
  timeCallback = nullptr;
}

void voiceAnim::play_loop() {
  if (sprite_frames.size() < 2) return;
  is_loop = true;
  is_playing = true;
  played_time = 0;
  if (img) img->sprite = sprite_frames[0];
}

void voiceAnim::play_once() {
  if (sprite_frames.size() < 2) return;
  is_loop = false;
  is_playing = true;
  played_time = 0;
  if (img) img->sprite = sprite_frames[0];
}

void voiceAnim::stop_anim() { is_playing = false; }

}  // namespace quorin
