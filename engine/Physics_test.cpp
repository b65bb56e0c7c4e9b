#include "engine/Physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/MainLoop.h"
#include "testing/EngineTest.h"

namespace quorin::engine {
namespace {

using quorin::testing::EngineTest;

// What an object hears of its touches: "+name" on enter, "-name" on exit (the other's object).
struct Listener : Component {
  std::vector<std::string> heard;
  void OnTriggerEnter(Collider& other) override { heard.push_back("+" + other.gameObject()->name()); }
  void OnTriggerExit(Collider& other) override { heard.push_back("-" + other.gameObject()->name()); }
};

using PhysicsTest = EngineTest;

// The scripted scenes' listener: "name+other" on enter, "name-other" on exit, into a shared log.
struct Heard : Component {
  std::vector<std::string>* log;
  void OnTriggerEnter(Collider& other) override { log->push_back(gameObject()->name() + "+" + other.gameObject()->name()); }
  void OnTriggerExit(Collider& other) override { log->push_back(gameObject()->name() + "-" + other.gameObject()->name()); }
};

// The scripted scenes' two triggers, each heard into `log`: a ball on "Camera" at the root and a
// box on "Gate" at `gatePlace`.
struct CameraAndGate {
  std::shared_ptr<GameObject> camera, gate;
  SphereCollider* ball;
  BoxCollider* arch;
  CameraAndGate(std::vector<std::string>* log, float radius, const Vector3& gatePlace, const Vector3& gateSize) {
    camera = GameObject::Create("Camera");
    ball = camera->AddComponent<SphereCollider>();
    ball->SetTrigger(true);
    ball->SetRadius(radius);
    camera->AddComponent<Heard>()->log = log;
    gate = GameObject::Create("Gate");
    gate->transform().SetLocalPosition(gatePlace);
    arch = gate->AddComponent<BoxCollider>();
    arch->SetTrigger(true);
    arch->SetSize(gateSize);
    gate->AddComponent<Heard>()->log = log;
  }
};

// The shapes' overlap, turned and scaled as their objects are; touching counts.
TEST_F(PhysicsTest, ShapesOverlapAsTheirObjectsPlaceTurnAndScaleThem) {
  struct Case {
    const char* what;
    bool aSphere, bSphere;
    Vector3 bAt;
    Quaternion bTurn;
    float bScale;
    bool overlap;
  };
  const Quaternion none = Quaternion::Identity();
  const Quaternion turned = Quaternion::Euler(0, 45, 0);
  const Case cases[] = {
      {"balls 0.9 apart", true, true, {0.9f, 0, 0}, none, 1, true},
      {"balls just touching", true, true, {1.0f, 0, 0}, none, 1, true},
      {"balls 1.1 apart", true, true, {1.1f, 0, 0}, none, 1, false},
      {"a ball 1.05 from a unit box's face", true, false, {1.05f, 0, 0}, none, 1, false},
      {"a ball 0.95 from it", true, false, {0.95f, 0, 0}, none, 1, true},
      // Off the box's corner: the ball's centre 0.4 past it along both x and z.
      {"a ball off the box's corner", true, false, {0.9f, 0, 0.9f}, none, 1, false},
      // The box turned 45 degrees reaches 0.707 along x: a ball 1.15 away meets it.
      {"a ball by a turned box's edge", true, false, {1.15f, 0, 0}, turned, 1, true},
      {"a ball by a scaled box", true, false, {1.4f, 0, 0}, none, 2, true},
      {"boxes side by side", false, false, {0.99f, 0, 0}, none, 1, true},
      {"boxes apart", false, false, {1.01f, 0, 0}, none, 1, false},
      // Corner to corner: their upright bounds would meet, the turned box does not.
      {"a turned box off a corner", false, false, {1.05f, 0, 1.05f}, turned, 1, false},
      {"a turned box at a face", false, false, {1.15f, 0, 0}, turned, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto a = GameObject::Create("A");
    auto b = GameObject::Create("B");
    Collider* ca = c.aSphere ? static_cast<Collider*>(a->AddComponent<SphereCollider>())
                             : static_cast<Collider*>(a->AddComponent<BoxCollider>());
    Collider* cb = c.bSphere ? static_cast<Collider*>(b->AddComponent<SphereCollider>())
                             : static_cast<Collider*>(b->AddComponent<BoxCollider>());
    b->transform().SetLocalPosition(c.bAt);
    b->transform().SetLocalRotation(c.bTurn);
    b->transform().SetLocalScale({c.bScale, c.bScale, c.bScale});
    EXPECT_EQ(Overlap(*ca, *cb), c.overlap);
    EXPECT_EQ(Overlap(*cb, *ca), c.overlap);
    GameObject::DestroyImmediate(a.get());
    GameObject::DestroyImmediate(b.get());
  }
}

// A trigger's touches through the main loop: both objects hear the start and the end once each;
// a collider switched off or destroyed while touched ends the touch; two solid colliders are
// never looked at.
TEST_F(PhysicsTest, ATriggersTouchesAreHeardByBothObjectsOnceEach) {
  auto& loop = MainLoop::Get();
  auto camera = GameObject::Create("Camera");
  auto* zone = camera->AddComponent<SphereCollider>();
  zone->SetTrigger(true);
  zone->SetRadius(1);
  auto* seen = camera->AddComponent<Listener>();
  auto bike = GameObject::Create("Bike");
  bike->transform().SetLocalPosition({5, 0, 0});
  auto* body = bike->AddComponent<BoxCollider>();
  body->SetSize({0.6f, 1.8f, 1.8f});
  auto* felt = bike->AddComponent<Listener>();
  loop.RunFrames(3);
  EXPECT_TRUE(seen->heard.empty());

  bike->transform().SetLocalPosition({1.2f, 0, 0});  // its side 0.9 from the camera
  loop.RunFrames(3);
  EXPECT_EQ(seen->heard, (std::vector<std::string>{"+Bike"}));
  EXPECT_EQ(felt->heard, (std::vector<std::string>{"+Camera"}));
  loop.RunFrames(10);  // still touching: nothing new
  EXPECT_EQ(seen->heard.size(), 1u);

  bike->transform().SetLocalPosition({3, 0, 0});
  loop.RunFrames(3);
  EXPECT_EQ(seen->heard, (std::vector<std::string>{"+Bike", "-Bike"}));
  EXPECT_EQ(felt->heard, (std::vector<std::string>{"+Camera", "-Camera"}));

  // Switched off while touched: the touch ends for both; on again, it begins again.
  bike->transform().SetLocalPosition({1.2f, 0, 0});
  loop.RunFrames(3);
  zone->SetEnabled(false);
  EXPECT_EQ(seen->heard.back(), "-Bike");
  EXPECT_EQ(felt->heard.back(), "-Camera");
  zone->SetEnabled(true);
  loop.RunFrames(3);
  EXPECT_EQ(seen->heard.back(), "+Bike");

  // The bike leaves the ride while touched: the camera hears the touch end.
  const size_t before = seen->heard.size();
  GameObject::DestroyImmediate(bike.get());
  bike.reset();
  EXPECT_EQ(seen->heard.size(), before + 1);
  EXPECT_EQ(seen->heard.back(), "-Bike");
  EXPECT_EQ(Physics::ColliderCount(), 1);

  // Two solid boxes in one place: no trigger, no touch.
  zone->SetTrigger(false);
  zone->SetEnabled(false);
  zone->SetEnabled(true);
  EXPECT_EQ(Physics::TriggerCount(), 0);
  auto other = GameObject::Create("Other");
  auto* solid = other->AddComponent<Listener>();
  other->AddComponent<BoxCollider>();
  loop.RunFrames(3);
  EXPECT_TRUE(solid->heard.empty());
}

// The step passes over the colliders far from a trigger without working out their shapes: what
// it finds touching is what the exact test finds, pair by pair, for crowds of boxes and balls
// near and far under parents that move, turn and scale (unevenly too, and mirrored), and for a
// box as the trigger.
TEST_F(PhysicsTest, TheStepFindsTheTouchesTheExactTestFinds) {
  struct Layout {
    const char* what;
    bool boxTrigger;
    Vector3 holderAt;
    Quaternion holderTurn;
    Vector3 holderScale;
    bool nested;
  };
  const Layout layouts[] = {
      {"bikes under an unturned holder", false, {0, 0, 0}, Quaternion::Identity(), {1, 1, 1}, false},
      {"a moved, turned holder", false, {-812.5f, 3, 1290}, Quaternion::Euler(10, 130, -5), {1, 1, 1}, false},
      {"an uneven, mirrored scale", false, {4, 0, -7}, Quaternion::Euler(0, 30, 0), {2.5f, 0.5f, -1.5f}, false},
      {"under two levels", false, {30, 0, 10}, Quaternion::Euler(0, -60, 0), {0.8f, 0.8f, 0.8f}, true},
      {"a box as the trigger", true, {1, 0, 2}, Quaternion::Euler(0, 75, 0), {1, 1, 1}, false},
  };
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(-1, 1);
  auto& loop = MainLoop::Get();
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.what);
    auto camera = GameObject::Create("Camera");
    camera->transform().SetLocalPosition({3, 1, -2});
    Collider* zone;
    if (l.boxTrigger) {
      auto* box = camera->AddComponent<BoxCollider>();
      box->SetSize({2, 1, 3});
      zone = box;
    } else {
      auto* ball = camera->AddComponent<SphereCollider>();
      ball->SetRadius(1.2f);
      zone = ball;
    }
    zone->SetTrigger(true);
    auto* seen = camera->AddComponent<Listener>();
    auto top = GameObject::Create("Top");
    std::shared_ptr<GameObject> middle = l.nested ? GameObject::Create("Middle", top.get()) : nullptr;
    GameObject* holder = l.nested ? middle.get() : top.get();
    if (l.nested) top->transform().SetLocalPosition({-5, 0, 5});
    holder->transform().SetLocalPosition(l.holderAt);
    holder->transform().SetLocalRotation(l.holderTurn);
    holder->transform().SetLocalScale(l.holderScale);
    // The camera sits among the riders: in the holder's space near its own place.
    Vector3 near = camera->transform().localPosition() - holder->transform().Position();
    {
      const Quaternion r = holder->transform().Rotation();
      near = Quaternion{-r.x, -r.y, -r.z, r.w} * near;
      const Vector3 s = holder->transform().localScale();
      near = {near.x / s.x, near.y / s.y, near.z / s.z};
    }
    std::vector<std::shared_ptr<GameObject>> riders;
    std::vector<Collider*> bodies;
    for (int k = 0; k < 300; ++k) {
      auto r = GameObject::Create("R" + std::to_string(k), holder);
      Collider* c;
      if (k % 5 == 4) {
        auto* ball = r->AddComponent<SphereCollider>();
        ball->SetRadius(0.4f);
        c = ball;
      } else {
        auto* box = r->AddComponent<BoxCollider>();
        box->SetCenter({0, 0.6f, 0});
        box->SetSize({0.6f, 1.2f, 1.8f});
        c = box;
      }
      if (k % 7 == 0) r->transform().SetLocalScale({1.5f, 1.5f, 1.5f});
      riders.push_back(r);
      bodies.push_back(c);
    }
    size_t touches = 0;
    for (int round = 0; round < 12; ++round) {
      for (size_t k = 0; k < riders.size(); ++k) {
        // Most near the camera (a few metres), some far off: a different tenth each round, so
        // touches also end by a jump out of reach.
        const float spread = (k + round) % 10 == 0 ? 2000.0f : 3.0f;
        Transform& t = riders[k]->transform();
        t.SetLocalPosition(near + Vector3{unit(rng), unit(rng) * 0.3f, unit(rng)} * spread);
        t.SetLocalRotation(Quaternion::Euler(0, unit(rng) * 180, 0));
      }
      loop.RunFor(0.1);
      std::set<std::string> touching, exact;
      for (const std::string& h : seen->heard) {
        if (h[0] == '+') touching.insert(h.substr(1));
        else touching.erase(h.substr(1));
      }
      for (size_t k = 0; k < riders.size(); ++k)
        if (Overlap(*zone, *bodies[k])) exact.insert(riders[k]->name());
      EXPECT_EQ(touching, exact) << "round " << round;
      touches += exact.size();
    }
    EXPECT_GT(touches, 0u);
    for (auto& r : riders) GameObject::DestroyImmediate(r.get());
    GameObject::DestroyImmediate(top.get());
    GameObject::DestroyImmediate(camera.get());
  }
}

// A step after which nothing the touches follow has changed is passed over, and the touches
// begin and end in the same steps as when every step is looked at: a scripted scene of moves
// (of riders and of their holder), changes of size, radius and kind, colliders switched off and
// on, objects hidden, destroyed and made, with runs of steps between in which nothing moves.
TEST_F(PhysicsTest, StepsPassedOverWhenNothingChangedHearTheSameTouches) {
  // What each step (or edit) made heard, in a fixed order (a collider switched off tells its
  // touches in the order of their addresses).
  auto run = [](bool skip) {
    Physics::SetSkipUnchanged(skip);
    std::vector<std::string> log, steps;
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> unit(-1, 1);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto listen = [&](GameObject* go) { go->AddComponent<Heard>()->log = &log; };
    CameraAndGate triggers(&log, 1.5f, {2, 0, 1}, {1, 2, 3});
    auto& camera = triggers.camera;
    auto* ball = triggers.ball;
    auto* arch = triggers.arch;
    auto holder = GameObject::Create("Holder");
    std::vector<std::shared_ptr<GameObject>> riders;
    int made = 0;
    auto make = [&] {
      auto r = GameObject::Create("R" + std::to_string(made++), holder.get());
      r->transform().SetLocalPosition({unit(rng) * 4, 0, unit(rng) * 4});
      if (pick(3) == 0) r->transform().SetLocalScale({1.5f, 1.5f, -1.5f});
      if (pick(4) == 0) r->AddComponent<SphereCollider>()->SetRadius(0.4f);
      else r->AddComponent<BoxCollider>()->SetSize({0.6f, 1.2f, 1.8f});
      listen(r.get());
      riders.push_back(r);
    };
    for (int k = 0; k < 24; ++k) make();
    auto flush = [&](const std::string& what) {
      std::sort(log.begin(), log.end());
      for (const std::string& h : log) steps.push_back(what + " " + h);
      log.clear();
    };
    for (int edit = 0; edit < 400; ++edit) {
      GameObject* r = riders[static_cast<size_t>(pick(static_cast<int>(riders.size())))].get();
      switch (pick(14)) {
        case 0:
        case 1:
        case 2: r->transform().SetLocalPosition({unit(rng) * 4, 0, unit(rng) * 4}); break;
        case 3: r->transform().SetLocalRotation(Quaternion::Euler(0, unit(rng) * 180, 0)); break;
        case 4: holder->transform().SetLocalPosition({unit(rng), 0, unit(rng)}); break;
        case 5: ball->SetRadius(1 + unit(rng)); break;
        case 6:
          if (auto* box = r->GetComponent<BoxCollider>()) box->SetSize({0.6f, 1.2f, 1 + 2 * std::fabs(unit(rng))});
          break;
        case 7: r->GetComponent<Collider>()->SetEnabled(!r->GetComponent<Collider>()->enabled()); break;
        case 8: r->SetActive(!r->activeSelf()); break;
        case 9: {
          GameObject::DestroyImmediate(r);
          std::erase_if(riders, [r](const auto& g) { return g.get() == r; });
          make();
          break;
        }
        case 10: arch->SetTrigger(!arch->isTrigger()); break;
        case 11: arch->SetCenter({0, unit(rng), 0}); break;
        default: break;  // nothing changes
      }
      flush("edit " + std::to_string(edit));
      for (int s = 1 + pick(6); s > 0; --s) {
        Physics::Step();
        flush("step " + std::to_string(edit) + "." + std::to_string(s));
      }
    }
    for (auto& r : riders) GameObject::DestroyImmediate(r.get());
    GameObject::DestroyImmediate(holder.get());
    GameObject::DestroyImmediate(triggers.gate.get());
    GameObject::DestroyImmediate(camera.get());
    Physics::SetSkipUnchanged(true);
    return steps;
  };
  const uint64_t before = Physics::SkippedSteps();
  const std::vector<std::string> every = run(false);
  EXPECT_EQ(Physics::SkippedSteps(), before);
  const std::vector<std::string> skipping = run(true);
  EXPECT_GT(Physics::SkippedSteps(), before + 200);
  EXPECT_GT(every.size(), 100u);
  EXPECT_EQ(skipping, every);
}

// The walk from the kept index hears what the walk over every collider hears, step by step and
// in the same order: a scripted scene of three triggers (one of them on a rider) among riders
// under two holders and at the root, with random moves near and far (off the index's grid too),
// jumps, turns and scales, holders moved, turned and scaled, riders given another holder,
// shapes and kinds changed, colliders switched off and on, objects hidden, destroyed and made.
TEST_F(PhysicsTest, TheKeptIndexHearsWhatTheWalkOverAllHears) {
  auto run = [](bool kept) {
    Physics::SetKeptIndex(kept);
    std::vector<std::string> log, steps;
    std::mt19937 rng(2027);
    std::uniform_real_distribution<float> unit(-1, 1);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto listen = [&](GameObject* go) { go->AddComponent<Heard>()->log = &log; };
    CameraAndGate triggers(&log, 2.5f, {6, 0, 1}, {1, 2, 6});
    auto& camera = triggers.camera;
    auto* ball = triggers.ball;
    auto* arch = triggers.arch;
    std::shared_ptr<GameObject> holders[2] = {GameObject::Create("H0"), GameObject::Create("H1")};
    holders[1]->transform().SetLocalPosition({-20, 0, 15});
    holders[1]->transform().SetLocalRotation(Quaternion::Euler(0, 40, 0));
    std::vector<std::shared_ptr<GameObject>> riders;
    int made = 0;
    auto spot = [&] {
      const int far = pick(20);
      if (far == 0) return Vector3{unit(rng) < 0 ? -3e6f : 3e6f, unit(rng), unit(rng) * 3e6f};  // off the grid
      const float spread = far == 1 ? 300.0f : far < 10 ? 40.0f : 12.0f;
      return Vector3{unit(rng) * spread, unit(rng), unit(rng) * spread};
    };
    auto make = [&] {
      const int where = pick(10);
      GameObject* parent = where == 0 ? nullptr : holders[where % 2].get();
      auto r = GameObject::Create("R" + std::to_string(made++), parent);
      r->transform().SetLocalPosition(spot());
      if (pick(4) == 0) r->transform().SetLocalScale({1.5f, 1.5f, -1.5f});
      if (pick(4) == 0) r->AddComponent<SphereCollider>()->SetRadius(0.4f);
      else r->AddComponent<BoxCollider>()->SetSize({0.6f, 1.2f, 1.8f});
      if (pick(8) == 0) r->AddComponent<BoxCollider>()->SetCenter({0, 0, 1});  // two on one object
      listen(r.get());
      riders.push_back(r);
    };
    for (int k = 0; k < 150; ++k) make();
    riders[3]->GetComponent<Collider>()->SetTrigger(true);  // a rider with a trigger of its own
    auto flush = [&](const std::string& what, bool sorted) {
      // A collider switched off tells its touches in the order of their addresses.
      if (sorted) std::sort(log.begin(), log.end());
      for (const std::string& h : log) steps.push_back(what + " " + h);
      log.clear();
    };
    for (int edit = 0; edit < 600; ++edit) {
      const int moves = 1 + pick(40);
      for (int m = 0; m < moves; ++m) {
        GameObject* r = riders[static_cast<size_t>(pick(static_cast<int>(riders.size())))].get();
        Transform& t = r->transform();
        if (pick(3) == 0) t.SetLocalPosition(spot());
        else t.SetLocalPosition(t.localPosition() + Vector3{unit(rng), 0, unit(rng)} * 2.0f);
        if (pick(4) == 0) t.SetLocalRotation(Quaternion::Euler(0, unit(rng) * 180, 0));
      }
      camera->transform().SetLocalPosition({unit(rng) * 12, 0, unit(rng) * 12});
      GameObject* r = riders[static_cast<size_t>(pick(static_cast<int>(riders.size())))].get();
      switch (pick(16)) {
        case 0: r->transform().SetLocalScale({1 + unit(rng), 1, 1 + unit(rng)}); break;
        case 1: holders[pick(2)]->transform().SetLocalPosition({unit(rng) * 5, 0, unit(rng) * 5}); break;
        case 2: holders[pick(2)]->transform().SetLocalRotation(Quaternion::Euler(0, unit(rng) * 180, 0)); break;
        case 3: holders[pick(2)]->transform().SetLocalScale({1 + 0.5f * unit(rng), 1, 1 + 0.5f * unit(rng)}); break;
        case 4: r->SetParent(pick(3) == 0 ? nullptr : holders[pick(2)].get()); break;
        case 5: ball->SetRadius(2 + unit(rng)); break;
        case 6: {
          // Now and then a long one (a bus, a wide ball): its reach grows past the others'.
          const float grow = pick(4) == 0 ? 8.0f : 1.0f;
          if (auto* box = r->GetComponent<BoxCollider>()) box->SetSize({0.6f, 1.2f, grow * (2 + 2 * unit(rng))});
          else r->GetComponent<SphereCollider>()->SetRadius(grow * (0.5f + 0.4f * unit(rng)));
          break;
        }
        case 7: r->GetComponent<Collider>()->SetCenter({unit(rng) * (pick(4) == 0 ? 10.0f : 1.0f), 0, unit(rng)}); break;
        case 8: r->GetComponent<Collider>()->SetEnabled(!r->GetComponent<Collider>()->enabled()); break;
        case 9: r->SetActive(!r->activeSelf()); break;
        case 10: {
          GameObject::DestroyImmediate(r);
          std::erase_if(riders, [r](const auto& g) { return g.get() == r; });
          make();
          break;
        }
        case 11: arch->SetTrigger(!arch->isTrigger()); break;
        case 12: r->GetComponent<Collider>()->SetTrigger(!r->GetComponent<Collider>()->isTrigger()); break;
        case 13: make(); break;
        default: break;
      }
      flush("edit " + std::to_string(edit), true);
      for (int s = 1 + pick(3); s > 0; --s) {
        Physics::Step();
        flush("step " + std::to_string(edit) + "." + std::to_string(s), false);
      }
    }
    for (auto& r : riders) GameObject::DestroyImmediate(r.get());
    for (auto& h : holders) GameObject::DestroyImmediate(h.get());
    GameObject::DestroyImmediate(triggers.gate.get());
    GameObject::DestroyImmediate(camera.get());
    Physics::SetKeptIndex(true);
    return steps;
  };
  const std::vector<std::string> every = run(false);
  const std::vector<std::string> kept = run(true);
  EXPECT_GT(every.size(), 500u);
  ASSERT_EQ(kept.size(), every.size());
  for (size_t k = 0; k < every.size(); ++k) {
    ASSERT_EQ(kept[k], every[k]) << "at " << k;
  }
}

// Colliders switched on and off, destroyed at once and at the frame's end, between steps and
// between the steps of one frame: the count is the plain account's, and the touches one step
// finds are heard in the order the colliders came on (each taken out where it stood), in the
// kept index's walk and the walk over all.
TEST_F(PhysicsTest, TouchesFoundAtOnceAreHeardInTheOrderTheCollidersCameOn) {
  for (const bool kept : {true, false}) {
    SCOPED_TRACE(kept ? "kept index" : "walk over all");
    Physics::SetKeptIndex(kept);
    std::mt19937 rng(kept ? 5 : 6);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    auto eye = GameObject::Create("Eye");
    auto* ball = eye->AddComponent<SphereCollider>();
    ball->SetTrigger(true);
    ball->SetRadius(5);
    auto* listener = eye->AddComponent<Listener>();
    auto holder = GameObject::Create("Holder");
    std::vector<std::shared_ptr<GameObject>> riders;
    std::vector<GameObject*> on;  // the plain account: those switched on, in the order they came on
    std::vector<GameObject*> leaving;
    int made = 0;
    auto make = [&] {
      auto r = GameObject::Create("R" + std::to_string(made++), holder.get());
      r->transform().SetLocalPosition({1000, 0, static_cast<float>(made)});
      r->AddComponent<BoxCollider>();
      riders.push_back(r);
      on.push_back(r.get());
    };
    for (int k = 0; k < 120; ++k) make();
    for (int round = 0; round < 30; ++round) {
      for (int edit = 0; edit < 60; ++edit) {
        GameObject* r = riders[pick(riders.size())].get();
        auto* c = r->GetComponent<Collider>();
        const bool going = std::find(leaving.begin(), leaving.end(), r) != leaving.end();
        switch (pick(6)) {
          case 0:
          case 1:
            if (going) break;
            c->SetEnabled(!c->enabled());
            if (c->enabled()) on.push_back(r);
            else std::erase(on, r);
            break;
          case 2:
            if (going) break;
            GameObject::DestroyImmediate(r);
            std::erase(on, r);
            std::erase_if(riders, [r](const auto& g) { return g.get() == r; });
            make();
            break;
          case 3:
            if (going) break;
            GameObject::Destroy(r);  // at the frame's end
            leaving.push_back(r);
            break;
          case 4: make(); break;
          default:
            if (pick(3) == 0) Physics::Step();
            break;
        }
        ASSERT_EQ(Physics::ColliderCount(), static_cast<int>(on.size() + 1)) << "round " << round;
      }
      loop().RunFrame();
      for (GameObject* r : leaving) {
        std::erase(on, r);
        std::erase_if(riders, [r](const auto& g) { return g.get() == r; });
      }
      leaving.clear();
      ASSERT_EQ(Physics::ColliderCount(), static_cast<int>(on.size() + 1));
      // All of them into the ball at once, then out again.
      listener->heard.clear();
      for (auto& r : riders) r->transform().SetLocalPosition({0, 0, 0});
      Physics::Step();
      std::vector<std::string> expected;
      for (GameObject* r : on) expected.push_back("+" + r->name());
      ASSERT_EQ(listener->heard, expected) << "round " << round;
      for (auto& r : riders) r->transform().SetLocalPosition({1000, 0, static_cast<float>(pick(500))});
      Physics::Step();
    }
    GameObject::DestroyImmediate(holder.get());
    GameObject::DestroyImmediate(eye.get());
    EXPECT_EQ(Physics::ColliderCount(), 0);
  }
  Physics::SetKeptIndex(true);
}

// A ride's camera: a ball alone under its rig (turned and moved), among riders under a holder,
// one rider alone under a holder of its own and riders at the root. The riders step along x
// and z within their cells and across them (onto the cells' very edges and a hair short of
// them too) and jump far: with the kept index the same touches, in the same order, as the walk
// over all.
TEST_F(PhysicsTest, ABallAloneUnderItsRigHearsTheRidersAsTheWalkOverAllDoes) {
  auto run = [](bool kept) {
    Physics::SetKeptIndex(kept);
    std::vector<std::string> log, steps;
    std::mt19937 rng(909);
    std::uniform_real_distribution<float> unit(-1, 1);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto rig = GameObject::Create("Rig");
    auto eye = GameObject::Create("Eye", rig.get());
    eye->transform().SetLocalPosition({0, 1, -4});
    auto* ball = eye->AddComponent<SphereCollider>();
    ball->SetTrigger(true);
    ball->SetRadius(1.5f);
    eye->AddComponent<Heard>()->log = &log;
    std::shared_ptr<GameObject> holders[2] = {GameObject::Create("Bikes"), GameObject::Create("Lone")};
    holders[1]->transform().SetLocalPosition({3, 0, -5});
    std::vector<GameObject*> riders;
    std::vector<std::shared_ptr<GameObject>> roots;
    for (int k = 0; k < 40; ++k) {
      GameObject* parent = k == 0 ? holders[1].get() : k % 5 == 0 ? nullptr : holders[0].get();
      auto r = GameObject::Create("R" + std::to_string(k), parent);
      if (!parent) roots.push_back(r);
      r->transform().SetLocalPosition({unit(rng) * 30, 0, unit(rng) * 30});
      r->AddComponent<BoxCollider>()->SetSize({0.6f, 1.2f, 1.8f});
      r->AddComponent<Heard>()->log = &log;
      riders.push_back(r.get());
    }
    auto edge = [&](float v) {  // a cell's edge near v, on it or a hair to either side
      const float at = std::floor(v / 8) * 8;
      const int side = pick(3);
      return side == 0 ? at : std::nextafter(at, side == 1 ? -1e9f : 1e9f);
    };
    for (int edit = 0; edit < 3000; ++edit) {
      for (int m = 0, moves = 1 + pick(6); m < moves; ++m) {
        GameObject* r = riders[static_cast<size_t>(pick(static_cast<int>(riders.size())))];
        Transform& t = r->transform();
        Vector3 p = t.localPosition();
        switch (pick(6)) {
          case 0: p.x += unit(rng) * 0.5f; break;
          case 1: p.z += unit(rng) * 0.5f; break;
          case 2: p.x = edge(p.x); break;
          case 3: p.z = edge(p.z); break;
          case 4: p.z += unit(rng) * 40; break;
          default: p = {unit(rng) * 12, 0, unit(rng) * 12}; break;
        }
        t.SetLocalPosition(p);
      }
      Transform& r = rig->transform();
      r.SetLocalPosition({unit(rng) * 10, 0, unit(rng) * 10});
      if (pick(3) == 0) r.SetLocalRotation(Quaternion::Euler(0, unit(rng) * 180, 0));
      if (pick(50) == 0) holders[1]->transform().SetLocalPosition({unit(rng) * 10, 0, unit(rng) * 10});
      Physics::Step();
      for (const std::string& h : log) steps.push_back(std::to_string(edit) + " " + h);
      log.clear();
    }
    for (auto& h : holders) GameObject::DestroyImmediate(h.get());
    for (auto& g : roots) GameObject::DestroyImmediate(g.get());
    GameObject::DestroyImmediate(rig.get());
    Physics::SetKeptIndex(true);
    return steps;
  };
  const std::vector<std::string> every = run(false);
  const std::vector<std::string> kept = run(true);
  // The lone rider is touched too, and the riders at the root and under the holder.
  const auto heard = [&](const std::string& name) {
    return std::any_of(every.begin(), every.end(), [&](const std::string& s) { return s.ends_with("Eye+" + name); });
  };
  EXPECT_TRUE(heard("R0"));
  EXPECT_TRUE(heard("R5"));
  EXPECT_TRUE(heard("R1"));
  EXPECT_GT(every.size(), 300u);
  ASSERT_EQ(kept.size(), every.size());
  for (size_t k = 0; k < every.size(); ++k) {
    ASSERT_EQ(kept[k], every[k]) << "at " << k;
  }
}

// A trigger ball "Rig" of radius one at the root, heard into `log`, and six riders' boxes
// under "Bikes" (more than a few: the index is asked), rider k at x = 41 + k * `dx`, 200 m
// apart along z.
struct BallAndRiders {
  std::shared_ptr<GameObject> rig, bikes;
  std::vector<GameObject*> riders;
  BallAndRiders(std::vector<std::string>* log, float dx) : rig(GameObject::Create("Rig")), bikes(GameObject::Create("Bikes")) {
    auto* ball = rig->AddComponent<SphereCollider>();
    ball->SetTrigger(true);
    ball->SetRadius(1);
    rig->AddComponent<Heard>()->log = log;
    for (int k = 0; k < 6; ++k) {
      auto* r = GameObject::Create("R" + std::to_string(k), bikes.get()).get();
      r->transform().SetLocalPosition({41.0f + k * dx, 0, 200.0f * k});
      r->AddComponent<BoxCollider>()->SetSize({0.6f, 1.2f, 1.8f});
      riders.push_back(r);
    }
  }
};

// A far collider whose shape or scale grows till it reaches the ball, while its object stays in
// its cell of the index (moved a little, or not at all), is heard at once, as the walk over all
// hears it; so is it when it shrinks away again.
TEST_F(PhysicsTest, ACollidersShapeGrownInItsCellReachesTheBall) {
  struct Case {
    const char* name;
    void (*grow)(GameObject& rider, bool grown);
  } cases[] = {
      {"size", [](GameObject& r, bool g) { r.GetComponent<BoxCollider>()->SetSize({g ? 81.0f : 0.6f, 1.2f, 1.8f}); }},
      {"centre", [](GameObject& r, bool g) { r.GetComponent<BoxCollider>()->SetCenter({g ? -40.0f : 0.0f, 0, 0}); }},
      {"scale", [](GameObject& r, bool g) { r.transform().SetLocalScale({g ? 140.0f : 1.0f, 1, 1}); }},
  };
  for (const Case& c : cases) {
    for (bool moved : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (moved ? " moved" : ""));
      std::vector<std::string> heard[2];
      for (bool kept : {false, true}) {
        Physics::SetKeptIndex(kept);
        std::vector<std::string>& log = heard[kept];
        BallAndRiders scene(&log, 0.1f);
        auto &rig = scene.rig, &bikes = scene.bikes;
        auto& riders = scene.riders;
        for (int step = 0; step < 4; ++step) {
          if (step == 1 || step == 3) c.grow(*riders[0], step == 1);
          if (moved) riders[0]->transform().SetLocalPosition({41.0f + 0.01f * step, 0, 0});
          rig->transform().SetLocalPosition({0, 0, 0.01f * step});
          Physics::Step();
          log.push_back("step " + std::to_string(step));
        }
        GameObject::DestroyImmediate(bikes.get());
        GameObject::DestroyImmediate(rig.get());
        Physics::SetKeptIndex(true);
      }
      const std::vector<std::string> want = {"step 0", "Rig+R0", "step 1", "step 2", "Rig-R0", "step 3"};
      EXPECT_EQ(heard[0], want);
      EXPECT_EQ(heard[1], want);
    }
  }
}

