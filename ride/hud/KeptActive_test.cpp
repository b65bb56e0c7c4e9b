#include "ride/hud/KeptActive.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/MainLoop.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using engine::GameObject;

// The address sanitizer keeps freed memory out of use, so no object is ever made where a freed
// one was.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreedMemoryKeptOut = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kFreedMemoryKeptOut = true;
#else
constexpr bool kFreedMemoryKeptOut = false;
#endif
#else
constexpr bool kFreedMemoryKeptOut = false;
#endif

class KeptActiveTest : public testing::EngineTest {};

// Call sites asking for objects in states that mostly stand, while other code shows and hides
// the same objects and their parent, destroys them, frees them and makes new ones: after every
// call its object is in the state asked, as after the plain SetActiveFast.
TEST_F(KeptActiveTest, LeavesEveryObjectAsThePlainCallLeavesIt) {
  std::mt19937 rng(17);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  constexpr int kObjects = 6;
  auto parent = GameObject::Create("Parent");
  std::vector<std::shared_ptr<GameObject>> objects;
  auto make = [&](int i) {
    return GameObject::Create("Object" + std::to_string(i), i % 2 ? parent.get() : nullptr);
  };
  for (int i = 0; i < kObjects; ++i) objects.push_back(make(i));
  struct Site {
    KeptActive kept;
    int target = 0;
    bool want = true;
  };
  std::vector<Site> sites(8);
  for (size_t i = 0; i < sites.size(); ++i) sites[i].target = static_cast<int>(i) % kObjects;
  int passedBy = 0;
  for (int step = 0; step < 20000; ++step) {
    const int op = pick(100);
    if (op < 70) {
      Site& s = sites[static_cast<size_t>(pick(static_cast<int>(sites.size())))];
      if (pick(10) == 0) s.want = !s.want;
      if (pick(40) == 0) s.target = pick(kObjects);
      GameObject* go = objects[static_cast<size_t>(s.target)].get();
      const uint64_t before = engine::detail::ActiveFlagsGeneration();
      const bool was = go->activeSelf();
      s.kept.Set(go, s.want);
      ASSERT_EQ(go->activeSelf(), s.want) << "step " << step;
      passedBy += was == s.want && engine::detail::ActiveFlagsGeneration() == before;
    } else if (op < 85) {
      // Other code shows or hides an object, or the parent of half of them.
      const int i = pick(kObjects + 1);
      const bool on = pick(2) == 0;
      (i == kObjects ? parent : objects[static_cast<size_t>(i)])->SetActive(on);
    } else if (op < 90) {
      // An object goes and another is made, often where the old one was, in either state.
      const int i = pick(kObjects);
      GameObject::DestroyImmediate(objects[static_cast<size_t>(i)].get());
      objects[static_cast<size_t>(i)].reset();
      objects[static_cast<size_t>(i)] = make(i);
      if (pick(2) == 0) objects[static_cast<size_t>(i)]->SetActive(false);
    } else {
      loop().RunFrames(1);
    }
  }
  EXPECT_GT(passedBy, 5000);  // the calls that found their object as asked
}

// A call that found its object hidden is not fooled by a new object made where the old one was
// freed (a new object starts shown).
TEST_F(KeptActiveTest, AsksAgainOfANewObjectWhereAFreedOneWas) {
  KeptActive kept;
  int reused = 0;
  for (int round = 0; round < 50; ++round) {
    auto go = GameObject::Create("Row");
    kept.Set(go.get(), false);
    ASSERT_FALSE(go->activeSelf());
    GameObject* old = go.get();
    GameObject::DestroyImmediate(go.get());
    go.reset();
    auto next = GameObject::Create("Row");
    reused += next.get() == old;
    kept.Set(next.get(), false);
    EXPECT_FALSE(next->activeSelf()) << "round " << round;
    GameObject::DestroyImmediate(next.get());
  }
  if (reused == 0 && kFreedMemoryKeptOut) GTEST_SKIP() << "freed memory is never handed out again here";
  EXPECT_GT(reused, 0) << "no object was made where a freed one was: the case was not tried";
}

}  // namespace
}  // namespace quorin
