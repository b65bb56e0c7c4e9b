#include "engine/MainLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <thread>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SettleChecks.h"
#include "engine/Task.h"
#include "testing/EngineTest.h"

namespace quorin::engine {
namespace {

using quorin::testing::EngineTest;

struct Recorder : Component {
  std::vector<std::string>* log;
  explicit Recorder(std::vector<std::string>* l) : log(l) {}
  void Awake() override { log->push_back("Awake"); }
  void OnEnable() override { log->push_back("OnEnable"); }
  void Start() override { log->push_back("Start"); }
  void Update() override { log->push_back("Update"); }
  void FixedUpdate() override { ++fixed; }
  void LateUpdate() override { log->push_back("LateUpdate"); }
  void OnDisable() override { log->push_back("OnDisable"); }
  void OnDestroy() override { log->push_back("OnDestroy"); }
  int fixed = 0;
};

class MainLoopTest : public EngineTest {
 protected:
  std::vector<std::string> log;  // outlives the objects (reset in TearDown)
  // With nothing left asked, what is posted is taken at the next frame.
  void ExpectTheNextFrameTakesWhatIsPosted() {
    bool taken = false;
    MainLoop::Post([&] { taken = true; });
    loop().RunFrame();
    EXPECT_TRUE(taken);
  }
};

TEST_F(MainLoopTest, LifecycleRunsInEngineOrder) {
  auto go = GameObject::Create("A");
  go->AddComponent<Recorder>(&log);
  EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable"}));
  loop().RunFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update", "LateUpdate"}));
  log.clear();
  go->SetActive(false);
  loop().RunFrame();
  go->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"OnDisable", "OnEnable"}));
  log.clear();
  GameObject::Destroy(go.get());
  EXPECT_FALSE(go->destroyed());  // only at the end of the frame
  loop().RunFrame();
  EXPECT_TRUE(go->destroyed());
  EXPECT_EQ(log, (std::vector<std::string>{"Update", "LateUpdate", "OnDisable", "OnDestroy"}));
}

TEST_F(MainLoopTest, InactiveObjectAwakesOnFirstActivation) {
  auto parent = GameObject::Create("P");
  parent->SetActive(false);
  auto child = GameObject::Create("C", parent.get());
  child->AddComponent<Recorder>(&log);
  loop().RunFrames(2);
  EXPECT_TRUE(log.empty());
  parent->SetActive(true);
  loop().RunFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update", "LateUpdate"}));
}

// A platform's loop hooked to ours runs before each frame's work, survives Reset, and stops
// once removed, also when it removes itself from inside its own call.
TEST_F(MainLoopTest, FrameHooksRunBeforeEachFrameUntilRemoved) {
  auto& loop = MainLoop::Get();
  std::vector<std::string> seen;
  auto obj = GameObject::Create("R");
  obj->AddComponent<Recorder>(&seen);
  int id = loop.AddFrameHook([&] { seen.push_back("hook"); });
  int once = 0;
  int self = 0;
  self = loop.AddFrameHook([&] {
    ++once;
    loop.RemoveFrameHook(self);
  });
  loop.RunFrames(2);
  auto first = [&](const char* what) { return std::find(seen.begin(), seen.end(), what) - seen.begin(); };
  EXPECT_LT(first("hook"), first("Start"));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "hook"), 2);
  EXPECT_EQ(once, 1);
  MainLoop::Reset();
  seen.clear();
  loop.RunFrame();
  EXPECT_EQ(seen, std::vector<std::string>{"hook"});
  loop.RemoveFrameHook(id);
  loop.RunFrame();
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(MainLoopTest, FixedStepsAreFiftyPerSecondOfScaledTime) {
  auto go = GameObject::Create("A");
  auto* r = go->AddComponent<Recorder>(&log);
  loop().RunFor(1.0);
  EXPECT_EQ(r->fixed, 50);
  EXPECT_NEAR(loop().FixedTime(), 1.0, 1e-9);
  loop().SetTimeScale(0.5);
  loop().RunFor(1.0);
  EXPECT_EQ(r->fixed, 75);
  EXPECT_NEAR(loop().Time(), 1.5, 1e-6);
  EXPECT_NEAR(loop().UnscaledTime(), 2.0, 1e-6);
  loop().SetPaused(true);
  loop().RunFor(1.0);
  EXPECT_EQ(r->fixed, 75);
}

// Components of classes that keep some of the do-nothing frame calls, including one that gets
// its call from a base class and one that removes a later one during the walk: each phase calls
// exactly the components with a call of their own, in the order they were added.
struct Tagged : Component {
  std::vector<std::string>* log = nullptr;
  std::string tag;
  void Say(const char* phase) { log->push_back(tag + ":" + phase); }
};
struct OnlyUpdate : Tagged {
  void Update() override { Say("Update"); }
};
struct OnlyLate : Tagged {
  void LateUpdate() override { Say("Late"); }
};
struct OnlyFixed : Tagged {
  void FixedUpdate() override { Say("Fixed"); }
};
struct InheritsUpdate : OnlyUpdate {};
struct Silent : Tagged {};
struct Remover : Tagged {
  Component* victim = nullptr;
  void Update() override {
    Say("Update");
    if (victim) GameObject::DestroyImmediate(victim->gameObject());
    victim = nullptr;
  }
};

// GCC and Clang tell the loop which calls a component's class replaces; under other compilers
// every component is walked in every phase (the same calls are made, the base's do nothing).
#if (defined(__GNUC__) && !defined(__clang__)) || (defined(__clang__) && !defined(_MSC_VER))
constexpr size_t kSilentOnes = 1;
#else
constexpr size_t kSilentOnes = 0;
#endif

TEST_F(MainLoopTest, EachPhaseCallsOnlyItsOwnComponentsInAddOrder) {
  auto go = GameObject::Create("A");
  auto other = GameObject::Create("B");
  auto add = [&](auto* c, const char* tag) {
    c->log = &log;
    c->tag = tag;
    return c;
  };
  add(go->AddComponent<OnlyLate>(), "late1");
  add(go->AddComponent<Silent>(), "silent");
  add(go->AddComponent<OnlyUpdate>(), "upd1");
  auto* remover = add(go->AddComponent<Remover>(), "remover");
  add(go->AddComponent<InheritsUpdate>(), "inherits");
  add(go->AddComponent<OnlyFixed>(), "fixed");
  auto* victim = add(other->AddComponent<OnlyUpdate>(), "victim");
  add(go->AddComponent<OnlyLate>(), "late2");
  EXPECT_EQ(loop().PhaseComponentCount(), 8u - kSilentOnes);  // all but the silent one

  loop().RunFrame(0.02);  // the fixed step runs before the first Start
  EXPECT_EQ(log, (std::vector<std::string>{"upd1:Update", "remover:Update", "inherits:Update", "victim:Update",
                                           "late1:Late", "late2:Late"}));
  log.clear();
  remover->victim = victim;  // destroyed during the walk, after its place in the list
  loop().RunFrame(0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"fixed:Fixed", "upd1:Update", "remover:Update", "inherits:Update",
                                           "late1:Late", "late2:Late"}));
  EXPECT_EQ(loop().PhaseComponentCount(), 7u - kSilentOnes);
  log.clear();
  auto* late3 = add(go->AddComponent<OnlyLate>(), "late3");  // added outside a frame: joins next frame
  go->SetActive(false);
  loop().RunFrame(0.02);
  EXPECT_TRUE(log.empty());
  go->SetActive(true);
  late3->SetEnabled(false);
  loop().RunFrame(0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"fixed:Fixed", "upd1:Update", "remover:Update", "inherits:Update",
                                           "late1:Late", "late2:Late"}));
  log.clear();
  late3->SetEnabled(true);
  loop().RunFrame(0.02);
  EXPECT_EQ(log.back(), "late3:Late");
}

// A resting component is left out of every phase until it is woken: by a call, by its time, by
// its group; it comes back at its place in the order, and a rest that ended otherwise (woken,
// replaced, its component destroyed) is not ended again by a later time or group.
struct EveryPhase : Tagged {
  void Update() override { Say("Update"); }
  void FixedUpdate() override { Say("Fixed"); }
  void LateUpdate() override { Say("Late"); }
};

TEST_F(MainLoopTest, RestingComponentsSitOutTheFramesUntilWokenAndKeepTheirPlace) {
  auto go = GameObject::Create("A");
  auto add = [&](const char* tag) {
    auto* c = go->AddComponent<EveryPhase>();
    c->log = &log;
    c->tag = tag;
    return c;
  };
  EveryPhase* a = add("a");
  EveryPhase* b = add("b");
  EveryPhase* c = add("c");
  auto frame = [&] {
    log.clear();
    loop().RunFrame(0.02);
    return log;
  };
  auto names = [](std::vector<std::string> l) {
    std::string s;
    for (auto& e : l) s += e + " ";
    return s;
  };
  frame();
  EXPECT_EQ(names(frame()), "a:Fixed b:Fixed c:Fixed a:Update b:Update c:Update a:Late b:Late c:Late ");

  a->Rest();
  EXPECT_TRUE(a->resting());
  EXPECT_EQ(names(frame()), "b:Fixed c:Fixed b:Update c:Update b:Late c:Late ");
  a->SetEnabled(false);  // disabled while resting, then enabled: still resting
  a->SetEnabled(true);
  EXPECT_EQ(names(frame()), "b:Fixed c:Fixed b:Update c:Update b:Late c:Late ");
  a->Wake();
  EXPECT_EQ(names(frame()), "a:Fixed b:Fixed c:Fixed a:Update b:Update c:Update a:Late b:Late c:Late ");

  // Timed: woken at the first frame whose time reaches it (frames of 0.02 s).
  const double t0 = loop().Time();
  b->RestUntil(t0 + 0.06);
  c->RestUntil(t0 + 0.02);
  c->Rest();  // replaces its timed rest: its time no longer wakes it
  EXPECT_EQ(names(frame()), "a:Fixed a:Update a:Late ");
  EXPECT_EQ(names(frame()), "a:Fixed a:Update a:Late ");
  EXPECT_EQ(names(frame()), "a:Fixed b:Fixed a:Update b:Update a:Late b:Late ");
  EXPECT_FALSE(b->resting());
  EXPECT_TRUE(c->resting());

  // Counted in frames: woken at the frame whose count reaches it; a rest renewed before leaves
  // the old count waking nothing.
  a->RestUntilFrame(loop().FrameCount() + 2);
  b->RestUntilFrame(loop().FrameCount() + 1);
  b->Wake();
  b->RestUntilFrame(loop().FrameCount() + 3);
  EXPECT_TRUE(frame().empty());
  EXPECT_EQ(names(frame()), "a:Fixed a:Update a:Late ");
  EXPECT_EQ(names(frame()), "a:Fixed b:Fixed a:Update b:Update a:Late b:Late ");
  EXPECT_FALSE(a->resting());
  EXPECT_FALSE(b->resting());
  a->RestUntilFrame(loop().FrameCount());  // a count already reached: woken at the next frame
  EXPECT_EQ(names(frame()), "a:Fixed b:Fixed a:Update b:Update a:Late b:Late ");

  // A group wakes those still resting on it.
  RestGroup group;
  group.Rest(a);
  group.Rest(b);
  group.Rest(c);
  b->Wake();
  b->RestUntil(loop().Time() + 1);  // resting again, not on the group
  EXPECT_TRUE(frame().empty());
  group.WakeAll();
  EXPECT_EQ(names(frame()), "a:Fixed c:Fixed a:Update c:Update a:Late c:Late ");
  EXPECT_TRUE(b->resting());

  // Destroyed while resting on a group and a time: neither touches it afterwards.
  group.Rest(c);
  c->RestUntil(loop().Time() + 0.02);
  group.Rest(c);
  GameObject::DestroyImmediate(go.get());
  group.WakeAll();
  EXPECT_TRUE(frame().empty());
  EXPECT_TRUE(frame().empty());
}

