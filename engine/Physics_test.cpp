#include "engine/Physics.h"

#include <gtest/gtest.h>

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
    b->transform().localPosition = c.bAt;
    b->transform().localRotation = c.bTurn;
    b->transform().localScale = {c.bScale, c.bScale, c.bScale};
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
  zone->isTrigger = true;
  zone->radius = 1;
  auto* seen = camera->AddComponent<Listener>();
  auto bike = GameObject::Create("Bike");
  bike->transform().localPosition = {5, 0, 0};
  auto* body = bike->AddComponent<BoxCollider>();
  body->size = {0.6f, 1.8f, 1.8f};
  auto* felt = bike->AddComponent<Listener>();
  loop.RunFrames(3);
  EXPECT_TRUE(seen->heard.empty());

  bike->transform().localPosition = {1.2f, 0, 0};  // its side 0.9 from the camera
  loop.RunFrames(3);
  EXPECT_EQ(seen->heard, (std::vector<std::string>{"+Bike"}));
  EXPECT_EQ(felt->heard, (std::vector<std::string>{"+Camera"}));
  loop.RunFrames(10);  // still touching: nothing new
  EXPECT_EQ(seen->heard.size(), 1u);

  bike->transform().localPosition = {3, 0, 0};
  loop.RunFrames(3);
  EXPECT_EQ(seen->heard, (std::vector<std::string>{"+Bike", "-Bike"}));
  EXPECT_EQ(felt->heard, (std::vector<std::string>{"+Camera", "-Camera"}));

  // Switched off while touched: the touch ends for both; on again, it begins again.
  bike->transform().localPosition = {1.2f, 0, 0};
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
  zone->isTrigger = false;
  zone->SetEnabled(false);
  zone->SetEnabled(true);
  EXPECT_EQ(Physics::TriggerCount(), 0);
  auto other = GameObject::Create("Other");
  auto* solid = other->AddComponent<Listener>();
  other->AddComponent<BoxCollider>();
  loop.RunFrames(3);
  EXPECT_TRUE(solid->heard.empty());
}

// A step's touches are those Overlap finds, pair by pair, over crowded random layouts of balls
// and boxes (turned, scaled, some on a turned and scaled parent), several triggers among them,
// and over spread-out ones where few touch.
TEST_F(PhysicsTest, AStepsTouchesAreTheOverlapsOfEveryPairWithATrigger) {
  // What each object touches now, as its components heard it.
  struct Touches : Component {
    std::set<std::string> now;
    void OnTriggerEnter(Collider& other) override { EXPECT_TRUE(now.insert(other.gameObject()->name()).second); }
    void OnTriggerExit(Collider& other) override { EXPECT_EQ(now.erase(other.gameObject()->name()), 1u); }
  };
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(0, 1);
  auto parent = GameObject::Create("Parent");
  std::vector<std::shared_ptr<GameObject>> objects;
  std::vector<Collider*> colliders;
  std::vector<Touches*> touches;
  for (int i = 0; i < 24; ++i) {
    auto go = GameObject::Create("O" + std::to_string(i));
    if (i % 3 == 0) go->SetParent(parent.get());
    Collider* c = nullptr;
    if (i % 4 == 0) {
      auto* ball = go->AddComponent<SphereCollider>();
      ball->radius = 0.3f + unit(rng);
      c = ball;
    } else {
      auto* box = go->AddComponent<BoxCollider>();
      box->size = {0.2f + unit(rng) * 2, 0.2f + unit(rng) * 2, 0.2f + unit(rng) * 2};
      c = box;
    }
    c->center = {unit(rng) - 0.5f, unit(rng) - 0.5f, 0};
    c->isTrigger = i % 5 == 0;
    colliders.push_back(c);
    touches.push_back(go->AddComponent<Touches>());
    objects.push_back(go);
  }
  int touching = 0, pairs = 0;
  for (int round = 0; round < 60; ++round) {
    parent->transform().localRotation = Quaternion::Euler(0, unit(rng) * 360, 0);
    parent->transform().localScale = Vector3::One() * (round % 2 ? 1.0f : 0.5f + unit(rng));
    // Most rounds crowded, every third one spread out (a few touches, most pairs far apart).
    const bool spread = round % 3 == 2;
    const float across = spread ? 16.0f : 4.0f;
    for (auto& go : objects) {
      go->transform().localPosition = {unit(rng) * across, unit(rng) * 2, unit(rng) * across};
      go->transform().localRotation = Quaternion::Euler(unit(rng) * 90, unit(rng) * 360, 0);
      go->transform().localScale = Vector3::One() * (0.5f + unit(rng));
    }
    Physics::Step();
    for (size_t i = 0; i < colliders.size(); ++i)
      for (size_t j = 0; j < colliders.size(); ++j) {
        if (i == j || !(colliders[i]->isTrigger || colliders[j]->isTrigger)) continue;
        const bool overlap = Overlap(*colliders[i], *colliders[j]);
        if (!spread) {
          ++pairs;
          touching += overlap ? 1 : 0;
        }
        EXPECT_EQ(touches[i]->now.count(objects[j]->name()) > 0, overlap) << "round " << round << ": " << i << " " << j;
      }
  }
  // The layouts are crowded enough for both answers to be common.
  EXPECT_GT(touching, pairs / 10);
  EXPECT_LT(touching, pairs - pairs / 10);
}

}  // namespace
}  // namespace quorin::engine
