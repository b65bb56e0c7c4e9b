#include "engine/Task.h"

#include <functional>
#include <limits>
#include <memory>
#include <random>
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

// A frame whose length is no number leaves both clocks no number: no time is reached any more,
// but the routines waiting on frames go on, beside those passed by as waiting on time.
TEST_F(TaskTest, ClocksThatAreNoNumberStillResumeTheRoutinesWaitingOnFrames) {
  int frames = 0;
  bool timed = false;
  StartRoutine([](bool* d) -> Task<void> {
    co_await WaitSeconds(1.0);
    *d = true;
  }(&timed));
  StartRoutine([](int* n) -> Task<void> {
    for (;;) {
      co_await NextFrame();
      ++*n;
    }
  }(&frames));
  loop().RunFrames(3);  // the timed one is filed by now
  loop().RunFrame(std::numeric_limits<double>::quiet_NaN());
  loop().RunFrames(120);
  EXPECT_EQ(frames, 124);
  EXPECT_FALSE(timed);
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

// A condition's captures are let go once the routine waits for something else: a frame, a
// time, a fixed step or a frame's end.
TEST_F(TaskTest, AConditionsCapturesGoWhenTheRoutineWaitsForAnythingElse) {
  for (int next = 0; next < 5; ++next) {
    std::weak_ptr<int> watch;
    StartRoutine([](std::weak_ptr<int>* held, int then, int64_t at) -> Task<void> {
      auto h = std::make_shared<int>(0);
      *held = h;
      {  // a named awaiter, gone at the block's end (gcc 12 destroys a temporary one twice)
        WaitUntil until([h = std::move(h), at] { return *h == 0 && MainLoop::Get().FrameCount() >= at; });
        co_await until;
      }
      switch (then) {
        case 0: co_await NextFrame(); break;
        case 1: co_await WaitSeconds(1); break;
        case 2: co_await WaitSecondsRealtime(1); break;
        case 3: co_await WaitFixedStep{}; break;
        default: co_await WaitEndOfFrame{}; co_await NextFrame();
      }
    }(&watch, next, loop().FrameCount() + 1));
    EXPECT_FALSE(watch.expired()) << next;
    loop().RunFrame(0.001);
    EXPECT_TRUE(watch.expired()) << next;
    loop().RunFor(2);
    EXPECT_EQ(detail::RoutineCount(), 0u) << next;
  }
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

// Random routines over random frames: waits of every kind, hosts (some under others) turned off,
// on, destroyed and made anew, time scaled, paused and stopped, routines stopping and starting
// others as they run. The walks that pass by the routines whose time has not come resume, end
// and free the same routines in the same order, frame by frame, as walks that look at each.
struct RandomRoutines {
  std::mt19937 rng;
  std::vector<std::string> log;
  std::vector<std::shared_ptr<GameObject>> hosts;
  std::vector<RoutineHandle> handles;
  int names = 0;

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  void Note(const std::string& what) {
    log.push_back(what + " @" + std::to_string(MainLoop::Get().FrameCount()) + " " +
                  std::to_string(MainLoop::Get().Time()));
  }
  GameObject* AnyHost() {
    if (hosts.empty()) return nullptr;
    auto& h = hosts[static_cast<size_t>(Pick(static_cast<int>(hosts.size())))];
    return h && !h->destroyed() ? h.get() : nullptr;
  }
  void Start();
  void Shake() {  // what a routine or the frame does to the others
    switch (Pick(12)) {
      case 0:
        if (!handles.empty()) handles[static_cast<size_t>(Pick(static_cast<int>(handles.size())))].Stop();
        break;
      case 1: Start(); break;
      case 2:
        if (GameObject* h = AnyHost()) h->SetActive(!h->activeSelf());
        break;
      case 3:
        if (GameObject* h = AnyHost()) Pick(2) ? GameObject::Destroy(h) : GameObject::DestroyImmediate(h);
        break;
      case 4: hosts.push_back(GameObject::Create("Host", Pick(2) ? AnyHost() : nullptr)); break;
      default: break;
    }
  }
};

Task<void> RandomProgram(RandomRoutines* w, int name, int steps) {
  struct Ends {
    RandomRoutines* w;
    int name;
    ~Ends() { w->Note("end " + std::to_string(name)); }
  } ends{w, name};
  for (int k = 0; k < steps; ++k) {
    const double seconds = w->Pick(8) * 0.2 + (w->Pick(2) ? 1.0 / 60 : 0);
    switch (w->Pick(7)) {
      case 0: co_await WaitFrames{w->Pick(4)}; break;
      case 1:
      case 2: co_await WaitSeconds(seconds); break;
      case 3: co_await WaitSecondsRealtime(seconds); break;
      case 4: co_await WaitEndOfFrame{}; break;
      case 5: co_await WaitFixedStep{}; break;
      default: {
        const int64_t at = MainLoop::Get().FrameCount() + w->Pick(5);
        WaitUntil until([at] { return MainLoop::Get().FrameCount() >= at; });  // named: gcc 12 destroys a temporary awaiter twice
        co_await until;
      }
    }
    w->Note(std::to_string(name) + " step " + std::to_string(k));
    w->Shake();
  }
}

void RandomRoutines::Start() {
  if (handles.size() > 400) return;
  const int name = names++;
  std::weak_ptr<GameObject> host;
  if (GameObject* h = Pick(3) ? AnyHost() : nullptr) host = h->Handle();
  handles.push_back(StartRoutine(RandomProgram(this, name, 1 + Pick(12)), host));
}

std::vector<std::string> RunRandomRoutines(unsigned seed, bool pass) {
  detail::PassWaitingOnTime(pass);
  auto w = std::make_unique<RandomRoutines>();
  w->rng.seed(seed);
  for (int i = 0; i < 4; ++i) w->hosts.push_back(GameObject::Create("Host"));
  for (int i = 0; i < 12; ++i) w->Start();
  auto& loop = MainLoop::Get();
  static constexpr double kDeltas[] = {1.0 / 60, 1.0 / 60, 0.02, 0.1, 0.45};
  static constexpr double kScales[] = {1, 1, 0, 0.5, 3};
  for (int frame = 0; frame < 700; ++frame) {
    if (w->Pick(10) == 0) loop.SetTimeScale(kScales[w->Pick(5)]);
    if (w->Pick(25) == 0) loop.SetPaused(!loop.Paused());
    w->Shake();
    if (w->Pick(4) == 0) w->Start();
    loop.RunFrame(kDeltas[w->Pick(5)]);
  }
  MainLoop::Reset();
  auto log = std::move(w->log);
  detail::PassWaitingOnTime(true);
  return log;
}

TEST_F(TaskTest, RoutinesWaitingOnTimeArePassedByAsIfEachWereLookedAt) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    const auto looked = RunRandomRoutines(seed, false);
    const auto passed = RunRandomRoutines(seed, true);
    ASSERT_GT(looked.size(), 1000u);
    EXPECT_EQ(passed, looked) << "seed " << seed;
  }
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
