#include "engine/Task.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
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
