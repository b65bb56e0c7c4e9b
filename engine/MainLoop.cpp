#include "engine/MainLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/SettleChecks.h"
#include "engine/detail/Scheduler.h"

namespace quorin::engine {
namespace {

struct PostQueue {
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::function<void()>> items;
  // The list the last drain ran, emptied: the next drain hands it over for the posts to come,
  // so that neither list grows anew every frame. The drainer's (the main thread's) alone.
  std::vector<std::function<void()>> spare;
  // Whether `items` may hold something: set with each post (under the lock), cleared by the
  // drain that takes them, so that a frame with nothing posted takes no lock.
  std::atomic<bool> pending{false};
  // Counts the nudges of work a settling frame waits for (see SettleChecks::Nudge).
  std::atomic<uint64_t> nudges{0};
};

// Empties a batch that ran and keeps it as the spare of its queue, unless a run within it (a
// nested drain) left a spare with as much room already.
template <class T>
void KeepRoom(std::vector<T>& batch, std::vector<T>& spare) {
  batch.clear();
  if (batch.capacity() > spare.capacity()) spare = std::move(batch);
}

PostQueue& Queue() {
  // Never destroyed: workers still finishing when the process exits post and nudge through it
  // after the static objects have gone.
  static PostQueue* q = new PostQueue;
  return *q;
}

// Rests counted in frames ending within the next kFrameRestBuckets frames, one list of tickets
// a frame (by the frame's count, modulo the lists' number); those further off wait in the loop's
// queue by frame. The single loop's, beside it, as the loop is made once. Main thread.
constexpr int64_t kFrameRestBuckets = 64;  // a power of two
struct FrameRestBuckets {
  std::vector<uint64_t> lists[kFrameRestBuckets];
  size_t count = 0;  // tickets in all the lists
  std::vector<uint64_t>& For(int64_t frame) { return lists[static_cast<size_t>(frame & (kFrameRestBuckets - 1))]; }
  void Clear() {
    for (auto& list : lists) list.clear();
    count = 0;
  }
};
FrameRestBuckets& FrameBuckets() {
  static FrameRestBuckets buckets;
  return buckets;
}

template <typename Fn>
void Guard(const char* what, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Error(what, " threw: ", e.what());
  } catch (...) {
    Log::Error(what, " threw an unknown exception");
  }
}

// The function the component's call `M` comes to, where its class replaces the base's
// do-nothing call; nullptr where it keeps that one. GCC resolves a bound pointer to a virtual
// member to the function the object would call, which takes the object as its one argument.
// Under Clang's (Itanium) layout a pointer to a virtual member holds one plus its slot's offset
// in the class table, so the object's table entry in that slot is compared with the base's, and
// a component with a call of its own is called through a virtual call. Elsewhere every component
// is taken to have every call, which is the same behaviour at a higher cost.
using PhaseFn = void (*)(Component*);
template <void (Component::*M)()>
void CallVirtual(Component* c) {
  (c->*M)();
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
template <void (Component::*M)()>
PhaseFn OwnCall(Component* c) {
  static Component base;
  static const PhaseFn none = reinterpret_cast<PhaseFn>(base.*M);
  const PhaseFn own = reinterpret_cast<PhaseFn>(c->*M);
  return own != none ? own : nullptr;
}
#pragma GCC diagnostic pop
#elif defined(__clang__) && !defined(_MSC_VER)
template <void (Component::*M)()>
PhaseFn OwnCall(Component* c) {
  struct Representation {
    uintptr_t ptr;
    ptrdiff_t adj;
  } rep;
  static_assert(sizeof(rep) == sizeof(M));
  const auto member = M;
  std::memcpy(&rep, &member, sizeof rep);
  if (!(rep.ptr & 1)) return &CallVirtual<M>;  // not a table slot: take it as its own
  const size_t slot = (rep.ptr - 1) / sizeof(void*);
  static Component base;
  void* const* own = *reinterpret_cast<void* const* const*>(c);
  void* const* none = *reinterpret_cast<void* const* const*>(&base);
  return own[slot] != none[slot] ? &CallVirtual<M> : nullptr;
}
#else
template <void (Component::*M)()>
PhaseFn OwnCall(Component*) {
  return &CallVirtual<M>;
}
#endif

struct Settling {
  std::vector<std::pair<int, std::function<bool()>>> checks;
  int nextId = 1;
  bool running = false;  // a posted closure that runs frames itself does not wait again
};

// See SettleChecks::FramesAwaitAnswers; kept by each frame and by the checks' removal.
std::atomic<bool> g_framesAwaitAnswers{false};

Settling& SettleState() {
  static Settling s;
  return s;
}

// The longest a settling frame sleeps without a post or a nudge before it looks at its checks
// again: for the checks that give up on work by the clock (a packet that never comes).
constexpr auto kSettleLookInterval = std::chrono::milliseconds(20);

// The work of other threads a settling frame does itself (SettleChecks::AddHelper). Never
// destroyed: servers and links going at the process's exit remove theirs after the statics.
struct Helpers {
  std::recursive_mutex running;  // held while the helpers run: a removal waits for them
  std::mutex m;                  // guards the list
  std::vector<std::pair<int, std::function<bool()>>> list;
  int next = 1;
};
Helpers& HelperState() {
  static Helpers* h = new Helpers;
  return *h;
}

// Waits, running what the workers post, until every check holds (see SettleChecks.h).
void Settle() {
  Settling& s = SettleState();
  if (s.checks.empty() || s.running || SettleChecks::Settled()) return;
  s.running = true;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(SettleChecks::kSettleWallSeconds));
  bool settled = false;
  PostQueue& q = Queue();
  for (;;) {
    // Read before the checks: a nudge after them ends the wait below at once.
    const uint64_t seen = q.nudges.load();
    const auto now = std::chrono::steady_clock::now();
    if ((settled = SettleChecks::Settled()) || now >= deadline) break;
    // The rounds of the links and servers the checks wait for are done here while their
    // threads are not in one: a round trip through the local services then takes no wake-up
    // at all. Otherwise asleep until a worker posts or nudges: the workers that the checks
    // watch do one or the other whenever what the checks look at moves.
    if (!SettleChecks::Help() && !q.pending.load(std::memory_order_acquire)) {
      std::unique_lock lock(q.mutex);
      q.cv.wait_until(lock, std::min(deadline, now + kSettleLookInterval),
                      [&] { return !q.items.empty() || q.nudges.load() != seen; });
    }
    MainLoop::Get().RunPosted();
  }
  s.running = false;
  if (!settled)
    Log::Warning("[MainLoop] outside work still under way after ", SettleChecks::kSettleWallSeconds,
                 " s; the frame runs without it");
}

}  // namespace

