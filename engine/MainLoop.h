// The main loop and virtual time. Each frame: drain posted closures, fixed steps (50 a second),
// Start of new components, Update, routines, LateUpdate, end-of-frame routines, destruction.
//
//   auto& loop = engine::MainLoop::Get();
//   loop.RunFor(2.0);                       // two seconds of virtual time at 60 frames a second
//   engine::MainLoop::Post([] { ... });     // from any thread: runs at the next frame start
//
// Time is virtual: tests step it; a person's run paces it to the wall clock (RunPaced), catching
// up in whole frames, undrawn, when a frame takes longer than its step.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorin::engine {

class Component;
class RestGroup;

class MainLoop {
 public:
  // The single loop: a pointer read once it is made (it is asked for a few hundred times a
  // frame). Any thread.
  static MainLoop& Get() {
    if (MainLoop* loop = instance_.load(std::memory_order_acquire)) [[likely]]
      return *loop;
    return Make();
  }
  // Destroys every scene object, routine and pending closure and sets the clocks to zero; tests
  // call it between cases.
  static void Reset();
  // How many Resets the process has seen. Work a thread finishes for a request made before the
  // last Reset (an answer, a download's progress) belongs to an app that is gone: whoever posts
  // it compares the count it was asked under and drops it. Any thread.
  static uint64_t Generation();

  // Queues `fn` to run on the main thread at the start of the next frame. Any thread.
  static void Post(std::function<void()> fn);

  // Runs one frame of `deltaSeconds` unscaled time (default: the frame interval).
  void RunFrame(double deltaSeconds = -1);
  void RunFrames(int count);
  // Runs frames until `seconds` of unscaled virtual time have passed.
  void RunFor(double seconds);
  // Runs frames until `done` returns true or `wallSeconds` of real time pass (for tests that
  // wait on real sockets). Between frames it waits for posted work, never longer than 1 ms,
  // unless settle checks are installed (each frame then waits for the work they watch).
  // Returns done().
  bool RunUntil(const std::function<bool()>& done, double wallSeconds);
  // As RunUntil, but the frames take no virtual time: what follows the wait starts at the same
  // virtual moment however long the real sockets, files or workers took. Delays never fire here.
  bool RunUntilFrozen(const std::function<bool()>& done, double wallSeconds);
  // Runs the closures posted so far, outside any frame and without moving time (for a wait on
  // workers that keeps the loop standing still).
  void RunPosted() { DrainPosted(); }
  // Runs frames until Quit(); with pacing on, as RunPaced does.
  // Returns the exit code given to Quit.
  int Run();
  // One drawn frame's worth of a paced run: waits while virtual time is ahead of the wall clock,
  // then runs the frames (each of the frame interval) that bring it up to the wall clock, all but
  // the last marked CatchingUp. Past kMaxCatchUpFrames they are stretched to take all the time
  // behind (at most kMaxCatchUpStep each), so no time is lost however slow the frames.
  // Virtual time follows the wall clock from the first call. Returns the frames run.
  int RunPaced();
  static constexpr int kMaxCatchUpFrames = 15;
  static constexpr double kMaxCatchUpStep = 0.25;
  // True in a frame of RunPaced that another follows at once: what draws skips it.
  bool CatchingUp() const { return catchingUp_; }
  // The wall clock a paced run follows: its time in seconds and a wait until one of its times.
  // Empty functions (and after Reset): the machine's steady clock and a sleep.
  struct WallClock {
    std::function<double()> now;
    std::function<void(double)> waitUntil;
  };
  void SetWallClock(WallClock clock);
  // The paced run's wall clock now, in seconds.
  double WallNow() const;
  void Quit(int exitCode = 0);
  bool Quitting() const { return quitting_; }

  // Runs `hook` at the start of every frame, before anything of the frame (a platform's own
  // event loop advanced from ours, so that nothing waits on it); kept across Reset. Returns
  // the id that RemoveFrameHook takes.
  int AddFrameHook(std::function<void()> hook);
  void RemoveFrameHook(int id);

  // Wall-clock pacing for Run() and RunPaced(); off by default (as fast as possible). With it
  // on, frames do not wait on the settle checks (the wall clock sets their pace).
  void SetPacing(bool wallClock);
  bool Pacing() const { return pacing_; }
  // How many frames after one that asked something of the outside (SettleChecks::NoteAsked)
  // the answers are taken. 1, the default, is the next frame, which waits for them (see
  // SettleChecks.h). With more, the frames in between neither wait nor take anything posted,
  // and the frame at the end waits for all that was asked until then and takes what was
  // posted, in the order it came: the answers come as many frames late at any pace, and the
  // wait for them overlaps with those frames' work.
  void SetAnswerFrames(int frames);
  int AnswerFrames() const { return answerFrames_; }
  void SetFrameInterval(double seconds) { frameInterval_ = seconds; }
  double FrameInterval() const { return frameInterval_; }