// Timed rests by the hundred (a crowd's markers): each component runs in exactly the frames a
// plain account of its rest gives, whatever the order the rests were taken in, with many on the
// same time, times gone by and far off, rests renewed earlier and later, woken by a call or left
// to their time, over short frames, paused ones and long jumps.
struct TimedRester : Component {
  int64_t ran = -1;  // the frame it last updated in
  void Update() override { ran = MainLoop::Get().FrameCount(); }
};

TEST_F(MainLoopTest, TimedRestsEndAtTheFirstFrameThatReachesTheirTime) {
  auto go = GameObject::Create("Timed");
  std::vector<TimedRester*> cs;
  for (int i = 0; i < 300; ++i) cs.push_back(go->AddComponent<TimedRester>());
  // The plain account: resting until a time (NaN: not resting), or without one (infinity).
  std::vector<double> until(cs.size(), std::nan(""));
  std::mt19937 rng(182);
  loop().RunFrame(0.02);
  for (int f = 0; f < 600; ++f) {
    const double now = loop().Time();
    for (int k = 0; k < 40; ++k) {
      const size_t i = rng() % cs.size();
      switch (rng() % 5) {
        case 0:
        case 1: {
          // On a frame's time, between frames or at once; many the same; some gone by, some far.
          double t = now + 0.02 * static_cast<double>(rng() % 8) + (rng() % 3 == 0 ? 0.013 : 0.0);
          if (rng() % 10 == 0) t = now - 0.5 * static_cast<double>(rng() % 3);
          if (rng() % 10 == 0) t = now + static_cast<double>(rng() % 2600) / 128;
          if (rng() % 50 == 0) t = INFINITY;
          cs[i]->RestUntil(t);
          until[i] = t;
          break;
        }
        case 2:
          cs[i]->Wake();
          until[i] = std::nan("");
          break;
        case 3:
          cs[i]->Rest();
          until[i] = INFINITY;
          break;
        default:
          break;
      }
    }
    const int step = static_cast<int>(rng() % 40);
    loop().SetPaused(step == 0);
    loop().RunFrame(step == 1 ? 3.0 : step == 2 ? 9.5 : step == 3 ? 1.0 / 128 : 0.02);
    const double t = loop().Time();
    for (size_t i = 0; i < cs.size(); ++i) {
      if (!std::isnan(until[i]) && until[i] <= t + 1e-9) until[i] = std::nan("");
      const bool ran = cs[i]->ran == loop().FrameCount();
      ASSERT_EQ(ran, std::isnan(until[i])) << "frame " << f << " component " << i;
      ASSERT_EQ(cs[i]->resting(), !ran) << "frame " << f << " component " << i;
    }
  }
  // Rests about 8 s ahead, on either side of the farthest the frames keep at hand, and first
  // a frame short of them, then one far past them all: every one ends there.
  loop().SetPaused(false);
  const double now = loop().Time();
  for (size_t i = 0; i < cs.size(); ++i) cs[i]->RestUntil(now + (1000 + static_cast<double>(i) / 10) / 128);
  loop().RunFrame(0.02);
  for (TimedRester* c : cs) ASSERT_TRUE(c->resting());
  loop().RunFrame(9.5);
  for (size_t i = 0; i < cs.size(); ++i) ASSERT_EQ(cs[i]->ran, loop().FrameCount()) << i;
}

// Rests counted in frames and on a group by the hundred (a crowd's level-of-detail switchers,
// its far bikes and markers): each component runs in exactly the frames a plain account of its
// rest gives, with counts gone by, reached, near, just within and past the frames kept at hand
// and far off, rests renewed and woken early, rests taken from within the component's own update,
// groups woken beat after beat, and components destroyed while resting.
struct FrameRester : Component {
  int64_t ran = -1;  // the frame it last updated in
  std::function<void(FrameRester*)> onUpdate;
  void Update() override {
    ran = MainLoop::Get().FrameCount();
    if (onUpdate) onUpdate(this);
  }
};

TEST_F(MainLoopTest, FrameAndGroupRestsEndAtTheFrameThePlainAccountGives) {
  constexpr int kCount = 300;
  std::vector<std::shared_ptr<GameObject>> objects;
  std::vector<FrameRester*> cs;
  // The plain account: the frame whose count ends the rest (-1: not resting; INT64_MAX: not by
  // a count), on the group or not, destroyed or not.
  std::vector<int64_t> until(kCount, -1);
  std::vector<bool> onGroup(kCount, false), gone(kCount, false);
  RestGroup group;
  std::mt19937 rng(14);
  auto pickFrame = [&](int64_t now) {
    switch (rng() % 8) {
      case 0: return now - static_cast<int64_t>(rng() % 4);  // gone by or reached
      case 1: return now + 62 + static_cast<int64_t>(rng() % 5);  // about the edge of those at hand
      case 2: return now + 64 + static_cast<int64_t>(rng() % 400);
      case 3: return rng() % 20 == 0 ? INT64_MAX - 1 : now + static_cast<int64_t>(rng() % 3);
      default: return now + 1 + static_cast<int64_t>(rng() % 12);
    }
  };
  // A rest for a count taken at frame count `now` ends at the next frame if the count is reached.
  auto restFor = [&](size_t i, int64_t frame, int64_t now) {
    cs[i]->RestUntilFrame(frame);
    until[i] = std::max(frame, now + 1);
    onGroup[i] = false;
  };
  for (int i = 0; i < kCount; ++i) {
    objects.push_back(GameObject::Create("F"));
    auto* c = objects.back()->AddComponent<FrameRester>();
    const size_t at = cs.size();
    // Some rest again from their own update, as a switcher does.
    if (i % 3 == 0)
      c->onUpdate = [&, at](FrameRester*) {
        if (rng() % 2) restFor(at, pickFrame(MainLoop::Get().FrameCount()), MainLoop::Get().FrameCount());
      };
    cs.push_back(c);
  }
  loop().RunFrame(0.02);
  for (int f = 0; f < 900; ++f) {
    const int64_t now = loop().FrameCount();
    for (int k = 0; k < 30; ++k) {
      const size_t i = rng() % cs.size();
      if (gone[i]) continue;
      switch (rng() % 9) {
        case 0:
        case 1:
        case 2: restFor(i, pickFrame(now), now); break;
        case 3:
          cs[i]->Wake();
          until[i] = -1;
          onGroup[i] = false;
          break;
        case 4:
          cs[i]->Rest();
          until[i] = INT64_MAX;
          onGroup[i] = false;
          break;
        case 5:
          group.Rest(cs[i]);
          until[i] = INT64_MAX;
          onGroup[i] = true;
          break;
        case 6:
          if (rng() % 30 == 0) {
            GameObject::DestroyImmediate(objects[i].get());
            gone[i] = true;
          }
          break;
        default: break;
      }
    }
    if (rng() % 6 == 0) {  // a beat
      group.WakeAll();
      for (size_t i = 0; i < cs.size(); ++i)
        if (onGroup[i]) {
          until[i] = -1;
          onGroup[i] = false;
        }
    }
    // Before the frame, as its own update may rest it again.
    std::vector<bool> due(cs.size());
    for (size_t i = 0; i < cs.size(); ++i) due[i] = !gone[i] && until[i] <= now + 1;
    loop().RunFrame(0.02);
    for (size_t i = 0; i < cs.size(); ++i) {
      if (gone[i]) continue;
      const bool ran = cs[i]->ran == loop().FrameCount();
      ASSERT_EQ(ran, due[i]) << "frame " << f << " component " << i;
      if (ran && (until[i] <= now + 1)) until[i] = -1;  // not rested again in its update
    }
  }
  for (size_t i = 0; i < cs.size(); ++i) {
    if (!gone[i]) {
      EXPECT_EQ(cs[i]->resting(), until[i] != -1) << i;
    }
  }
}

// The frame's walk visits, in order, every component that may run at the moment the walk comes
// to it, whatever those before it changed: across a crowd's hundreds of slots, components rest,
// wake, are disabled and enabled, their objects deactivated, activated and destroyed, and
// newcomers are added, by the components that run before them and after them.
struct Walker : Component {
  std::function<void(Walker*)> onUpdate;
  size_t place = 0;  // in the order added
  bool started = false;
  void Start() override { started = true; }
  void Update() override { onUpdate(this); }
};
// Runs after the walk of the updates.
struct AfterWalk : Component {
  std::function<void()> onLate;
  void LateUpdate() override { onLate(); }
};

