#include "ride/hud/KeptComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/MainLoop.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using engine::GameObject;
using engine::ui::Image;

class KeptComponentTest : public testing::EngineTest {};

// Frame after frame the kept lookup answers what GetComponent answers, through every way the
// answer can change: the component removed, one added to an object that had none, the object
// destroyed, another object in the same place, by shared handle and by plain pointer.
TEST_F(KeptComponentTest, AnswersWhatGetComponentAnswersAsObjectsAndComponentsChange) {
  KeptComponent<Image> byHandle, byPointer;
  auto check = [&](const std::shared_ptr<GameObject>& go, const char* when) {
    for (int again = 0; again < 2; ++again) {
      Image* want = go ? go->GetComponent<Image>() : nullptr;
      EXPECT_EQ(byHandle.Of(go), want) << when;
      EXPECT_EQ(byPointer.Of(go.get()), want) << when;
    }
  };
  auto a = GameObject::Create("A");
  a->AddComponent<engine::ui::RectTransform>();
  Image* first = a->AddComponent<Image>();
  check(a, "first lookup");
  a->AddComponent<Image>();
  check(a, "a second picture added");
  EXPECT_EQ(byHandle.Of(a), first);
  a->DestroyComponent(first);
  loop().RunFrames(1);
  check(a, "the first picture removed");
  EXPECT_NE(byHandle.Of(a), nullptr);
  for (int i = 0; i < 2; ++i) {
    a->DestroyComponent(a->GetComponent<Image>());
    loop().RunFrames(1);
  }
  check(a, "no picture left");
  a->AddComponent<engine::ui::Text>();
  check(a, "another kind of component added");
  a->AddComponent<Image>();
  check(a, "a picture again on an object that had none");
  // Another object takes the place: objects come and go until one may sit where A sat.
  auto b = GameObject::Create("B");
  b->AddComponent<Image>();
  check(b, "another object");
  GameObject::Destroy(b.get());
  check(b, "the object destroyed");
  loop().RunFrames(1);
  b.reset();
  a.reset();
  loop().RunFrames(1);
  for (int i = 0; i < 8; ++i) {
    auto c = GameObject::Create("C" + std::to_string(i));
    c->AddComponent<engine::ui::RectTransform>();
    if (i % 2) c->AddComponent<Image>();
    check(c, "a new object");
    GameObject::DestroyImmediate(c.get());
  }
  check(nullptr, "no object");
}

// A component's own destroy call, while its object is destroyed, comes before the count of
// component changes moves on: a lookup made there still answers what GetComponent answers (the
// next component of the kind), not the kept one already destroyed.
struct Probe : engine::Component {
  KeptComponent<Probe>* byHandle = nullptr;
  KeptComponent<Probe>* byPointer = nullptr;
  std::vector<std::pair<Probe*, Probe*>>* seen = nullptr;  // (kept answer, GetComponent's)
  void OnDestroy() override {
    if (!seen) return;
    auto go = gameObject()->shared_from_this();
    seen->push_back({byHandle->Of(go), go->GetComponent<Probe>()});
    seen->push_back({byPointer->Of(go.get()), go->GetComponent<Probe>()});
  }
};

TEST_F(KeptComponentTest, AnswersWhatGetComponentAnswersWithinTheDestroyCallsOfItsObject) {
  for (bool atOnce : {true, false}) {
    KeptComponent<Probe> byHandle, byPointer;
    std::vector<std::pair<Probe*, Probe*>> seen;
    auto go = GameObject::Create("Row");
    Probe* first = go->AddComponent<Probe>();
    Probe* second = go->AddComponent<Probe>();
    for (Probe* p : {first, second}) p->byHandle = &byHandle, p->byPointer = &byPointer, p->seen = &seen;
    ASSERT_EQ(byHandle.Of(go), first);
    ASSERT_EQ(byPointer.Of(go.get()), first);
    if (atOnce) {
      GameObject::DestroyImmediate(go.get());
    } else {
      GameObject::Destroy(go.get());
      loop().RunFrames(1);
    }
    ASSERT_EQ(seen.size(), 4u) << atOnce;
    EXPECT_EQ(seen[0].second, second) << atOnce;
    for (const auto& [kept, want] : seen) EXPECT_EQ(kept, want) << atOnce;
  }
}

}  // namespace
}  // namespace quorin