  // Clocks, in seconds of virtual time.
  double Time() const { return time_; }                  // scaled
  double UnscaledTime() const { return unscaledTime_; }  // ignores time scale and pause
  double DeltaTime() const { return deltaTime_; }        // scaled, this frame
  double UnscaledDeltaTime() const { return unscaledDelta_; }
  double FixedTime() const { return fixedTime_; }
  static constexpr double kFixedDelta = 0.02;
  int64_t FrameCount() const { return frameCount_; }
  bool InFrame() const { return inFrame_; }
  double TimeScale() const { return timeScale_; }
  void SetTimeScale(double scale) { timeScale_ = scale < 0 ? 0 : scale; }
  // Pause stops scaled time like time scale 0, keeping the scale.
  void SetPaused(bool paused) { paused_ = paused; }
  bool Paused() const { return paused_; }

  // Component registry (the GameObject calls these).
  void RegisterComponent(Component* c);
  void UnregisterComponent(Component* c);
  // Start runs before the component's first Update.
  void QueueStart(Component* c);
  void QueueDestroy(std::function<void()> fn);
  size_t ActiveComponentCount() const;
  // How many components are registered (added to an object that was active, and not destroyed).
  size_t RegisteredComponentCount() const { return components_.size(); }
  // How many registered components have a fixed-step, update or late-update call of their own.
  size_t PhaseComponentCount() const;
  // How many slots the lists of those calls hold, one a component and phase, the places of
  // components gone included until the frame's end.
  size_t PhaseSlotCount() const;

  // Resting components (Component::Rest and its kin call these): the frame leaves out their
  // fixed-step, update and late-update calls without looking at them until they are woken.
  // Rest returns the rest's ticket (a new one for each rest); WakeTicket wakes the component
  // still resting on that ticket and ignores a ticket whose rest has ended (woken, destroyed).
  uint64_t Rest(Component* c);
  uint64_t RestUntil(Component* c, double time);  // woken at the first frame whose Time() reaches it
  uint64_t RestUntilFrame(Component* c, int64_t frame);  // woken at the frame whose FrameCount() reaches it
  void Wake(Component* c);
  void WakeTicket(uint64_t ticket);

 private:
  MainLoop() = default;
  static MainLoop& Make();  // the loop, made on the first call
  static inline constinit std::atomic<MainLoop*> instance_{nullptr};
  void DrainPosted();
  void RunFixedSteps(double scaledDelta);
  void RunStarts();
  // The calls of one phase, in the order the components were registered.
  enum Phase { kFixedPhase, kUpdatePhase, kLatePhase, kPhaseCount };
  void ForEachLive(Phase phase);
  template <bool kAskAhead>
  void WalkLive(Phase phase);
  static constexpr size_t kAskAheadFrom = 512;  // phase lists longer than this ask for memory ahead
  void Compact();
  void WakeDue();
  // Marks of a phase list's slots, by which the walk passes a slot without reading its
  // component: a hole, a disabled component, a resting one, one whose object is inactive, one
  // not started yet, one destroyed (and about to leave the lists).
  enum : uint8_t { kHole = 1, kDisabled = 2, kResting = 4, kInactive = 8, kUnstarted = 16, kDestroyed = 32 };
  void MarkSlots(Component* c, uint8_t mark, bool on);
  friend class Component;
  friend class GameObject;
  friend class RestGroup;
  void RunDestroys();