TEST_F(MainLoopTest, TheWalkVisitsEveryComponentThatMayRunWhenItComesToIt) {
  std::vector<std::shared_ptr<GameObject>> objects;  // kept, so that destroyed walkers stay readable
  std::vector<Walker*> order;
  uint32_t seed = 3;
  auto rnd = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  auto mayRun = [](const Walker* w) {
    return w->started && !w->destroyed() && w->IsActiveAndEnabled() && !w->resting();
  };
  size_t frameStart = 0, last = 0;  // walkers at the frame's start; one past the last visited
  int visits = 0, missed = 0;
  std::function<void(Walker*)> step;
  auto add = [&] {
    objects.push_back(GameObject::Create("W"));
    auto* w = objects.back()->AddComponent<Walker>();
    w->place = order.size();
    w->onUpdate = step;
    order.push_back(w);
  };
  step = [&](Walker* self) {
    ++visits;
    missed += !mayRun(self);  // (counted as a fault too: visited while it may not run)
    for (size_t j = last; j < self->place; ++j) missed += mayRun(order[j]);
    last = self->place + 1;
    Walker* other = order[rnd(static_cast<uint32_t>(order.size()))];
    switch (rnd(12)) {
      case 0: other->Rest(); break;
      case 1: other->RestUntil(engine::MainLoop::Get().Time() + 0.05); break;
      case 2: other->Wake(); break;
      case 3: other->SetEnabled(!other->enabled()); break;
      case 4: other->gameObject()->SetActive(!other->gameObject()->activeSelf()); break;
      case 5:
        if (rnd(8) == 0) GameObject::Destroy(other->gameObject());
        break;
      case 6:
        if (rnd(4) == 0) add();
        break;
      default: break;
    }
  };
  for (int i = 0; i < 700; ++i) add();
  auto closer = GameObject::Create("AfterWalk");
  closer->AddComponent<AfterWalk>()->onLate = [&] {
    for (size_t j = last; j < frameStart; ++j) missed += mayRun(order[j]);
  };
  for (int frame = 0; frame < 40; ++frame) {
    frameStart = order.size();
    last = 0;
    loop().RunFrame(0.02);
  }
  EXPECT_EQ(missed, 0);
  EXPECT_GT(visits, 5000);
}

// Runs `act` in its update (once, at the frame it is armed for).
struct Actor : Component {
  std::function<void()> act;
  void Update() override {
    if (act) std::exchange(act, nullptr)();
  }
};

// A component switched on, brought into an active tree or destroyed by one before it in the
// walk: one not started yet sits out the rest of that walk and is started before the late
// updates; one destroyed at once is not called again; one whose destruction waits for the
// frame's end still runs.
TEST_F(MainLoopTest, TheWalkPassesOverComponentsNotStartedOrDestroyedByThoseBeforeThem) {
  struct Case {
    const char* what;
    std::function<void(GameObject*, Recorder*)> setUp;  // before the first frame
    std::function<void(GameObject*, Recorder*)> act;    // in the walk, before the recorder's turn
    std::vector<std::string> heard;                     // the recorder's calls in the frame of the act
  };
  const Case cases[] = {
      {"switched on", [](GameObject*, Recorder* r) { r->SetEnabled(false); },
       [](GameObject*, Recorder* r) { r->SetEnabled(true); }, {"OnEnable", "Start", "LateUpdate"}},
      {"object activated", [](GameObject* go, Recorder*) { go->SetActive(false); },
       [](GameObject* go, Recorder*) { go->SetActive(true); }, {"OnEnable", "Start", "LateUpdate"}},
      {"destroyed at once", nullptr, [](GameObject* go, Recorder*) { GameObject::DestroyImmediate(go); },
       {"OnDisable", "OnDestroy"}},
      {"destroyed at the frame's end", nullptr, [](GameObject* go, Recorder*) { GameObject::Destroy(go); },
       {"Update", "LateUpdate", "OnDisable", "OnDestroy"}},
      {"its component destroyed at the frame's end", nullptr,
       [](GameObject* go, Recorder* r) { go->DestroyComponent(r); }, {"Update", "LateUpdate", "OnDisable", "OnDestroy"}},
      {"switched off and on again", nullptr,
       [](GameObject*, Recorder* r) {
         r->SetEnabled(false);
         r->SetEnabled(true);
       },
       {"OnDisable", "OnEnable", "Update", "LateUpdate"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> heard;
    auto first = GameObject::Create("First");
    auto* actor = first->AddComponent<Actor>();
    auto second = GameObject::Create("Second");
    auto* recorder = second->AddComponent<Recorder>(&heard);
    if (c.setUp) c.setUp(second.get(), recorder);
    loop().RunFrames(2);
    heard.clear();
    GameObject* object = second.get();
    actor->act = [&] { c.act(object, recorder); };
    loop().RunFrame();
    EXPECT_EQ(heard, c.heard);
    // The frame after, the recorder still there runs as every other.
    heard.clear();
    loop().RunFrame();
    const bool gone = c.heard.back() == "OnDestroy";
    const std::vector<std::string> after = gone ? std::vector<std::string>{} : std::vector<std::string>{"Update", "LateUpdate"};
    EXPECT_EQ(heard, after);
    GameObject::DestroyImmediate(first.get());
    if (!gone) GameObject::DestroyImmediate(second.get());
  }
}

// Logs its number at each update.
struct Numbered : Component {
  std::vector<int>* log = nullptr;
  int number = 0;
  void Update() override { log->push_back(number); }
};

// Lists of every length about the 64 slots the walk takes together, short and long, the
// components to run among those switched off and resting anywhere (the last alone, the first
// alone, runs of them, one at each end of a run of 64): each frame runs exactly those, in their
// order.
TEST_F(MainLoopTest, TheWalkFindsTheComponentsToRunInListsOfEveryLength) {
  for (const int n : {1, 2, 15, 16, 17, 18, 31, 32, 33, 47, 63, 64, 65, 100, 127, 128, 129, 600}) {
    for (int pattern = 0; pattern < 6; ++pattern) {
      SCOPED_TRACE(std::to_string(n) + " components, pattern " + std::to_string(pattern));
      std::mt19937 rng(static_cast<unsigned>(n * 10 + pattern));
      std::vector<int> log;
      std::vector<std::shared_ptr<GameObject>> objects;
      std::vector<Numbered*> all;
      for (int k = 0; k < n; ++k) {
        objects.push_back(GameObject::Create("N"));
        all.push_back(objects.back()->AddComponent<Numbered>());
        all.back()->log = &log;
        all.back()->number = k;
      }
      loop().RunFrame();  // all started
      std::vector<int> expected;
      for (int k = 0; k < n; ++k) {
        bool runs = false;
        switch (pattern) {
          case 0: runs = rng() % 3 == 0; break;
          case 1: runs = k == n - 1; break;
          case 2: runs = k == 0; break;
          case 3: runs = k % 16 != 5; break;
          case 4: runs = k % 64 == 0 || k % 64 == 63; break;
          default: runs = (k / 7) % 2 == 1; break;
        }
        if (runs) expected.push_back(k);
        else if (rng() % 2) all[static_cast<size_t>(k)]->SetEnabled(false);
        else all[static_cast<size_t>(k)]->Rest();
      }
      for (int frame = 0; frame < 2; ++frame) {
        log.clear();
        loop().RunFrame();
        EXPECT_EQ(log, expected);
      }
      for (auto& o : objects) GameObject::DestroyImmediate(o.get());
    }
  }
}

// Components leaving in any order, at once and at the frame's end, among newcomers: the counts
// follow, the lists keep no place of one gone past the frame's end, and those that stay run in
// the order they were added and are left out when switched off or put to rest (their places
// moved as those before them went).
TEST_F(MainLoopTest, TheListsFollowComponentsGoneInAnyOrder) {
  struct Entry {
    std::shared_ptr<GameObject> object;
    Numbered* numbered = nullptr;
    bool everyPhase = false;  // with a second component, of every phase
    bool gone = false, sittingOut = false;
  };
  std::vector<Entry> entries;
  std::vector<int> log;
  std::vector<std::string> quiet;  // the second components' calls
  std::mt19937 rng(77);
  auto add = [&] {
    Entry e;
    e.object = GameObject::Create("N");
    e.everyPhase = rng() % 2 == 0;
    if (e.everyPhase) e.object->AddComponent<EveryPhase>()->log = &quiet;
    e.numbered = e.object->AddComponent<Numbered>();
    e.numbered->log = &log;
    e.numbered->number = static_cast<int>(entries.size());
    entries.push_back(std::move(e));
  };
  for (int k = 0; k < 300; ++k) add();
  loop().RunFrame();
  // A component of every call has three slots; one of the update alone has one (three where
  // the loop cannot tell the calls a class replaces).
  const size_t numberedSlots = kSilentOnes ? 1 : 3;
  for (int frame = 0; frame < 30; ++frame) {
    for (Entry& e : entries) {
      if (e.gone || !e.sittingOut) continue;
      e.numbered->SetEnabled(true);
      e.numbered->Wake();
      e.sittingOut = false;
    }
    for (int k = 0; k < 12; ++k) {
      Entry& e = entries[rng() % entries.size()];
      if (e.gone) continue;
      e.gone = true;
      if (rng() % 2) GameObject::DestroyImmediate(e.object.get());
      else GameObject::Destroy(e.object.get());
    }
    for (int k = 0; k < 4; ++k) add();
    loop().RunFrame();  // the newcomers start; those destroyed at its end leave
    size_t components = 0, slots = 0;
    for (const Entry& e : entries) {
      if (e.gone) continue;
      components += e.everyPhase ? 2 : 1;
      slots += (e.everyPhase ? 3 : 0) + numberedSlots;
    }
    ASSERT_EQ(loop().RegisteredComponentCount(), components) << "frame " << frame;
    ASSERT_EQ(loop().ActiveComponentCount(), components) << "frame " << frame;
    ASSERT_EQ(loop().PhaseComponentCount(), components) << "frame " << frame;
    ASSERT_EQ(loop().PhaseSlotCount(), slots) << "frame " << frame;
    std::vector<int> expected;
    for (Entry& e : entries) {
      if (e.gone) continue;
      e.sittingOut = rng() % 5 == 0;
      if (!e.sittingOut) expected.push_back(e.numbered->number);
      else if (rng() % 2) e.numbered->SetEnabled(false);
      else e.numbered->Rest();
    }
    log.clear();
    loop().RunFrame();
    ASSERT_EQ(log, expected) << "frame " << frame;
  }
}

// A frame run within a component's update (a wait that steps the loop) starts and runs a
// component added just before it; the walk it interrupted goes on over the components it knew,
// so the newcomer's update is not run a second time in that frame.
TEST_F(MainLoopTest, AFrameRunWithinTheWalkLeavesItToTheComponentsItKnew) {
  std::vector<int> log;
  std::vector<std::shared_ptr<GameObject>> objects;
  objects.push_back(GameObject::Create("Stepper"));
  auto* stepper = objects.back()->AddComponent<Actor>();
  for (int k = 0; k < 3; ++k) {
    objects.push_back(GameObject::Create("N"));
    auto* n = objects.back()->AddComponent<Numbered>();
    n->log = &log;
    n->number = k;
  }
  loop().RunFrame();
  stepper->act = [&] {
    objects.push_back(GameObject::Create("Newcomer"));
    auto* n = objects.back()->AddComponent<Numbered>();
    n->log = &log;
    n->number = 9;
    loop().RunFrame();
  };
  log.clear();
  loop().RunFrame();
  EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 9, 0, 1, 2}));
  log.clear();
  loop().RunFrame();
  EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 9}));
}

