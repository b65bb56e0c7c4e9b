// Outside work a frame waits for. Before each frame that is not paced to the wall clock, while
// a check says its work is still under way (a request sent and not answered, a message on its
// way), the main loop runs what the workers post with virtual time standing still, so that an
// answer is taken at the frame after the one that asked, however long the sockets took. A frame
// waits at most `kSettleWallSeconds` of real time; a check gives up on work that stays away
// longer by itself.
//
//   int id = engine::SettleChecks::Add([] { return WebRequest::PendingCount() == 0; });
//   engine::SettleChecks::Remove(id);
//
// Main thread only.
#pragma once

#include <chrono>
#include <functional>
#include <utility>

// BeginWork, EndWork, WorkUnderWay and Nudge: any thread.

namespace quorin::engine::SettleChecks {

inline constexpr double kSettleWallSeconds = 5.0;

// Adds a check (true: settled); returns its number for Remove.
int Add(std::function<bool()> settled);
void Remove(int id);
// Whether every check holds now.
bool Settled();

// Whether frames run back to back waiting on the checks (a scripted ride or a test with checks
// installed, not paced to the wall clock). Any thread.
bool FramesAwaitAnswers();

// Work of another thread that a frame waiting on the checks may do itself, on the main thread,
// rather than sleep until that thread wakes and does it: a real-time link's round on its
// socket, a local server's round. Each hop of a round trip between threads is a wake-up, and
// on a busy machine a wake-up comes late; done by the waiting frame, the round trip needs none.
// `help` does one round if its thread is not in one (it must never wait for that thread) and
// returns true when the round moved anything (sent, received, ran). Any thread may add or
// remove helpers; Remove returns once the helper is no longer running (unless called from it).
int AddHelper(std::function<bool()> help);
void RemoveHelper(int id);
// Runs every helper once; true when one moved anything. Main thread only (Settle uses it).
bool Help();

// Work handed to a thread of our own whose answer the main thread takes (files read, names
// resolved, echoes timed): counted from the hand-over until its answer is posted, so that the
// checks can see it under way. Any thread.
void BeginWork();
void EndWork();
int WorkUnderWay();

// Tells a frame waiting on the checks that what one of them looks at may have changed (a
// packet counted, a frame sent), so that it looks again at once rather than at its next
// round. Work that ends with a post to the main thread needs none. Any thread.
void Nudge();

// Something the main thread just asked of the outside whose answers the checks wait for (a
// packet queued for a real-time link, a command given to a local server). Where the loop takes
// answers some frames later (MainLoop::SetAnswerFrames), the frames until then neither wait
// nor take what is posted meanwhile. Main thread only: what other threads ask (a local
// server's own pushes) comes at no set frame and must not open the window.
void NoteAsked();
uint64_t AskedCount();
// Something asked whose answer is measured on the clocks it was asked on (a time sync's echo,
// its round trip timed on the ride's clock): the next frame waits for its answers whatever the
// answer window, so that the exchange is over before the clock moves on, at any pace. Frames
// going on meanwhile would leave the round trip to when the other threads ran. Main thread only.
void NoteAskedAtOnce();
uint64_t AskedAtOnceCount();

// One piece of such work, counted from its making until Done (or its end); it moves with the
// worker's closure. Call Done once the answer is posted or set.
//
//   std::thread([work = engine::SettleChecks::Work()]() mutable { answer.Set(Look()); work.Done(); });
class Work {
 public:
  Work() { BeginWork(); }
  Work(Work&& other) noexcept : live_(std::exchange(other.live_, false)) {}
  Work& operator=(Work&&) = delete;
  ~Work() { Done(); }
  void Done() {
    if (std::exchange(live_, false)) EndWork();
  }

 private:
  bool live_ = true;
};

}  // namespace quorin::engine::SettleChecks
