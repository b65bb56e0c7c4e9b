#include "engine/Task.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/detail/Scheduler.h"

namespace quorin::engine {
namespace {

struct Routine {
  // What each walk of the routines reads first, together at the start.
  bool stopped = false;
  bool running = false;
  bool hasHost = false;
  // The hierarchy generation at which the host was last found alive and active (0: never).
  uint64_t hostSeenAt = 0;
  std::coroutine_handle<> waiting;
  WaitRequest wait;
  uint64_t id = 0;
  std::coroutine_handle<Task<void>::promise_type> root;
  std::weak_ptr<GameObject> host;
  // The host itself, read only while `host` has not expired (objects live and die on the main
  // thread, as the routines run): the check each routine gets several times a frame then
  // needs no lock of the weak pointer (two atomic updates of its count).
  const GameObject* hostObject = nullptr;
};

// The routines by id, in the order they were started (ids only grow, so new ones go last).
// A routine that waits for a time is left out of the walks, its own fields unread, while its
// slot says it cannot be ready: the time it waits for (set at the walk that last found it not
// ready, cleared before each resume) and the hierarchy generation its host was last found alive
// at (kNoHost without a host), so that a host changed since is still looked at by the next walk.
// The time is kept against both clocks, the other clock's as +inf, and an awake slot's as -inf
// on both: the update walk's look at a slot is then two comparisons, whichever clock it is on.
struct Slot {
  static constexpr uint64_t kNoHost = ~uint64_t{0};
  static constexpr double kNever = std::numeric_limits<double>::infinity();
  uint64_t id;
  std::unique_ptr<Routine> routine;
  double scaledUntil = -kNever, unscaledUntil = -kNever;
  uint64_t hostSeenAt = 0;
  bool filed = false;  // waits for a time (else awake: looked at by every walk)
  void Wake() {
    filed = false;
    scaledUntil = unscaledUntil = -kNever;
  }
};
// Made before anything runs and gone after everything (no guard to pass at each walk).
constinit std::vector<Slot> g_routines;
std::vector<Slot>& Routines() { return g_routines; }
std::vector<Slot>::iterator Find(uint64_t id) {
  auto& all = Routines();
  auto it = std::lower_bound(all.begin(), all.end(), id, [](const Slot& s, uint64_t v) { return s.id < v; });
  return it != all.end() && it->id == id ? it : all.end();
}
// The first routine started after `id`.
size_t After(uint64_t id, size_t was) {
  auto& all = Routines();
  if (was < all.size() && all[was].id == id) return was + 1;  // still where it was
  return std::upper_bound(all.begin(), all.end(), id, [](uint64_t v, const Slot& s) { return v < s.id; }) - all.begin();
}
uint64_t nextId = 1;
Routine* current = nullptr;
bool passWaitingOnTime = true;

// How many routines wait for a fixed step and for a frame's end: without any, the walks of
// those phases have nothing to resume and are left out (a routine whose host went is then
// ended by the frame's update walk).
size_t waitingFixedStep = 0, waitingEndOfFrame = 0;
void CountWait(const Routine& r, int change) {
  if (!r.waiting) return;
  if (r.wait.kind == WaitRequest::Kind::FixedStep) waitingFixedStep += change;
  else if (r.wait.kind == WaitRequest::Kind::EndOfFrame) waitingEndOfFrame += change;
}

// Grows whenever an object is freed, destroyed or turns active or inactive in the hierarchy:
// while it stands still, a host found alive and active is so still.
std::atomic<uint64_t> hierarchyGeneration{1};

// The hierarchy generation at which every filed slot with a host had its host seen alive (0:
// not known): while it is the generation, the walks need not compare each slot's own. Set by
// a walk through which the hierarchy stood still. A slot is filed at the generation of the
// moment (its host is looked at just before), and generations only grow: one filed after the
// hierarchy moved on never meets an older mark as the generation again.
uint64_t filedHostsSeenAt = 0;

bool HostGone(Routine& r) {
  if (!r.hasHost) return false;
  const uint64_t generation = hierarchyGeneration.load(std::memory_order_relaxed);
  if (r.hostSeenAt == generation) return false;
  if (r.host.expired()) return true;
  const GameObject* host = r.hostObject;
  if (host->destroyed() || !host->activeInHierarchy()) return true;
  r.hostSeenAt = generation;
  return false;
}

void Finish(uint64_t id) {
  auto& all = Routines();
  auto it = Find(id);
  if (it == all.end()) return;
  auto routine = std::move(it->routine);
  all.erase(it);
  CountWait(*routine, -1);
  if (routine->root) routine->root.destroy();
}

// Runs the routine until its next suspension; cleans it up when it ends.
void Resume(Routine& r, std::coroutine_handle<> handle) {
  Routine* saved = current;
  current = &r;
  CountWait(r, -1);
  r.waiting = {};
  r.running = true;
  handle.resume();
  r.running = false;
  current = saved;
  uint64_t id = r.id;
  if (r.root.done()) {
    if (auto err = r.root.promise().error) {
      try {
        std::rethrow_exception(err);
      } catch (const std::exception& e) {
        Log::Error("Coroutine failed: ", e.what());
      } catch (...) {
        Log::Error("Coroutine failed with an unknown exception");
      }
    }
    Finish(id);
  } else if (r.stopped) {
    Finish(id);
  } else if (!r.waiting) {
    Log::Error("Coroutine suspended on something the loop cannot resume; stopped");
    Finish(id);
  }
}

bool Ready(const Routine& r, detail::RoutinePhase phase, const MainLoop& loop) {
  using K = WaitRequest::Kind;
  switch (r.wait.kind) {
    case K::EndOfFrame:
      return phase == detail::RoutinePhase::EndOfFrame && loop.FrameCount() >= r.wait.frame;
    case K::FixedStep:
      return phase == detail::RoutinePhase::FixedStep;
    default:
      break;
  }
  if (phase != detail::RoutinePhase::Update) return false;
  switch (r.wait.kind) {
    case K::Frames:
      return loop.FrameCount() >= r.wait.frame;
    case K::ScaledUntil:
      return loop.Time() + 1e-9 >= r.wait.until;
    case K::UnscaledUntil:
      return loop.UnscaledTime() + 1e-9 >= r.wait.until;
    case K::Condition:
      return r.wait.condition();
    default:
      return false;
  }
}

}  // namespace

namespace detail {

void SuspendCurrent(std::coroutine_handle<> handle, WaitRequest request) {
  if (!current) {
    Log::Error("A task was awaited outside a routine; start it with StartRoutine");
    return;
  }
  CountWait(*current, -1);
  current->waiting = handle;
  current->wait = std::move(request);
  CountWait(*current, 1);
}

// The same for a wait without a condition, its figures written in place (a routine waiting
// for the next frame suspends so every frame).
void SuspendCurrentFor(std::coroutine_handle<> handle, WaitRequest::Kind kind, int64_t frame, double until) {
  if (!current) {
    Log::Error("A task was awaited outside a routine; start it with StartRoutine");
    return;
  }
  CountWait(*current, -1);
  current->waiting = handle;
  WaitRequest& wait = current->wait;
  wait.kind = kind;
  wait.frame = frame;
  wait.until = until;
  if (wait.condition) wait.condition = nullptr;
  CountWait(*current, 1);
}

bool InRoutine() { return current != nullptr; }

namespace {
// The thread that runs the routines (none known before the first walk).
std::atomic<std::thread::id> g_loopThread{};
}  // namespace

void OnLoop(std::function<void()> fn) {
  const std::thread::id loop = g_loopThread.load(std::memory_order_relaxed);
  if (loop == std::thread::id{} || loop == std::this_thread::get_id()) fn();
  else MainLoop::Post(std::move(fn));
}

namespace {
void WalkRoutines(RoutinePhase phase);
}  // namespace

void StepRoutines(RoutinePhase phase) {
  if (const auto me = std::this_thread::get_id(); g_loopThread.load(std::memory_order_relaxed) != me)
    g_loopThread.store(me, std::memory_order_relaxed);
  // Most fixed steps and frame ends have nobody waiting for them: those walks are left out here,
  // before the walk's own setting up.
  if (Routines().empty()) return;
  if (phase == RoutinePhase::FixedStep && waitingFixedStep == 0) return;
  if (phase == RoutinePhase::EndOfFrame && waitingEndOfFrame == 0) return;
  WalkRoutines(phase);
}

namespace {
[[gnu::noinline]] void WalkRoutines(RoutinePhase phase) {
  // The routines that exist now, in the order they were started. Ids only grow, so the ones
  // started during the walk lie above `last` and wait for the next walk. While nothing runs or
  // ends the walk just moves on; after that the map may have changed and the walk finds its
  // place again by id.
  auto& all = Routines();
  const MainLoop& loop = MainLoop::Get();
  const uint64_t last = all.back().id;
  // The slot of a routine that waits for a time says, without the routine read, that the walk
  // would find it neither ended nor ready: its host seen alive at this generation, and its
  // time not reached (a time is only ever reached in the update walk). The time is read at each
  // slot, as the routine's own check reads it; the host's generation too, unless every filed
  // slot's host is known seen at this one.
  const bool update = phase == RoutinePhase::Update;
  const uint64_t startGeneration = hierarchyGeneration.load(std::memory_order_relaxed);
  for (size_t i = 0; i < all.size() && all[i].id <= last;) {
    {
      // A run of such slots is passed in one go: nothing runs between their looks, so the
      // generation and the clocks each look would read are read once for the run. The slots
      // started during the walk lie at the end, after those up to `last`.
      const Slot* at = all.data() + i;
      const Slot* stop = all.data() + all.size();
      while (stop != at && stop[-1].id > last) --stop;
      const uint64_t generation = hierarchyGeneration.load(std::memory_order_relaxed);
      const double scaled = loop.Time() + 1e-9, unscaled = loop.UnscaledTime() + 1e-9;
      // Every host looked at as it should be when the slots' hosts were all seen alive at
      // this generation; else each slot's own generation is compared.
      const bool hostsSeen = generation == filedHostsSeenAt;
      if (update && hostsSeen && scaled == scaled && unscaled == unscaled) {
        // Neither clock a NaN: an awake slot's -inf is reached by both, a filed slot's other
        // clock's +inf by neither (or, at an infinite time, by one: the slot is then looked at,
        // which finds what passing it would).
        while (at != stop && !(scaled >= at->scaledUntil) && !(unscaled >= at->unscaledUntil)) ++at;
      } else {
        while (at != stop && at->filed && (at->hostSeenAt == Slot::kNoHost || at->hostSeenAt == generation) &&
               (!update || (!(scaled >= at->scaledUntil) && !(unscaled >= at->unscaledUntil))))
          ++at;
      }
      i = static_cast<size_t>(at - all.data());
      if (at == stop) break;
    }
    Slot& slot = all[i];
    uint64_t id = slot.id;
    Routine& r = *slot.routine;
    if (i + 1 < all.size()) __builtin_prefetch(all[i + 1].routine.get());
    if (r.stopped || HostGone(r)) {
      Finish(id);
      i = After(id, i);
      continue;
    }
    if (!r.waiting) {
      ++i;
      continue;
    }
    bool ready = false;
    try {
      ready = Ready(r, phase, loop);
    } catch (const std::exception& e) {
      Log::Error("Coroutine wait condition failed: ", e.what());
      Finish(id);
      i = After(id, i);
      continue;
    }
    if (!ready) {
      using K = WaitRequest::Kind;
      if (passWaitingOnTime && (r.wait.kind == K::ScaledUntil || r.wait.kind == K::UnscaledUntil)) {
        // Not ready, its host seen alive at this generation (or none): the next walks pass it
        // by until its time or the hierarchy moves.
        slot.filed = true;
        slot.scaledUntil = r.wait.kind == K::ScaledUntil ? r.wait.until : Slot::kNever;
        slot.unscaledUntil = r.wait.kind == K::ScaledUntil ? Slot::kNever : r.wait.until;
        slot.hostSeenAt = r.hasHost ? r.hostSeenAt : Slot::kNoHost;
      }
      ++i;
      continue;
    }
    slot.Wake();  // before the resume, which may move the slots
    Resume(r, r.waiting);
    i = After(id, i);
  }
  // A walk the hierarchy stood still through passed or looked at every slot filed before it
  // (those filed in it were seen at this generation too, those started in it are awake).
  if (hierarchyGeneration.load(std::memory_order_relaxed) == startGeneration) filedHostsSeenAt = startGeneration;
}
}  // namespace

void ResetRoutines() {
  auto all = std::move(Routines());
  Routines().clear();
  for (auto& slot : all)
    if (slot.routine->root) slot.routine->root.destroy();
  current = nullptr;
  waitingFixedStep = waitingEndOfFrame = 0;
}

void HierarchyChanged() { hierarchyGeneration.fetch_add(1, std::memory_order_relaxed); }
uint64_t HierarchyGeneration() { return hierarchyGeneration.load(std::memory_order_relaxed); }

void PassWaitingOnTime(bool on) {
  passWaitingOnTime = on;
  if (!on)
    for (Slot& slot : Routines()) slot.Wake();
}

size_t RoutineCount() { return Routines().size(); }

}  // namespace detail

RoutineHandle StartRoutine(Task<void> task, std::weak_ptr<GameObject> host) {
  if (!task.Valid()) return {};
  auto r = std::make_unique<Routine>();
  r->id = nextId++;
  r->root = task.Release();
  if (auto h = host.lock()) {
    r->hasHost = true;
    r->hostObject = h.get();
  }
  r->host = std::move(host);
  Routine& ref = *r;
  uint64_t id = r->id;
  if (HostGone(ref)) {
    r->root.destroy();
    return {};
  }
  Routines().push_back({id, std::move(r)});
  Resume(ref, ref.root);
  return RoutineHandle(id);
}

bool RoutineHandle::IsRunning() const {
  // Asked mostly by the routine itself as it runs (a tween of its own state each frame).
  if (current && current->id == id_) return !current->stopped;
  auto it = Find(id_);
  return it != Routines().end() && !it->routine->stopped;
}

void RoutineHandle::Stop() const {
  auto it = Find(id_);
  if (it == Routines().end()) return;
  if (it->routine->running) {
    it->routine->stopped = true;  // cleaned up once it suspends
    return;
  }
  Finish(id_);
}

static int64_t FrameFor(int frames) { return MainLoop::Get().FrameCount() + frames; }

void WaitFrames::await_suspend(std::coroutine_handle<> h) const {
  detail::SuspendCurrentFor(h, WaitRequest::Kind::Frames, FrameFor(frames), 0);
}

void WaitEndOfFrame::await_suspend(std::coroutine_handle<> h) const {
  detail::SuspendCurrentFor(h, WaitRequest::Kind::EndOfFrame,
                            MainLoop::Get().InFrame() ? MainLoop::Get().FrameCount() : FrameFor(1), 0);
}

void WaitFixedStep::await_suspend(std::coroutine_handle<> h) const {
  detail::SuspendCurrentFor(h, WaitRequest::Kind::FixedStep, 0, 0);
}

void WaitSeconds::await_suspend(std::coroutine_handle<> h) const {
  detail::SuspendCurrentFor(h, WaitRequest::Kind::ScaledUntil, 0, MainLoop::Get().Time() + seconds);
}

void WaitSecondsRealtime::await_suspend(std::coroutine_handle<> h) const {
  detail::SuspendCurrentFor(h, WaitRequest::Kind::UnscaledUntil, 0, MainLoop::Get().UnscaledTime() + seconds);
}

void WaitUntil::await_suspend(std::coroutine_handle<> h) const {
  WaitRequest r;
  r.kind = WaitRequest::Kind::Condition;
  r.condition = condition;
  detail::SuspendCurrent(h, std::move(r));
}

}  // namespace quorin::engine