// Deactivates its object again when it is enabled, while `refuse` is set.
struct Refuser : OnlyUpdate {
  bool refuse = false;
  void OnEnable() override {
    if (refuse) gameObject()->SetActive(false);
  }
};

TEST_F(MainLoopTest, ComponentsSitOutTheFramesWhileTheirObjectOrAParentIsInactive) {
  auto root = GameObject::Create("Root");
  auto mid = GameObject::Create("Mid", root.get());
  auto leaf = GameObject::Create("Leaf", mid.get());
  auto other = GameObject::Create("Other");
  auto add = [&](GameObject* go, const char* tag) {
    auto* c = go->AddComponent<OnlyUpdate>();
    c->log = &log;
    c->tag = tag;
    return c;
  };
  add(root.get(), "root");
  add(leaf.get(), "leaf");
  auto* refuser = leaf->AddComponent<Refuser>();
  refuser->log = &log;
  refuser->tag = "refuser";
  auto frame = [&] {
    log.clear();
    loop().RunFrame(0.02);
    std::string s;
    for (auto& e : log) s += e + " ";
    return s;
  };
  EXPECT_EQ(frame(), "root:Update leaf:Update refuser:Update ");
  mid->SetActive(false);  // a parent between: the leaf's components stop, the root's go on
  EXPECT_EQ(frame(), "root:Update ");
  root->SetActive(false);
  mid->SetActive(true);  // still under an inactive root
  EXPECT_EQ(frame(), "");
  root->SetActive(true);
  EXPECT_EQ(frame(), "root:Update leaf:Update refuser:Update ");
  // Moved under an inactive object, and back.
  other->SetActive(false);
  leaf->SetParent(other.get());
  EXPECT_EQ(frame(), "root:Update ");
  leaf->SetParent(nullptr);
  EXPECT_EQ(frame(), "root:Update leaf:Update refuser:Update ");
  // A handler that deactivates its object as it comes back keeps it out of the frames.
  leaf->SetActive(false);
  refuser->refuse = true;
  leaf->SetActive(true);
  EXPECT_FALSE(leaf->activeInHierarchy());
  EXPECT_EQ(frame(), "root:Update ");
  refuser->refuse = false;
  leaf->SetActive(true);
  EXPECT_EQ(frame(), "root:Update leaf:Update refuser:Update ");
}

// A component whose engine base is not its class's first base: its own call is still told from
// the base's do-nothing one.
struct OtherBase {
  virtual ~OtherBase() = default;
  virtual void Foo() {}
};
struct SecondBaseLate : OtherBase, Tagged {
  void LateUpdate() override { Say("Late"); }
};
struct SecondBaseSilent : OtherBase, Tagged {};

TEST_F(MainLoopTest, ComponentsWithAnotherFirstBaseJoinOnlyTheirOwnPhases) {
  auto go = GameObject::Create("A");
  auto* late = go->AddComponent<SecondBaseLate>();
  late->log = &log;
  late->tag = "late";
  go->AddComponent<SecondBaseSilent>()->log = &log;
  EXPECT_EQ(loop().PhaseComponentCount(), 2u - kSilentOnes);
  loop().RunFrames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"late:Late", "late:Late"}));
}

TEST_F(MainLoopTest, PostedWorkRunsOnMainThreadAtFrameStart) {
  std::thread::id ran;
  std::thread worker([&] { MainLoop::Post([&] { ran = std::this_thread::get_id(); }); });
  worker.join();
  EXPECT_EQ(ran, std::thread::id());
  loop().RunFrame();
  EXPECT_EQ(ran, std::this_thread::get_id());
}

// A component that logs its start and destroy and may start or destroy another at that time.
struct Queued : Component {
  std::vector<std::string>* log = nullptr;
  std::string id;
  bool spawns = false;            // its start adds another component, started the same frame
  bool logsStart = true;
  GameObject* destroys = nullptr;  // its destroy destroys this object at the same frame's end
  void Start() override {
    if (id.empty() || !logsStart) return;
    log->push_back("start " + id);
    if (spawns) {
      auto* more = gameObject()->AddComponent<Queued>();
      more->log = log;
      more->id = id + " spawned";
    }
  }
  void OnDestroy() override {
    if (id.empty() || id.ends_with("spawned")) return;
    log->push_back("destroy " + id);
    if (destroys) GameObject::Destroy(destroys);
  }
};

// The posted closures, the starts and the frame end's destroys each run once, in the order
// they came, those queued while their queue runs after it (posts at the next frame, starts and
// destroys in the same frame), frame after frame as the queues grow and shrink.
TEST_F(MainLoopTest, QueuedWorkRunsOnceInItsOrderFrameAfterFrame) {
  const int counts[] = {3, 9, 1, 12, 0, 5, 2};
  std::vector<std::string> expected;
  std::vector<std::shared_ptr<GameObject>> last;  // made in the frame before, destroyed in this one
  for (int f = 0; f < static_cast<int>(std::size(counts)); ++f) {
    const int n = counts[f];
    const std::string fs = std::to_string(f);
    // The closure posted during the last frame's drain comes first.
    if (f > 0 && counts[f - 1] > 0) expected.push_back("late " + std::to_string(f - 1));
    for (int i = 0; i < n; ++i) {
      const std::string what = "post " + fs + " " + std::to_string(i);
      MainLoop::Post([this, what, fs, i, n] {
        log.push_back(what);
        if (i == 0) {
          // A drain within the drain runs what was posted since.
          MainLoop::Post([this, fs] { log.push_back("inner " + fs); });
          loop().RunPosted();
        }
        if (i == n - 1) MainLoop::Post([this, fs] { log.push_back("late " + fs); });
      });
      expected.push_back(what);
      if (i == 0) expected.push_back("inner " + fs);
    }
    std::vector<std::shared_ptr<GameObject>> made;
    for (int i = 0; i < n; ++i) {
      auto go = GameObject::Create("Queued " + fs);
      auto* q = go->AddComponent<Queued>();
      q->log = &log;
      q->id = fs + " " + std::to_string(i);
      q->spawns = i == 0;
      expected.push_back("start " + q->id);
      made.push_back(go);
    }
    if (n > 0) expected.push_back("start " + fs + " 0 spawned");
    std::vector<std::string> chained;
    for (auto& go : last) {
      auto* q = go->GetComponent<Queued>();
      auto extra = GameObject::Create("Extra");
      auto* e = extra->AddComponent<Queued>();
      e->log = &log;
      e->id = q->id + " extra";
      e->logsStart = false;
      q->destroys = extra.get();
      GameObject::Destroy(go.get());
      expected.push_back("destroy " + q->id);
      chained.push_back("destroy " + e->id);
    }
    expected.insert(expected.end(), chained.begin(), chained.end());
    loop().RunFrame();
    ASSERT_EQ(log, expected) << "frame " << f;
    last = std::move(made);
  }
}

TEST_F(MainLoopTest, RunUntilWaitsForWorkers) {
  bool done = false;
  std::thread worker([] {});
  worker.join();
  std::thread late([&] { MainLoop::Post([&] { done = true; }); });
  EXPECT_TRUE(loop().RunUntil([&] { return done; }, 5.0));
  late.join();
  EXPECT_FALSE(loop().RunUntil([] { return false; }, 0.05));
}

// A frozen wait runs frames (posted work is delivered) but virtual time stands still, and the
// frame interval is the same afterwards.
TEST_F(MainLoopTest, FrozenWaitKeepsVirtualTime) {
  double before = loop().Time(), interval = loop().FrameInterval();
  bool done = false;
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    MainLoop::Post([&] { done = true; });
  });
  EXPECT_TRUE(loop().RunUntilFrozen([&] { return done; }, 5.0));
  late.join();
  EXPECT_EQ(loop().Time(), before);
  EXPECT_EQ(loop().FrameInterval(), interval);
  loop().RunFrame();
  EXPECT_NEAR(loop().Time() - before, interval, 1e-9);
}

// While a settle check says work is under way, a frame waits for it: the answer a worker posts
// late is taken before that frame's updates, and RunUntil reaches its condition after the same
// number of frames however late the worker is. Paced frames never wait; a check that never
// holds costs a frame no more than the wait's limit. The workers are told that frames await
// their answers exactly while unpaced frames run with checks installed.
TEST_F(MainLoopTest, FramesWaitForOutsideWorkTheChecksSeeUnderWay) {
  std::atomic<int> underWay{0};
  loop().RunFrame();
  EXPECT_FALSE(SettleChecks::FramesAwaitAnswers());
  const int id = SettleChecks::Add([&] { return underWay.load() == 0; });
  auto go = GameObject::Create("A");
  go->AddComponent<Recorder>(&log);
  for (int delayMs : {0, 30}) {
    SCOPED_TRACE(delayMs);
    log.clear();
    bool answered = false;
    underWay = 1;
    std::thread worker([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      MainLoop::Post([&] {
        answered = true;
        log.push_back("answer");
        underWay = 0;
      });
    });
    const int64_t frames = loop().FrameCount();
    EXPECT_TRUE(loop().RunUntil([&] { return answered; }, 5.0));
    worker.join();
    EXPECT_EQ(loop().FrameCount() - frames, 1);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "answer");
    EXPECT_TRUE(SettleChecks::FramesAwaitAnswers());
  }
  SettleChecks::Remove(id);
  EXPECT_FALSE(SettleChecks::FramesAwaitAnswers());
  const int never = SettleChecks::Add([] { return false; });
  loop().SetPacing(true);
  auto start = std::chrono::steady_clock::now();
  loop().RunFrame();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_FALSE(SettleChecks::FramesAwaitAnswers());
  loop().SetPacing(false);
  SettleChecks::Remove(never);
  EXPECT_TRUE(SettleChecks::Settled());
}

// A paced run on a wall clock of the test's own, whose frames cost what the case says: a frame
// `sim` seconds, and one that is drawn (not catching up) `draw` more; one frame of the run
// stalls for `stall` seconds. Over two minutes virtual time, the fixed steps and a sum of
// speed x frame time stay on the wall clock, and every frame of a catch-up but its last is
// marked as such.
struct CostlyFrames : Component {
  double* wall = nullptr;
  double sim = 0, draw = 0, stall = 0;
  int64_t frames = 0, drawn = 0, fixed = 0;
  double distance = 0;
  void Update() override {
    ++frames;
    distance += 8.0 * MainLoop::Get().UnscaledDeltaTime();  // 8 m/s
    *wall += sim;
    if (frames == 500) *wall += stall;
  }
  void FixedUpdate() override { ++fixed; }
  void LateUpdate() override {
    if (MainLoop::Get().CatchingUp()) return;
    ++drawn;
    *wall += draw;
  }
};