int SettleChecks::Add(std::function<bool()> settled) {
  Settling& s = SettleState();
  s.checks.emplace_back(s.nextId, std::move(settled));
  return s.nextId++;
}

void SettleChecks::Remove(int id) {
  std::erase_if(SettleState().checks, [id](const auto& c) { return c.first == id; });
  if (SettleState().checks.empty()) g_framesAwaitAnswers.store(false, std::memory_order_relaxed);
}

namespace {
std::atomic<int> g_workUnderWay{0};
}  // namespace

bool SettleChecks::FramesAwaitAnswers() { return g_framesAwaitAnswers.load(std::memory_order_relaxed); }

int SettleChecks::AddHelper(std::function<bool()> help) {
  Helpers& h = HelperState();
  std::lock_guard lock(h.m);
  h.list.emplace_back(h.next, std::move(help));
  return h.next++;
}

void SettleChecks::RemoveHelper(int id) {
  Helpers& h = HelperState();
  std::lock_guard running(h.running);
  std::lock_guard lock(h.m);
  std::erase_if(h.list, [id](const auto& e) { return e.first == id; });
}

bool SettleChecks::Help() {
  Helpers& h = HelperState();
  std::lock_guard running(h.running);
  std::vector<std::pair<int, std::function<bool()>>> list;
  {
    std::lock_guard lock(h.m);
    list = h.list;
  }
  bool moved = false;
  for (auto& [id, help] : list) {
    bool present;
    {
      std::lock_guard lock(h.m);  // one removed by an earlier helper's round is not run
      present = std::any_of(h.list.begin(), h.list.end(), [id = id](const auto& e) { return e.first == id; });
    }
    if (present && help()) moved = true;
  }
  return moved;
}

void SettleChecks::BeginWork() { g_workUnderWay.fetch_add(1); }
void SettleChecks::EndWork() {
  g_workUnderWay.fetch_sub(1);
  Nudge();
}

namespace {
std::atomic<uint64_t> g_asked{0};
std::atomic<uint64_t> g_askedAtOnce{0};
uint64_t g_atOnceSeen = 0;  // the loop's thread only
}  // namespace

