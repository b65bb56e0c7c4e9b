// A tween made of tweens placed on one timeline: appended one after another, joined to run
// with the last one, inserted at a time, with pauses and callbacks between them.
//
//   auto seq = ui::Sequence::Create();
//   seq->AppendInterval(0.1);
//   seq->Append(ui::MoveTo(cat, {0, 0}, 0.1)->SetEase(ui::Ease::InOutCubic));
//   seq->Insert(0.1, ui::MoveTo(info, {0, 0}, 0.2));
//   seq->AppendCallback([] { done = true; });
//
// Main thread only. Tweens given to a sequence stop running on their own; their delays still
// shift them on the sequence's timeline. Build the sequence before the next frame.
//
// Each frame the sequence plays the stretch of its timeline since the last frame: the tweens
// under way or passed on it in order (a passed one lands on its end), the callbacks passed.
// A tween already landed is left alone, so a value set since then stays. A restarting loop
// first ends the loop it leaves, then turns every tween back to its start in reverse order;
// a Yoyo loop plays the tweens backwards in reverse order, each back to its start.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/ui/Tween.h"

namespace quorin::engine::ui {

class Sequence;
using SequencePtr = std::shared_ptr<Sequence>;

class Sequence : public Tween {
 public:
  // A running, empty sequence (default ease Linear over the whole timeline).
  static SequencePtr Create();

  // Places `t` at the current end of the timeline.
  SequencePtr Append(TweenPtr t);
  // Places `t` at the start of the last appended tween (they run together).
  SequencePtr Join(TweenPtr t);
  // Places `t` at `at` seconds.
  SequencePtr Insert(double at, TweenPtr t);
  SequencePtr AppendInterval(double seconds);
  SequencePtr AppendCallback(std::function<void()> fn);
  SequencePtr InsertCallback(double at, std::function<void()> fn);

  explicit Sequence() : Tween(0) {}

 protected:
  void ApplyAt(double local) override;

 private:
  struct Item {
    double at = 0;
    TweenPtr tween;
    std::function<void()> callback;
    bool fired = false;
  };
  SequencePtr Self() { return std::static_pointer_cast<Sequence>(shared_from_this()); }
  void Place(double at, TweenPtr t);
  void Grow(double end);
  // Plays the timeline from `from` to `to` seconds (from < to); false once the sequence has
  // stopped meanwhile (a callback killed it).
  bool Forward(double from, double to);
  // Plays it backwards from `from` down to `to`, the tweens met back towards their start.
  bool Backward(double from, double to);
  std::vector<Item> items_;
  double lastStart_ = 0;
  bool played_ = false;  // whether a frame has played the timeline yet
  double at_ = 0;        // where the last frame left the timeline
  int atLoop_ = 0;       // in which loop
};

}  // namespace quorin::engine::ui