TEST_F(MainLoopTest, APacedRunKeepsToTheWallClockWhateverItsFramesCost) {
  const double step = 1.0 / 60;
  struct Case {
    const char* name;
    double sim, draw, stall;
    int perDrawnAtLeast;  // frames run for each drawn one
  };
  for (const Case& c : {Case{"light frames", 0.2 * step, 0.3 * step, 0, 1},
                        Case{"drawing costs twice the step", 0.5 * step, 2.0 * step, 0, 3},
                        Case{"the frames alone outrun the step", 1.5 * step, 1.0 * step, 0, 15},
                        Case{"a ten-second stall", 0.2 * step, 0.3 * step, 10.0, 1}}) {
    SCOPED_TRACE(c.name);
    MainLoop::Reset();
    double wall = 1000;  // the test's wall clock, s
    int waits = 0;
    loop().SetWallClock({[&] { return wall; }, [&](double until) {
                           ++waits;
                           wall = std::max(wall, until);
                         }});
    loop().SetPacing(true);
    auto go = GameObject::Create("Costly");
    auto* f = go->AddComponent<CostlyFrames>();
    f->wall = &wall;
    f->sim = c.sim, f->draw = c.draw, f->stall = c.stall;
    int calls = 0;
    bool markedRight = true;
    while (wall - 1000 < 120) {
      const int64_t before = f->drawn;
      const int ran = loop().RunPaced();
      ++calls;
      markedRight = markedRight && ran >= 1 && f->drawn == before + 1;
    }
    const double elapsed = wall - 1000;
    // Behind the wall clock by no more than the last call's frames took (light frames: a step).
    EXPECT_NEAR(loop().UnscaledTime(), elapsed, c.sim + c.draw < step ? step : 0.005 * elapsed);
    EXPECT_NEAR(f->distance, 8.0 * loop().UnscaledTime(), 1e-6);
    EXPECT_NEAR(static_cast<double>(f->fixed), loop().FixedTime() / MainLoop::kFixedDelta, 0.5);
    EXPECT_NEAR(loop().FixedTime(), loop().UnscaledTime(), MainLoop::kFixedDelta);
    EXPECT_TRUE(markedRight) << "each call runs frames and draws only its last";
    EXPECT_GE(static_cast<double>(f->frames) / static_cast<double>(f->drawn), c.perDrawnAtLeast * 0.9);
    if (c.sim + c.draw < step) {
      EXPECT_GT(waits, calls / 2) << "light frames wait for the wall clock";
    }
    loop().SetPacing(false);
  }
}

// With answers taken three frames late, the two frames after one that asked something neither
// look at the checks nor take what was posted, however early it came; the third waits for the
// answer and takes it before its updates, and so does the next frame once nothing is asked.
TEST_F(MainLoopTest, AnswersTakenFramesLateLeaveTheFramesBetweenToGoOn) {
  std::atomic<int> underWay{0};
  int looked = 0;
  const int id = SettleChecks::Add([&] {
    ++looked;
    return underWay.load() == 0;
  });
  auto go = GameObject::Create("A");
  go->AddComponent<Recorder>(&log);
  loop().RunFrame();
  loop().SetAnswerFrames(3);
  for (bool late : {false, true}) {
    SCOPED_TRACE(late);
    int64_t takenAt = -1;
    std::atomic<bool> release{!late};
    underWay = 1;
    SettleChecks::NoteAsked();  // between frames, as a script's step asks
    std::thread worker([&] {
      while (!release.load()) std::this_thread::yield();
      MainLoop::Post([&] {
        takenAt = loop().FrameCount();
        log.push_back("answer");
        underWay = 0;
      });
    });
    looked = 0;
    loop().RunFrame();
    loop().RunFrame();
    EXPECT_EQ(looked, 0);
    EXPECT_EQ(takenAt, -1);
    release = true;  // a late answer comes only now
    log.clear();
    loop().RunFrame();
    worker.join();
    EXPECT_NE(takenAt, -1);
    EXPECT_GT(looked, 0);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "answer");
  }
  ExpectTheNextFrameTakesWhatIsPosted();
  loop().SetAnswerFrames(1);
  SettleChecks::Remove(id);
}

// Something asked whose answer is timed on the clock it was asked on (a time sync) is waited
// for by the very next frame, inside an answer window or not, before the clock moves on; the
// window of what was asked before it closes with it.
TEST_F(MainLoopTest, AnAnswerTimedOnItsAskingClockIsTakenByTheNextFrame) {
  std::atomic<int> underWay{0};
  const int id = SettleChecks::Add([&] { return underWay.load() == 0; });
  loop().RunFrame();
  loop().SetAnswerFrames(3);
  for (bool inWindow : {false, true}) {
    SCOPED_TRACE(inWindow);
    if (inWindow) {
      SettleChecks::NoteAsked();
      loop().RunFrame();  // the window opens: this frame neither waits nor takes
    }
    const double askedOn = loop().Time();
    const int64_t askedAt = loop().FrameCount();
    double takenOn = -1;
    int64_t takenAt = -1;
    underWay = 1;
    SettleChecks::NoteAskedAtOnce();
    std::thread worker([&] {
      MainLoop::Post([&] {
        takenAt = loop().FrameCount();
        takenOn = loop().Time();
        underWay = 0;
      });
    });
    loop().RunFrame();
    worker.join();
    // Waited for and taken before the next frame moved the clock on.
    EXPECT_EQ(takenAt, askedAt);
    EXPECT_EQ(takenOn, askedOn);
    ExpectTheNextFrameTakesWhatIsPosted();
  }
  loop().SetAnswerFrames(1);
  SettleChecks::Remove(id);
}

// A routine waiting on a value another thread sets takes it with the posted work: within an
// answer window at the window's end, however early the value came; a value set on the loop's
// own thread is taken at once.
TEST_F(MainLoopTest, AValueSetElsewhereReachesItsRoutineWithThePostedWork) {
  loop().RunFrame();
  loop().SetAnswerFrames(3);
  Completion<int> fromWorker, fromLoop;
  int64_t workerAt = -1, loopAt = -1;
  auto await = [](Completion<int> c, int64_t* at) -> Task<void> {
    co_await c;
    *at = MainLoop::Get().FrameCount();
  };
  StartRoutine(await(fromWorker, &workerAt));
  StartRoutine(await(fromLoop, &loopAt));
  SettleChecks::NoteAsked();
  loop().RunFrame();  // the window opens
  const int64_t opened = loop().FrameCount();
  std::thread([fromWorker] { fromWorker.Set(5); }).join();
  fromLoop.Set(6);
  loop().RunFrame();
  EXPECT_EQ(loopAt, opened + 1);
  EXPECT_EQ(workerAt, -1);  // set, but not yet taken
  loop().RunFrame();
  EXPECT_EQ(workerAt, opened + 2);
  loop().SetAnswerFrames(1);
}

TEST_F(MainLoopTest, FindByNameAndPathSeesOnlyActiveObjects) {
  auto canvas = GameObject::Create("Canvas");
  auto page = GameObject::Create("LoginUI", canvas.get());
  auto button = GameObject::Create("OK", page.get());
  EXPECT_EQ(GameObject::FindObject("OK"), button.get());
  EXPECT_EQ(GameObject::FindObject("/Canvas/LoginUI/OK"), button.get());
  EXPECT_EQ(canvas->Find("LoginUI/OK"), button.get());
  EXPECT_EQ(button->Path(), "Canvas/LoginUI/OK");
  page->SetActive(false);
  EXPECT_EQ(GameObject::FindObject("OK"), nullptr);
  EXPECT_EQ(canvas->Find("LoginUI/OK"), button.get());  // child paths see inactive objects
  EXPECT_EQ(canvas->Find("Missing"), nullptr);
}

// A lookup by name answers as the walk of the scenes would, through renames, new objects,
// destruction, hidden parents and several objects of one name (the first in the walk wins).
TEST_F(MainLoopTest, FindByNameFollowsRenamesNewAndDestroyedObjects) {
  auto root = GameObject::Create("Root");
  auto a = GameObject::Create("Target", root.get());
  EXPECT_EQ(GameObject::FindObject("Target"), a.get());
  a->SetName("Renamed");
  EXPECT_EQ(GameObject::FindObject("Target"), nullptr);
  EXPECT_EQ(GameObject::FindObject("Renamed"), a.get());
  // Two of one name: the first in the walk (depth first, in child order), then the other.
  auto first = GameObject::Create("Twin", root.get());
  auto later = GameObject::Create("Holder");
  auto second = GameObject::Create("Twin", later.get());
  EXPECT_EQ(GameObject::FindObject("Twin"), first.get());
  first->SetActive(false);
  EXPECT_EQ(GameObject::FindObject("Twin"), second.get());
  first->SetActive(true);
  root->SetSiblingIndex(later->SiblingIndex());  // "Holder" is walked first now
  EXPECT_EQ(GameObject::FindObject("Twin"), second.get());
  GameObject::DestroyImmediate(second.get());
  EXPECT_EQ(GameObject::FindObject("Twin"), first.get());
  // Destroyed at the end of the frame: found until then, not after.
  GameObject::Destroy(first.get());
  loop().RunFrame();
  EXPECT_EQ(GameObject::FindObject("Twin"), nullptr);
  // An object made later, moved under a hidden parent, and back at the root.
  auto made = GameObject::Create("Made");
  EXPECT_EQ(GameObject::FindObject("Made"), made.get());
  auto hidden = GameObject::Create("Hidden");
  hidden->SetActive(false);
  made->SetParent(hidden.get());
  EXPECT_EQ(GameObject::FindObject("Made"), nullptr);
  made->SetParent(nullptr);
  EXPECT_EQ(GameObject::FindObject("Made"), made.get());
  // A persistent object is found; one freed leaves no trace.
  made->DontDestroyOnLoad();
  EXPECT_EQ(GameObject::FindObject("Made"), made.get());
  {
    auto gone = GameObject::Create("Gone", root.get());
    GameObject::DestroyImmediate(gone.get());
  }
  EXPECT_EQ(GameObject::FindObject("Gone"), nullptr);
  EXPECT_EQ(GameObject::FindObject("Nobody"), nullptr);
}

