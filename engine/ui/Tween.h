// Tweens: values that move from where they are to a target over virtual time, with an easing
// curve, a delay, loops and callbacks, driven by a routine of the main loop. A tween linked to
// an object dies (without completing) when that object is destroyed.
//
//   float alpha = 0;
//   auto t = ui::Tween::To([&] { return alpha; }, [&](float v) { alpha = v; }, 1.0f, 0.3)
//                ->SetEase(ui::Ease::OutQuad)->SetDelay(0.1)->OnComplete([] { ... });
//   loop.RunFor(0.4);      // alpha == 1, OnComplete ran
//   t->Kill();             // harmless once done
//
// The default ease is OutQuad. Main thread only. Times are seconds of scaled game time unless SetUnscaledTime(true).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Ease.h"

namespace quorin::engine::ui {

class Tween;
using TweenPtr = std::shared_ptr<Tween>;

enum class LoopType { Restart, Yoyo };

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  virtual ~Tween() = default;

  // Tweens the value behind `getter`/`setter` to `target` over `duration` seconds. The start
  // value is read when the tween starts (after its delay).
  static TweenPtr To(std::function<float()> getter, std::function<void(float)> setter, float target, double duration);
  static TweenPtr To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 target, double duration);
  static TweenPtr To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 target, double duration);
  static TweenPtr To(std::function<Color()> getter, std::function<void(Color)> setter, Color target, double duration);
  // A value from `from` to `to` handed to `onValue` each frame.
  static TweenPtr Float(float from, float to, double duration, std::function<void(float)> onValue);
  // Runs `fn` once after `delay` seconds (a tween with nothing to move).
  static TweenPtr DelayedCall(double delay, std::function<void()> fn, bool unscaledTime = false);
  // Kills every running tween linked to `go` (not completing them); returns how many.
  static int KillLinked(const GameObject* go, bool complete = false);
  // Kills every running tween.
  static void KillAll();
  // The number of tweens running or waiting for their delay.
  static int ActiveCount();

  // Settings; each returns the tween for chaining and is meant to be set before it starts.
  TweenPtr SetEase(Ease ease);
  TweenPtr SetEase(EaseCurve curve);
  TweenPtr SetDelay(double seconds);
  // `loops` plays in all (-1: forever); Yoyo plays every second loop backwards.
  TweenPtr SetLoops(int loops, LoopType type = LoopType::Restart);
  // True: counts unscaled time (keeps running while the game is paused or slowed).
  TweenPtr SetUnscaledTime(bool unscaled = true);
  // Ties the tween's life to `go`: when `go` is destroyed the tween is killed.
  TweenPtr SetLink(GameObject* go);
  TweenPtr OnStart(std::function<void()> fn);
  TweenPtr OnUpdate(std::function<void()> fn);
  TweenPtr OnComplete(std::function<void()> fn);
  TweenPtr OnKill(std::function<void()> fn);

  // Stops the tween; with `complete` it first jumps to the end (OnComplete runs). OnKill runs.
  void Kill(bool complete = false);
  // Jumps to the end of the last loop and completes (not for endless loops).
  void Complete();
  void Pause() { paused_ = true; }
  void Play() { paused_ = false; }
  // Moves to `seconds` after the delay as if that time had passed (completes at the end).
  void Goto(double seconds);
  // Leaves the frames' steps for good: the tween moves only by Goto, for an owner that places it
  // from a clock of its own. It stays active until killed, completed or its loop is reset; a
  // host gone is noticed at the next Goto.
  void PlaceByHand() { byHand_ = true; }

  // False once completed or killed, or when the loop that drove it was reset.
  bool IsActive() const { return !killed_ && !completed_ && (nested_ || !launched_ || routine_.IsRunning()); }
  bool IsPlaying() const { return IsActive() && !paused_; }
  bool IsComplete() const { return completed_; }
  bool IsPaused() const { return paused_; }
  // Seconds counted since the tween was made (including the delay).
  double Elapsed() const { return elapsed_; }
  // One loop's length in seconds.
  double Duration() const { return duration_; }
  // All loops, without the delay (negative for endless loops).
  double FullDuration() const;
  double Delay() const { return delay_; }
  int CompletedLoops() const { return completedLoops_; }

 protected:
  explicit Tween(double duration);
  // Reads the start value (once, when the tween starts).
  virtual void Begin() {}
  // Shows the state at `local` seconds into one loop (0 .. Duration()).
  virtual void ApplyAt(double local) = 0;
  float Eased(double local) const;
  // Starts the driving routine; the factories call it.
  static TweenPtr Launch(TweenPtr t);

 private:
  friend class Sequence;
  // The one routine that steps every launched tween each frame, and its list.
  struct Driven;
  static Task<void> DriveAll();
  static void StepDriven(std::vector<Driven>& list);
  static std::vector<Driven>* driven_;
  static RoutineHandle driver_;
  // Advances by the frame's time; false once the tween has ended.
  bool Step();
  void GotoPosition(double p);
  // Shows the state at `p` seconds after the delay (starting the tween when needed); true
  // when `p` is at or past the end of the last loop.
  bool Sample(double p);
  bool HostGone() const;

  double duration_;
  double delay_ = 0;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  Ease ease_ = Ease::OutQuad;
  EaseCurve curve_;
  bool unscaled_ = false;
  bool hasLink_ = false;
  std::weak_ptr<GameObject> link_;
  const GameObject* linkRaw_ = nullptr;
  std::function<void()> onStart_, onUpdate_, onComplete_, onKill_;
  double elapsed_ = 0;
  bool started_ = false;
  bool completed_ = false;
  bool killed_ = false;
  bool paused_ = false;
  bool byHand_ = false;  // PlaceByHand: no frame steps it
  bool nested_ = false;  // owned by a sequence, which drives it
  bool launched_ = false;
  RoutineHandle routine_;
  int completedLoops_ = 0;
  int loopIndex_ = 0;  // the loop the last Sample showed
};

}  // namespace quorin::engine::ui
