#include "engine/ui/Sequence.h"

#include <algorithm>
#include <limits>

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

bool Sequence::Forward(double from, double to) {
  for (size_t i = 0; i < items_.size(); ++i) {
    Item& item = items_[i];
    if (item.callback) {
      if (to + 1e-9 >= item.at && !item.fired) {
        item.fired = true;
        auto fn = item.callback;
        fn();
        if (!IsActive()) return false;
      }
      continue;
    }
    Tween& t = *item.tween;
    if (t.killed_) continue;
    if (t.HostGone()) {  // its object is gone: never touch it again
      t.Kill();
      continue;
    }
    const double start = item.at + t.delay_;
    if (to < start) continue;  // not reached yet
    const double full = t.FullDuration();
    if (full >= 0 && start + full <= from) continue;  // landed on its end before
    bool done = t.Sample(to - start);
    if (done && !t.completed_) {
      t.completed_ = true;
      if (t.onComplete_) t.onComplete_();
    }
    if (!IsActive()) return false;
  }
  return true;
}

bool Sequence::Backward(double from, double to) {
  for (size_t i = items_.size(); i-- > 0;) {
    Item& item = items_[i];
    if (item.callback) {
      if (to + 1e-9 < item.at) item.fired = false;
      continue;
    }
    Tween& t = *item.tween;
    if (t.killed_ || !t.started_) continue;
    if (t.HostGone()) {
      t.Kill();
      continue;
    }
    const double start = item.at + t.delay_;
    if (start >= from) continue;  // already back at its start
    const double full = t.FullDuration();
    if (full >= 0 && start + full <= to) continue;  // stays on its end
    t.Sample(to - start);
    if (!IsActive()) return false;
  }
  return true;
}

void Sequence::ApplyAt(double local) {
  // Whoever samples the sequence holds it (its driving routine, Goto, or the sequence it sits
  // in), so a step's callback cannot drop it while the walk below runs.
  const int loop = loopIndex_;
  // The first frame plays everything up to where it stands.
  const double from = played_ ? at_ : -std::numeric_limits<double>::infinity();
  const int fromLoop = played_ ? atLoop_ : loop;
  played_ = true;
  at_ = local;
  atLoop_ = loop;
  auto backwards = [this](int l) { return loopType_ == LoopType::Yoyo && l % 2 == 1; };
  if (loop == fromLoop) {
    if (local >= from) Forward(from, local);
    else Backward(from, local);
    return;
  }
  // End the loop left, move to where the new one starts, then play into it.
  const double end = duration_;
  const double left = backwards(fromLoop) ? 0 : end;
  if (!(backwards(fromLoop) ? Backward(from, 0) : Forward(from, end))) return;
  const double begin = backwards(loop) ? end : 0;
  if (left != begin && !(begin == 0 ? Backward(end, 0) : Forward(0, end))) return;
  if (backwards(loop)) Backward(begin, local);
  else Forward(begin, local);
}

}  // namespace quorin::engine::ui
