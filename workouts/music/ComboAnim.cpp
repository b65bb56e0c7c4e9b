/*
 * Turns the cadence target and the current streak into a beating ring with a circling dot, a score
 * and a short word of encouragement. Update() drives it: once a second PlayComboAnim() decides
 * whether another animation has to start, and on each frame the clocks move on and the texts are
 * written. OnPaint() only reads the state left by that. Target, streak and score come from the
 * optional callbacks if set, else from TrainingMan and ScoreManager. Create() has to fill the
 * child pointers first, and a null disConnectImage marks a widget that is not built yet. ScoreAnim
 * is separate and swings a width at the same tempo.
 */
#include "workouts/music/ComboAnim.h"

#include <algorithm>
#include <cmath>

#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/I18N.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/ScoreManager.h"

namespace quorin {
namespace {

constexpr float kDeg = 3.14159265f / 180.0f;

// Reads "#RRGGBB", and text of another length gives white. "#00A8D3" becomes 0, 168/255 and
// 211/255. The digits must be hexadecimal, since std::stoi throws when it finds none.
engine::Color Hex(const std::string& hex) {
  auto byte = [&](size_t i) {
    return static_cast<float>(std::stoi(hex.substr(i, 2), nullptr, 16)) / 255.0f;
  };
  return hex.size() == 7 ? engine::Color{byte(1), byte(3), byte(5), 1} : engine::Color::White();
}

// The local handle ends with this function, so the returned pointer relies on the parent keeping
// its child alive.
engine::ui::Text* Label(engine::GameObject* parent, const char* name) {
  auto go = engine::GameObject::Create(name, parent);
  go->AddComponent<engine::ui::RectTransform>();
  return go->AddComponent<engine::ui::Text>();
}

float EaseIn(float x) { return x * x; }
float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

}  // namespace

// The colours and the words below share one index, worked out in SetComboScore(), so both tables
// must keep the same length and order. The first colour also fills the ring.
const char* const ComboAnim::kScoreColors[5] = {"#00A8D3", "#C0FF35", "#FFDB14", "#FF6849",
                                                "#FF235D"};
const char* const ComboAnim::kEncourageWords[5] = {"GOOD!", "EXCELLENT!", "PERFECT!", "AMAZING!",
                                                   "UNBELIEVABLE!"};

// The streaks that earn an encouragement, each with its image index: every ten up to 100, then
// every hundred up to 1000. A streak in between, such as 110, is not listed and shows nothing new.
const std::map<int, int>& ComboAnim::ColorsDic() {
  static const std::map<int, int> dic = {{10, 0},   {20, 1},   {30, 2},   {40, 3},   {50, 4},
                                         {60, 5},   {70, 6},   {80, 7},   {90, 8},   {100, 9},
                                         {200, 10}, {300, 11}, {400, 12}, {500, 13}, {600, 14},
                                         {700, 15}, {800, 16}, {900, 17}, {1000, 18}};
  return dic;
}

ComboAnim* ComboAnim::Create(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("ComboAnim", parent);
  auto* rt = go->AddComponent<engine::ui::RectTransform>();
  rt->sizeDelta = {120, 120};
  auto* c = go->AddComponent<ComboAnim>();
  auto score = engine::GameObject::Create("scoreGO", go.get());
  score->AddComponent<engine::ui::RectTransform>();
  c->scoreGO = score.get();
  c->bottomScoreText = Label(go.get(), "bottomScoreText");
  c->comboScoreText = Label(c->scoreGO, "comboScoreText");
  c->comboText = Label(c->scoreGO, "comboText");
  c->encourageText = Label(go.get(), "encourageText");
  auto broken = engine::GameObject::Create("disConnectImage", go.get());
  broken->AddComponent<engine::ui::RectTransform>();
  c->disConnectImage = broken.get();
  // Layout() dereferences the texts and objects made above, so it has to come after them.
  c->Layout();
  return c;
}

void ComboAnim::Layout() {
  using engine::ui::TextAnchor;
  // Left of the rider below the horizon: the ring (drawn in the widget's own square) under its
  // caption with the class score below it, the streak and its word beside the ring and the
  // encouragement under the score.
  engine::GameObject* go = gameObject();
  panels::Place(go, {0, 0.5f}, {100, 120}, {120, 120});
  auto put = [](engine::ui::Text* t, engine::Vector2 pos, engine::Vector2 size, int fontSize) {
    panels::Place(t->gameObject(), {0, 0}, pos, size);
    t->fontSize = fontSize;
    t->alignment = TextAnchor::MiddleCenter;
    t->raycastTarget = false;
  };
  engine::ui::Text* caption = panels::MakeText(go, "scoreCaption", {-40, -34}, {200, 28}, 18);
  caption->text = Tr("Cadence score");  // the running cadence score; the result adds power, heart rate and continuity
  put(bottomScoreText, {-40, 124}, {200, 50}, 40);
  panels::Place(scoreGO, {0, 0}, {130, 20}, {160, 80});
  put(comboScoreText, {0, 0}, {160, 44}, 36);
  put(comboText, {0, 44}, {160, 30}, 18);
  put(encourageText, {-40, 176}, {200, 40}, 26);
  panels::Place(disConnectImage, {0, 0}, {36, 36}, {48, 48});
}

// The result is -1 for a step without a cadence target and 0 without a current step.
// PlayComboAnim() treats both as nothing to follow.
float ComboAnim::T() const {
  if (targetCadence) return targetCadence();
  TrainingMan* tm = TrainingMan::Instance();
  WorkoutStep* s = tm ? tm->CurStep() : nullptr;
  return s ? s->targetCadence : 0;
}

int ComboAnim::Streak() const {
  if (stableCount) return stableCount();
  ScoreManager* s = ScoreManager::Current();
  return s ? s->GetStableCount() : 0;
}

// Places the points clockwise from the top, with y pointing up: point 0 is (0, r), and a quarter
// of the way round is (r, 0).
void ComboAnim::SetCirclePath(std::function<void()> callback) {
  waypoints.clear();
  const float r = bgWidth / 2 - dotWidth / 2 + 1;
  // Whole degrees, so circleResolution has to divide 360 for the points to close the circle
  // evenly: 36 points lie 10 degrees apart.
  const int step = 360 / circleResolution;
  for (int i = 0; i < circleResolution; ++i) {
    const float a = static_cast<float>(i * step) * kDeg;
    waypoints.push_back({r * std::sin(a), r * std::cos(a)});
  }
  if (callback) callback();
}

// Blends between two neighbouring waypoints. A fraction of 1 or more wraps round and a negative
// one counts as 0. With 36 points, 0.99 gives 35.64, which is 64 % of the way from point 35 back
// to point 0.
engine::Vector2 ComboAnim::PathPoint(float fraction) const {
  if (waypoints.empty()) return {};
  const float n = static_cast<float>(waypoints.size());
  const float at = std::fmod(std::max(0.0f, fraction), 1.0f) * n;
  const size_t i = static_cast<size_t>(at) % waypoints.size();
  const size_t j = (i + 1) % waypoints.size();
  const float f = at - std::floor(at);
  return {waypoints[i].x + (waypoints[j].x - waypoints[i].x) * f,
          waypoints[i].y + (waypoints[j].y - waypoints[i].y) * f};
}

void ComboAnim::OnEnable() {
  if (!disConnectImage) return;  // not built yet
  SetCirclePath();
  // No positive target equals -1, so the call below starts an animation at once when there is a
  // target to follow.
  preTargetCadence = -1;
  scoreScale = 0;
  secondTimer_ = 0;
  PlayComboAnim();
}

// Runs once a second, so it starts an animation only when the target or the holding state has
// changed; otherwise the beat would be cut off each second. One round lasts 60 / t seconds, so 90
// rpm gives about 0.67 s.
void ComboAnim::PlayComboAnim() {
  const float t = T();
  const bool holding = Streak() >= 1;
  if (t <= 0) {
    // A step without a cadence target has no stroke to follow: the badge holds still.
    isStopAnim = true;
    // Remembering the missing target makes the next real one count as a change, even if it equals
    // the one before the pause.
    preTargetCadence = t;
    return;
  }
  if (holding && (t != preTargetCadence || !isConnect)) {
    preTargetCadence = t;
    PlayConnectAnim(60.0f / t);
  } else if (!holding && (t != preTargetCadence || isConnect)) {
    preTargetCadence = t;
    PlayDisconnetAnim(60.0f / t);
  }
}

void ComboAnim::PlayConnectAnim(float t) {
  isStopAnim = false;
  isConnect = true;
  group = "connetAnim";
  period = t;
  loopTime_ = onceTime_ = 0;
  scoreScale = scaleFrom_ = 0;
  pregross = 0;
  dotPosition = PathPoint(0);
  disConnectImage->SetActive(false);
}

void ComboAnim::PlayDisconnetAnim(float t) {
  isStopAnim = false;
  isConnect = false;
  group = "disconnetAnim";
  period = t;
  loopTime_ = onceTime_ = 0;
  // The shrinking starts from the size the score has now, so a streak lost halfway through its
  // growth does not make it jump.
  scaleFrom_ = scoreScale;
  pregross = 0;
  wobble = 0;
  dotPosition = PathPoint(0);
  disConnectImage->SetActive(true);
}

// Called on each frame, so the same milestone comes through many times; PlayEncourageAnim()
// ignores the repeats while a word is showing.
void ComboAnim::SetComboScore() {
  const int n = Streak();
  auto it = ColorsDic().find(n);
  if (it == ColorsDic().end()) return;
  // The lookup above has ruled out streaks below 10, so the index cannot be negative: 10 gives 0,
  // 40 gives 3, and 50 or more stays at 4.
  const int index = n < 50 ? n / 10 - 1 : 4;
  encourageColor = kScoreColors[index];
  encourageText->color = Hex(encourageColor);
  encourageText->SetText(Tr(kEncourageWords[index]));
  scoreImage = it->second;
  PlayEncourageAnim();
}

void ComboAnim::PlayEncourageAnim() {
  isStopAnim = false;
  // One word at a time: a call during a running one neither restarts its clock nor adds to the
  // count.
  if (!isCompleteEncourage) return;
  isCompleteEncourage = false;
  encourageTime_ = 0;
  ++encouragements;
}

void ComboAnim::Update() {
  if (!disConnectImage) return;
  const float dt = static_cast<float>(engine::MainLoop::Get().DeltaTime());
  secondTimer_ += dt;
  if (secondTimer_ >= 1) {
    // Subtracting keeps the remainder, so the checks stay a second apart on average whatever the
    // frame length.
    secondTimer_ -= 1;
    PlayComboAnim();
  }
  if (!isCompleteEncourage) {
    encourageTime_ += dt;
    if (encourageTime_ >= 4) {
      isCompleteEncourage = true;
      encourageText->SetText("");
      scoreImage = -1;
    }
  }
  if (!isStopAnim && period > 0) {
    // loopTime_ wraps with each round and drives the repeating motion. onceTime_ runs on, so the
    // score grows or shrinks only once per animation.
    loopTime_ = std::fmod(loopTime_ + dt, period);
    onceTime_ += dt;
    const float t = period, x = loopTime_;
    dotPosition = PathPoint(x / t);
    if (isConnect) {
      // The ring fills from t/3 to t/2, stays full until 2t/3 and is empty again at 5t/6. For a
      // round of 0.6 s that is 0.2, 0.3, 0.4 and 0.5 s.
      const float up = Clamp01((x - t / 3) / (t / 6)), down = Clamp01((x - 2 * t / 3) / (t / 6));
      pregross = pi / 3 * (EaseIn(up) - EaseIn(down));
      // The score grows from a third to two thirds of the first round, and the clamp then holds it
      // at 1.6.
      scoreScale = 1.6f * Clamp01((onceTime_ - t / 3) / (t / 3));
    } else {
      scoreScale = scaleFrom_ * (1 - Clamp01((onceTime_ - t / 3) / (t / 3)));
      // The wobble takes up the third fifth of the round: it rises to disconnectAngle in the first
      // half and swings to the opposite angle in the second. For t = 1 that is 0.4 to 0.5 s and
      // 0.5 to 0.6 s.
      const float a = t / 5, d = a / 2;
      if (x < 2 * a)
        wobble = 0;
      else if (x < 2 * a + d)
        wobble = disconnectAngle * (x - 2 * a) / d;
      else if (x < 2 * a + 2 * d)
        wobble = disconnectAngle * (1 - 2 * (x - 2 * a - d) / d);
      else if (x < 3 * a)
        wobble = -disconnectAngle;
      else
        wobble = 0;
    }
  }
  scoreGO->SetActive(scoreScale > 0);
  const int score = currentScore              ? currentScore()
                    : ScoreManager::Current() ? ScoreManager::Current()->GetCurrentCadenceScore()
                                              : 0;
  bottomScoreText->SetText(std::to_string(score));
  comboScoreText->SetText(std::to_string(Streak()));
  SetComboScore();
}

void ComboAnim::OnPaint(engine::render::Painter& p, engine::Rect box) {
  const engine::Vector2 c{box.x + box.width / 2, box.y + box.height / 2};
  const float s = box.width / bgWidth;
  // The same radius as in SetCirclePath(), scaled to the box; the two must change together or the
  // dot leaves the ring.
  const float r = (bgWidth / 2 - dotWidth / 2 + 1) * s, w = 3 * s;
  if (isConnect) {
    p.Ring(c, r - w, r + w, 0, 360, {0.25f, 0.25f, 0.25f, 1});
    // The fill sweeps clockwise from the top.
    const float fill = std::clamp(pregross / (pi / 3), 0.0f, 1.0f);
    if (fill > 0) p.Ring(c, r - w, r + w, -90, -90 + 360 * fill, Hex(kScoreColors[0]));
  } else {
    // The broken ring: a gap at the top, turned by the wobble.
    p.Ring(c, r - w, r + w, -90 + 20 + wobble, -90 + 340 + wobble, {0.5f, 0.1f, 0.1f, 1});
  }
  // The path has y pointing up and the painter has it pointing down, hence the minus sign.
  p.FillCircle({c.x + dotPosition.x * s, c.y - dotPosition.y * s}, dotWidth / 2 * s,
               engine::Color::White());
}

void ScoreAnim::PlayConnectAnim(float t) {
  period = t;
  time_ = 0;
  width = 0;
}

// A period of 0 marks the idle state, in which Update() waits for a target.
void ScoreAnim::ResetTween() {
  period = 0;
  time_ = 0;
  width = 0;
}

// While idle it asks for a target on each frame. Once a cycle runs, a changed target takes effect
// only when that cycle ends.
void ScoreAnim::Update() {
  const float dt = static_cast<float>(engine::MainLoop::Get().DeltaTime());
  if (period <= 0) {
    float target = targetCadence ? targetCadence() : 0;
    if (target > 0) PlayConnectAnim(60.0f / target);
    return;
  }
  time_ += dt;
  if (time_ >= period) {
    // The next cycle at the target of its own step.
    float target = targetCadence ? targetCadence() : 0;
    if (target <= 0) {
      ResetTween();
      return;
    }
    PlayConnectAnim(60.0f / target);
    return;
  }
  const float half = period / 2;
  // A triangle wave: at 60 rpm the width is half of sizeX at 0.25 s, full at 0.5 s and half again
  // at 0.75 s.
  width = time_ < half ? sizeX * time_ / half : sizeX * (1 - (time_ - half) / half);
}

}  // namespace quorin
