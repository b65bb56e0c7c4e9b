#include "engine/ui/RectPair.h"

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTestSupport.h"

namespace quorin::engine::ui::test {
namespace {

class RectPairTest : public UiTest {};

// The pair's rectangles are the very rectangles WorldRectOf gives, to the bit, for a child with
// and without a RectTransform, a child that is a root canvas of its own, a nested canvas and a
// scaled chain, and for an object that is not the child (then it is asked on its own).
TEST_F(RectPairTest, SameRectanglesAsAskedOneByOne) {
  GameObject* page = MakeCanvas("Page");
  GameObject* panel = MakeRect(page, "Panel", {13.5f, -7.25f}, {333, 211});
  panel->transform().SetLocalScale({1.3f, 0.7f, 1});
  GameObject* inner = MakeRect(panel, "Inner", {-3.3f, 9.1f}, {120.7f, 80.3f});
  inner->AddComponent<Canvas>();  // nested: not a root canvas
  RectTransform::Of(inner)->anchorMin = {0.1f, 0.2f};
  RectTransform::Of(inner)->anchorMax = {0.9f, 0.7f};
  RectTransform::Of(inner)->pivot = {0.3f, 0.8f};
  GameObject* content = MakeRect(inner, "Content", {4.4f, -55.5f}, {100.1f, 900.9f});
  auto plain = GameObject::Create("Plain", inner);
  plain->transform().SetLocalPosition({2.2f, 3.3f, 0});
  auto overlay = GameObject::Create("Overlay", inner);
  overlay->AddComponent<Canvas>();
  auto loose = GameObject::Create("Loose");
  loose->transform().SetLocalPosition({40, 30, 0});
  auto screen = GameObject::Create("Screen", loose.get());  // the first canvas up its chain
  screen->AddComponent<Canvas>();

  struct Case {
    const char* what;
    GameObject* view;
    GameObject* child;
  };
  const Case cases[] = {
      {"content under a nested canvas", inner, content},
      {"child without a rectangle", inner, plain.get()},
      {"child with its own canvas", inner, overlay.get()},
      {"view is the root canvas", page, panel},
      {"not a child", panel, content},
      {"child that is a root canvas", loose.get(), screen.get()},
      {"no parent, not a child", loose.get(), content},
  };
  for (const Case& c : cases) {
    Rect child;
    Rect view = detail::WorldRectWithChild(c.view, c.child, &child);
    EXPECT_EQ(view, RectTransform::WorldRectOf(c.view)) << c.what;
    EXPECT_EQ(child, RectTransform::WorldRectOf(c.child)) << c.what;
  }
}

// A component that is neither a rectangle nor a canvas.
class Other : public Component {};

bool SameBits(const Rect& a, const Rect& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The kept levels and chains give the rectangles of the plain look at every object's components
// and parents, to the bit (and the kept rectangle components the plain look's), over random trees reshaped under them: rectangles, canvases and other components added and
// taken off (at once and at the frame's end), objects given other parents, made, destroyed and
// freed, their places, scales, anchors and sizes changed.
TEST_F(RectPairTest, KeptLevelsGiveThePlainRectanglesWhileTreesChange) {
  std::mt19937 random(7);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  std::vector<std::shared_ptr<GameObject>> objects;
  for (int i = 0; i < 12; ++i) {
    auto go = GameObject::Create("O" + std::to_string(i), i > 0 ? objects[static_cast<size_t>(pick(i))].get() : nullptr);
    if (i % 3 == 0) go->AddComponent<Canvas>();
    if (i % 2 == 0) RectTransform::Of(go.get())->sizeDelta = {real(10, 300), real(10, 300)};
    objects.push_back(go);
  }
  int compared = 0, differ = 0;
  auto check = [&] {
    std::vector<Rect> kept;
    std::vector<Rect> keptChild;
    std::vector<RectTransform*> keptFound;
    for (auto& go : objects) keptFound.push_back(RectTransform::Find(go.get()));
    for (auto& go : objects) {
      kept.push_back(RectTransform::WorldRectOf(go.get()));
      Rect child{};
      GameObject* first = go->ChildCount() > 0 ? go->Child(0) : nullptr;
      detail::WorldRectWithChild(go.get(), first, &child);
      keptChild.push_back(first ? child : Rect{});
    }
    detail::KeepRectLevels(false);
    for (size_t i = 0; i < objects.size(); ++i) {
      GameObject* go = objects[i].get();
      GameObject* first = go->ChildCount() > 0 ? go->Child(0) : nullptr;
      ++compared;
      if (!SameBits(kept[i], RectTransform::WorldRectOf(go))) ++differ;
      if (first && !SameBits(keptChild[i], RectTransform::WorldRectOf(first))) ++differ;
      if (keptFound[i] != RectTransform::Find(go)) ++differ;
    }
    detail::KeepRectLevels(true);
  };
  // Destroyed objects (a parent's destruction takes its children) are made again.
  auto remake = [&] {
    for (auto& o : objects)
      if (!o || o->destroyed()) o = GameObject::Create("Again");
  };
  for (int step = 0; step < 2500; ++step) {
    GameObject* go = objects[static_cast<size_t>(pick(static_cast<int>(objects.size())))].get();
    switch (pick(12)) {
      case 0: RectTransform::Of(go); break;
      case 1: if (auto* rt = RectTransform::Find(go)) go->DestroyComponent(rt); break;
      case 2: if (!go->GetComponent<Canvas>()) go->AddComponent<Canvas>(); break;
      case 3: if (auto* c = go->GetComponent<Canvas>()) go->DestroyComponent(c); break;
      case 4: go->AddComponent<Other>(); break;
      case 5: {
        GameObject* to = pick(5) == 0 ? nullptr : objects[static_cast<size_t>(pick(static_cast<int>(objects.size())))].get();
        go->SetParent(to);  // a cycle is refused
        break;
      }
      case 6:
        if (pick(3) == 0) {
          // Freed and made again in its place: a new object, maybe at the old one's address.
          size_t i = static_cast<size_t>(pick(static_cast<int>(objects.size())));
          GameObject::DestroyImmediate(objects[i].get());
          objects[i].reset();
          remake();
          objects[i] = GameObject::Create("New", pick(2) ? objects[static_cast<size_t>(pick(static_cast<int>(objects.size())))].get() : nullptr);
          if (!objects[i]->parent() && pick(2)) objects[i]->AddComponent<Canvas>();
          if (pick(2)) RectTransform::Of(objects[i].get());
        }
        break;
      case 7: go->transform().SetLocalPosition({real(-50, 50), real(-50, 50), 0}); break;
      case 8: go->transform().SetLocalScale({real(0.5f, 2), real(0.5f, 2), 1}); break;
      case 9:
        if (auto* rt = RectTransform::Find(go)) {
          rt->anchorMin = {real(0, 0.5f), real(0, 0.5f)};
          rt->anchorMax = {real(0.5f, 1), real(0.5f, 1)};
          rt->pivot = {real(0, 1), real(0, 1)};
          rt->sizeDelta = {real(-20, 200), real(-20, 200)};
        }
        break;
      case 10: loop().RunFrame(); break;  // the components taken off leave their lists
      default: go->SetActive(pick(2) == 0); break;
    }
    remake();
    check();
  }
  EXPECT_EQ(differ, 0) << "of " << compared;
}

// Chains of every length up to well past the kept ones' room, scaled, placed and anchored at
// each level, with a canvas part of the way up: each object's rectangle is the plain look's, to
// the bit, asked twice (the second time from what was kept), and again after the places and
// sizes changed under the kept chain.
TEST_F(RectPairTest, LongChainsGiveThePlainRectangles) {
  std::mt19937 random(11);
  auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  std::vector<GameObject*> chain{MakeCanvas("Top")};
  for (int i = 1; i < 40; ++i) {
    GameObject* go = MakeRect(chain.back(), "L" + std::to_string(i), {real(-9, 9), real(-9, 9)},
                              {real(50, 400), real(50, 400)});
    if (i == 23) go->AddComponent<Canvas>();  // nested: not a root canvas
    chain.push_back(go);
  }
  auto reshape = [&] {
    for (GameObject* go : chain) {
      go->transform().SetLocalScale({real(0.8f, 1.25f), real(0.8f, 1.25f), 1});
      auto* rt = RectTransform::Of(go);
      rt->anchorMin = {real(0, 0.4f), real(0, 0.4f)};
      rt->anchorMax = {real(0.6f, 1), real(0.6f, 1)};
      rt->pivot = {real(0, 1), real(0, 1)};
      rt->sizeDelta = {real(-20, 60), real(-20, 60)};
    }
  };
  int differ = 0;
  for (int round = 0; round < 3; ++round) {
    std::vector<Rect> kept;
    for (int twice = 0; twice < 2; ++twice)
      for (GameObject* go : chain) kept.push_back(RectTransform::WorldRectOf(go));
    detail::KeepRectLevels(false);
    for (size_t i = 0; i < kept.size(); ++i)
      if (!SameBits(kept[i], RectTransform::WorldRectOf(chain[i % chain.size()]))) ++differ;
    detail::KeepRectLevels(true);
    reshape();
  }
  EXPECT_EQ(differ, 0);
}

// A scroll view's pair asked frame after frame, as the view asks it: after each kind of change
// anywhere under or above it (one at a time, the pair asked once before it so that the change
// meets a kept pair), the pair is the one composed afresh, to the bit.
TEST_F(RectPairTest, KeptPairFollowsEachChangeOfWhatItIsMadeOf) {
  GameObject* page = MakeCanvas("Page");
  GameObject* panel = MakeRect(page, "Panel", {30, -20}, {500, 400});
  auto bare = GameObject::Create("Bare", panel);  // a level without a rectangle
  bare->transform().SetLocalPosition({5, 6, 0});
  GameObject* view = MakeRect(bare.get(), "View", {-4, 8}, {300, 200});
  GameObject* content = MakeRect(view, "Content", {0, -15}, {280, 600});
  GameObject* elsewhere = MakeRect(page, "Elsewhere", {90, 90}, {50, 50});
  auto* prt = RectTransform::Of(panel);
  auto* vrt = RectTransform::Of(view);
  auto* crt = RectTransform::Of(content);

  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"nothing", [] {}},
      {"panel's min anchor", [&] { prt->anchorMin = {0.1f, 0.2f}; }},
      {"panel's max anchor", [&] { prt->anchorMax = {0.8f, 0.9f}; }},
      {"panel's pivot", [&] { prt->pivot = {0.25f, 0.75f}; }},
      {"panel's size", [&] { prt->sizeDelta = {510, 390}; }},
      {"panel's place, x", [&] { panel->transform().SetLocalPosition({31, -20, 0}); }},
      {"panel's place, y", [&] { panel->transform().SetLocalPosition({31, -21, 0}); }},
      {"panel's scale, x", [&] { panel->transform().SetLocalScale({1.5f, 1, 1}); }},
      {"panel's scale, y", [&] { panel->transform().SetLocalScale({1.5f, 0.5f, 1}); }},
      {"bare level's place", [&] { bare->transform().SetLocalPosition({7, 6, 0}); }},
      {"bare level's scale", [&] { bare->transform().SetLocalScale({1, 2, 1}); }},
      {"view's size", [&] { vrt->sizeDelta = {300, 180}; }},
      {"view's pivot", [&] { vrt->pivot = {0, 1}; }},
      {"content's size", [&] { crt->sizeDelta = {280, 640}; }},
      {"content's anchors", [&] { crt->anchorMin = crt->anchorMax = {0, 1}; }},
      {"content scrolled", [&] { crt->SetAnchoredPosition({0, 40}); }},
      {"content's scale", [&] { content->transform().SetLocalScale({0.5f, 0.5f, 1}); }},
      {"screen's size", [&] { Canvas::SetScreenSize(1280, 720); }},
      {"bare level given a rectangle", [&] { RectTransform::Of(bare.get())->sizeDelta = {100, 50}; }},
      {"view moved to another parent", [&] { view->SetParent(elsewhere); }},
  };
  for (const Case& c : cases) {
    Rect before;
    detail::WorldRectWithChild(view, content, &before);  // kept
    c.change();
    Rect child;
    const Rect pair = detail::WorldRectWithChild(view, content, &child);
    detail::KeepRectPairs(false);
    Rect freshChild;
    const Rect fresh = detail::WorldRectWithChild(view, content, &freshChild);
    detail::KeepRectPairs(true);
    EXPECT_TRUE(SameBits(pair, fresh)) << c.what;
    EXPECT_TRUE(SameBits(child, freshChild)) << c.what;
    EXPECT_TRUE(SameBits(fresh, RectTransform::WorldRectOf(view))) << c.what;
    EXPECT_TRUE(SameBits(freshChild, RectTransform::WorldRectOf(content))) << c.what;
  }
  Canvas::SetScreenSize(1920, 1080);
}

}  // namespace
}  // namespace quorin::engine::ui::test