// The step's look past far colliders is tight about each shape: a ball just touching a shape's
// far corner (or the far side of a ball), where the shape's centre lies off its object's place
// in the corner's direction, is heard, and one just clear of it is not, for boxes and balls at
// their objects' even scales (mirrored too) under parents that are turned or not and scaled
// evenly, in the index's walk and the walk over all.
TEST_F(PhysicsTest, ABallJustTouchingAShapesFarCornerIsHeard) {
  struct Case {
    const char* what;
    bool sphere;
    Vector3 centre, size;  // a ball's radius is size.x
    Vector3 scale;         // the object's own
    Quaternion turn;       // the object's own
    Quaternion holderTurn;
    float holderScale;
  };
  const Quaternion none = Quaternion::Identity();
  const Case cases[] = {
      {"a bike's box", false, {0, 0.9f, 0}, {0.6f, 1.8f, 1.8f}, {1, 1, 1}, none, none, 1},
      {"a box off centre towards a corner", false, {0.3f, 0.6f, 0.9f}, {0.6f, 1.2f, 1.8f}, {1, 1, 1}, none, none, 1},
      {"the same turned, mirrored and scaled", false, {0.3f, 0.6f, 0.9f}, {0.6f, 1.2f, 1.8f}, {-1.5f, 1.5f, 1.5f},
       Quaternion::Euler(0, 35, 0), none, 1},
      {"under an unturned, scaled holder", false, {0.3f, 0.6f, 0.9f}, {0.6f, 1.2f, 1.8f}, {1, 1, 1}, none, none, 2},
      {"under a turned, scaled holder", false, {-0.4f, 0.2f, 0.4f}, {2, 1, 2}, {1, 1, 1}, Quaternion::Euler(5, -20, 0),
       Quaternion::Euler(0, 70, 10), 2},
      {"a ball off centre", true, {0.5f, 0.5f, 0}, {0.4f, 0, 0}, {2, -2, 2}, none, Quaternion::Euler(0, 30, 0), 0.5f},
  };
  constexpr float kRadius = 1.2f;
  for (bool kept : {true, false}) {
    Physics::SetKeptIndex(kept);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (kept ? "" : ", the walk over all"));
      auto eye = GameObject::Create("Eye");
      auto* ball = eye->AddComponent<SphereCollider>();
      ball->SetTrigger(true);
      ball->SetRadius(kRadius);
      auto* seen = eye->AddComponent<Listener>();
      auto holder = GameObject::Create("Holder");
      holder->transform().SetLocalPosition({3, 0, -2});
      holder->transform().SetLocalRotation(c.holderTurn);
      holder->transform().SetLocalScale({c.holderScale, c.holderScale, c.holderScale});
      // The shape looked at, and more riders far off: the kept index is asked.
      std::vector<std::shared_ptr<GameObject>> riders;
      Collider* shape = nullptr;
      for (int k = 0; k < 8; ++k) {
        auto r = GameObject::Create("R" + std::to_string(k), holder.get());
        r->transform().SetLocalPosition({1 + 300.0f * k, 0.5f, 2});
        r->transform().SetLocalRotation(c.turn);
        r->transform().SetLocalScale(c.scale);
        Collider* made;
        if (c.sphere) {
          auto* s = r->AddComponent<SphereCollider>();
          s->SetRadius(c.size.x);
          made = s;
        } else {
          auto* b = r->AddComponent<BoxCollider>();
          b->SetSize(c.size);
          made = b;
        }
        made->SetCenter(c.centre);
        if (k == 0) shape = made;
        riders.push_back(r);
      }
      const Transform& t = riders[0]->transform();
      const Vector3 place = t.Position();
      // The shape's far points in the world: a box's corners, a ball's far side (in the direction
      // its centre lies off the object's place).
      std::vector<Vector3> far;
      if (c.sphere) {
        const Vector3 centre = t.TransformPoint(c.centre);
        const float r = c.size.x * std::fabs(c.scale.x) * c.holderScale;
        far.push_back(centre + (centre - place).Normalized() * r);
      } else {
        for (int corner = 0; corner < 8; ++corner) {
          const Vector3 half{c.size.x / 2 * (corner & 1 ? 1 : -1), c.size.y / 2 * (corner & 2 ? 1 : -1),
                             c.size.z / 2 * (corner & 4 ? 1 : -1)};
          far.push_back(t.TransformPoint(c.centre + half));
        }
      }
      size_t touched = 0, missed = 0;
      for (const Vector3& point : far) {
        const Vector3 out = (point - place).Normalized();
        for (float gap : {-0.002f, 0.002f}) {
          eye->transform().SetLocalPosition(point + out * (kRadius + gap));
          Physics::Step();
          const bool exact = Overlap(*ball, *shape);
          const bool heard = !seen->heard.empty() && seen->heard.back() == "+R0";
          EXPECT_EQ(heard, exact) << "corner at " << point.x << " " << point.y << " " << point.z << ", gap " << gap;
          (exact ? touched : missed) += 1;
          eye->transform().SetLocalPosition({-500, 0, -500});  // away: the touch ends
          Physics::Step();
        }
      }
      // The farthest point (the corner in the centre's direction) is touched from just inside.
      EXPECT_GT(touched, 0u);
      EXPECT_GT(missed, 0u);
      for (auto& r : riders) GameObject::DestroyImmediate(r.get());
      GameObject::DestroyImmediate(holder.get());
      GameObject::DestroyImmediate(eye.get());
    }
  }
  Physics::SetKeptIndex(true);
}