void SettleChecks::NoteAsked() { g_asked.fetch_add(1, std::memory_order_relaxed); }
uint64_t SettleChecks::AskedCount() { return g_asked.load(std::memory_order_relaxed); }
void SettleChecks::NoteAskedAtOnce() {
  g_askedAtOnce.fetch_add(1, std::memory_order_relaxed);
  NoteAsked();
}
uint64_t SettleChecks::AskedAtOnceCount() { return g_askedAtOnce.load(std::memory_order_relaxed); }

void SettleChecks::Nudge() {
  PostQueue& q = Queue();
  q.nudges.fetch_add(1);
  // Through the lock, so that a waiter between its look and its sleep cannot miss it.
  { std::lock_guard lock(q.mutex); }
  q.cv.notify_all();
}
int SettleChecks::WorkUnderWay() { return g_workUnderWay.load(); }

bool SettleChecks::Settled() {
  for (const auto& [id, check] : SettleState().checks)
    if (check && !check()) return false;
  return true;
}

MainLoop& MainLoop::Make() {
  static MainLoop loop;
  instance_.store(&loop, std::memory_order_release);
  return loop;
}

namespace {
std::atomic<uint64_t> g_generation{0};
}  // namespace

uint64_t MainLoop::Generation() { return g_generation.load(std::memory_order_acquire); }

void MainLoop::Reset() {
  MainLoop& l = Get();
  // From here on, answers to what the gone app asked are not handed to the next one.
  g_generation.fetch_add(1, std::memory_order_acq_rel);
  detail::ResetRoutines();
  SceneManager::ResetAll();
  l.RunDestroys();
  detail::ResetRoutines();
  {
    std::lock_guard lock(Queue().mutex);
    Queue().items.clear();
    Queue().pending.store(false, std::memory_order_relaxed);
  }
  l.components_.clear();
  for (auto& list : l.phases_) list.clear();
  for (auto& marks : l.marks_) marks.clear();
  for (auto& words : l.unset_) words.clear();
  for (size_t& hole : l.firstHole_) hole = SIZE_MAX;
  ++l.slotChanges_;
  // Every rest ends; tickets handed out before stay dead (the slots' generations move on).
  l.freeRestSlots_.clear();
  for (uint32_t i = static_cast<uint32_t>(l.restSlots_.size()); i-- > 0;) {
    MainLoop::RestSlot& slot = l.restSlots_[i];
    if (slot.c) {
      slot.c = nullptr;
      ++slot.gen;
    }
    l.freeRestSlots_.push_back(i);
  }
  l.timedRests_ = {};
  for (auto& bucket : l.restBuckets_) bucket.clear();
  l.restCursor_ = 0;
  l.bucketedRests_ = 0;
  l.frameRests_ = {};
  FrameBuckets().Clear();
  l.pendingStart_.clear();
  l.destroyQueue_.clear();
  l.time_ = l.unscaledTime_ = l.deltaTime_ = l.unscaledDelta_ = l.fixedTime_ = 0;
  l.fixedAccumulator_ = 0;
  l.timeScale_ = 1;
  l.paused_ = false;
  l.answerFrames_ = 1;
  l.askedAt_ = -1;
  l.frameInterval_ = 1.0 / 60.0;
  l.frameCount_ = 0;
  l.inFrame_ = false;
  l.pacing_ = false;
  l.catchingUp_ = false;
  l.pacedStarted_ = false;
  l.wallClock_ = {};
  l.quitting_ = false;
  l.exitCode_ = 0;
}

void MainLoop::Post(std::function<void()> fn) {
  {
    std::lock_guard lock(Queue().mutex);
    Queue().items.push_back(std::move(fn));
    Queue().pending.store(true, std::memory_order_release);
  }
  Queue().cv.notify_all();
}

void MainLoop::DrainPosted() {
  PostQueue& q = Queue();
  if (!q.pending.load(std::memory_order_acquire)) return;
  std::vector<std::function<void()>> items = std::exchange(q.spare, {});
  {
    std::lock_guard lock(q.mutex);
    items.swap(q.items);
    q.pending.store(false, std::memory_order_relaxed);
  }
  for (auto& fn : items) Guard("A posted closure", fn);
  KeepRoom(items, q.spare);
}

