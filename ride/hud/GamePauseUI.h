// The pause panel of the class rides (a resume button and a hold-to-stop button) and the small
// auto-pause indicator shown while the rider stops pedalling.
//
//   pauseUI->SetPlayBtn([] { Resume(); });          // each call adds one more action
//   pauseUI->SetStopBtn([] { Util::StartToQuitGame(); });
//   pauseUI->stopBtn->Press();  loop.RunFor(2);  pauseUI->stopBtn->Release();
//
// Main thread only.
#pragma once

#include <functional>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace quorin {

namespace engine::ui {
class Button;
}

// A button that completes only when held for `holdSeconds`; releasing earlier does nothing.
class ProgressButton : public engine::Component {
 public:
  float holdSeconds = 1.5f;
  std::function<void()> finishCallback;
  void Press();
  void Release();
  // Part of the hold done, 0..1.
  float Progress() const { return holding_ ? std::min(1.0f, held_ / holdSeconds) : 0.0f; }
  void Update() override;

 private:
  bool holding_ = false;
  float held_ = 0;
};

class GamePauseUI : public engine::Component {
 public:
  engine::ui::Button* playBtn = nullptr;  // created on Awake when the scene gives none
  ProgressButton* stopBtn = nullptr;
  void Awake() override;
  // Adds a click action to the resume button (never removed).
  void SetPlayBtn(std::function<void()> callback);
  // Makes `callback` the completion action of the stop button (replacing the previous one).
  void SetStopBtn(std::function<void()> callback);
};

class GameAutoPauseUI : public engine::Component {
 public:
  engine::Vector3 anchoredPosition;
  void SetAnchoredPosition(engine::Vector3 pos) { anchoredPosition = pos; }
};

}  // namespace quorin