// Many objects of a few names made, renamed, hidden and freed in a random order (a crowd's riders'
// parts share their names): every lookup by name answers as the walk of the scene does.
TEST_F(MainLoopTest, FindByNameAnswersAsTheWalkAmongManyObjectsOfOneName) {
  std::mt19937 rng(7);
  const std::string names[] = {"Wheel", "Frame", "Tag"};
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  std::function<GameObject*(const std::vector<std::shared_ptr<GameObject>>&, const std::string&)> walk =
      [&](const auto& list, const std::string& name) -> GameObject* {
    for (auto& g : list) {
      if (g->destroyed() || !g->activeInHierarchy()) continue;
      if (g->name() == name) return g.get();
      if (GameObject* f = walk(g->children(), name)) return f;
    }
    return nullptr;
  };
  std::vector<std::shared_ptr<GameObject>> objects;
  for (int step = 0; step < 3000; ++step) {
    const int what = std::uniform_int_distribution<int>(0, 9)(rng);
    if (objects.empty() || what < 5) {
      GameObject* parent = objects.empty() || pick(3) == 0 ? nullptr : objects[pick(objects.size())].get();
      objects.push_back(GameObject::Create(names[pick(3)], parent));
    } else if (what < 7) {
      const size_t i = pick(objects.size());
      GameObject::DestroyImmediate(objects[i].get());
      objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(i));  // freed with its parent's hold
    } else if (what < 9) {
      objects[pick(objects.size())]->SetName(names[pick(3)]);
    } else {
      GameObject* g = objects[pick(objects.size())].get();
      g->SetActive(!g->activeSelf());
    }
    std::erase_if(objects, [](const auto& g) { return g->destroyed(); });
    // Each object stands once under its parent, its siblings in the order they were made.
    for (const auto& g : objects) {
      const auto& siblings = g->parent() ? g->parent()->children() : engine::SceneManager::ActiveScene().rootObjects();
      ASSERT_EQ(std::count(siblings.begin(), siblings.end(), g), 1) << "step " << step;
    }
    for (const auto& g : objects) {
      if (g->parent()) continue;
      std::vector<GameObject*> made, listed;
      for (const auto& o : objects)
        if (o->parent() == g.get()) made.push_back(o.get());
      for (const auto& c : g->children())
        if (!c->destroyed()) listed.push_back(c.get());
      ASSERT_EQ(listed, made) << "step " << step;
    }
    for (const std::string& name : names)
      ASSERT_EQ(GameObject::FindObject(name), walk(engine::SceneManager::ActiveScene().rootObjects(), name))
          << name << " at step " << step;
  }
  EXPECT_GT(objects.size(), 100u) << "a crowd of objects";
  for (auto& g : objects)
    if (!g->destroyed()) GameObject::DestroyImmediate(g.get());
}

// Objects of more names than the index keeps at hand (riders' own names come and go by the
// thousand), each name's last object freed and the name made again: a lookup by name finds an
// object of that name while one lives, and none once all are gone.
TEST_F(MainLoopTest, FindByNameFollowsNamesThatComeAndGo) {
  std::mt19937 rng(3);
  std::map<std::string, std::vector<std::shared_ptr<GameObject>>> alive;
  auto root = GameObject::Create("Holder");
  for (int step = 0; step < 6000; ++step) {
    const std::string name = "Rider" + std::to_string(std::uniform_int_distribution<int>(0, 299)(rng));
    auto& list = alive[name];
    if (list.empty() || std::uniform_int_distribution<int>(0, 2)(rng) == 0) {
      list.push_back(GameObject::Create(name, root.get()));
    } else {
      GameObject::DestroyImmediate(list.back().get());
      list.pop_back();
    }
    GameObject* found = GameObject::FindObject(name);
    if (list.empty()) {
      ASSERT_EQ(found, nullptr) << name << " at step " << step;
    } else {
      ASSERT_NE(found, nullptr) << name << " at step " << step;
      ASSERT_EQ(found->name(), name);
      ASSERT_NE(std::find_if(list.begin(), list.end(), [&](const auto& g) { return g.get() == found; }), list.end());
    }
  }
}

// At its destroy call a child sees its parent's list as a walk of it finds it then: every entry
// a live object but itself, the count and each place as the list gives them.
struct SiblingWatcher : Component {
  void OnDestroy() override {
    GameObject* parent = gameObject()->parent();
    if (!parent || parent->destroyed()) return;  // a whole subtree going
    const auto& list = parent->children();
    ASSERT_EQ(parent->ChildCount(), static_cast<int>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
      ASSERT_NE(list[i], nullptr) << "entry " << i;
      ASSERT_EQ(parent->Child(static_cast<int>(i)), list[i].get());
      if (list[i].get() != gameObject()) {
        ASSERT_FALSE(list[i]->destroyed()) << "entry " << i;
      }
    }
    ASSERT_EQ(list[gameObject()->SiblingIndex()].get(), gameObject());
    ++checks;
  }
  static inline int checks = 0;
};

// Holders of many children lose some at each frame's end (several a frame, as a crowd's riders
// leave), some at once, gain others, have them moved between them and put in other places: after
// every step each list is the plain account's (children in the order they came, each taken out
// where it stood), its count, places and sibling indices with it, and so are the lists the
// destroy calls look at meanwhile.
TEST_F(MainLoopTest, ChildListsKeepTheirOrderThroughEveryFrameEndsDestroys) {
  std::mt19937 rng(11);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  std::vector<std::shared_ptr<GameObject>> holders;
  for (int h = 0; h < 3; ++h) holders.push_back(GameObject::Create("Holder"));
  std::map<GameObject*, std::vector<GameObject*>> account;  // each holder's children in order
  std::vector<std::pair<GameObject*, GameObject*>> queued;  // (holder, child) in the order asked
  auto takeOut = [&](GameObject* holder, GameObject* child) { std::erase(account[holder], child); };
  auto check = [&](GameObject* h, int step) {
    std::vector<GameObject*> listed;
    for (const auto& c : h->children()) listed.push_back(c.get());
    ASSERT_EQ(listed, account[h]) << "step " << step;
    ASSERT_EQ(h->ChildCount(), static_cast<int>(listed.size()));
    for (size_t i = 0; i < listed.size(); ++i) {
      ASSERT_EQ(h->Child(static_cast<int>(i)), listed[i]);
      ASSERT_EQ(listed[i]->SiblingIndex(), static_cast<int>(i)) << "step " << step;
      ASSERT_EQ(listed[i]->parent(), h);
    }
  };
  SiblingWatcher::checks = 0;
  for (int step = 0; step < 4000; ++step) {
    GameObject* holder = holders[pick(holders.size())].get();
    auto& mine = account[holder];
    const int what = std::uniform_int_distribution<int>(0, 19)(rng);
    if (mine.size() < 8 || what < 8) {
      auto made = GameObject::Create(pick(2) ? "Peer" : "Part", holder);
      made->AddComponent<SiblingWatcher>();
      if (pick(3) == 0) GameObject::Create("Wheel", made.get());
      mine.push_back(made.get());
    } else if (what < 14) {
      GameObject* child = mine[pick(mine.size())];
      if (!child->destroyed()) {
        const bool already = std::any_of(queued.begin(), queued.end(), [&](auto& q) { return q.second == child; });
        GameObject::Destroy(child);
        if (!already) queued.emplace_back(holder, child);
      }
    } else if (what < 15) {
      GameObject* child = mine[pick(mine.size())];
      if (std::none_of(queued.begin(), queued.end(), [&](auto& q) { return q.second == child; })) {
        GameObject::DestroyImmediate(child);
        takeOut(holder, child);
      }
    } else if (what < 17) {
      GameObject* child = mine[pick(mine.size())];
      GameObject* to = holders[pick(holders.size())].get();
      if (to != holder && std::none_of(queued.begin(), queued.end(), [&](auto& q) { return q.second == child; })) {
        child->SetParent(to);
        takeOut(holder, child);
        account[to].push_back(child);
      }
    } else if (what < 18) {
      GameObject* child = mine[pick(mine.size())];
      const int place = static_cast<int>(pick(mine.size() + 2)) - 1;
      child->SetSiblingIndex(place);
      std::erase(mine, child);
      mine.insert(mine.begin() + std::clamp(place, 0, static_cast<int>(mine.size())), child);
    } else {
      loop().RunFrame();  // the queued destroys run in the order asked
      for (auto& [from, child] : queued) takeOut(from, child);
      queued.clear();
    }
    // Most lists are left unread for a while (what a frame's end left open in them stays open
    // through the changes that follow).
    for (auto& h : holders) {
      if (pick(6) == 0) {
        ASSERT_NO_FATAL_FAILURE(check(h.get(), step));
      }
    }
  }
  loop().RunFrame();
  for (auto& [from, child] : queued) takeOut(from, child);
  for (auto& h : holders) ASSERT_NO_FATAL_FAILURE(check(h.get(), -1));
  EXPECT_GT(SiblingWatcher::checks, 500) << "destroy calls looked at their lists";
}

// A part that, as it is destroyed, destroys the last two of its holder's parts at once and gives
// the holder a new part; each part tells when it is destroyed and when it is freed.
struct Meddler : Component {
  std::vector<std::string>* log = nullptr;
  std::string name;
  bool meddles = false;
  void OnDestroy() override {
    log->push_back("destroy " + name);
    if (!meddles) return;
    GameObject* holder = gameObject()->parent();
    const int n = holder->ChildCount();
    for (int i = std::max(n - 2, 1); i < n; ++i) GameObject::DestroyImmediate(holder->Child(std::max(n - 2, 1)));
    GameObject::Create("late", holder);
  }
  ~Meddler() override { log->push_back("free " + name); }
};

// A holder destroyed at the frame's end destroys the parts it held as the destroy began, in their
// order, once each, whatever their destroy calls do to its list; those taken out meanwhile are
// freed once all are destroyed, in their order; the others go with the holder, the new one too.
TEST_F(MainLoopTest, ADestroyedHoldersPartsAreDestroyedAndFreedInTheirOrder) {
  for (int n : {0, 1, 2, 3, 5, 8, 9, 20}) {
    std::vector<std::string> events, expected;
    auto holder = GameObject::Create("Holder");
    for (int i = 0; i < n; ++i) {
      auto* m = GameObject::Create("c" + std::to_string(i), holder.get())->AddComponent<Meddler>();
      m->log = &events;
      m->name = "c" + std::to_string(i);
      m->meddles = i == 0;
    }
    const int taken = n >= 2 ? std::min(2, n - 1) : 0;  // the last two, never the meddler
    if (n > 0) expected.push_back("destroy c0");
    for (int i = n - taken; i < n; ++i) expected.push_back("destroy c" + std::to_string(i));
    for (int i = 1; i < n - taken; ++i) expected.push_back("destroy c" + std::to_string(i));
    for (int i = n - taken; i < n; ++i) expected.push_back("free c" + std::to_string(i));
    GameObject::Destroy(holder.get());
    loop().RunFrame();
    ASSERT_EQ(events, expected) << n << " parts";
    if (n > 0) {
      ASSERT_EQ(holder->ChildCount(), n - taken + 1) << n << " parts";
      EXPECT_EQ(holder->Child(n - taken)->name(), "late");
    }
    events.clear();
    holder.reset();
    expected.clear();
    for (int i = 0; i < n - taken; ++i) expected.push_back("free c" + std::to_string(i));
    EXPECT_EQ(events, expected) << n << " parts";
  }
}