// Each component of a touched object hears the touch once, in the order they were added, as the
// object's components stood when the touch was told: one added by a handler hears only the
// touches after it, for a few components and for many.
TEST_F(PhysicsTest, ATouchIsHeardByTheComponentsAsTheyStoodWhenTold) {
  // "name+other" on enter, "name-other" on exit; the first one, on its first enter, adds a
  // newcomer to its object.
  struct Counted : Component {
    std::vector<std::string>* log = nullptr;
    std::string name;
    bool adds = false;
    void OnTriggerEnter(Collider& other) override {
      log->push_back(name + "+" + other.gameObject()->name());
      if (adds) {
        adds = false;
        auto* late = gameObject()->AddComponent<Counted>();
        late->log = log;
        late->name = "late";
      }
    }
    void OnTriggerExit(Collider& other) override { log->push_back(name + "-" + other.gameObject()->name()); }
  };
  auto& loop = MainLoop::Get();
  for (int count : {3, 40}) {
    SCOPED_TRACE(count);
    std::vector<std::string> log;
    auto eye = GameObject::Create("Eye");
    auto* ball = eye->AddComponent<SphereCollider>();
    ball->SetTrigger(true);
    ball->SetRadius(1);
    auto bike = GameObject::Create("Bike");
    bike->transform().SetLocalPosition({5, 0, 0});
    bike->AddComponent<BoxCollider>();
    for (int k = 0; k < count; ++k) {
      auto* c = bike->AddComponent<Counted>();
      c->log = &log;
      c->name = "c" + std::to_string(k);
      c->adds = k == 0;
    }
    loop.RunFrames(2);
    bike->transform().SetLocalPosition({1.2f, 0, 0});
    loop.RunFrames(3);
    bike->transform().SetLocalPosition({5, 0, 0});
    loop.RunFrames(3);
    std::vector<std::string> want;
    for (int k = 0; k < count; ++k) want.push_back("c" + std::to_string(k) + "+Eye");
    for (int k = 0; k < count; ++k) want.push_back("c" + std::to_string(k) + "-Eye");
    want.push_back("late-Eye");
    EXPECT_EQ(log, want);
    GameObject::DestroyImmediate(bike.get());
    GameObject::DestroyImmediate(eye.get());
  }
}