void MainLoop::RegisterComponent(Component* c) {
  if (c->loopIndex_ != SIZE_MAX) return;
  c->loopIndex_ = components_.size();
  components_.push_back(c);
  const PhaseFn calls[kPhaseCount] = {OwnCall<&Component::FixedUpdate>(c), OwnCall<&Component::Update>(c),
                                      OwnCall<&Component::LateUpdate>(c)};
  for (int p = 0; p < kPhaseCount; ++p) {
    if (!calls[p]) continue;
    const size_t at = phases_[p].size();
    c->phaseIndex_[p] = at;
    phases_[p].push_back({c, calls[p]});
    const auto mark = static_cast<uint8_t>((c->enabled_ ? 0 : kDisabled) | (c->restTicket_ ? kResting : 0) |
                                           (c->owner_ && !c->owner_->activeInHierarchy_ ? kInactive : 0) |
                                           (c->started_ ? 0 : kUnstarted) | (c->destroyed_ ? kDestroyed : 0));
    marks_[p].push_back(mark);
    if (unset_[p].size() * 64 <= at) unset_[p].push_back(0);
    SetUnset(p, at, mark == 0);
    ++slotChanges_;
  }
}

void MainLoop::UnregisterComponent(Component* c) {
  if (c->loopIndex_ != SIZE_MAX && c->loopIndex_ < components_.size() && components_[c->loopIndex_] == c) {
    // The last one takes its place: the list is only counted.
    Component* last = components_.back();
    components_[c->loopIndex_] = last;
    last->loopIndex_ = c->loopIndex_;
    components_.pop_back();
  }
  c->loopIndex_ = SIZE_MAX;
  for (int p = 0; p < kPhaseCount; ++p) {
    size_t& i = c->phaseIndex_[p];
    if (i != SIZE_MAX && i < phases_[p].size() && phases_[p][i].c == c) {
      phases_[p][i].c = nullptr;
      marks_[p][i] = kHole;
      SetUnset(p, i, false);
      firstHole_[p] = std::min(firstHole_[p], i);
      ++slotChanges_;
      needsCompact_ = true;
    }
    i = SIZE_MAX;
  }
  if (c->restTicket_) EndRest(c);
  if (c->startQueued_) {
    for (auto& p : pendingStart_)
      if (p == c) p = nullptr;
    c->startQueued_ = false;
  }
}

void MainLoop::QueueStart(Component* c) {
  if (c->started_ || c->startQueued_) return;
  c->startQueued_ = true;
  pendingStart_.push_back(c);
}

void MainLoop::QueueDestroy(std::function<void()> fn) { destroyQueue_.push_back(std::move(fn)); }

size_t MainLoop::PhaseComponentCount() const {
  size_t n = 0;
  for (auto* c : components_)
    if (c && (c->phaseIndex_[0] != SIZE_MAX || c->phaseIndex_[1] != SIZE_MAX || c->phaseIndex_[2] != SIZE_MAX)) ++n;
  return n;
}

size_t MainLoop::PhaseSlotCount() const {
  size_t n = 0;
  for (const auto& list : phases_) n += list.size();
  return n;
}

size_t MainLoop::ActiveComponentCount() const {
  size_t n = 0;
  for (auto* c : components_)
    if (c && c->IsActiveAndEnabled()) ++n;
  return n;
}

void MainLoop::RunStarts() {
  while (!pendingStart_.empty()) {
    std::vector<Component*> batch = std::exchange(startSpare_, {});
    batch.swap(pendingStart_);
    for (Component* c : batch) {
      if (!c) continue;
      c->startQueued_ = false;
      if (c->started_ || !c->IsActiveAndEnabled()) continue;  // queued again when enabled
      c->started_ = true;
      MarkSlots(c, kUnstarted, false);
      Guard("Start", [&] { c->Start(); });
    }
    KeepRoom(batch, startSpare_);
  }
}

void MainLoop::ForEachLive(Phase phase) {
  // Only the components of a long list (a crowd's) are asked for ahead: a short list's stay in
  // the caches from one frame to the next. The choice is made once for the walk.
  if (phases_[phase].size() > kAskAheadFrom) WalkLive<true>(phase);
  else WalkLive<false>(phase);
}

void MainLoop::SetUnset(int phase, size_t slot, bool unset) {
  uint64_t& word = unset_[phase][slot / 64];
  const uint64_t bit = uint64_t{1} << (slot % 64);
  word = unset ? word | bit : word & ~bit;
}