// A part held elsewhere outlives its holder: once the holder is freed, the part stands on its
// own at its local place (as an object taken out of its parent does) and its parent chain ends,
// whether the holder was destroyed at once or at the frame's end.
TEST_F(MainLoopTest, APartHeldElsewhereStandsOnItsOwnOnceItsHolderIsFreed) {
  for (int way = 0; way < 2; ++way) {
    auto holder = GameObject::Create("Holder");
    holder->transform().SetLocalPosition({10, 0, 0});
    auto part = GameObject::Create("Part", holder.get());
    part->transform().SetLocalPosition({1, 2, 3});
    auto tip = GameObject::Create("Tip", part.get());
    EXPECT_EQ(tip->transform().Position(), (Vector3{11, 2, 3}));
    if (way == 0) GameObject::DestroyImmediate(holder.get());
    else GameObject::Destroy(holder.get());
    loop().RunFrame();
    holder.reset();  // the last hold on the holder
    ASSERT_EQ(part->parent(), nullptr) << way;
    EXPECT_TRUE(part->destroyed()) << way;
    EXPECT_EQ(part->transform().Position(), (Vector3{1, 2, 3})) << way;
    EXPECT_EQ(tip->transform().Position(), (Vector3{1, 2, 3})) << way;
  }
}

// A side interface some components carry beside their component base, at an offset of its own.
struct Speaker {
  virtual ~Speaker() = default;
  int volume = 3;
};
struct Padding {
  virtual ~Padding() = default;
  double pad[3] = {};
};
struct LoudPart : Component, Padding, Speaker {};
struct QuietPart : Component {};
struct LouderPart : LoudPart {};

// Looking components up by type answers as a cast would, the first time and every time after,
// for derived types, side interfaces at an offset and types an object does not have.
TEST_F(MainLoopTest, ComponentsAreFoundByTypeAsACastFindsThem) {
  auto a = GameObject::Create("A");
  auto* quiet = a->AddComponent<QuietPart>();
  auto* louder = a->AddComponent<LouderPart>();
  auto* loud = a->AddComponent<LoudPart>();
  auto b = GameObject::Create("B");
  auto* onlyQuiet = b->AddComponent<QuietPart>();
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(a->GetComponent<QuietPart>(), quiet);
    EXPECT_EQ(a->GetComponent<LoudPart>(), louder);  // the first that is one
    EXPECT_EQ(a->GetComponent<LouderPart>(), louder);
    Speaker* sp = a->GetComponent<Speaker>();
    ASSERT_EQ(sp, static_cast<Speaker*>(louder));
    EXPECT_NE(static_cast<void*>(sp), static_cast<void*>(louder));  // really at an offset
    EXPECT_EQ(sp->volume, 3);
    EXPECT_EQ(b->GetComponent<Speaker>(), nullptr);
    EXPECT_EQ(b->GetComponent<LoudPart>(), nullptr);
    EXPECT_EQ(b->GetComponent<QuietPart>(), onlyQuiet);
    auto speakers = a->GetComponentsInChildren<Speaker>();
    ASSERT_EQ(speakers.size(), 2u);
    EXPECT_EQ(speakers[1], static_cast<Speaker*>(loud));
  }
}

// Components of many types, half of them with the side interface at an offset of their own.
template <int N>
struct PadOf {
  virtual ~PadOf() = default;
  char pad[8 * (N % 5 + 1)] = {};
};
template <int N>
struct SpeakingKind : Component, PadOf<N>, Speaker {};
template <int N>
struct SilentKind : Component {};
template <int... N>
void AddEveryKind(std::vector<std::shared_ptr<GameObject>>& out, std::integer_sequence<int, N...>) {
  auto add = [&out](auto* kind) {
    using Kind = std::remove_pointer_t<decltype(kind)>;
    out.push_back(GameObject::Create(typeid(Kind).name()));
    out.back()->AddComponent<Kind>();
  };
  (add(static_cast<SpeakingKind<N>*>(nullptr)), ...);
  (add(static_cast<SilentKind<N>*>(nullptr)), ...);
}

// Asked in a random order over more complete types than are kept at hand, a lookup by type
// answers as the cast does for each (the offset and the answer of the type asked about, never
// those of another type met before).
TEST_F(MainLoopTest, ComponentsOfManyTypesAreFoundAsTheCastFindsThem) {
  std::vector<std::shared_ptr<GameObject>> objects;
  AddEveryKind(objects, std::make_integer_sequence<int, 40>{});
  std::mt19937 rng(5);
  for (int step = 0; step < 4000; ++step) {
    GameObject* g = objects[std::uniform_int_distribution<size_t>(0, objects.size() - 1)(rng)].get();
    Component* c = g->components()[0].get();
    ASSERT_EQ(g->GetComponent<Speaker>(), dynamic_cast<Speaker*>(c)) << g->name() << " at step " << step;
    ASSERT_EQ(g->GetComponent<LoudPart>(), nullptr);
    ASSERT_EQ(g->GetComponent<Component>(), c);
  }
}

TEST_F(MainLoopTest, SceneLoadReplacesObjectsButKeepsPersistentOnes) {
  int built = 0;
  SceneManager::Register(0, "Launcher", [] { GameObject::Create("LauncherRoot"); });
  SceneManager::Register(2, "Home", [&] {
    ++built;
    GameObject::Create("HomeRoot");
  });
  auto first = SceneManager::LoadSceneAsync(0);
  loop().RunFrames(2);
  ASSERT_TRUE(first->isDone);
  auto keep = GameObject::Create("GameController");
  keep->DontDestroyOnLoad();
  auto launcherRoot = GameObject::FindObject("LauncherRoot");
  ASSERT_NE(launcherRoot, nullptr);
  bool completed = false;
  auto op = SceneManager::LoadSceneAsync("Home");
  op->onCompleted = [&] { completed = true; };
  loop().RunFrame();
  EXPECT_FALSE(op->isDone);
  EXPECT_GT(op->progress, 0.0f);
  loop().RunFrame();
  EXPECT_TRUE(completed);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(SceneManager::ActiveScene().name(), "Home");
  EXPECT_EQ(GameObject::FindObject("LauncherRoot"), nullptr);
  EXPECT_NE(GameObject::FindObject("HomeRoot"), nullptr);
  EXPECT_EQ(GameObject::FindObject("GameController"), keep.get());
  EXPECT_TRUE(SceneManager::LoadSceneAsync(42)->failed);
}

TEST_F(MainLoopTest, TransformComposesThroughParents) {
  auto parent = GameObject::Create("P");
  parent->transform().SetLocalPosition({10, 0, 0});
  parent->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
  auto child = GameObject::Create("C", parent.get());
  child->transform().SetLocalPosition({0, 0, 1});
  Vector3 p = child->transform().Position();
  EXPECT_NEAR(p.x, 11, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);
  child->transform().SetPosition({10, 0, -2});
  EXPECT_NEAR(child->transform().localPosition().x, 2, 1e-5);
}

// Scales multiply down the chain and stretch the children's offsets; a chain deeper than most
// UI trees composes the same way.
TEST_F(MainLoopTest, TransformComposesScaleAndDeepChains) {
  auto parent = GameObject::Create("P");
  parent->transform().SetLocalPosition({10, 0, 0});
  parent->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
  parent->transform().SetLocalScale({2, 2, 2});
  auto child = GameObject::Create("C", parent.get());
  child->transform().SetLocalPosition({0, 0, 1});
  child->transform().SetLocalScale({3, 3, 3});
  auto grandchild = GameObject::Create("G", child.get());
  grandchild->transform().SetLocalPosition({1, 0, 0});
  Vector3 c = child->transform().Position();
  EXPECT_NEAR(c.x, 12, 1e-5);
  EXPECT_NEAR(c.z, 0, 1e-5);
  Vector3 g = grandchild->transform().Position();  // 6 along the parent's turned x axis
  EXPECT_NEAR(g.x, 12, 1e-4);
  EXPECT_NEAR(g.z, -6, 1e-4);
  Vector3 f = grandchild->transform().Forward();
  EXPECT_NEAR(f.x, 1, 1e-5);
  grandchild->transform().SetPosition({12, 0, -3});
  EXPECT_NEAR(grandchild->transform().localPosition().x, 0.5, 1e-5);

  std::shared_ptr<GameObject> root = GameObject::Create("Root");
  GameObject* node = root.get();
  for (int i = 0; i < 60; ++i) {
    node = GameObject::Create("N", node).get();
    node->transform().SetLocalPosition({1, 0, 0.5f});
  }
  EXPECT_NEAR(node->transform().Position().x, 60, 1e-4);
  EXPECT_NEAR(node->transform().Position().z, 30, 1e-4);
  EXPECT_NEAR(node->transform().TransformPoint({1, 0, 0}).x, 61, 1e-4);

  // Position and rotation in one walk are the separate answers to the bit, for a root too.
  node->transform().SetLocalRotation(Quaternion::Euler(10, 20, 30));
  for (const Transform* t : {&grandchild->transform(), &node->transform(), &parent->transform()}) {
    Vector3 at;
    Quaternion r;
    t->Pose(at, r);
    EXPECT_EQ(at, t->Position());
    const Quaternion q = t->Rotation();
    EXPECT_TRUE(r.x == q.x && r.y == q.y && r.z == q.z && r.w == q.w);
  }
}

