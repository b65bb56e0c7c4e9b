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
// installed, not paced to the wall clock): the next frame's question to a worker is then well
// under a millisecond away, and the threads the checks watch look for it `kAwaitedLook` before
// they sleep, sparing a wake-up at every hop. Any thread.
bool FramesAwaitAnswers();
inline constexpr std::chrono::microseconds kAwaitedLook{1000};
// How long such a thread looks for its next packet or wake-up before it sleeps (see
// LookBeforeSleep.h): while frames await answers `kAwaitedLook` after every round; otherwise
// 50 µs after a round with traffic, when the answer is mostly microseconds away, and not at all
// after a quiet one. Any thread.
inline std::chrono::microseconds WorkerLook(bool afterTraffic) {
  if (FramesAwaitAnswers()) return kAwaitedLook;
  return std::chrono::microseconds(afterTraffic ? 50 : 0);
}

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
