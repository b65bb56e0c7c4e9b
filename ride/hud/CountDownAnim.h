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
class Image;
class Text;
}

class CountDownAnim : public engine::Component {
 public:
  engine::ui::Text* timeText = nullptr;  // created on Awake when the scene gives none
  int audioClips = 0;                    // clip i sounds with the number i, clip 0 with the word
  bool isAnimating = false;
  // Plays a clip (the sound manager; none: silent).
  std::function<void(int clip)> playClip;
  // Whether a clip is still sounding (none: never); a sounding clip is not started again.
  std::function<bool(int clip)> clipPlaying;
  // The target cards (created on Awake when the scene gives none): background, the spinning,
  // bicycle and rowing variants and their lines.
  engine::GameObject *bg = nullptr, *spinObj = nullptr, *bikeObj = nullptr, *rowerObj = nullptr;
  engine::ui::Text *tagetSpinCadenceText = nullptr, *tagetBikeCadenceText = nullptr, *handPositionText = nullptr;
  engine::ui::Text *tagetStrokeRateText = nullptr, *typeText = nullptr, *durationText = nullptr;
  std::string handPositionSprite;  // sps: [0] hand position 3, [1] hand position 2
  std::string sps[2] = {"Image/HandPosition3", "Image/HandPosition2"};
  // The spinning bike's flywheel: 0 dead, 1 live, 2 none (none: the device hub's).
  std::function<int()> flywheel;
  // The rowing posture's name (none: "").
  std::function<std::string(int posture)> rowerPostureName;

  void Awake() override;
  // The card under the digits shows only while a count or a target stands on it.
  void LateUpdate() override;
  // Shows the widget and starts the countdown routine.
  void ShowCountDown(int number, std::function<void()> startSucceed, std::string endText = "");
  // The countdown routine (see the header note).
  engine::Task<void> CountDown(int number, std::function<void()> startSucceed, std::string endText);
  // Shows `text` growing from scale 0 to 1 over one second; then `onComplete`.
  engine::Task<void> ShowTween(std::string text, int audioIndex, std::function<void()> onComplete);
  // The cadence card of a class's step; `successCallback` after `time` s (unless hidden first).
  void ShowTargetCadence(float targetCadence, int posture, float time, std::function<void()> successCallback);
  // The rowing card of a step; `successCallback` after `time` s (unless hidden first).
  void ShowTargetStrokeRate(float targetStrokeRate, int posture, float duration, float time,
                            std::function<void()> successCallback);
  // Hides the widget; pending countdowns and card callbacks never come.
  void Hide();
  // The language text of a riding posture code 1..5 ("" for any other).
  static std::string GetPostureString(int posture);

 private:
  engine::ui::Image* ground_ = nullptr;  // the card made on Awake
  void PlayClip(int clip);
  void HideTimeText();
  engine::Task<void> After(float seconds, std::function<void()> callback);
};

}  // namespace quorin
