/*
 * Runs callbacks later by wrapping them in small coroutines that wait for frames, seconds or a
 * condition. The public functions differ mainly in who owns the coroutine: the root host, a given
 * component, nobody (detached), or the caller, who gets it unstarted. Callbacks and predicates are
 * passed by value, so they live in the coroutine until it ends. The root host is looked up at each
 * start, so it should be set before the routines that are meant to follow it.
 */
#include "foundation/UtilDelay.h"

#include <atomic>
#include <thread>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/SettleChecks.h"

namespace quorin::Util {
namespace {

// Held weakly, so this global does not keep the root object alive.
std::weak_ptr<engine::GameObject>& RootHost() {
  static std::weak_ptr<engine::GameObject> root;
  return root;
}

// Without a host or its object the task is dropped unstarted: the callback never runs and the
// caller gets an empty handle.
engine::RoutineHandle StartOnHost(engine::Component* host, engine::Task<void> task) {
  if (!host || !host->gameObject()) return {};
  return host->StartCoroutine(std::move(task));
}

engine::Task<void> FrameRoutine(int frame, NoneParamFunction func) {
  // The end of the current frame counts as the first, so a call from an update step with 1 fires
  // in that same frame; 0 or less never suspends.
  for (int i = 0; i < frame; ++i) co_await engine::WaitEndOfFrame{};
  if (func) func();
}

engine::Task<void> SecondRoutine(double sec, NoneParamFunction func) {
  // A timed delay never fires in the frame that asked for it, not even for 0 s.
  if (sec > 0) co_await engine::WaitSeconds(sec);
  else co_await engine::NextFrame();
  if (func) func();
}

engine::Task<void> PredicateRoutine(NoneParamFunction f, NoneParamReturnBoolFunction pre) {
  engine::WaitUntil ready(pre);  // named: see AsyncDialog::Show
  co_await ready;
  f();  // no test: an empty f is an error the scheduler logs
}

engine::Task<void> UpdateFramesTask(int frame, NoneParamFunction func) {
  // Resumes at the update step, unlike FrameRoutine, which resumes at the end of a frame.
  co_await engine::WaitFrames{frame};
  if (func) func();
}

}  // namespace

void SetRootHost(std::weak_ptr<engine::GameObject> root) { RootHost() = std::move(root); }

engine::RoutineHandle StartOnRoot(engine::Task<void> task) {
  return engine::StartRoutine(std::move(task), RootHost());
}

void DelayExecuteWithFrame(int frame, NoneParamFunction func) {
  StartOnRoot(FrameRoutine(frame, std::move(func)));
}

void DelayExecuteWithFrameByHost(engine::Component* host, int frame, NoneParamFunction func) {
  StartOnHost(host, FrameRoutine(frame, std::move(func)));
}

engine::Task<void> DelayExecutingWithFrame(int frame, NoneParamFunction func) {
  return FrameRoutine(frame, std::move(func));
}

void DelayExecuteWithSecond(float sec, NoneParamFunction func) {
  StartOnRoot(SecondRoutine(sec, std::move(func)));
}

void DelayExecuteWithSecondByHost(engine::Component* host, float sec, NoneParamFunction func) {
  StartOnHost(host, SecondRoutine(sec, std::move(func)));
}

engine::Task<void> DelayExecutingWithSecond(float sec, NoneParamFunction func) {
  return SecondRoutine(sec, std::move(func));
}

engine::RoutineHandle DelayExecute(NoneParamFunction f, NoneParamReturnBoolFunction pre) {
  return StartOnRoot(PredicateRoutine(std::move(f), std::move(pre)));
}

engine::RoutineHandle DelayExecuteByHost(engine::Component* host, NoneParamFunction f,
                                         NoneParamReturnBoolFunction pre) {
  return StartOnHost(host, PredicateRoutine(std::move(f), std::move(pre)));
}

engine::Task<void> DelayExecuting(NoneParamFunction f, NoneParamReturnBoolFunction pre) {
  return PredicateRoutine(std::move(f), std::move(pre));
}

void DelayFrameForTask(int frame, NoneParamFunction func) {
  engine::StartDetached(UpdateFramesTask(frame, std::move(func)));
}

void DelaySecondForTask(int milliseconds, NoneParamFunction func) {
  // Dividing by 1000.0 keeps the fraction: 500 gives 0.5 s, where integer division would give 0
  // and fire in the next frame.
  engine::StartDetached(SecondRoutine(milliseconds / 1000.0, std::move(func)));
}

void DelayExecutingForTask(NoneParamFunction f, NoneParamReturnBoolFunction pre) {
  engine::StartDetached(PredicateRoutine(std::move(f), std::move(pre)));
}

engine::Task<void> WaitUntilWithTimeout(NoneParamReturnBoolFunction predicate,
                                        std::chrono::milliseconds timeout) {
  auto& loop = engine::MainLoop::Get();
  const double deadline =
      loop.UnscaledTime() + std::chrono::duration<double>(timeout).count();
  for (;;) {
    // Polled before the clock is read, so a condition that turns true in the deadline frame still
    // wins, and a zero time-out still gets one poll.
    if (predicate()) co_return;
    // The small tolerance absorbs rounding in the clock, so a frame landing a hair below the
    // deadline does not cost another one.
    if (loop.UnscaledTime() + 1e-9 >= deadline) {
      engine::Log::Info("WaitUntilWithTimeout: Operation has timed out.");
      co_return;
    }
    co_await engine::NextFrame();
  }
}

void ThreadPoolMethod(NoneParamFunction callback) {
  auto disposed = std::make_shared<std::atomic<bool>>(false);
  // The work token is taken on the calling thread before the worker exists, and released only
  // after the callback is queued. The lambda is mutable so the callback can be moved onward rather
  // than copied.
  std::thread([disposed, callback = std::move(callback), work = engine::SettleChecks::Work()]() mutable {
    engine::MainLoop::Post([disposed, callback = std::move(callback)] {
      if (!disposed->load() && callback) callback();
    });
    work.Done();
  }).detach();
  // Shares the flag with the posted closure: once ten frames have passed it is set, and a callback
  // arriving later is dropped.
  DelayFrameForTask(10, [disposed] { disposed->store(true); });
}

}  // namespace quorin::Util
