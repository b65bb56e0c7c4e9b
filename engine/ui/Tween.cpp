#include "engine/ui/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Task.h"

namespace quorin::engine::ui {
namespace {

std::vector<std::weak_ptr<Tween>>& Running() {
  static std::vector<std::weak_ptr<Tween>> all;
  return all;
}

void Prune() {
  auto& all = Running();
  std::erase_if(all, [](const std::weak_ptr<Tween>& w) {
    auto t = w.lock();
    return !t || !t->IsActive();
  });
}

std::vector<TweenPtr> Live() {
  Prune();
  std::vector<TweenPtr> out;
  for (auto& w : Running())
    if (auto t = w.lock()) out.push_back(t);
  return out;
}

// At the end (t exactly 1) a tween lands on its target itself, not on a sum rounded near it.
Vector2 LerpV(Vector2 a, Vector2 b, float t) { return t == 1.0f ? b : Vector2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
Vector3 LerpV(Vector3 a, Vector3 b, float t) { return t == 1.0f ? b : Vector3::Lerp(a, b, t); }
Color LerpV(Color a, Color b, float t) {
  if (t == 1.0f) return b;
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
float LerpV(float a, float b, float t) { return t == 1.0f ? b : a + (b - a) * t; }

template <typename T>
class Tweener : public Tween {
 public:
  Tweener(std::function<T()> g, std::function<void(T)> s, T end, double d)
      : Tween(d), getter_(std::move(g)), setter_(std::move(s)), end_(end) {}

 protected:
  void Begin() override {
    if (getter_) start_ = getter_();
  }
  void ApplyAt(double local) override {
    if (setter_) setter_(LerpV(start_, end_, Eased(local)));
  }

 private:
  std::function<T()> getter_;
  std::function<void(T)> setter_;
  T start_{};
  T end_;
};

class FloatTween : public Tween {
 public:
  FloatTween(float from, float to, double d, std::function<void(float)> fn)
      : Tween(d), from_(from), to_(to), fn_(std::move(fn)) {}

 protected:
  void ApplyAt(double local) override {
    if (fn_) fn_(LerpV(from_, to_, Eased(local)));
  }

 private:
  float from_, to_;
  std::function<void(float)> fn_;
};

class EmptyTween : public Tween {
 public:
  EmptyTween() : Tween(0) {}

 protected:
  void ApplyAt(double) override {}
};

}  // namespace

// The running tweens one routine steps, each from the frame after its launch, in launch order.
// They live in the routine's frame, so that a reset of the loop's routines ends them with it.
struct Tween::Driven {
  TweenPtr tween;
  int64_t launchedAt;  // the frame count at the launch
};
std::vector<Tween::Driven>* Tween::driven_ = nullptr;
RoutineHandle Tween::driver_;

Task<void> Tween::DriveAll() {
  std::vector<Driven> driven;
  struct Forget {
    std::vector<Driven>* list;
    ~Forget() {
      if (driven_ == list) driven_ = nullptr;
    }
  } forget{&driven};
  driven_ = &driven;
  // With none to step, the routine waits until one is launched instead of being resumed every
  // frame: looked at in its place among the routines, it is resumed at the first frame's walk
  // that finds one in the list, where every frame's would have found it (a tween steps from the
  // frame after its launch either way).
  WaitUntil launched([&driven] { return !driven.empty(); });
  while (true) {
    if (driven.empty()) co_await launched;
    else co_await NextFrame();
    StepDriven(driven);
  }
}

void Tween::StepDriven(std::vector<Driven>& list) {
  const int64_t frame = MainLoop::Get().FrameCount();
  // Tweens launched by the steps below join the end of the list and wait for the next frame.
  const size_t n = list.size();
  std::vector<TweenPtr> ended;
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i + 1 < n) __builtin_prefetch(list[i + 1].tween.get());
    bool goesOn = !list[i].tween->byHand_;  // one placed by hand leaves the list
    if (goesOn && list[i].launchedAt < frame) {
      Tween* t = list[i].tween.get();
      bool failed = false;
      try {
        goesOn = t->Step();
      } catch (const std::exception& e) {
        Log::Error("A tween failed: ", e.what());
        failed = true;
      } catch (...) {
        Log::Error("A tween failed with an unknown exception");
        failed = true;
      }
      if (failed) {
        t->killed_ = true;  // it ends there, its callbacks not run again
        goesOn = false;
      }
    }
    if (!goesOn) ended.push_back(std::move(list[i].tween));
    else if (kept != i) list[kept++] = std::move(list[i]);
    else ++kept;
  }
  for (size_t i = n; i < list.size(); ++i) list[kept++] = std::move(list[i]);
  list.resize(kept);
  // Dropped last, once the list is whole again: a tween's end may free what launches others.
}

Tween::Tween(double duration) : duration_(duration > 0 ? duration : 0) {}

TweenPtr Tween::Launch(TweenPtr t) {
  // Forget finished tweens now and then, so the list stays as long as the running ones.
  static size_t pruneAt = 256;
  if (Running().size() >= pruneAt) {
    Prune();
    pruneAt = std::max<size_t>(256, Running().size() * 2);
  }
  Running().push_back(t);
  if (!driven_ || !driver_.IsRunning()) driver_ = StartDetached(DriveAll());
  if (driven_) driven_->push_back({t, MainLoop::Get().FrameCount()});
  t->routine_ = driver_;
  t->launched_ = true;
  return t;
}

TweenPtr Tween::To(std::function<float()> g, std::function<void(float)> s, float target, double d) {
  return Launch(std::make_shared<Tweener<float>>(std::move(g), std::move(s), target, d));
}
TweenPtr Tween::To(std::function<Vector2()> g, std::function<void(Vector2)> s, Vector2 target, double d) {
  return Launch(std::make_shared<Tweener<Vector2>>(std::move(g), std::move(s), target, d));
}
TweenPtr Tween::To(std::function<Vector3()> g, std::function<void(Vector3)> s, Vector3 target, double d) {
  return Launch(std::make_shared<Tweener<Vector3>>(std::move(g), std::move(s), target, d));
}
TweenPtr Tween::To(std::function<Color()> g, std::function<void(Color)> s, Color target, double d) {
  return Launch(std::make_shared<Tweener<Color>>(std::move(g), std::move(s), target, d));
}
TweenPtr Tween::Float(float from, float to, double d, std::function<void(float)> fn) {
  return Launch(std::make_shared<FloatTween>(from, to, d, std::move(fn)));
}
TweenPtr Tween::DelayedCall(double delay, std::function<void()> fn, bool unscaledTime) {
  auto t = Launch(std::make_shared<EmptyTween>());
  return t->SetDelay(delay)->SetUnscaledTime(unscaledTime)->OnComplete(std::move(fn));
}

int Tween::KillLinked(const GameObject* go, bool complete) {
  int n = 0;
  for (auto& t : Live())
    if (t->hasLink_ && t->linkRaw_ == go && t->IsActive()) {
      t->Kill(complete);
      ++n;
    }
  return n;
}

void Tween::KillAll() {
  for (auto& t : Live()) t->Kill();
}

int Tween::ActiveCount() { return static_cast<int>(Live().size()); }

TweenPtr Tween::SetEase(Ease ease) {
  ease_ = ease;
  curve_ = nullptr;
  return shared_from_this();
}
TweenPtr Tween::SetEase(EaseCurve curve) {
  curve_ = std::move(curve);
  return shared_from_this();
}
TweenPtr Tween::SetDelay(double s) {
  delay_ = s > 0 ? s : 0;
  return shared_from_this();
}
TweenPtr Tween::SetLoops(int loops, LoopType type) {
  loops_ = loops == 0 ? 1 : (loops < 0 ? -1 : loops);
  loopType_ = type;
  return shared_from_this();
}
TweenPtr Tween::SetUnscaledTime(bool unscaled) {
  unscaled_ = unscaled;
  return shared_from_this();
}
TweenPtr Tween::SetLink(GameObject* go) {
  hasLink_ = go != nullptr;
  link_ = go ? go->Handle() : std::weak_ptr<GameObject>{};
  linkRaw_ = go;
  return shared_from_this();
}
TweenPtr Tween::OnStart(std::function<void()> fn) {
  onStart_ = std::move(fn);
  return shared_from_this();
}
TweenPtr Tween::OnUpdate(std::function<void()> fn) {
  onUpdate_ = std::move(fn);
  return shared_from_this();
}
TweenPtr Tween::OnComplete(std::function<void()> fn) {
  onComplete_ = std::move(fn);
  return shared_from_this();
}
TweenPtr Tween::OnKill(std::function<void()> fn) {
  onKill_ = std::move(fn);
  return shared_from_this();
}

double Tween::FullDuration() const { return loops_ < 0 ? -1 : duration_ * loops_; }

float Tween::Eased(double local) const {
  float p = duration_ > 0 ? static_cast<float>(local / duration_) : 1.0f;
  if (curve_) return curve_(Clamp01(p));
  return Evaluate(ease_, p);
}

bool Tween::HostGone() const {
  if (!hasLink_) return false;
  // Tweens and objects live on the main thread: while the handle has not expired, the object
  // it names is the one at linkRaw_ (no lock, and no count taken and dropped each frame).
  return link_.expired() || linkRaw_->destroyed();
}

bool Tween::Step() {
  if (nested_ || !IsActive()) return false;
  if (HostGone()) {
    Kill();
    return false;
  }
  if (paused_) return true;
  auto& loop = MainLoop::Get();
  elapsed_ += unscaled_ ? loop.UnscaledDeltaTime() : loop.DeltaTime();
  if (elapsed_ + 1e-9 >= delay_) GotoPosition(elapsed_ - delay_);
  return IsActive();
}

void Tween::Goto(double seconds) {
  if (!IsActive()) return;
  if (HostGone()) {
    Kill();
    return;
  }
  auto self = shared_from_this();  // callbacks may drop the last outside reference
  elapsed_ = delay_ + (seconds > 0 ? seconds : 0);
  GotoPosition(elapsed_ - delay_);
}

bool Tween::Sample(double p) {
  if (p < 0) p = 0;
  if (!started_) {
    started_ = true;
    Begin();
    if (onStart_) onStart_();
    if (killed_) return false;
  }
  bool done = false;
  double local;
  int loopIndex;
  if (duration_ <= 0) {
    done = loops_ >= 0;
    loopIndex = loops_ < 0 ? 0 : loops_ - 1;
    local = 0;
  } else if (loops_ >= 0 && p + 1e-9 >= duration_ * loops_) {
    done = true;
    loopIndex = loops_ - 1;
    local = duration_;
  } else {
    loopIndex = static_cast<int>(std::floor(p / duration_));
    local = p - loopIndex * duration_;
  }
  completedLoops_ = done ? loops_ : loopIndex;
  loopIndex_ = loopIndex;
  if (loopType_ == LoopType::Yoyo && loopIndex % 2 == 1) local = duration_ - local;
  ApplyAt(local);
  if (onUpdate_) onUpdate_();
  return done;
}

void Tween::GotoPosition(double p) {
  // The caller holds a reference (the driving routine, or Goto), so callbacks dropping the last
  // outside one leave the tween alive to the end of this.
  bool done = Sample(p);
  if (done && IsActive()) {
    completed_ = true;
    if (onComplete_) onComplete_();
    if (onKill_) onKill_();
  }
}

void Tween::Complete() {
  if (!IsActive() || loops_ < 0) return;
  Goto(FullDuration());
}

void Tween::Kill(bool complete) {
  if (!IsActive()) return;
  auto self = shared_from_this();
  if (complete && loops_ >= 0) {
    Goto(FullDuration());
    if (completed_) return;  // OnComplete and OnKill ran
  }
  if (!IsActive()) return;
  killed_ = true;
  if (onKill_) onKill_();
}

}  // namespace quorin::engine::ui