// A collider filed in its cell whose scale grows while only a few colliders are on (their walk
// looks at every shape without the index) is filed again once many are on: the ball that then
// meets its grown shape hears it, as the walk over all does.
TEST_F(PhysicsTest, AShapeGrownWhileFewAreOnIsFiledAgainWhenManyAre) {
  std::vector<std::string> heard[2];
  for (bool kept : {false, true}) {
    Physics::SetKeptIndex(kept);
    std::vector<std::string>& log = heard[kept];
    BallAndRiders scene(&log, 0);
    auto &rig = scene.rig, &bikes = scene.bikes;
    auto& riders = scene.riders;
    auto step = [&](const std::string& what) {
      Physics::Step();
      log.push_back(what);
    };
    step("many");  // all filed
    for (int k = 2; k < 6; ++k) riders[k]->GetComponent<BoxCollider>()->SetEnabled(false);
    rig->transform().SetLocalPosition({0, 0, 60});
    step("few");
    riders[0]->transform().SetLocalScale({140, 1, 1});  // reaches from -1 to 83 along x
    step("few, grown");
    step("few, grown, again");
    for (int k = 2; k < 6; ++k) riders[k]->GetComponent<BoxCollider>()->SetEnabled(true);
    step("many again");
    rig->transform().SetLocalPosition({0, 0, 0});  // at the grown shape's end
    step("met");
    GameObject::DestroyImmediate(bikes.get());
    GameObject::DestroyImmediate(rig.get());
    Physics::SetKeptIndex(true);
  }
  const std::vector<std::string> want = {"many", "few", "few, grown", "few, grown, again", "many again", "Rig+R0", "met",
                                           "Rig-R0"};  // the last as the bikes go
  EXPECT_EQ(heard[0], want);
  EXPECT_EQ(heard[1], want);
}

