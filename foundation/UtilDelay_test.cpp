/*
 * Steps the main loop by hand and checks in which frame each delayed callback fires, or that it
 * never does. Calls that must come from inside a frame go through InNextFrame, which plants a
 * one-shot component, so frame numbers of call and callback can be compared. Most callbacks write
 * to locals by reference, so a routine must have fired or been stopped before its test returns.
 */
#include "foundation/UtilDelay.h"

#include <gtest/gtest.h>

#include <array>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

// Runs a closure once from its Update, so a test can call a helper from inside a frame.
struct OnUpdate : engine::Component {
  std::function<void()> fn;
  void Update() override {
    // The closure is taken out before it is called, so later frames find fn empty although the
    // object lives on in keep_.
    if (fn) std::exchange(fn, nullptr)();
  }
};

class UtilDelayTest : public testing::EngineTest {
 protected:
  int64_t frame() { return loop().FrameCount(); }
  // Calls `fn` from inside the next frame's update step.
  void InNextFrame(std::function<void()> fn) {
    auto go = engine::GameObject::Create("caller");
    // fn is set before the frame runs, so the component's first Update already finds it.
    go->AddComponent<OnUpdate>()->fn = std::move(fn);
    keep_.push_back(go);
    loop().RunFrame();
  }
  std::vector<std::shared_ptr<engine::GameObject>> keep_;
};

TEST_F(UtilDelayTest, FrameDelaysFireAtTheEndOfTheRightFrame) {
  int64_t calledIn = -1, fired0 = -1, fired1 = -1, fired2 = -1;
  bool zeroBeforeReturn = false;
  InNextFrame([&] {
    calledIn = frame();
    Util::DelayExecuteWithFrame(0, [&] { fired0 = frame(); });
    // Compared inside the closure, right after the call, to prove that a delay of 0 runs
    // synchronously and not merely in the same frame.
    zeroBeforeReturn = fired0 == calledIn;
    Util::DelayExecuteWithFrame(1, [&] { fired1 = frame(); });
    Util::DelayExecuteWithFrame(2, [&] { fired2 = frame(); });
  });
  EXPECT_TRUE(zeroBeforeReturn);
  EXPECT_EQ(fired1, calledIn);  // end of the same frame
  // Two ends of frame are needed: the calling frame's and the next one's, so nothing has fired
  // yet.
  EXPECT_EQ(fired2, -1);
  loop().RunFrame();
  EXPECT_EQ(fired2, calledIn + 1);
  // A zero-second delay asked for inside a frame fires in the next one.
  int64_t zeroSecondsIn = -1, zeroSecondsFired = -1;
  InNextFrame([&] {
    zeroSecondsIn = frame();
    Util::DelayExecuteWithSecond(0, [&] { zeroSecondsFired = frame(); });
  });
  loop().RunFrame();
  EXPECT_EQ(zeroSecondsFired, zeroSecondsIn + 1);
  // An empty callback is skipped.
  Util::DelayExecuteWithFrame(1, nullptr);
  Util::DelaySecondForTask(10, nullptr);
  Util::DelayFrameForTask(1, nullptr);
  Util::DelayExecuteWithSecond(0.01f, nullptr);
  // Long enough for the 10 ms delays as well as the one-frame ones, so each routine reaches its
  // test for an empty callback.
  loop().RunFor(0.1);
}

TEST_F(UtilDelayTest, SecondDelaysFollowTheTimeScaleAndTimeOutsDoNot) {
  bool fired = false, taskFired = false, waitDone = false;
  loop().SetTimeScale(0);
  Util::DelayExecuteWithSecond(1.0f, [&] { fired = true; });
  // The flag is a parameter, not a capture: the closure is a temporary that dies after this
  // statement, while the coroutine is still suspended and would read a dangling capture.
  engine::StartDetached([](bool& done) -> engine::Task<void> {
    co_await Util::WaitUntilWithTimeout([] { return false; }, std::chrono::milliseconds(500));
    done = true;
  }(waitDone));
  engine::Log::StartCapture();
  loop().RunFor(0.6);
  EXPECT_TRUE(waitDone);  // unscaled time ran on
  EXPECT_TRUE(engine::Log::CapturedContains("WaitUntilWithTimeout: Operation has timed out."));
  engine::Log::StopCapture();
  // Five more seconds at time scale 0 leave the one-second delay untouched, since its clock stands
  // still.
  loop().RunFor(5);
  EXPECT_FALSE(fired);
  loop().SetTimeScale(1);
  loop().RunFor(1.05);
  EXPECT_TRUE(fired);

  // Milliseconds, not seconds.
  Util::DelaySecondForTask(500, [&] { taskFired = true; });
  // 0.45 s is short of the 500 ms and the next 0.1 s passes it; read as seconds, 500 would not
  // fire here at all.
  loop().RunFor(0.45);
  EXPECT_FALSE(taskFired);
  loop().RunFor(0.1);
  EXPECT_TRUE(taskFired);
}