template <bool kAskAhead>
void MainLoop::WalkLive(Phase phase) {
  // Components registered during the walk join from the next walk; removed ones are left as
  // holes until the end of the frame.
  std::vector<PhaseSlot>& list = phases_[phase];
  const std::vector<uint64_t>& words = unset_[phase];
  const size_t n = list.size();
  size_t i = 0;
  while (i < n) {
    // Passed by are holes and components disabled, resting or on an inactive object: in a
    // crowd most slots. The slots up to the end of i's word of unset marks are taken together,
    // and their components to run are run one after the other as long as no call changed any
    // mark; after a call that did, the marks are read again from the next slot on, as that
    // call may have changed theirs. An unset mark is a live slot of an enabled, started
    // component not destroyed: a slot emptied is marked a hole in the same step, the enabled
    // flag is only set through SetEnabled, which marks it, and the start and the destruction
    // mark their component as they set its flags.
    const size_t end = (i / 64 + 1) * 64;  // the word's end
    uint64_t unset = words[i / 64] >> (i % 64);  // bit k: slot i + k
    if (n - i < 64) unset &= ~uint64_t{0} >> (64 - (n - i));  // none of those registered meanwhile
    if (!unset) {
      i = end;
      continue;
    }
    const uint64_t changes = slotChanges_;
    for (;;) {
      const size_t at = i + static_cast<size_t>(__builtin_ctzll(unset));
      unset &= unset - 1;
      const PhaseSlot slot = list[at];
      // The components lie all over the heap: ask for the next one's memory while this one runs.
      if (kAskAhead && unset) __builtin_prefetch(list[i + static_cast<size_t>(__builtin_ctzll(unset))].c);
      try {
        slot.call(slot.c);
      } catch (const std::exception& e) {
        Log::Error("A component on '", slot.c->owner_->name(), "' threw: ", e.what());
      }
      if (slotChanges_ != changes) {
        i = at + 1;
        break;
      }
      if (!unset) {
        i = end;
        break;
      }
    }
  }
}

void MainLoop::Compact() {
  if (!needsCompact_) return;
  // Only the slots from a phase's first hole on move.
  for (int p = 0; p < kPhaseCount; ++p) {
    const size_t from = firstHole_[p];
    if (from == SIZE_MAX) continue;
    firstHole_[p] = SIZE_MAX;
    std::vector<PhaseSlot>& list = phases_[p];
    std::vector<uint8_t>& marks = marks_[p];
    size_t w = from;
    for (size_t r = from; r < list.size(); ++r) {
      const PhaseSlot slot = list[r];
      if (!slot.c) continue;
      slot.c->phaseIndex_[p] = w;
      marks[w] = marks[r];
      list[w++] = slot;
    }
    list.resize(w);
    marks.resize(w);
    // The bits from the first hole's word on, again from the marks.
    std::vector<uint64_t>& words = unset_[p];
    words.resize((w + 63) / 64);
    for (size_t k = from / 64; k < words.size(); ++k) {
      uint64_t word = 0;
      for (size_t j = k * 64; j < std::min(w, k * 64 + 64); ++j) word |= static_cast<uint64_t>(marks[j] == 0) << (j % 64);
      words[k] = word;
    }
  }
  ++slotChanges_;
  needsCompact_ = false;
}

void MainLoop::RunDestroys() {
  while (!destroyQueue_.empty()) {
    std::vector<std::function<void()>> batch = std::exchange(destroySpare_, {});
    batch.swap(destroyQueue_);
    for (auto& fn : batch) Guard("Destroy", fn);
    KeepRoom(batch, destroySpare_);
  }
}

// The phase walks below are inlined into the frame (flatten), so that each component's call is
// one call through its slot's function, not one through a function that walks.
[[gnu::flatten]] void MainLoop::RunFixedSteps(double scaledDelta) {
  fixedAccumulator_ += scaledDelta;
  while (fixedAccumulator_ + 1e-9 >= kFixedDelta) {
    fixedAccumulator_ -= kFixedDelta;
    fixedTime_ += kFixedDelta;
    ForEachLive(kFixedPhase);
    Physics::Step();  // the triggers' touches after the step's moves
    detail::StepRoutines(detail::RoutinePhase::FixedStep);
  }
}

