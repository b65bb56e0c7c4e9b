#include "engine/ui/Sequence.h"

#include <algorithm>

namespace quorin::engine::ui {

SequencePtr Sequence::Create() {
  auto s = std::make_shared<Sequence>();
  s->SetEase(Ease::Linear);
  Launch(s);
  return s;
}

void Sequence::Grow(double end) { duration_ = std::max(duration_, end); }

void Sequence::Place(double at, TweenPtr t) {
  if (!t) return;
  t->nested_ = true;
  // The child's own delay moves it along the timeline.
  double full = t->FullDuration();
  Grow(at + t->delay_ + (full < 0 ? t->duration_ : full));
  items_.push_back({at, std::move(t), nullptr, false});
}

SequencePtr Sequence::Append(TweenPtr t) {
  lastStart_ = duration_;
  Place(duration_, std::move(t));
  return Self();
}

SequencePtr Sequence::Join(TweenPtr t) {
  Place(lastStart_, std::move(t));
  return Self();
}

SequencePtr Sequence::Insert(double at, TweenPtr t) {
  Place(at < 0 ? 0 : at, std::move(t));
  return Self();
}

SequencePtr Sequence::AppendInterval(double seconds) {
  Grow(duration_ + std::max(0.0, seconds));
  return Self();
}

SequencePtr Sequence::AppendCallback(std::function<void()> fn) { return InsertCallback(duration_, std::move(fn)); }

SequencePtr Sequence::InsertCallback(double at, std::function<void()> fn) {
  items_.push_back({at < 0 ? 0 : at, nullptr, std::move(fn), false});
  Grow(at);
  return Self();
}

void Sequence::ApplyAt(double local) {
  auto self = shared_from_this();
  for (size_t i = 0; i < items_.size(); ++i) {
    Item& item = items_[i];
    if (item.callback) {
      if (local + 1e-9 >= item.at) {
        if (!item.fired) {
          item.fired = true;
          auto fn = item.callback;
          fn();
          if (!IsActive()) return;
        }
      } else {
        item.fired = false;
      }
      continue;
    }
    Tween& t = *item.tween;
    if (t.killed_) continue;
    if (t.HostGone()) {  // its object is gone: never touch it again
      t.Kill();
      continue;
    }
    double p = local - item.at - t.delay_;
    if (p < 0 && !t.started_) continue;
    bool done = t.Sample(p);
    if (done && !t.completed_) {
      t.completed_ = true;
      if (t.onComplete_) t.onComplete_();
    }
    if (!IsActive()) return;
  }
}

}  // namespace quorin::engine::ui