// A ride alone and then with company: a few colliders switched on (all looked at, the kept
// index left to wait) and then many again (the index brought up to every move made meanwhile),
// back and forth, while all of them move, jump cells and change shape and scale: the same
// touches, in the same order, as the walk over all.
TEST_F(PhysicsTest, AFewCollidersAndThenManyHearWhatTheWalkOverAllHears) {
  auto run = [](bool kept) {
    Physics::SetKeptIndex(kept);
    std::vector<std::string> log, steps;
    std::mt19937 rng(4242);
    std::uniform_real_distribution<float> unit(-1, 1);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto rig = GameObject::Create("Rig");
    auto eye = GameObject::Create("Eye", rig.get());
    auto* ball = eye->AddComponent<SphereCollider>();
    ball->SetTrigger(true);
    ball->SetRadius(2);
    eye->AddComponent<Heard>()->log = &log;
    auto bikes = GameObject::Create("Bikes");
    std::vector<GameObject*> riders;
    std::vector<BoxCollider*> boxes;
    for (int k = 0; k < 12; ++k) {
      auto* r = GameObject::Create("R" + std::to_string(k), bikes.get()).get();
      r->transform().SetLocalPosition({unit(rng) * 20, 0, unit(rng) * 20});
      boxes.push_back(r->AddComponent<BoxCollider>());
      r->AddComponent<Heard>()->log = &log;
      riders.push_back(r);
    }
    for (int edit = 0; edit < 2000; ++edit) {
      // Every 40 edits the company comes or goes: all but one or two riders switched off or on.
      if (edit % 40 == 0) {
        const bool company = (edit / 40) % 2 == 1;
        for (size_t k = 2; k < boxes.size(); ++k) boxes[k]->SetEnabled(company);
        if (!company && pick(2) == 0) boxes[1]->SetEnabled(false);
        else boxes[1]->SetEnabled(true);
      }
      for (size_t k = 0; k < riders.size(); ++k) {
        // The riders alone in the few colliders' time stand still for a while once company came.
        if (k < 2 && (edit / 40) % 2 == 1 && edit % 40 < 15) continue;
        if (pick(3) == 0) continue;
        Transform& t = riders[k]->transform();
        Vector3 p = t.localPosition();
        if (pick(10) == 0) p = {unit(rng) * 9, 0, unit(rng) * 9};
        else p += Vector3{unit(rng), 0, unit(rng)} * 1.5f;
        t.SetLocalPosition(p);
      }
      switch (pick(30)) {
        case 0: boxes[static_cast<size_t>(pick(12))]->SetSize({0.6f, 1.2f, 1 + 6 * (unit(rng) + 1)}); break;
        case 1: riders[static_cast<size_t>(pick(12))]->transform().SetLocalScale({1 + unit(rng) * 0.5f, 1, 1}); break;
        case 2: bikes->transform().SetLocalPosition({unit(rng) * 3, 0, unit(rng) * 3}); break;
        default: break;
      }
      rig->transform().SetLocalPosition({unit(rng) * 6, 0, unit(rng) * 6});
      Physics::Step();
      for (const std::string& h : log) steps.push_back(std::to_string(edit) + " " + h);
      log.clear();
    }
    GameObject::DestroyImmediate(bikes.get());
    GameObject::DestroyImmediate(rig.get());
    Physics::SetKeptIndex(true);
    return steps;
  };
  const std::vector<std::string> every = run(false);
  const std::vector<std::string> kept = run(true);
  EXPECT_GT(every.size(), 300u);
  ASSERT_EQ(kept.size(), every.size());
  for (size_t k = 0; k < every.size(); ++k) {
    ASSERT_EQ(kept[k], every[k]) << "at " << k;
  }
}