[[gnu::flatten]] void MainLoop::RunFrame(double deltaSeconds) {
  if (deltaSeconds < 0) deltaSeconds = frameInterval_;
  // A frame within the answer window of something asked neither waits nor takes what was
  // posted; the frame at the window's end waits for everything asked until then.
  bool settle = true;
  if (!pacing_ && answerFrames_ > 1) {
    const uint64_t asked = SettleChecks::AskedCount();
    if (asked != askedSeen_) {
      askedSeen_ = asked;
      if (askedAt_ < 0) askedAt_ = frameCount_;
    }
    settle = askedAt_ < 0 || frameCount_ + 1 - askedAt_ >= answerFrames_;
    const uint64_t atOnce = SettleChecks::AskedAtOnceCount();
    if (atOnce != g_atOnceSeen) {
      g_atOnceSeen = atOnce;
      settle = true;
    }
  }
  const bool awaits = !pacing_ && !SettleState().checks.empty();
  if (g_framesAwaitAnswers.load(std::memory_order_relaxed) != awaits)
    g_framesAwaitAnswers.store(awaits, std::memory_order_relaxed);
  if (!pacing_ && settle) {
    Settle();
    askedAt_ = -1;
    askedSeen_ = SettleChecks::AskedCount();  // what the answers taken meanwhile asked is answered too
  }
  for (size_t i = 0; i < frameHooks_.size(); ++i) {
    auto hook = frameHooks_[i].second;  // a hook may remove itself or add others
    hook();
  }
  inFrame_ = true;
  ++frameCount_;
  unscaledDelta_ = deltaSeconds;
  unscaledTime_ += deltaSeconds;
  deltaTime_ = paused_ ? 0 : deltaSeconds * timeScale_;
  time_ += deltaTime_;

  WakeDue();
  if (settle) DrainPosted();
  SceneManager::Step();
  RunFixedSteps(deltaTime_);
  RunStarts();
  ForEachLive(kUpdatePhase);
  detail::StepRoutines(detail::RoutinePhase::Update);
  RunStarts();
  ForEachLive(kLatePhase);
  detail::StepRoutines(detail::RoutinePhase::EndOfFrame);
  RunDestroys();
  Compact();
  inFrame_ = false;
}

void MainLoop::SetAnswerFrames(int frames) {
  answerFrames_ = frames < 1 ? 1 : frames;
  askedAt_ = -1;
  askedSeen_ = SettleChecks::AskedCount();
  g_atOnceSeen = SettleChecks::AskedAtOnceCount();
}

void MainLoop::MarkSlots(Component* c, uint8_t mark, bool on) {
  // Each phase in turn, written out (a crowd's markers and bikes rest and wake by the hundred a
  // frame); a component in no list of a phase has SIZE_MAX there, past every list's end.
  auto markIn = [&](int p) {
    const size_t i = c->phaseIndex_[p];
    if (i == SIZE_MAX) return;  // most components run in one phase only: the others' lists unread
    if (i >= phases_[p].size() || phases_[p][i].c != c) return;
    uint8_t& m = marks_[p][i];
    m = static_cast<uint8_t>(on ? m | mark : m & ~mark);
    SetUnset(p, i, m == 0);
    ++slotChanges_;
  };
  static_assert(kPhaseCount == 3);
  markIn(kFixedPhase);
  markIn(kUpdatePhase);
  markIn(kLatePhase);
}

MainLoop::RestSlot* MainLoop::LiveRest(uint64_t ticket) {
  const uint64_t place = ticket & 0xFFFFFFFFu;
  if (place == 0 || place > restSlots_.size()) return nullptr;
  RestSlot& slot = restSlots_[place - 1];
  return slot.c && slot.gen == static_cast<uint32_t>(ticket >> 32) ? &slot : nullptr;
}

void MainLoop::EndRest(Component* c) {
  if (RestSlot* slot = LiveRest(c->restTicket_)) {
    slot->c = nullptr;
    ++slot->gen;
    freeRestSlots_.push_back(static_cast<uint32_t>(slot - restSlots_.data()));
  }
  c->restTicket_ = 0;
}

// The rests' and wakes' own steps are taken in one piece each (flatten): a crowd's markers and
// bikes rest and wake by the hundred a frame.
[[gnu::flatten]] uint64_t MainLoop::Rest(Component* c) {
  // A renewed rest keeps its slot under a new generation: the old ticket wakes nothing.
  RestSlot* slot = c->restTicket_ ? LiveRest(c->restTicket_) : nullptr;
  if (slot) {
    ++slot->gen;
  } else {
    uint32_t place;
    if (!freeRestSlots_.empty()) {
      place = freeRestSlots_.back();
      freeRestSlots_.pop_back();
    } else {
      place = static_cast<uint32_t>(restSlots_.size());
      restSlots_.push_back({});
    }
    slot = &restSlots_[place];
    slot->c = c;
  }
  c->restTicket_ = static_cast<uint64_t>(slot->gen) << 32 | (static_cast<uint64_t>(slot - restSlots_.data()) + 1);
  MarkSlots(c, kResting, true);
  return c->restTicket_;
}

