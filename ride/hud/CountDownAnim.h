// CountDownAnim: the countdown widget of the ride display. CountDown shows the numbers from a
// start number down to 1, one a second, each growing from nothing to full size with its own
// sound clip, then the closing word when there is one, hides itself and calls back.
//
//   countDown->ShowCountDown(3, [] { StartClass(); }, "GO");    // 3, 2, 1, GO: about 4 s
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Task.h"

namespace quorin {

namespace engine::ui {
class Text;
}

class CountDownAnim : public engine::Component {
 public:
  engine::ui::Text* timeText = nullptr;  // created on Awake when the scene gives none
  int audioClips = 0;                    // clip i sounds with the number i, clip 0 with the word
  bool isAnimating = false;
  // Plays a clip (the sound manager; none: silent).
  std::function<void(int clip)> playClip;

  void Awake() override;
  // Shows the widget and starts the countdown routine.
  void ShowCountDown(int number, std::function<void()> startSucceed, std::string endText = "");
  // The countdown routine (see the header note).
  engine::Task<void> CountDown(int number, std::function<void()> startSucceed, std::string endText);
  // Shows `text` growing from scale 0 to 1 over one second; then `onComplete`.
  engine::Task<void> ShowTween(std::string text, int audioIndex, std::function<void()> onComplete);
};

}  // namespace quorin
