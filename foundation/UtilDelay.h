// Delayed execution: run a callback after some frames, some seconds of game time or once a
// condition holds, as routines (hosted by the root object, by a given component, or returned
// unstarted) or as fire-and-forget tasks; plus an awaitable wait with a time-out.
//
//   Util::DelayExecuteWithSecond(2.0f, [] { toast->Hide(); });      // lives as long as the app
//   auto h = Util::DelayExecuteByHost(page, [] { Fill(); }, [] { return ready; });
//   h.Stop();                                                       // never fires
//   auto wait = Util::WaitUntilWithTimeout([this] { return gotDetails; }, std::chrono::seconds(3));
//   co_await wait;
//
// Name the wait as above rather than writing the lambda inside the co_await expression: GCC 12
// destroys a lambda temporary of a co_await expression twice (captured values then break).
//
// Main thread only (ThreadPoolMethod hops through a worker thread and calls back on the main one).
#pragma once

#include <chrono>
#include <memory>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "foundation/UtilCallbacks.h"

namespace quorin::Util {

// The object that hosts "root" routines. Until the app's root object calls this, root routines
// run without a host and live as long as the app.
void SetRootHost(std::weak_ptr<engine::GameObject> root);
// Starts `task` on the root host (see SetRootHost) and returns its handle.
engine::RoutineHandle StartOnRoot(engine::Task<void> task);

// Calls `func` (when set) after `frame` ends of frame; at once, inside the call, for frame <= 0.
void DelayExecuteWithFrame(int frame, NoneParamFunction func);
// The same, hosted by `host`: ends without calling back when the host's object goes away or is
// deactivated.
void DelayExecuteWithFrameByHost(engine::Component* host, int frame, NoneParamFunction func);
// The same routine, not started: the caller hosts it.
engine::Task<void> DelayExecutingWithFrame(int frame, NoneParamFunction func);

// Calls `func` (when set) after `sec` seconds of scaled game time (stops while time scale is 0);
// never in the frame of the call (0 s waits for the next frame).
void DelayExecuteWithSecond(float sec, NoneParamFunction func);
void DelayExecuteWithSecondByHost(engine::Component* host, float sec, NoneParamFunction func);
// Another name of DelayExecuteWithSecondByHost.
inline void DelayExecuteWithSecondByMono(engine::Component* host, float sec, NoneParamFunction func) {
  DelayExecuteWithSecondByHost(host, sec, std::move(func));
}
engine::Task<void> DelayExecutingWithSecond(float sec, NoneParamFunction func);

// Checks `pre` once a frame (first at once) and calls `f` in the frame it first returns true.
// `f` is called without a test: an empty `f` ends the routine with a logged error. Returns the
// routine's handle; a stopped routine never calls `f`.
engine::RoutineHandle DelayExecute(NoneParamFunction f, NoneParamReturnBoolFunction pre);
engine::RoutineHandle DelayExecuteByHost(engine::Component* host, NoneParamFunction f,
                                         NoneParamReturnBoolFunction pre);
engine::Task<void> DelayExecuting(NoneParamFunction f, NoneParamReturnBoolFunction pre);

// Fire-and-forget forms that belong to no object (they fire even after the caller's page or
// scene is gone); they resume at the update step.
// Calls `func` (when set) `frame` frames later.
void DelayFrameForTask(int frame, NoneParamFunction func);
// Calls `func` (when set) after `milliseconds` of scaled game time.
void DelaySecondForTask(int milliseconds, NoneParamFunction func);
// Calls `f` (without a test) once `pre` holds, checked at the update step.
void DelayExecutingForTask(NoneParamFunction f, NoneParamReturnBoolFunction pre);
// Other names of the three above.
inline void DelayFrameForUniTask(int frame, NoneParamFunction func) { DelayFrameForTask(frame, std::move(func)); }
inline void DelayExecutingForUniTask(NoneParamFunction f, NoneParamReturnBoolFunction pre) {
  DelayExecutingForTask(std::move(f), std::move(pre));
}

// Completes once `predicate` is true (polled at once, then once a frame at the update step) or
// once `timeout` of unscaled time has passed, whichever comes first; a time-out only logs
// "WaitUntilWithTimeout: Operation has timed out.". Callers test their condition again
// afterwards. An exception thrown by `predicate` completes the task with that exception.
engine::Task<void> WaitUntilWithTimeout(NoneParamReturnBoolFunction predicate,
                                        std::chrono::milliseconds timeout);

// Hops through a worker thread and calls `callback` (when set) on the main thread, at the start
// of a later frame; when that has not happened within 10 frames, it is never called.
void ThreadPoolMethod(NoneParamFunction callback);

}  // namespace quorin::Util