[[gnu::flatten]] uint64_t MainLoop::RestUntil(Component* c, double time) {
  const uint64_t ticket = Rest(c);
  QueueTimedRest(time, ticket);
  return ticket;
}

int64_t MainLoop::RestBucketOf(double time) {
  // Scaled by a power of two, so that a bucket below another's holds only earlier times.
  constexpr double kFar = 1e15;
  if (time >= kFar) return INT64_MAX / 4;
  if (time <= -kFar) return INT64_MIN / 4;
  const double scaled = time * kRestBucketsASecond;
  const auto whole = static_cast<int64_t>(scaled);  // toward zero: one less below it
  return whole - (scaled < static_cast<double>(whole));
}

void MainLoop::QueueTimedRest(double time, uint64_t ticket) {
  if (std::isnan(time)) return;  // reached by no frame
  const int64_t b = std::max(RestBucketOf(time), restCursor_);  // one gone by: due at the next frame
  if (b - restCursor_ >= kRestBuckets) {
    timedRests_.emplace(time, ticket);
    return;
  }
  if (restBuckets_.empty()) restBuckets_.resize(kRestBuckets);
  restBuckets_[static_cast<size_t>(b & (kRestBuckets - 1))].emplace_back(time, ticket);
  ++bucketedRests_;
}

[[gnu::flatten]] uint64_t MainLoop::RestUntilFrame(Component* c, int64_t frame) {
  const uint64_t ticket = Rest(c);
  // Every frame's count is reached once, by one step of one, and the frame wakes first thing:
  // a rest for a count gone by or reached ends at the next frame, one within the lists' reach
  // goes to its frame's list, which the frame of that count empties.
  const int64_t next = frameCount_ + 1;
  if (frame < next) frame = next;
  if (frame - next < kFrameRestBuckets) {
    FrameRestBuckets& buckets = FrameBuckets();
    buckets.For(frame).push_back(ticket);
    ++buckets.count;
  } else {
    frameRests_.emplace(frame, ticket);
  }
  return ticket;
}

[[gnu::flatten]] void MainLoop::Wake(Component* c) {
  if (!c->restTicket_) return;
  EndRest(c);
  MarkSlots(c, kResting, false);
}

[[gnu::flatten]] void MainLoop::WakeTicket(uint64_t ticket) {
  // As Wake, with the slot the ticket found (the component's ticket is this one).
  RestSlot* slot = LiveRest(ticket);
  if (!slot) return;
  Component* c = slot->c;
  slot->c = nullptr;
  ++slot->gen;
  freeRestSlots_.push_back(static_cast<uint32_t>(slot - restSlots_.data()));
  c->restTicket_ = 0;
  MarkSlots(c, kResting, false);
}

void MainLoop::WakeDue() {
  // A little below the frame's time, as a time reached by adding up frames may fall a hair
  // short of the same time worked out otherwise.
  const double reached = time_ + 1e-9;
  if (std::isnan(reached)) return;  // no rest's time is reached
  const int64_t now = RestBucketOf(reached);
  if (bucketedRests_) {
    // Every rest of a bucket below the frame's is due; of the frame's own bucket, those whose
    // time it reached. Waking a rest takes none.
    const int64_t last = std::min(now, restCursor_ + kRestBuckets - 1);
    for (int64_t b = restCursor_; b <= last && bucketedRests_; ++b) {
      std::vector<TimedRest>& bucket = restBuckets_[static_cast<size_t>(b & (kRestBuckets - 1))];
      if (bucket.empty()) continue;
      size_t kept = 0;
      for (const TimedRest& r : bucket) {
        if (b == now && !(r.first <= reached)) bucket[kept++] = r;
        else WakeTicket(r.second);
      }
      bucketedRests_ -= bucket.size() - kept;
      bucket.resize(kept);
    }
  }
  restCursor_ = std::max(restCursor_, now);
  while (!timedRests_.empty() && timedRests_.top().first <= reached) {
    const uint64_t ticket = timedRests_.top().second;
    timedRests_.pop();
    WakeTicket(ticket);
  }
  // Those come within the buckets' reach move into them.
  while (!timedRests_.empty() && RestBucketOf(timedRests_.top().first) - restCursor_ < kRestBuckets) {
    const TimedRest r = timedRests_.top();
    timedRests_.pop();
    QueueTimedRest(r.first, r.second);
  }
  if (FrameRestBuckets& buckets = FrameBuckets(); buckets.count) {
    std::vector<uint64_t>& list = buckets.For(frameCount_);
    buckets.count -= list.size();
    for (const uint64_t ticket : list) WakeTicket(ticket);
    list.clear();
  }
  while (!frameRests_.empty() && frameRests_.top().first <= frameCount_) {
    const uint64_t ticket = frameRests_.top().second;
    frameRests_.pop();
    WakeTicket(ticket);
  }
}