  // Every registered component, in no particular order (a component leaving takes the last
  // one's place): only counted.
  std::vector<Component*> components_;
  // Per phase, the registered components that have a call of their own for it: most components
  // (widgets, scene dressing) take part in no phase, and the frame need not visit them. Each
  // slot keeps the function its component's call of the phase comes to (its class's own, found
  // when it registered), so that the walk calls it without looking it up in the class.
  struct PhaseSlot {
    Component* c;
    void (*call)(Component*);
  };
  std::vector<PhaseSlot> phases_[kPhaseCount];
  std::vector<uint8_t> marks_[kPhaseCount];  // beside phases_, slot by slot
  // Beside marks_, one bit a slot, 64 to a word: set where the slot's mark is unset (no bits set
  // past the list's end). The walk reads them in place of the marks.
  std::vector<uint64_t> unset_[kPhaseCount];
  void SetUnset(int phase, size_t slot, bool unset);
  // Moves on with every change of the phase lists or their marks: while it stands, the marks a
  // walk read before a call are the marks still.
  uint64_t slotChanges_ = 0;
  // Per phase, the first slot emptied since the last compaction (SIZE_MAX: none); the slots
  // before it keep their places.
  size_t firstHole_[kPhaseCount] = {SIZE_MAX, SIZE_MAX, SIZE_MAX};
  // The rests under way, one slot each, and the slots free: a ticket is its slot (plus one)
  // under the slot's generation, which moves on whenever the slot's rest ends or is renewed,
  // so that an old ticket finds no rest (a crowd's markers and bikes rest and wake by the
  // hundred a frame).
  struct RestSlot {
    Component* c = nullptr;
    uint32_t gen = 0;
  };
  std::vector<RestSlot> restSlots_;
  std::vector<uint32_t> freeRestSlots_;
  // The slot of a rest still under way on `ticket` (nullptr: none).
  RestSlot* LiveRest(uint64_t ticket);
  void EndRest(Component* c);  // frees its slot (c->restTicket_ set)
  using TimedRest = std::pair<double, uint64_t>;    // wake time, ticket
  // The earliest first, as std::greater orders the pairs, without its three-way comparisons (a
  // crowd's markers take a timed rest each by the hundred a frame).
  struct Later {
    template <class P>
    bool operator()(const P& a, const P& b) const {
      return a.first > b.first || (a.first == b.first && a.second > b.second);
    }
  };
  // Timed rests ending within the next 8 s sit in buckets of 1/128 s by their time (a crowd's
  // markers rest and wake by the hundred a frame), those further off in a queue by time; a frame
  // wakes every rest whose time it reached, in no particular order.
  static constexpr int64_t kRestBuckets = 1024;  // a power of two
  static constexpr double kRestBucketsASecond = 128;
  static int64_t RestBucketOf(double time);
  void QueueTimedRest(double time, uint64_t ticket);
  std::vector<std::vector<TimedRest>> restBuckets_;  // by bucket number, modulo kRestBuckets
  int64_t restCursor_ = 0;                           // the bucket of the last frame's time
  size_t bucketedRests_ = 0;
  std::priority_queue<TimedRest, std::vector<TimedRest>, Later> timedRests_;  // beyond the buckets
  using FrameRest = std::pair<int64_t, uint64_t>;  // wake frame, ticket
  std::priority_queue<FrameRest, std::vector<FrameRest>, Later> frameRests_;
  uint64_t nextTicket_ = 1;
  std::vector<Component*> pendingStart_;
  bool needsCompact_ = false;
  std::vector<std::function<void()>> destroyQueue_;
  // The batches the last starts and destroys ran, emptied, handed to their queues next.
  std::vector<Component*> startSpare_;
  std::vector<std::function<void()>> destroySpare_;
  double time_ = 0, unscaledTime_ = 0, deltaTime_ = 0, unscaledDelta_ = 0, fixedTime_ = 0;
  double fixedAccumulator_ = 0;
  double timeScale_ = 1;
  bool paused_ = false;
  double frameInterval_ = 1.0 / 60.0;
  int64_t frameCount_ = 0;
  bool inFrame_ = false;
  bool pacing_ = false;
  bool catchingUp_ = false;
  bool pacedStarted_ = false;
  double wallOrigin_ = 0, virtualOrigin_ = 0;  // the wall and virtual times a paced run starts at
  WallClock wallClock_;
  int answerFrames_ = 1;
  int64_t askedAt_ = -1;   // the frame after which something was asked, while unanswered
  uint64_t askedSeen_ = 0;  // SettleChecks::AskedCount() when last looked at
  bool quitting_ = false;
  int exitCode_ = 0;
  std::vector<std::pair<int, std::function<void()>>> frameHooks_;
  int nextFrameHook_ = 1;
};

// Shorthand for the clocks.
namespace Time {
inline double time() { return MainLoop::Get().Time(); }
inline double unscaledTime() { return MainLoop::Get().UnscaledTime(); }
inline double deltaTime() { return MainLoop::Get().DeltaTime(); }
inline double unscaledDeltaTime() { return MainLoop::Get().UnscaledDeltaTime(); }
inline double fixedTime() { return MainLoop::Get().FixedTime(); }
inline int64_t frameCount() { return MainLoop::Get().FrameCount(); }
}  // namespace Time

}  // namespace quorin::engine
