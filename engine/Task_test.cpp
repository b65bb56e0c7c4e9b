#include "engine/Task.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/detail/Scheduler.h"
#include "testing/EngineTest.h"

namespace quorin::engine {
namespace {

class TaskTest : public quorin::testing::EngineTest {};

Task<int> AddLater(int a, int b) {
  co_await NextFrame();
  co_return a + b;
}

TEST_F(TaskTest, NestedTasksReturnValuesAcrossFrames) {
  int result = 0;
  StartRoutine([](int* out) -> Task<void> {
    int x = co_await AddLater(1, 2);
    int y = co_await AddLater(x, 10);
    *out = y;
  }(&result));
  EXPECT_EQ(result, 0);
  loop().RunFrame();
  EXPECT_EQ(result, 0);
  loop().RunFrame();
  EXPECT_EQ(result, 13);
}

TEST_F(TaskTest, FirstStepRunsAtOnce) {
  int steps = 0;
  StartRoutine([](int* s) -> Task<void> {
    ++*s;
    co_await NextFrame();
    ++*s;
  }(&steps));
  EXPECT_EQ(steps, 1);
  loop().RunFrame();
  EXPECT_EQ(steps, 2);
}

TEST_F(TaskTest, SecondsFollowScaledTimeAndRealtimeDoesNot) {
  bool scaled = false, real = false;
  StartRoutine([](bool* d) -> Task<void> {
    co_await WaitSeconds(1.0);
    *d = true;
  }(&scaled));
  StartRoutine([](bool* d) -> Task<void> {
    co_await WaitSecondsRealtime(1.0);
    *d = true;
  }(&real));
  loop().SetTimeScale(0);
  loop().RunFor(2.0);
  EXPECT_FALSE(scaled);
  EXPECT_TRUE(real);
  loop().SetTimeScale(1);
  loop().RunFor(0.9);
  EXPECT_FALSE(scaled);
  loop().RunFor(0.15);
  EXPECT_TRUE(scaled);
}

TEST_F(TaskTest, EndOfFrameResumesInTheSameFrame) {
  std::vector<int64_t> frames;
  struct Starter : Component {
    std::vector<int64_t>* frames;
    explicit Starter(std::vector<int64_t>* f) : frames(f) {}
    void Update() override {
      if (MainLoop::Get().FrameCount() != 1) return;
      StartCoroutine([](std::vector<int64_t>* f) -> Task<void> {
        co_await WaitEndOfFrame{};
        f->push_back(MainLoop::Get().FrameCount());
        co_await WaitEndOfFrame{};
        f->push_back(MainLoop::Get().FrameCount());
      }(frames));
    }
  };
  auto go = GameObject::Create("S");
  go->AddComponent<Starter>(&frames);
  loop().RunFrames(3);
  EXPECT_EQ(frames, (std::vector<int64_t>{1, 2}));
}

// The fixed-step and end-of-frame walks are left out while nobody waits for them: a routine
// moving between the waits resumes in each wait's own phase, and stopping one of two fixed-step
// waiters leaves the other's steps alone.
TEST_F(TaskTest, FixedStepAndEndOfFrameWaitsResumeInTheirPhasesAsWaitersComeAndGo) {
  std::vector<std::string> log;
  auto note = [&log](const char* what) { log.push_back(what + std::to_string(MainLoop::Get().FrameCount())); };
  StartRoutine([](std::function<void(const char*)> note) -> Task<void> {
    co_await WaitFixedStep{};
    note("fixed ");
    co_await NextFrame();  // nobody waits for a fixed step or a frame's end meanwhile
    note("frame ");
    co_await WaitEndOfFrame{};
    note("end ");
    co_await WaitFixedStep{};
    note("fixed ");
  }(note));
  for (int i = 0; i < 4; ++i) loop().RunFrame(MainLoop::kFixedDelta);
  EXPECT_EQ(log, (std::vector<std::string>{"fixed 1", "frame 2", "end 2", "fixed 3"}));

  int steps = 0;
  auto everyStep = [](int* n) -> Task<void> {
    for (;;) {
      co_await WaitFixedStep{};
      ++*n;
    }
  };
  StartRoutine(everyStep(&steps));
  RoutineHandle other = StartRoutine(everyStep(&steps));
  loop().RunFrame(MainLoop::kFixedDelta);
  EXPECT_EQ(steps, 2);
  other.Stop();
  for (int i = 0; i < 3; ++i) loop().RunFrame(MainLoop::kFixedDelta);
  EXPECT_EQ(steps, 5);
}

TEST_F(TaskTest, HostedRoutineEndsSilentlyWithItsHost) {
  bool fired = false;
  auto host = GameObject::Create("Host");
  StartRoutine([](bool* f) -> Task<void> {
    co_await WaitSeconds(1.0);
    *f = true;
  }(&fired), host->Handle());
  GameObject::Destroy(host.get());
  loop().RunFor(2.0);
  EXPECT_FALSE(fired);

  auto host2 = GameObject::Create("Host2");
  StartRoutine([](bool* f) -> Task<void> {
    co_await WaitSeconds(1.0);
    *f = true;
  }(&fired), host2->Handle());
  host2->SetActive(false);
  loop().RunFor(2.0);
  EXPECT_FALSE(fired);

  // A host freed altogether (no handle left to it) ends the routine too.
  auto host3 = GameObject::Create("Host3");
  StartRoutine([](bool* f) -> Task<void> {
    co_await WaitSeconds(1.0);
    *f = true;
  }(&fired), host3->Handle());
  GameObject::DestroyImmediate(host3.get());
  host3.reset();
  loop().RunFor(2.0);
  EXPECT_FALSE(fired);
  EXPECT_EQ(detail::RoutineCount(), 0u);
}

// Hosts already seen alive over many frames: a change anywhere in the hierarchy (a parent turned
// off, the host freed) ends the routine at the next step; changes elsewhere leave it running.
TEST_F(TaskTest, HostSeenAliveBeforeStillEndsWithLaterChanges) {
  auto everyFrame = [](int* n) -> Task<void> {
    for (;;) {
      ++*n;
      co_await WaitFrames{1};
    }
  };
  auto parent = GameObject::Create("Parent");
  auto child = GameObject::Create("Child", parent.get());
  auto other = GameObject::Create("Other");
  auto loose = GameObject::Create("Loose");
  int underParent = 0, onLoose = 0;
  StartRoutine(everyFrame(&underParent), child->Handle());
  StartRoutine(everyFrame(&onLoose), loose->Handle());
  loop().RunFrames(3);
  EXPECT_EQ(underParent, 4);
  EXPECT_EQ(onLoose, 4);

  other->SetActive(false);  // not a host: both go on
  loop().RunFrames(2);
  EXPECT_EQ(underParent, 6);
  EXPECT_EQ(onLoose, 6);

  parent->SetActive(false);  // the child's host turns inactive through its parent
  loop().RunFrames(2);
  EXPECT_EQ(underParent, 6);
  EXPECT_EQ(onLoose, 8);
  EXPECT_EQ(detail::RoutineCount(), 1u);

  GameObject::DestroyImmediate(loose.get());
  loose.reset();
  loop().RunFrames(2);
  EXPECT_EQ(onLoose, 8);
  EXPECT_EQ(detail::RoutineCount(), 0u);
}

TEST_F(TaskTest, StoppedRoutineNeverResumes) {
  bool fired = false;
  auto h = StartRoutine([](bool* f) -> Task<void> {
    co_await WaitUntil([] { return MainLoop::Get().FrameCount() > 3; });
    *f = true;
  }(&fired));
  EXPECT_TRUE(h.IsRunning());
  h.Stop();
  EXPECT_FALSE(h.IsRunning());
  loop().RunFrames(5);
  EXPECT_FALSE(fired);
}

// A running routine asks about itself (a tween of its own state) and about another: it runs
// until it stops itself, and then no longer counts as running though its step goes on.
TEST_F(TaskTest, RunningRoutineSeesItselfAndOthersAsTheyAre) {
  RoutineHandle self, other;
  std::vector<std::string> seen;
  other = StartRoutine([]() -> Task<void> {
    for (;;) co_await NextFrame();
  }());
  self = StartRoutine([](RoutineHandle* me, RoutineHandle* them, std::vector<std::string>* out) -> Task<void> {
    co_await NextFrame();
    out->push_back(std::string("self ") + (me->IsRunning() ? "running" : "stopped"));
    out->push_back(std::string("other ") + (them->IsRunning() ? "running" : "stopped"));
    them->Stop();
    out->push_back(std::string("other ") + (them->IsRunning() ? "running" : "stopped"));
    me->Stop();
    out->push_back(std::string("self ") + (me->IsRunning() ? "running" : "stopped"));
    co_await NextFrame();
    out->push_back("resumed after its stop");
  }(&self, &other, &seen));
  loop().RunFrames(3);
  EXPECT_EQ(seen, (std::vector<std::string>{"self running", "other running", "other stopped", "self stopped"}));
  EXPECT_FALSE(self.IsRunning());
  EXPECT_EQ(detail::RoutineCount(), 0u);
}

// Within one frame's walk: a routine that stops a later one, ends an earlier one's host or
// starts a new one changes the walk in place; the new one waits for the next frame.
TEST_F(TaskTest, RoutinesChangedDuringAWalkAreSteppedOnceInOrder) {
  std::vector<std::string> log;
  RoutineHandle later;
  auto host = GameObject::Create("Host");
  auto loopOf = [](std::vector<std::string>* l, std::string name) -> Task<void> {
    for (;;) {
      l->push_back(name);
      co_await NextFrame();
    }
  };
  StartRoutine(loopOf(&log, "hosted"), host->Handle());
  StartRoutine([](std::vector<std::string>* l, RoutineHandle* victim, GameObject* h,
                  std::function<Task<void>(std::vector<std::string>*, std::string)> make) -> Task<void> {
    co_await NextFrame();
    l->push_back("killer");
    victim->Stop();
    GameObject::DestroyImmediate(h);
    StartRoutine(make(l, "newcomer"));
    co_await NextFrame();
    l->push_back("killer");
  }(&log, &later, host.get(), loopOf));
  later = StartRoutine(loopOf(&log, "later"));
  log.clear();
  loop().RunFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"hosted", "killer", "newcomer"}));
  log.clear();
  loop().RunFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"killer", "newcomer"}));
  EXPECT_FALSE(later.IsRunning());
  EXPECT_EQ(detail::RoutineCount(), 1u);  // the newcomer
}

TEST_F(TaskTest, CompletionSetFromWorkerResumesOnMainThread) {
  Completion<int> c;
  int got = 0;
  StartRoutine([](Completion<int> c, int* out) -> Task<void> { *out = co_await c; }(c, &got));
  std::thread([c] { c.Set(7); }).join();
  EXPECT_FALSE(c.Set(8));
  loop().RunFrame();
  EXPECT_EQ(got, 7);
}

TEST_F(TaskTest, ExceptionEndsRoutineAndIsLogged) {
  Log::StartCapture();
  StartRoutine([]() -> Task<void> {
    co_await NextFrame();
    throw std::runtime_error("boom");
  }());
  loop().RunFrame();
  EXPECT_TRUE(Log::CapturedContains("boom"));
  Log::StopCapture();
}

}  // namespace
}  // namespace quorin::engine