int MainLoop::AddFrameHook(std::function<void()> hook) {
  frameHooks_.emplace_back(nextFrameHook_, std::move(hook));
  return nextFrameHook_++;
}

void MainLoop::RemoveFrameHook(int id) {
  std::erase_if(frameHooks_, [id](const auto& h) { return h.first == id; });
}

void MainLoop::RunFrames(int count) {
  for (int i = 0; i < count && !quitting_; ++i) RunFrame();
}

void MainLoop::RunFor(double seconds) {
  double end = unscaledTime_ + seconds - 1e-9;
  while (unscaledTime_ < end && !quitting_) RunFrame();
}

bool MainLoop::RunUntil(const std::function<bool()>& done, double wallSeconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    RunFrame();
    // With settle checks the next frame waits by itself for the outside work they watch, so
    // idling here would only slow the run down.
    if (!SettleState().checks.empty()) continue;
    std::unique_lock lock(Queue().mutex);
    if (Queue().items.empty())
      Queue().cv.wait_for(lock, std::chrono::milliseconds(1), [] { return !Queue().items.empty(); });
  }
  return true;
}

bool MainLoop::RunUntilFrozen(const std::function<bool()>& done, double wallSeconds) {
  double interval = frameInterval_;
  frameInterval_ = 0;
  bool ok = RunUntil(done, wallSeconds);
  frameInterval_ = interval;
  return ok;
}

int MainLoop::Run() {
  while (!quitting_) {
    if (pacing_) RunPaced();
    else RunFrame();
  }
  return exitCode_;
}

void MainLoop::SetPacing(bool wallClock) {
  pacing_ = wallClock;
  pacedStarted_ = false;  // a paced run follows the wall clock from its first frame on
}

void MainLoop::SetWallClock(WallClock clock) {
  wallClock_ = std::move(clock);
  pacedStarted_ = false;
}

double MainLoop::WallNow() const {
  if (wallClock_.now) return wallClock_.now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int MainLoop::RunPaced() {
  const double step = frameInterval_;
  if (!pacedStarted_) {
    pacedStarted_ = true;
    wallOrigin_ = WallNow();
    virtualOrigin_ = unscaledTime_;
  }
  if (step <= 0) {  // frames that take no time (a frozen wait) have nothing to catch up
    RunFrame(0);
    return 1;
  }
  double behind = virtualOrigin_ + (WallNow() - wallOrigin_) - unscaledTime_;
  if (behind < step - 1e-9) {
    // Ahead of the wall clock: wait for the moment the next frame's time comes.
    const double due = wallOrigin_ + (unscaledTime_ + step - virtualOrigin_);
    if (wallClock_.waitUntil) {
      wallClock_.waitUntil(due);
    } else {
      std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
          std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(due))));
    }
    behind = std::max(step, virtualOrigin_ + (WallNow() - wallOrigin_) - unscaledTime_);
  }
  int frames = static_cast<int>(std::floor(behind / step + 1e-9));
  double delta = step;
  if (frames > kMaxCatchUpFrames) {
    frames = kMaxCatchUpFrames;
    delta = std::min(behind / frames, kMaxCatchUpStep);
  }
  int ran = 0;
  for (; ran < frames && !quitting_; ++ran) {
    catchingUp_ = ran + 1 < frames;
    RunFrame(delta);
  }
  catchingUp_ = false;
  return ran;
}

void MainLoop::Quit(int exitCode) {
  exitCode_ = exitCode;
  quitting_ = true;
}

}  // namespace quorin::engine
