// ComboAnim: the combo badge of the music class pages. A dot circles a ring once per target
// pedal stroke, the ring pulses while the rider holds the target (the streak), the running
// cadence score and the streak are shown, and milestone streaks play an encouragement of
// about 4 s. The badge draws itself through the Painter. ScoreAnim is the rowing class's
// pacing bar: it widens and narrows once per target stroke.
//
//   auto* combo = ComboAnim::Create(page);    // shown: path built, the once-a-second routine on
//   loop.RunFor(1);                           // streak >= 1 at 80 rpm: one dot lap per 0.75 s
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/render/Painter.h"
#include "engine/ui/Text.h"

namespace quorin {

class ComboAnim : public engine::Component, public engine::render::Paintable {
 public:
  static ComboAnim* Create(engine::GameObject* parent);
  // Places the card's parts (called by Create).
  void Layout();

  static const char* const kScoreColors[5];
  static const char* const kEncourageWords[5];
  // Milestone streak -> picture index.
  static const std::map<int, int>& ColorsDic();

  engine::ui::Text *bottomScoreText = nullptr, *comboScoreText = nullptr, *comboText = nullptr,
                   *encourageText = nullptr;
  engine::GameObject* scoreGO = nullptr;          // the score block
  engine::GameObject* disConnectImage = nullptr;  // the broken ring
  float disconnectAngle = 1;
  float bgWidth = 120, dotWidth = 16;
  float preTargetCadence = -1;
  bool isConnect = false;
  float pregross = 0;  // the ring's fill ("_Percentage")
  std::vector<engine::Vector2> waypoints;
  int circleResolution = 36;
  float pi = 3.1415f;
  bool isCompleteEncourage = true;
  bool isStopAnim = false;
  // Animated state: the dot on the path, the score block's scale, the broken ring's angle,
  // the encouragement's colour and picture, the running tween group and its period.
  engine::Vector2 dotPosition;
  float scoreScale = 0;
  float wobble = 0;
  std::string encourageColor;
  int scoreImage = -1;
  std::string group;  // "connetAnim" or "disconnetAnim"
  float period = 0;
  int encouragements = 0;  // encouragement sequences started

  // Sources (none: the class's current step and score manager).
  std::function<float()> targetCadence;
  std::function<int()> stableCount;
  std::function<int()> currentScore;

  void SetCirclePath(std::function<void()> callback = {});
  // The once-a-second step: restarts the animation when the state or the target changes.
  void PlayComboAnim();
  void SetComboScore();
  void PlayEncourageAnim();
  void PlayConnectAnim(float t);
  void PlayDisconnetAnim(float t);

  void OnEnable() override;
  void Update() override;
  void OnPaint(engine::render::Painter& painter, engine::Rect box) override;

 private:
  engine::Vector2 PathPoint(float fraction) const;
  float T() const;
  int Streak() const;
  float loopTime_ = 0;   // time in the running loop
  float onceTime_ = 0;   // time since the state's one-off tween started
  float scaleFrom_ = 0;  // the score block's scale when the one-off tween started
  float secondTimer_ = 0;
  float encourageTime_ = 0;
};

class ScoreAnim : public engine::Component {
 public:
  float sizeX = 300;  // the bar's full width
  float width = 0;    // the bar now
  float preTargetCadence = -1;
  float period = 0;
  // The target stroke rate of the step the bar paces (none: the current or, within 5 s of its
  // end, the next step's).
  std::function<float()> targetCadence;

  void PlayConnectAnim(float t);
  void ResetTween();
  void Update() override;

 private:
  float time_ = 0;
};

}  // namespace quorin