// A ride's trigger step: the camera's ball follows the first rider from behind while the few
// others ride by, some through it, some drifting across the lanes; now and then the ball's
// radius, a rider's scale or shape, the bikes' holder (moved, turned), a rider's parent or its
// collider changes, or a second trigger comes on for a while. The steps that end at once (the
// ball touching nothing and clear of every collider) hear what the full walk and the walk over
// all hear, and they are most of the steps.
TEST_F(PhysicsTest, StepsEndedAtOnceHearWhatTheFullWalkHears) {
  struct Run {
    std::vector<std::string> steps;
    uint64_t quiet = 0;
  };
  auto run = [](bool quiet, bool kept) {
    Physics::SetQuietSteps(quiet);
    Physics::SetKeptIndex(kept);
    const uint64_t quietBefore = Physics::QuietSteps();
    std::vector<std::string> log;
    Run out;
    std::mt19937 rng(1717);
    std::uniform_real_distribution<float> unit(-1, 1);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto rig = GameObject::Create("Rig");
    auto eye = GameObject::Create("Eye", rig.get());
    eye->transform().SetLocalPosition({0, 1.5f, 0});
    auto* ball = eye->AddComponent<SphereCollider>();
    ball->SetTrigger(true);
    ball->SetRadius(1.2f);
    eye->AddComponent<Heard>()->log = &log;
    auto bikes = GameObject::Create("Bikes");
    // A holder far off: a rider moved under it keeps its world place (its frame is not the
    // bikes' holder's).
    auto far = GameObject::Create("Far");
    far->transform().SetLocalPosition({0, 0, -300});
    auto gate = GameObject::Create("Gate");
    auto* arch = gate->AddComponent<BoxCollider>();
    arch->SetSize({12, 4, 1});
    arch->SetTrigger(true);
    arch->SetEnabled(false);
    gate->AddComponent<Heard>()->log = &log;
    std::vector<GameObject*> riders;
    std::vector<BoxCollider*> boxes;
    std::vector<float> speeds;
    for (int k = 0; k < 7; ++k) {
      auto* r = GameObject::Create("R" + std::to_string(k), bikes.get()).get();
      r->transform().SetLocalPosition({unit(rng) * 3, 0, k * 10.0f - 20});
      auto* box = r->AddComponent<BoxCollider>();
      box->SetCenter({0, 0.9f, 0});
      box->SetSize({0.6f, 1.8f, 1.8f});
      boxes.push_back(box);
      r->AddComponent<Heard>()->log = &log;
      riders.push_back(r);
      speeds.push_back(k == 0 ? 0.2f : 0.2f + 0.08f * unit(rng));
    }
    Vector3 eyeAt = riders[0]->transform().localPosition() + Vector3{0, 2, -6};
    for (int step = 0; step < 6000; ++step) {
      for (size_t k = 0; k < riders.size(); ++k) {
        // Along the road in the world, whatever holds the rider.
        Transform& t = riders[k]->transform();
        Vector3 p = t.Position();
        p.z += speeds[k];
        if (pick(20) == 0) p.x = std::clamp(p.x + unit(rng), -3.0f, 3.0f);
        // A rider far ahead or behind comes back through the field.
        const float lead = riders[0]->transform().Position().z;
        if (k > 0 && std::fabs(p.z - lead) > 50) p.z = lead + (unit(rng) < 0 ? -30.0f : 30.0f);
        t.SetPosition(p);
        if (pick(50) == 0) speeds[k] = k == 0 ? 0.2f : 0.2f + 0.08f * unit(rng);
      }
      // The chase: the ball eases towards its place behind and above the first rider.
      const Vector3 want = riders[0]->transform().Position() + Vector3{0, 2, -6};
      eyeAt = eyeAt + (want - eyeAt) * 0.1f;
      rig->transform().SetLocalPosition(eyeAt);
      switch (pick(200)) {
        case 0: ball->SetRadius(pick(2) == 0 ? 1.2f : 3 + 2 * unit(rng)); break;
        case 1: riders[static_cast<size_t>(pick(7))]->transform().SetLocalScale({1 + unit(rng) * 0.5f, 1, 1}); break;
        case 2: boxes[static_cast<size_t>(pick(7))]->SetSize({0.6f, 1.8f, pick(3) == 0 ? 9.0f : 1.8f}); break;
        case 3: bikes->transform().SetLocalPosition({unit(rng), 0, unit(rng)}); break;
        case 4: bikes->transform().SetLocalRotation(Quaternion::Euler(0, pick(2) == 0 ? 0 : unit(rng) * 5, 0)); break;
        case 5: {
          GameObject* r = riders[static_cast<size_t>(1 + pick(6))];
          const Vector3 at = r->transform().Position();
          GameObject* to = r->parent() == bikes.get() ? (pick(2) == 0 ? far.get() : nullptr) : bikes.get();
          r->SetParent(to);
          r->transform().SetPosition(at);
          break;
        }
        case 6: boxes[static_cast<size_t>(1 + pick(6))]->SetEnabled(pick(2) == 0); break;
        case 7: arch->SetEnabled(!arch->enabled()); break;
        case 8: gate->transform().SetLocalPosition(riders[0]->transform().Position() + Vector3{0, 0, 4}); break;
        default: break;
      }
      Physics::Step();
      for (const std::string& h : log) out.steps.push_back(std::to_string(step) + " " + h);
      log.clear();
    }
    for (GameObject* r : riders)
      if (!r->parent()) GameObject::DestroyImmediate(r);
    GameObject::DestroyImmediate(bikes.get());
    GameObject::DestroyImmediate(far.get());
    GameObject::DestroyImmediate(gate.get());
    GameObject::DestroyImmediate(rig.get());
    out.quiet = Physics::QuietSteps() - quietBefore;
    Physics::SetQuietSteps(true);
    Physics::SetKeptIndex(true);
    return out;
  };
  const Run every = run(false, false), full = run(false, true), quiet = run(true, true);
  // The ball and the gate meet the riders now and then (the gate's touches among them).
  const auto heard = [&](const std::string& what) {
    return std::any_of(every.steps.begin(), every.steps.end(), [&](const std::string& s) { return s.find(what) != std::string::npos; });
  };
  EXPECT_TRUE(heard("Eye+R"));
  EXPECT_TRUE(heard("Eye-R"));
  EXPECT_TRUE(heard("Gate+R"));
  EXPECT_GT(every.steps.size(), 100u);
  EXPECT_EQ(full.quiet, 0u);
  const Run plain = run(true, false);  // the walk over all is always walked
  EXPECT_EQ(plain.quiet, 0u);
  EXPECT_GT(quiet.quiet, 1000u);
  for (const Run* r : {&full, &quiet}) {
    ASSERT_EQ(r->steps.size(), every.steps.size());
    for (size_t k = 0; k < every.steps.size(); ++k) {
      ASSERT_EQ(r->steps[k], every.steps[k]) << "at " << k;
    }
  }
}

}  // namespace
}  // namespace quorin::engine