TEST_F(UtilDelayTest, WaitUntilWithTimeoutEndsAtFirstPollWithoutLogWhenTrue) {
  bool done = false;
  auto owner = std::make_shared<int>(1);
  engine::Log::StartCapture();
  engine::StartDetached([](bool& d, std::shared_ptr<int> keep) -> engine::Task<void> {
    std::array<char, 64> pad{};
    // The wait is named: GCC 12 destroys a lambda temporary inside a co_await expression twice.
    auto wait = Util::WaitUntilWithTimeout([keep, pad] { return *keep == 1 && pad[0] == 0; },
                                           std::chrono::milliseconds(100));
    co_await wait;
    d = true;
  }(done, owner));
  // No frame has run yet, so the wait must have ended at its first poll.
  EXPECT_TRUE(done);
  // The parameter and the predicate's captures each held a reference; a leaked copy would leave
  // the count above 1, and a double destruction would upset it too.
  EXPECT_EQ(owner.use_count(), 1);  // every copy of the predicate is gone, none twice
  // Runs well past the 100 ms limit, so a wait that was still alive would log its time-out by now.
  loop().RunFor(0.3);
  EXPECT_FALSE(engine::Log::CapturedContains("timed out"));
  engine::Log::StopCapture();

  // A throwing predicate completes the wait with that exception.
  bool caught = false;
  engine::StartDetached([](bool& c) -> engine::Task<void> {
    try {
      co_await Util::WaitUntilWithTimeout([]() -> bool { throw std::runtime_error("boom"); },
                                          std::chrono::milliseconds(100));
    } catch (const std::runtime_error&) {
      c = true;
    }
  }(caught));
  EXPECT_TRUE(caught);
}

TEST_F(UtilDelayTest, PredicateRoutinesStopWithTheirHostOrHandle) {
  auto host = engine::GameObject::Create("page");
  auto* comp = host->AddComponent<OnUpdate>();
  bool ready = false;
  int hosted = 0, stopped = 0, rooted = 0, task = 0;
  // Four routines watch the same flag but differ in ownership, so turning it true once shows which
  // of them survived.
  Util::DelayExecuteByHost(comp, [&] { ++hosted; }, [&] { return ready; });
  auto handle = Util::DelayExecute([&] { ++stopped; }, [&] { return ready; });
  Util::DelayExecute([&] { ++rooted; }, [&] { return ready; });
  Util::DelayExecutingForTask([&] { ++task; }, [&] { return ready; });
  loop().RunFrames(3);
  engine::GameObject::Destroy(host.get());
  handle.Stop();
  // A frame passes after the destroy and the stop, while the flag is still false, so neither
  // routine can fire on the way out.
  loop().RunFrame();
  ready = true;
  loop().RunFrames(3);
  EXPECT_EQ(hosted, 0);
  EXPECT_EQ(stopped, 0);
  EXPECT_EQ(rooted, 1);
  EXPECT_EQ(task, 1);

  // An empty f is an error at the moment the predicate turns true; nothing else breaks.
  engine::Log::StartCapture();
  // The predicate holds at the first check, so the empty f fails inside this call and the log can
  // be read without running a frame.
  Util::DelayExecute(nullptr, [] { return true; });
  EXPECT_TRUE(engine::Log::CapturedContains("Coroutine failed"));
  engine::Log::StopCapture();
}

TEST_F(UtilDelayTest, RootRoutinesFollowTheRootHostOnceSet) {
  auto root = engine::GameObject::Create("GameController");
  Util::SetRootHost(root->Handle());
  bool fired = false;
  Util::DelayExecuteWithSecond(1.0f, [&] { fired = true; });
  root->SetActive(false);
  // Runs past the full second, so only the inactive root can explain the missing callback.
  loop().RunFor(1.5);
  EXPECT_FALSE(fired);
  // The root host is process-wide; left set, it would tie root routines of later tests to this
  // test's object.
  Util::SetRootHost({});
}

TEST_F(UtilDelayTest, NotStartedFormsRunWhenTheCallerHostsThem) {
  int calls = 0;
  auto routine = Util::DelayExecutingWithSecond(0.5f, [&] { ++calls; });
  // A whole second passes before the start, showing that the 0.5 s counts from the start and not
  // from the creation.
  loop().RunFor(1);
  EXPECT_EQ(calls, 0);
  engine::StartDetached(std::move(routine));
  engine::StartDetached(Util::DelayExecutingWithFrame(1, [&] { ++calls; }));
  engine::StartDetached(Util::DelayExecuting([&] { ++calls; }, [] { return true; }));
  // Only the predicate form has fired, at its first check; the other two need the loop to run.
  EXPECT_EQ(calls, 1);
  loop().RunFor(0.6);
  EXPECT_EQ(calls, 3);
}

TEST_F(UtilDelayTest, ThreadPoolMethodCallsBackOnTheMainThread) {
  auto mainId = std::this_thread::get_id();
  std::thread::id calledOn;
  Util::ThreadPoolMethod([&] { calledOn = std::this_thread::get_id(); });
  // A default thread id stands for no thread, so the loop runs until the callback has written a
  // real one.
  EXPECT_TRUE(loop().RunUntil([&] { return calledOn != std::thread::id(); }, 5.0));
  EXPECT_TRUE(calledOn == mainId);
}

}  // namespace
}  // namespace quorin
