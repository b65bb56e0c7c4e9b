// Coroutines resumed by the main loop: engine::Task<T> with awaiters for frames, seconds,
// conditions and callback-completed operations.
//
//   engine::Task<void> Blink(Image* img) {
//     co_await engine::WaitSeconds(0.5f);
//     img->SetActive(false);
//   }
//   engine::StartRoutine(Blink(img), host);   // stops when `host` is destroyed
//
// Tasks start lazily: a Task runs when it is awaited or handed to StartRoutine (which runs its
// first step at once). Only the main thread resumes tasks; Completion::Set may be called from
// any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace quorin::engine {

class GameObject;

// What a suspended routine waits for. Filled by the awaiters, read by the scheduler.
struct WaitRequest {
  enum class Kind { Frames, EndOfFrame, ScaledUntil, UnscaledUntil, Condition, FixedStep };
  Kind kind = Kind::Frames;
  int64_t frame = 0;       // Frames / EndOfFrame: the frame number at which to resume
  double until = 0;        // *Until: the time at which to resume
  std::function<bool()> condition;
};

namespace detail {
// Registers the innermost suspended coroutine of the routine being run with what it waits for.
void SuspendCurrent(std::coroutine_handle<> handle, WaitRequest request);
// The same as SuspendCurrent(handle, {kind, frame, until}) for a wait without a condition.
void SuspendCurrentFor(std::coroutine_handle<> handle, WaitRequest::Kind kind, int64_t frame, double until);
// True while the scheduler is running a routine on this thread.
bool InRoutine();
// Runs `fn` now on the thread that runs the routines (or before any has run), else posts it to
// that thread's loop, to run in order with the rest of what was posted.
void OnLoop(std::function<void()> fn);

struct PromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;

  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      auto next = h.promise().continuation;
      return next ? next : std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() { error = std::current_exception(); }
};
}  // namespace detail

template <typename T = void>
class [[nodiscard]] Task;

template <typename T>
class [[nodiscard]] Task {
 public:
  struct promise_type : detail::PromiseBase {
    std::optional<T> value;
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    template <typename U>
    void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
  };

  Task() = default;
  explicit Task(std::coroutine_handle<promise_type> h) : handle_(h) {}
  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Task() { Reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Done() const { return handle_ && handle_.done(); }
  // The result once Done(); rethrows what the coroutine threw.
  T& Result() {
    if (handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    return *handle_.promise().value;
  }

  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
    handle_.promise().continuation = awaiting;
    return handle_;
  }
  T await_resume() {
    if (handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    return std::move(*handle_.promise().value);
  }

  std::coroutine_handle<promise_type> Handle() const { return handle_; }
  // Gives up ownership of the coroutine frame (the scheduler takes it).
  std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  std::coroutine_handle<promise_type> handle_;
};

template <>
class [[nodiscard]] Task<void> {
 public:
  struct promise_type : detail::PromiseBase {
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    void return_void() {}
  };

  Task() = default;
  explicit Task(std::coroutine_handle<promise_type> h) : handle_(h) {}
  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Task() { Reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Done() const { return handle_ && handle_.done(); }
  void Result() {
    if (handle_.promise().error) std::rethrow_exception(handle_.promise().error);
  }

  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
    handle_.promise().continuation = awaiting;
    return handle_;
  }
  void await_resume() {
    if (handle_.promise().error) std::rethrow_exception(handle_.promise().error);
  }

  std::coroutine_handle<promise_type> Handle() const { return handle_; }
  std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  std::coroutine_handle<promise_type> handle_;
};

// A running routine; Stop() ends it without resuming it again. Empty handles are harmless.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(uint64_t id) : id_(id) {}
  uint64_t Id() const { return id_; }
  bool IsRunning() const;
  void Stop() const;
  explicit operator bool() const { return id_ != 0; }

 private:
  uint64_t id_ = 0;
};

// Starts `task` as a routine and runs its first step before returning. With a host, the routine
// ends silently when the host object is destroyed or deactivated.
RoutineHandle StartRoutine(Task<void> task, std::weak_ptr<GameObject> host = {});
// Same, for a routine that belongs to no object (fire and forget).
inline RoutineHandle StartDetached(Task<void> task) { return StartRoutine(std::move(task)); }

// --- Awaiters ---------------------------------------------------------------------------------

// Resumes at the update step of the next frame (or of the frame after `frames` frames).
struct WaitFrames {
  int frames = 1;
  bool await_ready() const noexcept { return frames <= 0; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};
inline WaitFrames NextFrame() { return WaitFrames{1}; }

// Resumes at the end of the current frame (after LateUpdate).
struct WaitEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Resumes at the next fixed step.
struct WaitFixedStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Resumes once `seconds` of scaled game time have passed (stops with time scale 0).
struct WaitSeconds {
  double seconds = 0;
  explicit WaitSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Resumes once `seconds` of unscaled time have passed (ignores the time scale).
struct WaitSecondsRealtime {
  double seconds = 0;
  explicit WaitSecondsRealtime(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// Resumes at the first update step at which `condition` returns true (checked once a frame).
struct WaitUntil {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const { return condition(); }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// A value that a callback delivers later; awaiting it suspends until Set. Any thread may Set;
// the waiting routine resumes on the main thread. Set elsewhere, the value reaches the main
// thread's routines with what that thread posted (at the frame that takes the posted work, as
// the loop chooses), never whenever the other thread happened to get there. Copies share one
// state.
//
//   engine::Completion<int> done;
//   StartRequest([done](int code) mutable { done.Set(code); });
//   int code = co_await done;
template <typename T>
class Completion {
 public:
  Completion() : state_(std::make_shared<State>()) {}
  // Delivers the value; later calls are ignored. Returns false when already set.
  bool Set(T value) const {
    {
      std::lock_guard lock(state_->mutex);
      if (state_->value) return false;
      state_->value.emplace(std::move(value));
    }
    state_->cv.notify_all();
    detail::OnLoop([state = state_] { state->shown.store(true, std::memory_order_release); });
    return true;
  }
  bool IsSet() const {
    std::lock_guard lock(state_->mutex);
    return state_->value.has_value();
  }
  // Blocks the calling (worker) thread until set or until `seconds` pass; never on the main thread.
  std::optional<T> WaitBlocking(double seconds) const {
    std::unique_lock lock(state_->mutex);
    state_->cv.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return state_->value.has_value(); });
    return state_->value;
  }

  bool await_ready() const { return state_->shown.load(std::memory_order_acquire); }
  void await_suspend(std::coroutine_handle<> h) const {
    auto state = state_;
    WaitRequest r;
    r.kind = WaitRequest::Kind::Condition;
    r.condition = [state] { return state->shown.load(std::memory_order_acquire); };
    detail::SuspendCurrent(h, std::move(r));
  }
  T await_resume() const {
    std::lock_guard lock(state_->mutex);
    return *state_->value;
  }

 private:
  struct State {
    mutable std::mutex mutex;
    std::condition_variable cv;
    std::optional<T> value;
    std::atomic<bool> shown{false};  // the value as the main thread's routines see it
  };
  std::shared_ptr<State> state_;
};

// A completion without a value.
struct Signal {};

}  // namespace quorin::engine