// The world figures of every shape of chain (scale one throughout, a scaled root, parent or
// object, deeper than usual) are those of composing one level at a time, to the bit.
TEST_F(MainLoopTest, TransformWorldFiguresAreTheOneLevelCompositionToTheBit) {
  struct Ref {
    Vector3 p;
    Quaternion r;
    Vector3 s;
  };
  // Scales below are exact in float, so the order the products are taken in does not matter.
  std::function<Ref(const GameObject*)> refOf = [&](const GameObject* g) -> Ref {
    const Transform& t = g->transform();
    if (!g->parent()) return {t.localPosition(), t.localRotation(), t.localScale()};
    Ref up = refOf(g->parent());
    return {up.p + up.r * Vector3::Scale(up.s, t.localPosition()), up.r * t.localRotation(),
            Vector3::Scale(t.localScale(), up.s)};
  };
  auto same = [](auto a, auto b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  struct Case {
    const char* name;
    int depth;
    int scaledLevel;  // -1: none
    Vector3 scale;
  };
  const Case cases[] = {
      {"ones", 4, -1, {1, 1, 1}},  {"root scaled", 3, 0, {2, 2, 2}}, {"parent scaled", 4, 2, {0.5f, 2, 4}},
      {"object scaled", 3, 2, {3, 3, 3}}, {"deep", 20, -1, {1, 1, 1}}, {"deep scaled", 20, 7, {2, 1, 2}},
      {"root alone", 1, -1, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::shared_ptr<GameObject>> chain;
    for (int i = 0; i < c.depth; ++i) {
      chain.push_back(GameObject::Create("L", i ? chain.back().get() : nullptr));
      Transform& t = chain.back()->transform();
      t.SetLocalPosition({0.3f * i + 0.1f, -1.7f + i, 2.9f / (i + 1)});
      t.SetLocalRotation(Quaternion::Euler(11.0f * i, 37.0f - 5 * i, 3.5f * i));
      if (i == c.scaledLevel) t.SetLocalScale(c.scale);
    }
    const Transform& leaf = chain.back()->transform();
    const Ref ref = refOf(chain.back().get());
    EXPECT_TRUE(same(leaf.Position(), ref.p));
    EXPECT_TRUE(same(leaf.Rotation(), ref.r));
    Vector3 at;
    Quaternion r;
    leaf.Pose(at, r);
    EXPECT_TRUE(same(at, ref.p));
    EXPECT_TRUE(same(r, ref.r));
    const Vector3 local{1.5f, -2, 0.25f};
    EXPECT_TRUE(same(leaf.TransformPoint(local), ref.p + ref.r * Vector3::Scale(ref.s, local)));
    // Setting the world position back gives the local one the parent's figures give.
    if (c.depth > 1) {
      const Ref parent = refOf(chain[chain.size() - 2].get());
      const Vector3 world{4, 5, 6};
      const Quaternion inv{-parent.r.x, -parent.r.y, -parent.r.z, parent.r.w};
      const Vector3 d = inv * (world - parent.p);
      chain.back()->transform().SetPosition(world);
      EXPECT_TRUE(same(leaf.localPosition(), Vector3{d.x / parent.s.x, d.y / parent.s.y, d.z / parent.s.z}));
    }
  }
}

// A parent turned by no angle, its zeros of either sign, passes its children's local place and
// turn over as they are (zeros' signs too, which the products would not keep); the same turn's
// neighbours are turns.
TEST_F(MainLoopTest, AnUnturnedParentOfEitherZeroCarriesTheLocalFiguresOver) {
  auto same = [](auto a, auto b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  const float z = -0.0f;
  const Quaternion unturned[] = {{0, 0, 0, 1}, {z, 0, 0, 1}, {0, z, 0, 1}, {0, 0, z, 1}, {z, z, z, 1}};
  const Quaternion turned[] = {{0, 0, 0, -1}, {1e-30f, 0, 0, 1}, {0, 0, 1e-30f, 1}, {0, 0, 0, 0.99999994f}};
  auto parent = GameObject::Create("P");
  auto child = GameObject::Create("C", parent.get());
  const Vector3 local{z, z, z};
  const Quaternion turn{z, 0.6f, z, 0.8f};
  child->transform().SetLocalPose(local, turn);
  parent->transform().SetLocalPosition({z, z, z});
  for (const Quaternion& q : unturned) {
    parent->transform().SetLocalRotation(q);
    Vector3 at;
    Quaternion r;
    child->transform().Pose(at, r);
    EXPECT_TRUE(same(at, Vector3{z, z, z}) && same(r, turn)) << q.x << " " << q.y << " " << q.z;
  }
  for (const Quaternion& q : turned) {
    parent->transform().SetLocalRotation(q);
    EXPECT_TRUE(same(child->transform().Rotation(), q * turn)) << q.x << " " << q.z << " " << q.w;
  }
}

// The kept world figures are those of the walk from the root down, to the bit, after every edit
// of random hierarchies: local moves, turns and scales (one, uneven, mirrored, zero), world
// setters, new parents, objects taken off or destroyed, new objects, and queries in any order.
TEST_F(MainLoopTest, KeptWorldFiguresAreTheWalkFromTheRootToTheBitAfterEveryEdit) {
  // Today's walk: root first, a turn skipped under an unturned parent, each offset stretched by
  // the parent's scale (its own times each parent's, nearest first) unless every scale is one.
  struct World {
    Vector3 p;
    Quaternion r;
    Vector3 s;
  };
  auto unturned = [](const Quaternion& q) { return q.w == 1 && q.x == 0 && q.y == 0 && q.z == 0; };
  auto walk = [&](const GameObject* go) {
    std::vector<const Transform*> chain;
    for (const GameObject* g = go; g; g = g->parent()) chain.insert(chain.begin(), &g->transform());
    auto lossy = [&](size_t i) {
      Vector3 s = chain[i]->localScale();
      for (size_t j = i; j-- > 0;) s = Vector3::Scale(s, chain[j]->localScale());
      return s;
    };
    World w{chain[0]->localPosition(), chain[0]->localRotation(), {}};
    bool ones = chain[0]->localScale() == Vector3::One();
    for (size_t i = 1; i < chain.size(); ++i) {
      const Transform& t = *chain[i];
      const Vector3 local = ones ? t.localPosition() : Vector3::Scale(lossy(i - 1), t.localPosition());
      w.p = unturned(w.r) ? w.p + local : w.p + w.r * local;
      w.r = unturned(w.r) ? t.localRotation() : w.r * t.localRotation();
      ones = ones && t.localScale() == Vector3::One();
    }
    w.s = ones ? Vector3::One() : lossy(chain.size() - 1);
    return w;
  };
  auto same = [](auto a, auto b) { return std::memcmp(&a, &b, sizeof a) == 0; };

  std::mt19937 rng(1234);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto figure = [&] {
    const float f[] = {0, -0.0f, 1, -1, 0.5f, 3, 1e-3f, 250.25f};
    return pick(3) ? std::uniform_real_distribution<float>(-50, 50)(rng) : f[pick(8)];
  };
  auto vec = [&] { return Vector3{figure(), figure(), figure()}; };
  auto turn = [&] {
    if (pick(3) == 0) return Quaternion::Identity();
    return Quaternion::Euler(figure() * 7, figure() * 7, figure() * 7);
  };
  auto scale = [&] {
    const Vector3 s[] = {{2, 2, 2},          {-1, 1, 1},         {0.5f, 3, -2},       {0, 1, 1},
                         {1.1f, 0.9f, 1.3f}, {0.7f, 1.7f, 2.3f}, {-1.3f, 0.3f, 1.9f}, {1.01f, -0.99f, 3.7f},
                         {1, 1, 0.5f},       {1, 1, -0.0f}};
    return pick(2) ? Vector3::One() : s[pick(10)];
  };

  std::vector<std::shared_ptr<GameObject>> roots;
  std::vector<std::weak_ptr<GameObject>> all;
  auto live = [&] {
    std::vector<GameObject*> out;
    for (auto& h : all)
      if (auto g = h.lock(); g && !g->destroyed()) out.push_back(g.get());
    return out;
  };
  auto add = [&](GameObject* parent) {
    auto go = GameObject::Create("N", parent);
    go->transform().SetLocalPose(vec(), turn());
    go->transform().SetLocalScale(scale());
    all.push_back(go);
    if (!parent) roots.push_back(go);
  };
  for (int i = 0; i < 6; ++i) add(nullptr);
  for (int i = 0; i < 60; ++i) {
    auto l = live();
    add(l[pick(static_cast<int>(l.size()))]);
  }

  for (int edit = 0; edit < 3000; ++edit) {
    auto l = live();
    GameObject* g = l[pick(static_cast<int>(l.size()))];
    Transform& t = g->transform();
    switch (pick(12)) {
      case 0: t.SetLocalPosition(vec()); break;
      case 1: t.SetLocalRotation(turn()); break;
      case 2: t.SetLocalScale(scale()); break;
      case 3: t.SetLocalPose(vec(), turn()); break;
      case 4: t.SetLocalPosition(t.localPosition()); break;  // the same bits: nothing changes
      case 5:
      case 6: {  // the world setters work from the parent's figures
        const Vector3 at = vec();
        const Quaternion r = turn();
        if (!g->parent()) break;
        const World up = walk(g->parent());
        const Quaternion inv{-up.r.x, -up.r.y, -up.r.z, up.r.w};
        const Vector3 d = inv * (at - up.p);
        auto div = [](float a, float b) { return b != 0 ? a / b : 0; };
        if (pick(2)) {
          t.SetPosition(at);
          ASSERT_TRUE(same(t.localPosition(), Vector3{div(d.x, up.s.x), div(d.y, up.s.y), div(d.z, up.s.z)}));
        } else {
          t.SetRotation(r);
          ASSERT_TRUE(same(t.localRotation(), inv * r));
        }
        break;
      }
      case 7: {  // another parent, or none
        GameObject* to = pick(4) ? l[pick(static_cast<int>(l.size()))] : nullptr;
        if (!to) roots.push_back(g->shared_from_this());
        g->SetParent(to);
        break;
      }
      case 8:
        if (l.size() > 30) GameObject::DestroyImmediate(g);
        break;
      case 9: add(pick(5) ? g : nullptr); break;
      default: break;  // queries only
    }
    // Queries of a random share, in a random order, so some chains are kept and some are not;
    // after some edits only one or two objects or none are asked, so that objects move again
    // and again while their children are left unasked (as a bike's parts in a ride without
    // pictures) before those are asked.
    l = live();
    std::shuffle(l.begin(), l.end(), rng);
    l.resize(pick(3) ? l.size() / (1 + pick(3)) : std::min<size_t>(l.size(), pick(3)));
    for (GameObject* q : l) {
      const Transform& qt = q->transform();
      const World w = walk(q);
      const Vector3 local = vec();
      Vector3 at;
      Quaternion r;
      qt.Pose(at, r);
      const bool ok = same(qt.Position(), w.p) && same(qt.Rotation(), w.r) && same(at, w.p) && same(r, w.r) &&
                      same(qt.TransformPoint(local), w.p + w.r * Vector3::Scale(w.s, local));
      ASSERT_TRUE(ok) << "edit " << edit;
    }
  }
}

}  // namespace
}  // namespace quorin::engine
