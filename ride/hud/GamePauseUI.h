// The pause panel of the class rides (a resume button and a hold-to-stop button) and the small
// auto-pause indicator shown while the rider stops pedalling.
//
//   pauseUI->SetPlayBtn([] { Resume(); });          // each call adds one more action
//   pauseUI->SetStopBtn([] { Util::StartToQuitGame(); });
//   ui::EventSystem::PressOn(pauseUI->stopBtn->gameObject());  // held 2 s: quits
//
// Main thread only.
#pragma once

#include <functional>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "foundation/widgets/ButtonWidgets.h"

namespace quorin {

namespace engine::ui {
class Button;
}

class GamePauseUI : public engine::Component {
 public:
  engine::ui::Button* playBtn = nullptr;  // created on Awake when the scene gives none
  ProgressButton* stopBtn = nullptr;  // hold-to-stop: 2 s of holding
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
